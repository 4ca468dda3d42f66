/*
 * Derives output names from input paths by cutting strings alone, without looking at the file
 * system. output_path() takes a path apart with folder_of() and file_name_of(), and puts it
 * together again around bbs_name().
 */
#include "frontend/output_naming.hpp"

namespace ravlin::frontend {

std::string_view file_name_of(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view folder_of(std::string_view path) {
  return path.substr(0, path.size() - file_name_of(path).size());
}

std::string_view extension_of(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

std::string bbs_name(std::string_view name) {
  const auto dot = name.rfind('.');
  // A dot at position 0 starts a hidden name, so ".profile" becomes ".profile.Bbs" and not just
  // ".Bbs".
  std::string bbs(dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot));
  bbs += bbs_extension;
  return bbs;
}

std::string join_path(std::string_view folder, std::string_view relative) {
  std::string path(folder);
  if (!path.empty() && !path.ends_with('/')) path += '/';
  path += relative;
  return path;
}

std::string output_path(std::string_view input_path, std::string_view relative,
                        std::string_view output_folder) {
  if (output_folder.empty()) {
    return std::string(folder_of(input_path)) + bbs_name(file_name_of(input_path));
  }
  return join_path(output_folder,
                   std::string(folder_of(relative)) + bbs_name(file_name_of(relative)));
}

std::string temporary_name(std::string_view final_name, std::string_view tag,
                           std::size_t max_length) {
  const std::size_t fixed = 2 + tag.size() + temporary_suffix.size();
  // With a tag of 2 bytes the fixed part is 2 + 2 + 11 = 15, so a limit of 255 leaves 240 for the
  // name. A limit below the fixed part leaves 0 rather than wrapping round, and the result is then
  // longer than the limit.
  const std::size_t room = max_length > fixed ? max_length - fixed : 0;
  std::string name = ".";
  name += final_name.substr(0, room);
  name += '.';
  name += tag;
  name += temporary_suffix;
  return name;
}

}  // namespace ravlin::frontend
