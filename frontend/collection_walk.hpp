// From the PATH arguments to the list of inputs: files named, folders
// walked, and what the walk could not read.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "frontend/extension_set.hpp"
#include "frontend/file_result.hpp"
#include "frontend/input.hpp"

namespace ravlin::frontend {

struct Collection {
  std::deque<std::string> folders;  // the inputs' folder parts; a deque keeps them in place
  std::vector<Input> inputs;        // in argument order, each folder in name order
  std::map<std::size_t, FileResult> settled;  // inputs whose result is known before converting
};

struct WalkSettings {
  const ExtensionSet* extensions;
  std::optional<FileIdentity> skipped_folder;  // the output folder, never walked
};

// Walks every argument. A folder argument (also through a symbolic link)
// is walked recursively without following the links inside it; anything
// else is an input, whatever its name.
Collection collect_inputs(const std::vector<std::string>& arguments, const WalkSettings& settings);

}  // namespace ravlin::frontend
