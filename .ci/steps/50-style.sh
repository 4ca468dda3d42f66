#!/usr/bin/env bash
# Every tracked C++ file is clang-format clean, and clang-tidy reports
# nothing in the project's own sources (.clang-format, .clang-tidy).
set -euo pipefail
source .ci/packages.sh
need_command clang-format clang-format
need_command clang-tidy clang-tidy
need_command clang++ clang
need_packages pkg-config libvterm-dev libcli11-dev libpng-dev console-data

# The project's own source folders: the only list of them. clang-tidy checks
# their translation units and, through the header filter, their headers.
source_folders=(converter screens editions system frontend tests fuzz bench)
folder_pattern=$(IFS='|'; echo "${source_folders[*]}")

# The conversion core includes nothing from the other rooms.
if grep -nE '#include "[a-z_]+/' converter/*.?pp | grep -v '#include "converter/'; then
  echo "converter/ includes a header of another room"
  exit 1
fi

mapfile -t cxx_files < <(git ls-files '*.cpp' '*.cc' '*.cxx' '*.hpp' '*.hh' '*.h')
echo "clang-format: ${#cxx_files[@]} files"
clang-format --dry-run -Werror "${cxx_files[@]}"

# A configure that builds every optional part, only for its compile commands.
build=build/style
cmake -S . -B "${build}" --no-warn-unused-cli -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DRAVLIN_FUZZ=ON -DRAVLIN_BENCH=ON >/dev/null

# The project's own translation units that the configure compiles; their
# headers are checked through HeaderFilterRegex.
mapfile -t own_sources < <(git ls-files '*.cpp' '*.cc' '*.cxx' |
  grep -E "^(${folder_pattern})/")
compiled=()
for source in "${own_sources[@]}"; do
  if grep -qF "\"file\": \"${PWD}/${source}\"" "${build}/compile_commands.json"; then
    compiled+=("${source}")
  else
    echo "clang-tidy: ${source} is not compiled in this configure, not checked"
  fi
done
echo "clang-tidy: ${#compiled[@]} files"
log="${build}/clang-tidy.log"
status=0
printf '%s\n' "${compiled[@]}" |
  xargs -P "$(nproc)" -n 1 clang-tidy -p "${build}" --quiet --header-filter="/(${folder_pattern})/" >"${log}" 2>&1 || status=$?
# clang's count of the warnings it suppressed in system headers is noise.
grep -v ' warnings\? generated\.$' "${log}" || true
if [[ "${status}" -ne 0 ]]; then
  echo "clang-tidy reported problems"
  exit 1
fi
echo "style clean"
