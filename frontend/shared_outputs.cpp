#include "frontend/shared_outputs.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "frontend/output_naming.hpp"

namespace ravlin::frontend {

namespace {

// Where an input's BBS file goes: its folder's identity and its name
// there, as is. Below an output folder, the folders made under it are
// never links, so the path below it says where; beside the input, the
// input's folder is known by its identity, whatever path led to it.
std::string output_key(const Input& input, std::string_view output_folder) {
  if (!output_folder.empty()) {
    return std::string(folder_of(input.relative)) + bbs_name(file_name_of(input.relative));
  }
  const std::string name = bbs_name(file_name_of(input.relative));
  if (!input.folder_identity.known) {
    // A folder that is not there: its input fails to open, whatever it shares.
    return "?" + std::filesystem::path(input.path()).lexically_normal().string();
  }
  return std::to_string(input.folder_identity.device) + ":" +
         std::to_string(input.folder_identity.inode) + "/" + name;
}

bool takes_part(const Collection& collection, std::size_t index) {
  const Input& input = collection.inputs[index];
  return input.kind != InputKind::standard_input && input.kind != InputKind::folder &&
         !collection.settled.contains(index);
}

// One group of inputs, in input order, that share a BBS file.
void settle_group(Collection& collection, const std::vector<std::size_t>& group,
                  std::string_view output_folder) {
  std::vector<std::size_t> distinct;
  for (const std::size_t index : group) {
    const Input& input = collection.inputs[index];
    const auto same = std::find_if(distinct.begin(), distinct.end(), [&](std::size_t earlier) {
      return collection.inputs[earlier].identity == input.identity;
    });
    if (same != distinct.end()) {
      collection.settled.emplace(
          index, skipped("same file as " + collection.inputs[*same].path(), input.size));
    } else {
      distinct.push_back(index);
    }
  }
  if (distinct.size() < 2) return;
  for (const std::size_t index : distinct) {
    const std::size_t other = index == distinct[0] ? distinct[1] : distinct[0];
    const Input& input = collection.inputs[index];
    collection.settled.emplace(
        index, failed(output_path(input.path(), input.relative, output_folder) +
                          " would also be written for " + collection.inputs[other].path(),
                      input.size));
  }
}

// Calls visit(first, end) for every run of two or more neighbours of a
// sorted vector that have the same key.
template <typename Item, typename Key, typename Visit>
void for_each_shared_run(const std::vector<Item>& sorted, Key key, Visit visit) {
  for (std::size_t first = 0; first < sorted.size();) {
    std::size_t end = first + 1;
    while (end < sorted.size() && key(sorted[end]) == key(sorted[first])) ++end;
    if (end - first > 1) visit(first, end);
    first = end;
  }
}

}  // namespace

void settle_shared_outputs(Collection& collection, std::string_view output_folder) {
  auto key_of = [&](std::size_t index) {
    return output_key(collection.inputs[index], output_folder);
  };
  // Hashes first, so that only inputs with equal hashes are compared whole.
  std::vector<std::pair<std::size_t, std::size_t>> hashes;  // hash, input index
  for (std::size_t index = 0; index < collection.inputs.size(); ++index) {
    if (takes_part(collection, index))
      hashes.emplace_back(std::hash<std::string>{}(key_of(index)), index);
  }
  std::sort(hashes.begin(), hashes.end());
  const auto hash = [](const auto& pair) { return pair.first; };
  for_each_shared_run(hashes, hash, [&](std::size_t first, std::size_t end) {
    std::vector<std::pair<std::string, std::size_t>> keyed;  // key, input index
    for (std::size_t at = first; at < end; ++at) {
      keyed.emplace_back(key_of(hashes[at].second), hashes[at].second);
    }
    std::sort(keyed.begin(), keyed.end());
    const auto key = [](const auto& pair) -> const std::string& { return pair.first; };
    for_each_shared_run(keyed, key, [&](std::size_t same, std::size_t same_end) {
      std::vector<std::size_t> group;
      for (std::size_t at = same; at < same_end; ++at) group.push_back(keyed[at].second);
      settle_group(collection, group, output_folder);
    });
  });
}

}  // namespace ravlin::frontend
