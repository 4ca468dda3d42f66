// Converts one input into its BBS file, or to standard output, with the
// buffers of one worker thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "converter/converter.hpp"
#include "frontend/collection_walk.hpp"
#include "frontend/file_result.hpp"
#include "frontend/gallery.hpp"
#include "frontend/temporary_files.hpp"
#include "screens/ansi_terminal.hpp"
#include "screens/bbs_terminal.hpp"
#include "screens/sauce_tail.hpp"

namespace ravlin::frontend {

// Makes folder and the folders above it that are missing, like mkdir -p.
// 0, or the error number.
int make_folders(const std::string& folder);

struct ConversionSettings {
  const converter::EditionProfile* profile;
  std::string output_folder;   // empty: each BBS file beside its input
  bool force;                  // an existing BBS file is replaced
  bool dry_run;                // converted in memory, nothing written
  bool verify;                 // each converted screen compared with its original's
  Gallery* gallery = nullptr;  // --verify's pictures go here too
};

// Where the sink's bytes go: a file descriptor, or nowhere when only
// counted. Remembers the first write error; nothing is written after it.
class OutputDrain final : public converter::Drain {
 public:
  void start(int fd) {
    fd_ = fd;
    bytes_ = 0;
    error_ = 0;
  }
  void stop_writing() { fd_ = -1; }
  void also_draw(screens::BbsTerminal* screen) { screen_ = screen; }
  void drain(std::span<const std::uint8_t> bytes) override;
  std::uint64_t bytes() const { return bytes_; }
  int error() const { return error_; }

 private:
  int fd_ = -1;
  std::uint64_t bytes_ = 0;
  int error_ = 0;
  screens::BbsTerminal* screen_ = nullptr;
};

// The two screens --verify compares: the input as an ANSI terminal draws
// it, and the BBS bytes as a BBS terminal draws them.
class ScreenCheck {
 public:
  explicit ScreenCheck(bool lenient)
      : sauce_(lenient ? std::make_unique<converter::SauceCutter>() : nullptr) {}
  void take_input(std::span<const std::uint8_t> bytes);
  screens::BbsTerminal& converted() { return converted_; }
  const screens::Screen& original() const { return original_.screen(); }
  bool ice_colours() const { return tail_.ice_colours(); }
  // Both have ended: adds the comparison to result.
  void compare_into(FileResult& result);

 private:
  screens::AnsiTerminal original_;
  screens::BbsTerminal converted_;
  // Under the lenient rules a SAUCE record at the end is no more drawn
  // than it is converted.
  std::unique_ptr<converter::SauceCutter> sauce_;
  screens::SauceTail tail_;  // for the gallery's pictures
};

class FileConversion {
 public:
  // slot: this worker's slot in temporaries.
  FileConversion(const ConversionSettings& settings, TemporaryFiles& temporaries, std::size_t slot);

  // number: the input's place in the run, which names its gallery pictures.
  FileResult convert(const Input& input, std::size_t number = 0);

 private:
  FileResult convert_standard_input();
  FileResult convert_file(const Input& input);
  FileResult write_bbs_file(const std::string& path, int source, std::uint64_t size,
                            const std::string& output);
  // Converts everything from source into the sink, counting the bytes read
  // in bytes_read_ and what the lenient rules dropped in dropped_. Throws
  // ParseError, and ReadFailure when a read fails.
  void convert_stream(int source);
  void abandon_output();
  // What a successful conversion adds to its result.
  FileResult converted(std::uint64_t input_bytes);

  const ConversionSettings& settings_;
  std::size_t number_ = 0;  // of the input being converted, and its name shown
  std::string name_;
  TemporaryFiles& temporaries_;
  std::size_t slot_;
  std::uint64_t bytes_read_ = 0;
  std::uint64_t dropped_ = 0;
  std::string dropped_kinds_;
  std::optional<ScreenCheck> check_;  // --verify, for the file being converted
  std::unique_ptr<std::uint8_t[]> block_;
  OutputDrain drain_;
  converter::ByteSink sink_;
};

}  // namespace ravlin::frontend
