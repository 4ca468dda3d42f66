// Converts one input into its BBS file, or to standard output, with the
// buffers of one worker thread.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "converter/converter.hpp"
#include "converter/sauce_record.hpp"
#include "frontend/collection_walk.hpp"
#include "frontend/file_result.hpp"
#include "frontend/gallery.hpp"
#include "frontend/kept_folder.hpp"
#include "frontend/output_drain.hpp"
#include "frontend/screen_check.hpp"
#include "frontend/temporary_files.hpp"

namespace ravlin::frontend {

struct ConversionSettings {
  const converter::EditionProfile* profile;
  std::string output_folder;   // empty: each BBS file beside its input
  int output_root = -1;        // the output folder held open; -1 when none, or not yet made
  bool force;                  // an existing BBS file is replaced
  bool dry_run;                // converted in memory, nothing written
  bool verify;                 // each converted screen compared with its original's
  Gallery* gallery = nullptr;  // --verify's pictures go here too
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
  // The folder of a file input, or -1 with failure set.
  int open_input_folder(const Input& input, std::string& failure);
  // The folder of its BBS file, kept, made when missing unless a dry run;
  // null with errno set when it is not there.
  const KeptFolder* open_output_folder(const Input& input);
  // output_folder: null only in a dry run.
  FileResult write_bbs_file(const std::string& path, int source, std::uint64_t size,
                            const std::string& output, const KeptFolder* output_folder);
  // What an existing file under the BBS name in folder settles: the
  // input itself is refused; another file skips the input unless --force.
  std::optional<FileResult> existing_bbs_file(const KeptFolder& folder, const std::string& output,
                                              std::uint64_t input_bytes) const;
  // What a failure adds when the temporary could not be removed.
  std::string left_behind(const std::string& output, int removal_error) const;
  // Converts everything from source into the sink, counting the bytes read
  // in bytes_read_, what the lenient rules dropped in dropped_ and the
  // input never converted in lost_. 0, or
  // the error number of a failed read. Throws ParseError.
  int convert_stream(int source);
  // The converter, begun on another input.
  converter::Converter& next_converter();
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
  std::uint64_t lost_ = 0;
  std::string dropped_kinds_;
  struct stat input_status_ {};  // of the file being converted
  KeptFolder input_folder_;
  KeptFolder output_folder_;
  std::optional<ScreenCheck> check_;  // --verify, for the file being converted
  std::unique_ptr<std::uint8_t[]> block_;
  OutputDrain drain_;
  converter::ByteSink sink_;
  // One for this worker's inputs in turn, which share what their SGR
  // sequences do; made for the first.
  std::optional<converter::Converter> converter_;
};

}  // namespace ravlin::frontend
