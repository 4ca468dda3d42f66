#!/usr/bin/env bash
# The whole test suite again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer; the first report fails the test it is in.
set -euo pipefail
source .ci/packages.sh
need_packages cmake make g++ libgtest-dev pkg-config libvterm-dev libcli11-dev libpng-dev console-data tmux less
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
cmake --preset sanitize
cmake --build --preset sanitize -j "$(nproc)"
ctest --preset sanitize -j "$(nproc)"
