// Converts one input into its BBS file, or to standard output, with the
// buffers of one worker thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "collection_walk.hpp"
#include "converter.hpp"
#include "file_result.hpp"
#include "temporary_files.hpp"

namespace ravlin::frontend {

struct ConversionSettings {
  const EditionProfile* profile;
  std::string output_folder;  // empty: each BBS file beside its input
  bool force;                 // an existing BBS file is replaced
  bool dry_run;               // converted in memory, nothing written
};

// Where the sink's bytes go: a file descriptor, or nowhere when only
// counted. Remembers the first write error; nothing is written after it.
class OutputDrain final : public Drain {
 public:
  void start(int fd) {
    fd_ = fd;
    bytes_ = 0;
    error_ = 0;
  }
  void stop_writing() { fd_ = -1; }
  void drain(std::span<const std::uint8_t> bytes) override;
  std::uint64_t bytes() const { return bytes_; }
  int error() const { return error_; }

 private:
  int fd_ = -1;
  std::uint64_t bytes_ = 0;
  int error_ = 0;
};

class FileConversion {
 public:
  // slot: this worker's slot in temporaries.
  FileConversion(const ConversionSettings& settings, TemporaryFiles& temporaries, std::size_t slot);

  FileResult convert(const Input& input);

 private:
  FileResult convert_standard_input();
  FileResult convert_file(const Input& input);
  FileResult write_bbs_file(const std::string& path, int source, std::uint64_t size,
                            const std::string& output);
  // Converts everything from source into the sink, counting the bytes read
  // in bytes_read_. Throws ParseError, and ReadFailure when a read fails.
  void convert_stream(int source);

  const ConversionSettings& settings_;
  TemporaryFiles& temporaries_;
  std::size_t slot_;
  std::uint64_t bytes_read_ = 0;
  std::unique_ptr<std::uint8_t[]> block_;
  OutputDrain drain_;
  ByteSink sink_;
};

}  // namespace ravlin::frontend
