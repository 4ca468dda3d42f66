/*
 * Turns one argument into its three file names by plain string work, without touching the disk.
 * The input name comes first, and the other two are copies of it with the extension swapped.
 */
#include "editions/classic_names.hpp"

namespace ravlin::editions {

namespace {

std::string_view last_component(std::string_view name) {
  const auto slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

}  // namespace

std::string_view input_extension(std::string_view argument) {
  return last_component(argument).find('.') == std::string_view::npos ? bbs_extension
                                                                      : std::string_view{};
}

void set_extension(std::string& name, std::string_view ext) {
  // The dot search starts at the last component, so in "a.d/MENU" it starts at 4 and the folder's
  // dot stays.
  const std::size_t component = name.size() - last_component(name).size();
  const std::size_t dot = name.find('.', component);
  if (dot != std::string::npos) name.erase(dot);
  name.append(ext);
}

FileNames derive_names(std::string_view argument) {
  FileNames names;
  names.input = argument;
  names.input.append(input_extension(argument));
  // "MENU.v2" gives MENU.v2, MENU.Bak and MENU.Bbs.
  names.backup = names.input;
  set_extension(names.backup, backup_extension);
  names.bbs = names.input;
  set_extension(names.bbs, bbs_extension);
  return names;
}

// The view points into names, which must outlive it.
std::optional<std::string_view> oversized_name(const FileNames& names) {
  for (const std::string* name : {&names.input, &names.backup, &names.bbs}) {
    if (name->size() > max_name_length) return *name;
  }
  return std::nullopt;
}

}  // namespace ravlin::editions
