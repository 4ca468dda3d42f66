#!/usr/bin/env bash
# The README's test command, as a new user would run it.
set -euo pipefail
source .ci/packages.sh
need_packages cmake make g++ libgtest-dev pkg-config libvterm-dev libcli11-dev libpng-dev console-data tmux less chromium
cmake --preset debug && cmake --build --preset debug -j "$(nproc)" && ctest --preset debug -j "$(nproc)"
