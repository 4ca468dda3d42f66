#!/usr/bin/env bash
# libFuzzer on each target, 40 seconds each by default, each starting from a
# copy of its seed corpus (the tracked corpora are not written to): the
# editions' rules against the reference model, the screens, and the faithful
# rules against the ANSI terminal. Any crash, sanitizer report, failed
# property, timeout or memory blow-up fails the step; the input that caused
# it is kept in build-fuzz/findings/.
set -euo pipefail
source .ci/packages.sh
need_packages cmake make clang libclang-rt-dev pkg-config libvterm-dev libcli11-dev libpng-dev console-data
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DRAVLIN_FUZZ=ON -DRAVLIN_TESTS=OFF
cmake --build build-fuzz --target ravlin-fuzz ravlin-screens-fuzz ravlin-faithful-fuzz -j "$(nproc)"
mkdir -p build-fuzz/findings

# fuzz TARGET CORPUS: runs build-fuzz/fuzz/TARGET on a copy of fuzz/CORPUS.
fuzz() {
  local run="build-fuzz/$2-run"
  rm -rf "$run"
  mkdir -p "$run"
  cp "fuzz/$2"/* "$run/"
  "build-fuzz/fuzz/$1" -max_total_time="${RAVLIN_FUZZ_SECONDS:-40}" -max_len=4096 \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/findings/ "$run"
}

fuzz ravlin-fuzz corpus
fuzz ravlin-screens-fuzz screens_corpus
fuzz ravlin-faithful-fuzz corpus-faithful
