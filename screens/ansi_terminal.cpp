#include "screens/ansi_terminal.hpp"

#include <vterm.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "converter/input_codes.hpp"

namespace ravlin::screens {

namespace {

constexpr std::uint8_t tab = 0x09;

// Bytes the terminal takes as controls; every other byte is a glyph.
bool is_control(std::uint8_t byte) {
  return byte == 0x07 || byte == 0x08 || byte == tab || byte == converter::input::line_feed ||
         byte == 0x0D;
}

// A byte drawn with a glyph outside ASCII goes to libvterm as a character
// of its own, U+0100 plus the byte, and is read back as that byte. It takes
// one column, as its code page 437 glyph does, and libvterm measures it at
// once: the glyphs themselves (box lines and blocks, mostly) would each be
// looked up in its tables of character widths, which was a tenth of what
// drawing art cost.
constexpr char32_t drawn_byte_base = 0x100;

bool is_drawn_byte(std::uint8_t byte) {
  return (byte < 0x20 || byte >= 0x7F) && !is_control(byte) && byte != converter::input::escape;
}

// A byte as libvterm is given it: controls and ASCII as they are, every
// other byte as U+0100 plus the byte, in UTF-8.
void append(std::string& out, std::uint8_t byte) {
  if (!is_drawn_byte(byte)) {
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

  void take(std::uint8_t byte);
  void start_sequence();
  void take_in_sequence(std::uint8_t byte);
  void take_in_escape(std::uint8_t byte);
  void end_sequence(long rows_down);
  void align();
  void drop_sequence();
  void end_device_control();
  void end_control_sequence(std::uint8_t final_byte);

  void flush_text();
  void pass_sequence();
  VTermPos cursor() const;
  void make_room(long rows_needed);

  // libvterm's state layer calls these; the cells are kept here.
  void put_glyph(const VTermGlyphInfo& info, VTermPos at);
  void move_cursor(VTermPos at);
  void erase(VTermRect rect);
  void erase_display(long which);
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

  // The input not yet handed to libvterm: a run of text, or the escape
  // sequence being read: ESC and what follows, ESC [ and its parameters, or
  // ESC P and the command of a device control string.
  enum class Reading { text, escape, control_sequence, device_control };
  Reading reading = Reading::text;
  std::string text;
  std::size_t text_line_feeds = 0;
  std::size_t text_columns = 0;  // glyphs, and tabs as eight
  std::string sequence;
  std::size_t sequence_line_feeds = 0;
  bool escape_intermediate = false;  // ESC, then a byte from 0x20 to 0x2F
  // libvterm repeats the last glyph it drew for ESC [ b, and loops for ever
  // when it has drawn none.
  bool glyph_to_repeat = false;
  bool line_sizes_changed = false;  // ESC # 3 to ESC # 6 made a row double
  // A character set other than ASCII may be in use (ESC ( 0 and the like,
  // or a shift to one), and the text last taken ends with a drawn byte.
  bool character_set_chosen = false;
  bool text_ends_drawn = false;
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

namespace {

// A sequence's bytes without the controls among them, and the controls.
std::string without_controls(std::string_view bytes) {
  std::string kept;
  for (const char c : bytes) {
    if (!is_control(static_cast<std::uint8_t>(c))) kept += c;
  }
  return kept;
}

std::string controls_of(std::string_view bytes) {
  std::string kept;
  for (const char c : bytes) {
    if (is_control(static_cast<std::uint8_t>(c))) kept += c;
  }
  return kept;
}

// A device control string command libvterm does nothing for.
constexpr char ignored_device_control = 'z';

// The first parameter of a control sequence (the bytes after ESC [ and
// before the final byte), or fallback when there is none.
long first_parameter(std::string_view parameters, long fallback) {
  long value = 0;
  bool any = false;
  for (const char c : parameters) {
    if (c < '0' || c > '9') break;
    value = std::min<long>(value * 10 + (c - '0'), most_rows);
    any = true;
  }
  return any ? value : fallback;
}

bool has_leader(std::string_view parameters) {
  return !parameters.empty() && parameters.front() >= '<' && parameters.front() <= '?';
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_argument_byte(char c) {
  return is_digit(c) || c == ';' || c == ':';
}

bool is_control_char(char c) {
  return is_control(static_cast<std::uint8_t>(c));
}

// libvterm keeps up to 16 arguments of a control sequence and no more,
// but writes past them when there are more; nor does it check how large one
// grows. A sequence's arguments past the 16th are dropped here, and each is
// held to largest_argument, far beyond any row, column or count a screen
// can use. Controls among them stay, in their order.
constexpr std::size_t most_arguments = 16;
constexpr long largest_argument = 65535;

std::string capped_arguments(std::string_view sequence) {
  std::size_t at = sequence.find('[') + 1;  // after ESC, controls and [
  std::string capped(sequence.substr(0, at));
  for (; at < sequence.size(); ++at) {  // the leader
    const char c = sequence[at];
    if (!is_control_char(c) && (c < '<' || c > '?')) break;
    capped += c;
  }
  std::size_t arguments = 1;
  long value = -1;  // no digit yet
  const auto end_argument = [&] {
    if (value >= 0) capped += std::to_string(value);
    value = -1;
  };
  for (; at < sequence.size(); ++at) {
    const char c = sequence[at];
    if (is_control_char(c)) {
      capped += c;
    } else if (is_digit(c)) {
      if (arguments <= most_arguments)
        value = std::min(std::max(value, 0L) * 10 + (c - '0'), largest_argument);
    } else if (c == ';' || c == ':') {
      end_argument();
      if (++arguments <= most_arguments) capped += c;
    } else {
      break;
    }
  }
  end_argument();
  capped += sequence.substr(at);
  return capped;
}

}  // namespace

AnsiTerminal::Emulator::Emulator() : vt(vterm_new(first_rows, columns)) {
  vterm_set_utf8(vt, 1);
  state = vterm_obtain_state(vt);
  vterm_state_set_callbacks(state, &callbacks, this);
  vterm_state_reset(state, 1);
}

void AnsiTerminal::Emulator::take(std::uint8_t byte) {
  if (byte == converter::input::end_of_input) {
    flush_text();
    ended = true;
    return;
  }
  if (byte == 0x00) return;
  if (reading != Reading::text) {
    take_in_sequence(byte);
    return;
  }
  if (byte == converter::input::escape) {
    flush_text();
    start_sequence();
    return;
  }
  // libvterm reads a run of text in the character set of its first byte:
  // ASCII after a drawn byte would not be in the set chosen for it.
  const bool drawn = is_drawn_byte(byte);
  if (character_set_chosen && text_ends_drawn && !drawn && !is_control(byte)) flush_text();
  text_ends_drawn = drawn;
  if (byte == converter::input::line_feed) ++text_line_feeds;
  text_columns += byte == tab ? 8 : is_control(byte) ? 0 : 1;
  append(text, byte);
  if (text.size() >= largest_write - 4) flush_text();
}

void AnsiTerminal::Emulator::start_sequence() {
  sequence.assign(1, static_cast<char>(converter::input::escape));
  sequence_line_feeds = 0;
  escape_intermediate = false;
  reading = Reading::escape;
}

// Inside ESC ..., ESC [ ... or ESC P ...: the bytes go to libvterm as they
// are read, controls among them included (libvterm obeys those at once),
// and the sequence is looked at when its final byte arrives.
void AnsiTerminal::Emulator::take_in_sequence(std::uint8_t byte) {
  if (byte == converter::input::escape) {  // a new sequence cuts this one off
    if (reading == Reading::control_sequence) sequence = capped_arguments(sequence);
    end_sequence(0);
    start_sequence();
    return;
  }
  // libvterm passes over a drawn byte after ESC, which still waits for the
  // byte that makes the sequence.
  if (reading == Reading::escape && is_drawn_byte(byte)) return;
  if (byte == converter::input::line_feed) ++sequence_line_feeds;
  append(sequence, byte);
  if (is_control(byte)) return;
  if (sequence.size() > largest_write / 2) {  // none is that long: it is dropped
    drop_sequence();
    end_sequence(0);
    return;
  }
  if (reading == Reading::escape) {
    take_in_escape(byte);
    return;
  }
  const bool final_byte = byte >= 0x40 && byte <= 0x7E;
  if (!final_byte) return;
  if (reading == Reading::device_control) {
    end_device_control();
  } else {
    end_control_sequence(byte);
  }
}

// As libvterm reads them, [ and P start a control sequence and a device
// control string even after intermediate bytes.
void AnsiTerminal::Emulator::take_in_escape(std::uint8_t byte) {
  if (byte == '[') {
    reading = Reading::control_sequence;
  } else if (byte == 'P') {
    reading = Reading::device_control;
  } else if (byte >= 0x20 && byte <= 0x2F) {
    escape_intermediate = true;
  } else {
    // ESC D (index) and ESC E (next line) move down a row.
    const bool moves_down = !escape_intermediate && (byte == 'D' || byte == 'E');
    const bool shift =
        !escape_intermediate &&
        std::string_view("noNO").find(static_cast<char>(byte)) != std::string_view::npos;
    character_set_chosen = character_set_chosen || escape_intermediate || shift;
    const std::string kept = without_controls(sequence);
    if (kept == "\x1B#8") align();
    line_sizes_changed = line_sizes_changed ||
                         (kept.size() == 3 && kept[1] == '#' && kept[2] >= '3' && kept[2] <= '6');
    end_sequence(moves_down ? 1 : 0);
  }
}

// ESC # 8 fills the screen with E in the current colours, and moves
// nothing. libvterm would fill each of its rows, as many as it was given for
// what may come, a glyph at a time, and take none of them as one to repeat;
// here it fills the rows the screen has, as a clear does.
void AnsiTerminal::Emulator::align() {
  if (!screen.overflowed()) {
    screen.fill_rows(0, screen.rows(),
                     {'E', pen_cell.foreground, pen_cell.background, pen_cell.blink});
  }
  drop_sequence();
}

// ESC [ J, ESC [ 1 J and ESC [ 2 J (which: 0, 1, 2) erase here, in the
// rectangles libvterm would give: libvterm also sets each row it erases to
// normal size, a row at a time, so that each clear would cost the screen's
// height. Rows are all of normal size until ESC # 3 to 6 change one; after
// that, libvterm erases. The controls inside the sequence come first.
void AnsiTerminal::Emulator::erase_display(long which) {
  drop_sequence();
  write_to_terminal(vt, sequence);
  sequence.clear();
  const VTermPos at = cursor();
  const VTermRect from_cursor{at.row, at.row + 1, at.col, columns};
  const VTermRect below{at.row + 1, rows, 0, columns};
  const VTermRect above{0, at.row, 0, columns};
  const VTermRect to_cursor{at.row, at.row + 1, 0, at.col + 1};
  switch (which) {
    case 0:
      erase(from_cursor);
      erase(below);
      break;
    case 1:
      erase(above);
      erase(to_cursor);
      break;
    default: erase({0, rows, 0, columns}); break;
  }
}

// A sequence kept from libvterm: its controls are obeyed, and CAN ends
// whatever libvterm was reading, as the sequence's ESC would have.
void AnsiTerminal::Emulator::drop_sequence() {
  sequence = controls_of(sequence) + '\x18';
}

// An escape sequence that may move the cursor down rows_down rows, and down
// a row for each line feed among its bytes.
void AnsiTerminal::Emulator::end_sequence(long rows_down) {
  make_room(cursor().row + 1 + rows_down + static_cast<long>(sequence_line_feeds));
  pass_sequence();
}

// libvterm answers ESC P $ q (a request for a setting) with text it formats
// wrongly for some requests, reading memory it should not. The answer is
// not shown, so the request is made one libvterm ignores; the string that
// follows is read as before.
void AnsiTerminal::Emulator::end_device_control() {
  if (without_controls(std::string_view(sequence).substr(sequence.find('P') + 1)) == "$q") {
    sequence.back() = ignored_device_control;
  }
  end_sequence(0);
}

// Parameters are read without the controls among them, which libvterm
// obeys where they stand.
void AnsiTerminal::Emulator::end_control_sequence(std::uint8_t final_byte) {
  sequence = capped_arguments(sequence);
  const std::size_t first = sequence.find('[') + 1;  // controls may come before the [
  const std::string parameters =
      without_controls(sequence.substr(first, sequence.size() - first - 1));
  const bool plain = !has_leader(parameters);
  const long row = cursor().row;
  long rows_needed = row + 1;
  switch (final_byte) {
    case 'H':
    case 'f':
    case 'd': rows_needed = first_parameter(parameters, 1); break;
    case 'B':
    case 'E':
    case 'e': rows_needed = row + 1 + std::max(first_parameter(parameters, 1), 1L); break;
    case 'J':
      if (!line_sizes_changed && std::ranges::all_of(parameters, is_argument_byte) &&
          first_parameter(parameters, 0) <= 2) {
        make_room(row + 1 + static_cast<long>(sequence_line_feeds));
        erase_display(first_parameter(parameters, 0));
      }
      break;
    case 'b':
      // Nothing to repeat: nothing is drawn.
      if (!glyph_to_repeat && std::ranges::all_of(parameters, is_argument_byte)) {
        drop_sequence();
      }
      break;
    case 's':
      if (plain) {
        saved = cursor();
        drop_sequence();
      }
      break;
    case 'u':
      if (plain) {
        sequence = controls_of(sequence) + "\x1B[" + std::to_string(saved.row + 1) + ';' +
                   std::to_string(saved.col + 1) + 'H';
      }
      break;
    default: break;
  }
  make_room(std::max(rows_needed, row + 1) + static_cast<long>(sequence_line_feeds));
  const bool clears_screen = final_byte == 'J' && plain && first_parameter(parameters, 0) == 2;
  pass_sequence();
  if (clears_screen) write_to_terminal(vt, "\x1B[H");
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

void AnsiTerminal::Emulator::pass_sequence() {
  write_to_terminal(vt, sequence);
  sequence.clear();
  sequence_line_feeds = 0;
  reading = Reading::text;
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
  glyph_to_repeat = true;
  if (screen.overflowed()) return;
  const auto row = static_cast<std::size_t>(at.row);
  if (screen.reach(row) != row) return;  // below the last row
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
    const std::uint8_t index = colour.indexed.idx;
    return converter::sgr_to_attribute[index & 0x07] | (index & converter::colour::bright);
  }
  // 256 colours and RGB: the nearest of the sixteen.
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
  return converter::sgr_to_attribute[best & 0x07] | (best & converter::colour::bright);
}

AnsiTerminal::AnsiTerminal() : emulator_(std::make_unique<Emulator>()) {}
AnsiTerminal::~AnsiTerminal() = default;

void AnsiTerminal::feed(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes) {
    if (emulator_->ended || emulator_->screen.overflowed()) return;
    emulator_->take(byte);
  }
  emulator_->flush_text();
}

void AnsiTerminal::finish() {
  emulator_->flush_text();
  emulator_->sequence.clear();
  emulator_->reading = Emulator::Reading::text;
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
