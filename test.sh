#!/usr/bin/env bash
# Installs what is missing, builds everything with the sanitizers and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
tools/install-deps.sh
build=${CORVANE_BUILD_DIR:-build/test}
# Compiler cache hits across clones of the tree.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# -O1 with line tables only: sanitizer reports keep their file and line, and the build stays quick.
cmake -S . -B "$build" -G Ninja -DCORVANE_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -rf "$build/test-home"
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 900
# libFuzzer targets, when clang is installed: their own clang build, each run briefly with a fixed seed.
"$root/fuzz/run.sh"
