#!/usr/bin/env bash
# The README's test command, as a new user would run it.
set -euo pipefail
cmake -S . -B build && cmake --build build -j "$(nproc)" && ctest --test-dir build --output-on-failure -j "$(nproc)" --no-tests=error
