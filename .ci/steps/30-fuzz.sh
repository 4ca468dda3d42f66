#!/usr/bin/env bash
# A minute of libFuzzer on the conversion core, starting from a copy of the
# seed corpus (the tracked corpus is not written to). Any crash, sanitizer
# report, failed property, timeout or memory blow-up fails the step; the
# input that caused it is kept in build-fuzz/findings/.
set -euo pipefail
source .ci/packages.sh
need_packages cmake make clang libclang-rt-dev pkg-config libvterm-dev libcli11-dev libpng-dev console-data
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DRAVLIN_FUZZ=ON -DRAVLIN_TESTS=OFF
cmake --build build-fuzz --target ravlin-fuzz -j "$(nproc)"
rm -rf build-fuzz/corpus-run
mkdir -p build-fuzz/corpus-run build-fuzz/findings
cp fuzz/corpus/* build-fuzz/corpus-run/
build-fuzz/fuzz/ravlin-fuzz -max_total_time="${RAVLIN_FUZZ_SECONDS:-60}" -max_len=4096 \
  -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix=build-fuzz/findings/ build-fuzz/corpus-run
