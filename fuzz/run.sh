#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in a tree of their own and runs each briefly with a fixed
# seed. Nothing to do when clang is not installed.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
if ! command -v clang++ >/dev/null; then
  echo "clang++ is not installed: the fuzz targets are skipped"
  exit 0
fi
build=${CORVANE_FUZZ_BUILD_DIR:-build/fuzz}
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCORVANE_FUZZ=ON -DCORVANE_BUILD_TESTS=OFF \
  -DCORVANE_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" >/dev/null
# Only the targets and what they link: the rest of the tree is not built here.
cmake --build "$build" -j "${CORVANE_JOBS:-$(nproc)}" --target corvane_fuzz
cd "$build"
ctest --output-on-failure -j "${CORVANE_JOBS:-$(nproc)}" -L fuzz
