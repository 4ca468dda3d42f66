/*
 * Chooses how a file is to be drawn and draws its bytes on the matching terminal.
 * draw_screen_file() opens the source and passes it to draw_stream(), which reads it in blocks
 * into one of two drawing classes with the same feed(), finish() and full(). kind_of() has to come
 * first, since draw_screen_file() would draw by_name as a BBS file.
 */
#include "frontend/screen_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <memory>

#include "converter/sauce_record.hpp"
#include "frontend/output_naming.hpp"
#include "screens/ansi_terminal.hpp"
#include "screens/bbs_terminal.hpp"
#include "screens/sauce_tail.hpp"
#include "system/file_descriptor.hpp"
#include "system/file_io.hpp"

namespace ravlin::frontend {

namespace {

bool is_original_extension(std::string_view name) {
  std::string extension(extension_of(name));
  // The cast matters: std::tolower() is undefined for a negative char, which a byte above 127 can
  // be.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == "ans" || extension == "gbs";
}

// An original as the ANSI terminal draws it, less its SAUCE record.
class OriginalDrawing {
 public:
  void feed(std::span<const std::uint8_t> bytes) {
    // tail_ needs the record that the cutter keeps from the terminal, so it takes the bytes uncut.
    tail_.take(bytes);
    cutter_->feed(bytes, [this](std::span<const std::uint8_t> part) {
      terminal_.feed(part);
      return true;
    });
  }
  void finish(DrawnScreen& drawn) {
    // The order counts: the cutter's last bytes go to the terminal, the terminal ends, and only
    // then is the screen taken.
    cutter_->finish([this](std::span<const std::uint8_t> part) {
      terminal_.feed(part);
      return true;
    });
    terminal_.finish();
    drawn.screen = terminal_.take_screen();
    drawn.ice_colours = tail_.ice_colours();
  }
  bool full() const { return terminal_.screen().overflowed(); }

 private:
  screens::AnsiTerminal terminal_;
  std::unique_ptr<converter::SauceCutter> cutter_ = std::make_unique<converter::SauceCutter>();
  screens::SauceTail tail_;
};

class BbsDrawing {
 public:
  void feed(std::span<const std::uint8_t> bytes) { terminal_.feed(bytes); }
  void finish(DrawnScreen& drawn) {
    terminal_.finish();
    drawn.screen = terminal_.take_screen();
    // Set outright, so that a DrawnScreen used before does not keep the flag of an earlier
    // original.
    drawn.ice_colours = false;
  }
  bool full() const { return terminal_.screen().overflowed(); }

 private:
  screens::BbsTerminal terminal_;
};

// On a read error drawn is left untouched. A full screen ends the reading early but is no error,
// so it is finished like any other.
template <typename Drawing>
int draw_stream(int source, std::span<std::uint8_t> block, DrawnScreen& drawn) {
  Drawing drawing;
  const int error =
      system::read_blocks(source, block, [&drawing](std::span<const std::uint8_t> bytes) {
        drawing.feed(bytes);
        return !drawing.full();
      });
  if (error != 0) return error;
  drawing.finish(drawn);
  return 0;
}

}  // namespace

ScreenKind kind_of(std::string_view path, ScreenKind asked) {
  if (asked != ScreenKind::by_name) return asked;
  if (path == "-") return ScreenKind::bbs;
  // Only the last part of the path is looked at, so a dot in a folder's name does not count.
  return is_original_extension(file_name_of(path)) ? ScreenKind::original : ScreenKind::bbs;
}

// The callbacks hold a reference to kind, which must therefore live until parsing is done. With
// neither flag it keeps the value it had.
void add_kind_flags(CLI::App& command, ScreenKind& kind) {
  CLI::Option* ansi = command.add_flag_callback(
      "--ansi", [&kind] { kind = ScreenKind::original; },
      "Draw every FILE as an original (ANSI art, a GBS screen), whatever its name");
  CLI::Option* bbs = command.add_flag_callback(
      "--bbs", [&kind] { kind = ScreenKind::bbs; }, "Draw every FILE as a BBS file");
  ansi->excludes(bbs);
  bbs->excludes(ansi);
}

int draw_screen_file(const std::string& path, ScreenKind kind, std::span<std::uint8_t> block,
                     DrawnScreen& drawn) {
  const bool standard_input = path == "-";
  // Standard input is not handed to the FileDescriptor, which would close it on return. O_NOCTTY
  // keeps a terminal device named as a file from becoming the controlling terminal.
  const system::FileDescriptor file(
      standard_input ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!standard_input && !file.is_open()) return errno;
  const int source = standard_input ? STDIN_FILENO : file.get();
  return kind == ScreenKind::original ? draw_stream<OriginalDrawing>(source, block, drawn)
                                      : draw_stream<BbsDrawing>(source, block, drawn);
}

}  // namespace ravlin::frontend
