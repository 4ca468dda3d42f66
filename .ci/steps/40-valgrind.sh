#!/usr/bin/env bash
# Memcheck over both classic programs converting the sample screen in a
# scratch folder, over ravlin convert on a small collection on several
# threads, and over the core tests and the screen tests (libvterm among
# them).
set -euo pipefail
source .ci/packages.sh
need_packages cmake make g++ libgtest-dev pkg-config libvterm-dev libcli11-dev libpng-dev console-data valgrind
cmake --preset debug
cmake --build --preset debug -j "$(nproc)"
memcheck=(valgrind --quiet --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for edition in 1.2 1.1; do
  mkdir "$scratch/$edition"
  cp samples/MENU.GBS "$scratch/$edition/"
  "${memcheck[@]}" "build/debug/editions/ravlin-$edition" "$scratch/$edition/MENU.GBS"
  cmp samples/MENU.GBS "$scratch/$edition/MENU.Bak"
  test -s "$scratch/$edition/MENU.Bbs"
  test ! -e "$scratch/$edition/MENU.GBS"
done
# A collection with a nested folder, a file that fails, two inputs for one
# BBS file and an existing BBS file: ravlin convert exits 1 for them.
collection="$scratch/collection"
mkdir -p "$collection/art/pack" "$collection/out/pack"
cp samples/MENU.GBS "$collection/art/"
cp tests/edition_screens/*.GBS "$collection/art/pack/"
cp samples/MENU.GBS "$collection/art/pack/TWIN.ans"
cp samples/MENU.GBS "$collection/art/pack/TWIN.ANS"
echo older >"$collection/out/pack/ROAD.Bbs"
status=0
"${memcheck[@]}" build/debug/frontend/ravlin convert -e 1.2 -j 4 -o "$collection/out" \
  --report "$collection/report.tsv" "$collection/art" 2>"$collection/err" || status=$?
[[ $status -eq 1 ]] || { cat "$collection/err"; echo "ravlin convert: status $status" >&2; exit 1; }
cmp samples/MENU.GBS "$collection/art/MENU.GBS"
cmp "$scratch/1.2/MENU.Bbs" "$collection/out/MENU.Bbs"
grep -q '^older$' "$collection/out/pack/ROAD.Bbs"
test "$(wc -l <"$collection/report.tsv")" -eq 9
# The faithful rules on the same collection, and their check against libvterm.
status=0
"${memcheck[@]}" build/debug/frontend/ravlin convert -n -q --verify -j 4 "$collection/art" \
  2>"$collection/err" || status=$?
[[ $status -eq 1 ]] || { cat "$collection/err"; echo "ravlin convert --verify: status $status" >&2; exit 1; }
"${memcheck[@]}" build/debug/tests/converter/converter_tests
"${memcheck[@]}" build/debug/tests/screens/screens_tests
"${memcheck[@]}" build/debug/tests/editions/edition_unit_tests
