#!/usr/bin/env bash
# A minute of libFuzzer on each target, starting from a copy of the
# seed corpus (the tracked corpus is not written to). Any crash, sanitizer
# report, failed property, timeout or memory blow-up fails the step; the
# input that caused it is kept in build-fuzz/findings/.
set -euo pipefail
source .ci/packages.sh
need_packages cmake make clang libclang-rt-14-dev pkg-config libvterm-dev libcli11-dev libpng-dev console-data
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DRAVLIN_FUZZ=ON -DRAVLIN_TESTS=OFF
# Each target from a copy of its seed corpus: the editions' rules against
# the reference model, and the faithful rules against the ANSI terminal.
fuzz_target() {
  local target=$1 corpus=$2
  cmake --build build-fuzz --target "${target}" -j "$(nproc)"
  rm -rf "build-fuzz/corpus-${target}"
  mkdir -p "build-fuzz/corpus-${target}" build-fuzz/findings
  cp "${corpus}"/* "build-fuzz/corpus-${target}/"
  "build-fuzz/fuzz/${target}" -max_total_time="${RAVLIN_FUZZ_SECONDS:-60}" -max_len=4096 \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/findings/ "build-fuzz/corpus-${target}"
}
fuzz_target ravlin-fuzz fuzz/corpus
fuzz_target ravlin-faithful-fuzz fuzz/corpus-faithful
