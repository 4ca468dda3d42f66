#!/usr/bin/env bash
# Memcheck over both programs converting the sample screen in a scratch
# folder, and over the core tests and the screen tests (libvterm among them).
set -euo pipefail
source .ci/packages.sh
need_packages cmake make g++ libgtest-dev pkg-config libvterm-dev valgrind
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
"${memcheck[@]}" build/debug/tests/core/core_tests
"${memcheck[@]}" build/debug/tests/view/view_tests
