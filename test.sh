#!/usr/bin/env bash
# Installs what is missing, builds everything with the sanitizers and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
build=${CORVANE_BUILD_DIR:-build/test}
cmake -S . -B "$build" -G Ninja -DCORVANE_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -rf "$build/test-home"
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 900
