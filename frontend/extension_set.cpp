/*
 * Brings the wanted extensions to one form in the constructor, lower case without a leading dot,
 * so that takes only has to lower a name's extension and search.
 */
#include "frontend/extension_set.hpp"

#include <algorithm>

#include "frontend/output_naming.hpp"

namespace ravlin::frontend {

namespace {

std::string lower_case(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return lower;
}

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

ExtensionSet::ExtensionSet(const std::vector<std::string>& extensions) {
  for (const std::string& extension : extensions) {
    std::string_view bare = extension;
    // Only one dot goes: ".GBS" is stored as "gbs".
    if (bare.starts_with('.')) bare.remove_prefix(1);
    lower_case_.push_back(lower_case(bare));
  }
}

bool ExtensionSet::takes(std::string_view name) const {
  const std::string_view extension = extension_of(name);
  // Tested before the set, so this program's own files are refused even when their extension is
  // listed.
  if (extension.empty() || ends_with(name, bbs_extension) || ends_with(name, temporary_suffix)) {
    return false;
  }
  return std::find(lower_case_.begin(), lower_case_.end(), lower_case(extension)) !=
         lower_case_.end();
}

}  // namespace ravlin::frontend
