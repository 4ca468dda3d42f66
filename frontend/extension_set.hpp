// Which names found in a folder are taken as inputs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ravlin::frontend {

// The extensions taken from a folder, compared ignoring ASCII case.
class ExtensionSet {
 public:
  // Each entry with or without its leading dot: "ans", ".GBS".
  explicit ExtensionSet(const std::vector<std::string>& extensions);
  // True when a name found in a folder is to be converted: its extension is
  // in the set, and it is neither a BBS file of this program's naming nor
  // one of its temporaries.
  bool takes(std::string_view name) const;

 private:
  std::vector<std::string> lower_case_;
};

}  // namespace ravlin::frontend
