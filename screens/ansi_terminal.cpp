#include "screens/ansi_terminal.hpp"

#include <vterm.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "converter/faithful_colours.hpp"
#include "converter/faithful_commands.hpp"
#include "converter/input_codes.hpp"
#include "converter/sequence_tokenizer.hpp"

namespace ravlin::screens {

namespace {

using converter::input::is_control;

// A byte drawn with a glyph outside ASCII goes to libvterm as a character
// of its own, U+0100 plus the byte, and is read back as that byte. It takes
// one column, as its code page 437 glyph does, and libvterm measures it at
// once: the glyphs themselves (box lines and blocks, mostly) would each be
// looked up in its tables of character widths, a large part of what
// drawing art costs.
constexpr char32_t drawn_byte_base = 0x100;

// A byte as libvterm is given it: controls and ASCII as they are, every
// other byte as U+0100 plus the byte, in UTF-8.
void append(std::string& out, std::uint8_t byte) {
  if ((byte >= 0x20 && byte < 0x7F) || is_control(byte) || byte == converter::input::escape) {
    out += static_cast<char>(byte);
  } else {
    const char32_t character = drawn_byte_base + byte;
    out += static_cast<char>(0xC0 | (character >> 6));
    out += static_cast<char>(0x80 | (character & 0x3F));
  }
}

// The byte a cell libvterm drew shows.
std::uint8_t drawn_byte(char32_t character) {
  if (character == 0) return ' ';
  if (character >= drawn_byte_base && character < drawn_byte_base + 0x100) {
    return static_cast<std::uint8_t>(character - drawn_byte_base);
  }
  return character < 0x80 ? static_cast<std::uint8_t>(character) : '?';
}

// libvterm keeps the code points of one write on its stack.
constexpr std::size_t largest_write = 4096;

void write_to_terminal(VTerm* vt, std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t size = std::min(bytes.size(), largest_write);
    vterm_input_write(vt, bytes.data(), size);
    bytes.remove_prefix(size);
  }
}

constexpr int columns = static_cast<int>(Screen::width);
// libvterm is given one row more than a Screen may have: what lands there
// went below the screen's last row, and is dropped.
constexpr int most_rows = static_cast<int>(Screen::max_rows) + 1;
constexpr int first_rows = 64;

}  // namespace

struct AnsiTerminal::Emulator {
  Emulator();
  ~Emulator() { vterm_free(vt); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;
  Emulator(Emulator&&) = delete;
  Emulator& operator=(Emulator&&) = delete;

  void take(std::span<const std::uint8_t> bytes);
  void take_text(std::uint8_t byte);
  std::size_t take_token(std::span<const std::uint8_t> bytes,
                         converter::SequenceTokenizer::Token token, std::size_t at);
  std::size_t skip_escape_sequence(std::span<const std::uint8_t> bytes, std::size_t at);
  void pass_command(const converter::ControlSequence& sequence, converter::FaithfulCommand command);
  void pass(const std::string& sequence, long rows_needed);
  void erase_display(int mode);

  void flush_text();
  VTermPos cursor() const;
  void make_room(long rows_needed);

  // libvterm's state layer calls these; the cells are kept here.
  void put_glyph(const VTermGlyphInfo& info, VTermPos at);
  void move_cursor(VTermPos at);
  void erase(VTermRect rect);
  void move_rect(VTermRect destination, VTermRect source);
  void set_pen(VTermAttr attribute, const VTermValue& value);
  void update_pen_cell();
  std::uint8_t colour_of(VTermColor colour, std::uint8_t fallback) const;

  static Emulator& of(void* user) { return *static_cast<Emulator*>(user); }
  static int on_put_glyph(VTermGlyphInfo* info, VTermPos at, void* user) {
    of(user).put_glyph(*info, at);
    return 1;
  }
  static int on_move_cursor(VTermPos at, VTermPos /*before*/, int /*visible*/, void* user) {
    of(user).move_cursor(at);
    return 1;
  }
  static int on_erase(VTermRect rect, int /*selective*/, void* user) {
    of(user).erase(rect);
    return 1;
  }
  static int on_move_rect(VTermRect destination, VTermRect source, void* user) {
    of(user).move_rect(destination, source);
    return 1;
  }
  static int on_init_pen(void* user) {
    of(user).reset_pen();
    return 1;
  }
  static int on_set_pen_attribute(VTermAttr attribute, VTermValue* value, void* user) {
    of(user).set_pen(attribute, *value);
    return 1;
  }
  void reset_pen();

  // Scrolling is left to libvterm, which moves and erases rectangles.
  static constexpr VTermStateCallbacks callbacks = {
      .putglyph = on_put_glyph,
      .movecursor = on_move_cursor,
      .scrollrect = nullptr,
      .moverect = on_move_rect,
      .erase = on_erase,
      .initpen = on_init_pen,
      .setpenattr = on_set_pen_attribute,
      .settermprop = nullptr,
      .bell = nullptr,
      .resize = nullptr,
      .setlineinfo = nullptr,
  };

  VTerm* vt = nullptr;
  VTermState* state = nullptr;
  int rows = first_rows;
  Screen screen;
  bool ended = false;

  // The input is read by the faithful rules' tokenizer; text not yet
  // handed to libvterm waits here, and only the sequences those rules draw
  // reach it, each written anew in a form libvterm draws as they do.
  converter::SequenceTokenizer tokenizer{{.most_numbers = std::numeric_limits<std::size_t>::max(),
                                          .spans_pieces = true,
                                          .empty_parameters_count = true}};
  bool in_escape_sequence = false;  // ESC, intermediates and a final byte
  std::string text;
  std::size_t text_line_feeds = 0;
  std::size_t text_columns = 0;  // glyphs, and tabs as eight
  VTermPos saved{0, 0};

  struct Pen {
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    VTermColor foreground{};
    VTermColor background{};
  };
  Pen pen;
  Cell pen_cell;  // a blank in the pen's colours
};

namespace {}  // namespace

AnsiTerminal::Emulator::Emulator() : vt(vterm_new(first_rows, columns)) {
  vterm_set_utf8(vt, 1);
  state = vterm_obtain_state(vt);
  vterm_state_set_callbacks(state, &callbacks, this);
  vterm_state_reset(state, 1);
}

void AnsiTerminal::Emulator::take(std::span<const std::uint8_t> bytes) {
  using Token = converter::SequenceTokenizer::Token;
  std::size_t at = 0;
  if (tokenizer.unfinished()) {
    std::size_t resumed = 0;
    const Token token = tokenizer.resume(bytes, resumed);
    at = take_token(bytes, token, resumed);
  } else if (in_escape_sequence) {
    at = skip_escape_sequence(bytes, 0);
  }
  while (at < bytes.size() && !ended && !screen.overflowed()) {
    const std::uint8_t byte = bytes[at];
    if (byte == converter::input::end_of_input) {
      flush_text();
      ended = true;
      return;
    }
    if (byte != converter::input::escape) {
      take_text(byte);
      ++at;
      continue;
    }
    flush_text();
    std::size_t next = 0;
    const Token token = tokenizer.start(bytes, at, next);
    at = take_token(bytes, token, next);
  }
}

void AnsiTerminal::Emulator::take_text(std::uint8_t byte) {
  if (byte == 0x00) byte = ' ';  // a blank in the current colours, as DOS shows it
  if (byte == converter::input::line_feed) ++text_line_feeds;
  text_columns += byte == converter::input::tab ? 8 : is_control(byte) ? 0 : 1;
  append(text, byte);
  if (text.size() >= largest_write - 4) flush_text();
}

std::size_t AnsiTerminal::Emulator::take_token(std::span<const std::uint8_t> bytes,
                                               converter::SequenceTokenizer::Token token,
                                               std::size_t at) {
  using Token = converter::SequenceTokenizer::Token;
  switch (token) {
    case Token::unfinished: return bytes.size();
    case Token::not_a_sequence: in_escape_sequence = true; return skip_escape_sequence(bytes, at);
    case Token::too_many_numbers:
    case Token::sequence: break;
  }
  const converter::ControlSequence sequence = tokenizer.sequence();
  if (!converter::is_final_byte(sequence.final_byte)) return at;  // drawn as input
  const converter::FaithfulCommand command = converter::faithful_command(sequence);
  if (command != converter::FaithfulCommand::none) pass_command(sequence, command);
  return at + 1;
}

// ESC, intermediates and a final byte show nothing; anything else ends it
// and is read as input.
std::size_t AnsiTerminal::Emulator::skip_escape_sequence(std::span<const std::uint8_t> bytes,
                                                         std::size_t at) {
  for (; at < bytes.size(); ++at) {
    const converter::EscapeByte kind = converter::escape_byte(bytes[at]);
    if (kind == converter::EscapeByte::intermediate) continue;
    in_escape_sequence = false;
    return kind == converter::EscapeByte::final_byte ? at + 1 : at;
  }
  return at;
}

void AnsiTerminal::Emulator::pass_command(const converter::ControlSequence& sequence,
                                          converter::FaithfulCommand command) {
  using converter::FaithfulCommand;
  const long row = cursor().row;
  const auto count = static_cast<long>(std::min<std::size_t>(
      converter::count_of(sequence.number(0)), static_cast<std::size_t>(most_rows)));
  const auto csi = [](long number, char letter) {
    return "\x1B[" + std::to_string(number) + letter;
  };
  switch (command) {
    case FaithfulCommand::none: break;
    case FaithfulCommand::cursor_up: pass(csi(count, 'A'), row + 1); break;
    case FaithfulCommand::cursor_down: pass(csi(count, 'B'), row + 1 + count); break;
    case FaithfulCommand::cursor_right: pass(csi(count, 'C'), row + 1); break;
    case FaithfulCommand::cursor_left: pass(csi(count, 'D'), row + 1); break;
    case FaithfulCommand::go_to: {
      const auto column =
          std::min<std::size_t>(converter::count_of(sequence.number(1)), Screen::width);
      pass("\x1B[" + std::to_string(count) + ';' + std::to_string(column) + 'H', count);
      break;
    }
    case FaithfulCommand::erase_display: {
      const int mode = converter::value_of(sequence.number(0));
      erase_display(mode);
      if (mode == 2) pass("\x1B[H", 1);
      break;
    }
    case FaithfulCommand::erase_line:
      pass(csi(converter::value_of(sequence.number(0)), 'K'), row + 1);
      break;
    case FaithfulCommand::save_cursor: saved = cursor(); break;
    case FaithfulCommand::restore_cursor:
      pass("\x1B[" + std::to_string(saved.row + 1) + ';' + std::to_string(saved.col + 1) + 'H',
           saved.row + 1);
      break;
    case FaithfulCommand::graphic_rendition:
      // A part at a time, so that libvterm never sees more numbers than it
      // holds; 6 blinks as 5 does.
      converter::for_each_sgr_part(sequence.numbers, [&](const converter::SgrPart& part) {
        std::string numbers = std::to_string(part.value == 6 ? 5 : part.value);
        if (part.colour_kind == 5) numbers += ";5;" + std::to_string(part.colour[0]);
        if (part.colour_kind == 2) {
          numbers += ";2;" + std::to_string(part.colour[0]) + ';' + std::to_string(part.colour[1]) +
                     ';' + std::to_string(part.colour[2]);
        }
        pass("\x1B[" + numbers + 'm', row + 1);
      });
      break;
    case FaithfulCommand::autowrap_on: pass("\x1B[?7h", row + 1); break;
    case FaithfulCommand::autowrap_off: pass("\x1B[?7l", row + 1); break;
  }
}

// ESC [ J, ESC [ 1 J and ESC [ 2 J (mode 0, 1, 2) erase here, in the
// rectangles libvterm would give, whole rows at once: libvterm would also
// pass over each of its rows, as many as it was given for what may come.
void AnsiTerminal::Emulator::erase_display(int mode) {
  const VTermPos at = cursor();
  switch (mode) {
    case 0:
      erase({at.row, at.row + 1, at.col, columns});
      erase({at.row + 1, rows, 0, columns});
      break;
    case 1:
      erase({0, at.row, 0, columns});
      erase({at.row, at.row + 1, 0, at.col + 1});
      break;
    default: erase({0, rows, 0, columns}); break;
  }
}

void AnsiTerminal::Emulator::pass(const std::string& sequence, long rows_needed) {
  make_room(std::max(rows_needed, static_cast<long>(cursor().row) + 1));
  write_to_terminal(vt, sequence);
}

void AnsiTerminal::Emulator::flush_text() {
  if (text.empty()) return;
  // Each line feed moves down a row, and so does each wrap: at most one for
  // every 80 columns the text fills, counted from the cursor's column.
  const VTermPos at = cursor();
  const std::size_t wraps = (static_cast<std::size_t>(at.col) + text_columns) / Screen::width + 1;
  make_room(at.row + 1 + static_cast<long>(text_line_feeds + wraps));
  write_to_terminal(vt, text);
  text.clear();
  text_line_feeds = 0;
  text_columns = 0;
}

VTermPos AnsiTerminal::Emulator::cursor() const {
  VTermPos at;
  vterm_state_get_cursorpos(state, &at);
  return at;
}

// libvterm stops the cursor at its last row and scrolls there, so it is
// given rows enough for what comes next: twice as many as before, or more.
void AnsiTerminal::Emulator::make_room(long rows_needed) {
  const long slack = 1;  // the row a wrap in waiting goes on to
  const long wanted = std::min<long>(rows_needed + slack, most_rows);
  if (wanted <= rows) return;
  rows = static_cast<int>(std::min<long>(std::max<long>(wanted, 2L * rows), most_rows));
  vterm_set_size(vt, rows, columns);
}

// Once something went below the screen's last row, libvterm may still
// scroll its last rows in the write under way: nothing more is drawn.
void AnsiTerminal::Emulator::put_glyph(const VTermGlyphInfo& info, VTermPos at) {
  if (screen.overflowed()) return;
  const auto row = static_cast<std::size_t>(at.row);
  const std::size_t reached = screen.reach(row);
  if (reached != row) {
    // Below the last row: the cursor stops there, at the glyph's column.
    // libvterm reports the cursor only once a run of text is drawn, so the
    // one it reported last depends on how the input came in pieces.
    screen.cursor = {reached, static_cast<std::size_t>(at.col)};
    return;
  }
  Cell cell = pen_cell;
  cell.character = drawn_byte(info.chars[0]);
  screen.at(row, static_cast<std::size_t>(at.col)) = cell;
}

void AnsiTerminal::Emulator::move_cursor(VTermPos at) {
  if (screen.overflowed()) return;
  const auto row = static_cast<std::size_t>(at.row);
  screen.cursor = {screen.reach(row), static_cast<std::size_t>(at.col)};
}

void AnsiTerminal::Emulator::erase(VTermRect rect) {
  if (screen.overflowed()) return;
  const Cell blank{' ', pen_cell.foreground, pen_cell.background, false};
  if (rect.start_col == 0 && rect.end_col == columns) {  // whole rows, a clear's
    screen.fill_rows(static_cast<std::size_t>(rect.start_row),
                     static_cast<std::size_t>(rect.end_row), blank);
    return;
  }
  const int end_row = std::min(rect.end_row, static_cast<int>(screen.rows()));
  for (int row = rect.start_row; row < end_row; ++row) {
    for (int column = rect.start_col; column < rect.end_col; ++column) {
      screen.at(static_cast<std::size_t>(row), static_cast<std::size_t>(column)) = blank;
    }
  }
}

// Rows past the screen's are blank on black, and stay outside it.
void AnsiTerminal::Emulator::move_rect(VTermRect destination, VTermRect source) {
  if (screen.overflowed()) return;
  if (destination.start_col == 0 && destination.end_col == columns) {  // whole rows
    screen.move_rows(static_cast<std::size_t>(source.start_row),
                     static_cast<std::size_t>(source.end_row),
                     static_cast<std::size_t>(destination.start_row));
    return;
  }
  // Parts of rows: the cells are copied out first, since the two overlap.
  const auto rows_now = static_cast<int>(screen.rows());
  const int end_row = std::min(destination.end_row, rows_now);
  const int rows_up = source.start_row - destination.start_row;
  const int columns_left = source.start_col - destination.start_col;
  std::vector<Cell> moved;
  for (int row = destination.start_row; row < end_row; ++row) {
    for (int column = destination.start_col; column < destination.end_col; ++column) {
      const int from_row = row + rows_up;
      const int from_column = column + columns_left;
      moved.push_back(from_row < rows_now ? screen.at(static_cast<std::size_t>(from_row),
                                                      static_cast<std::size_t>(from_column))
                                          : Cell{});
    }
  }
  std::size_t next = 0;
  for (int row = destination.start_row; row < end_row; ++row) {
    for (int column = destination.start_col; column < destination.end_col; ++column, ++next) {
      screen.at(static_cast<std::size_t>(row), static_cast<std::size_t>(column)) = moved[next];
    }
  }
}

void AnsiTerminal::Emulator::reset_pen() {
  pen = {};
  pen.foreground.type = VTERM_COLOR_DEFAULT_FG;
  pen.background.type = VTERM_COLOR_DEFAULT_BG;
  update_pen_cell();
}

void AnsiTerminal::Emulator::set_pen(VTermAttr attribute, const VTermValue& value) {
  switch (attribute) {
    case VTERM_ATTR_BOLD: pen.bold = value.boolean != 0; break;
    case VTERM_ATTR_BLINK: pen.blink = value.boolean != 0; break;
    case VTERM_ATTR_REVERSE: pen.reverse = value.boolean != 0; break;
    case VTERM_ATTR_FOREGROUND: pen.foreground = value.color; break;
    case VTERM_ATTR_BACKGROUND: pen.background = value.color; break;
    default: return;  // underline, italic and the rest are not colours
  }
  update_pen_cell();
}

// The colours as a 16-colour terminal shows them: bold as the bright form
// of the foreground, then reverse video.
void AnsiTerminal::Emulator::update_pen_cell() {
  std::uint8_t foreground = colour_of(pen.foreground, converter::colour::white);
  if (pen.bold) foreground |= converter::colour::bright;
  std::uint8_t background = colour_of(pen.background, converter::colour::black);
  if (pen.reverse) std::swap(foreground, background);
  pen_cell = {' ', foreground, background, pen.blink};
}

std::uint8_t AnsiTerminal::Emulator::colour_of(VTermColor colour, std::uint8_t fallback) const {
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return fallback;
  if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
    return converter::indexed_colour(colour.indexed.idx);
  }
  // 256 colours and RGB: the nearest of the sixteen, by libvterm's own
  // palette, so that the faithful rules' table of it is checked against it.
  vterm_state_convert_color_to_rgb(state, &colour);
  int best = 0;
  long best_distance = std::numeric_limits<long>::max();
  for (int index = 0; index < 16; ++index) {
    VTermColor candidate;
    vterm_state_get_palette_color(state, index, &candidate);
    vterm_state_convert_color_to_rgb(state, &candidate);
    const long red = candidate.rgb.red - colour.rgb.red;
    const long green = candidate.rgb.green - colour.rgb.green;
    const long blue = candidate.rgb.blue - colour.rgb.blue;
    const long distance = red * red + green * green + blue * blue;
    if (distance < best_distance) {
      best_distance = distance;
      best = index;
    }
  }
  return converter::indexed_colour(static_cast<unsigned>(best));
}

AnsiTerminal::AnsiTerminal() : emulator_(std::make_unique<Emulator>()) {}
AnsiTerminal::~AnsiTerminal() = default;

void AnsiTerminal::feed(std::span<const std::uint8_t> bytes) {
  if (emulator_->ended || emulator_->screen.overflowed()) return;
  emulator_->take(bytes);
  emulator_->flush_text();
}

void AnsiTerminal::finish() {
  emulator_->flush_text();
  emulator_->tokenizer.reset();
  emulator_->in_escape_sequence = false;
}

bool AnsiTerminal::ended() const {
  return emulator_->ended;
}

const Screen& AnsiTerminal::screen() const {
  return emulator_->screen;
}

Screen AnsiTerminal::take_screen() {
  return std::move(emulator_->screen);
}

Screen draw_ansi(std::span<const std::uint8_t> bytes) {
  AnsiTerminal terminal;
  terminal.feed(bytes);
  terminal.finish();
  return terminal.take_screen();
}

}  // namespace ravlin::screens
