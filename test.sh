#!/usr/bin/env bash
# Installs what is missing, then builds everything twice and runs every test in each build: with the
# sanitizers, and optimized with assertions off as ./run.sh ships it.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
tools/install-deps.sh
sanitized=${CORVANE_BUILD_DIR:-build/test}
optimized=${CORVANE_RELEASE_DIR:-build/release}
# One job a core, but no more than one per 2 GiB of memory: a sanitized test file with CGAL takes over 2 GB
# to compile, and a machine that runs out kills the compiler.
mem_jobs=$(( $(awk '/^MemTotal:/{print $2}' /proc/meminfo) / (2 * 1024 * 1024) ))
jobs=${CORVANE_JOBS:-$(( mem_jobs > 0 && mem_jobs < $(nproc) ? mem_jobs : $(nproc) ))}
export CORVANE_JOBS=$jobs
# Compiler cache hits across clones of the tree; the two trees differ in flags, so both stay cached.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

# The sanitizer tree builds with clang, so the libFuzzer targets build in it too, on the same libraries
# as the tests: -O1 with line tables only keeps sanitizer reports on their file and line. The tests'
# own files build at -O0 there and at -Og in the optimized tree: they are calls and checks, and the
# libraries they test keep their level. The benchmarks build in the optimized tree only: timings under
# the sanitizers mean nothing.
cmake -S . -B "$sanitized" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCORVANE_SANITIZE=ON -DCORVANE_FUZZ=ON -DCORVANE_BUILD_BENCH=OFF -DCORVANE_TEST_OPT=-O0 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" >/dev/null
# The flags of the shipped program; line tables only, which keeps the tree small.
cmake -S . -B "$optimized" -G Ninja -DCORVANE_SANITIZE=OFF -DCORVANE_BUILD_BENCH=ON -DCORVANE_TEST_OPT=-Og \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null

# Both trees run to the end, so one report shows the failures of both. The sanitizer tree's tests
# include a short fixed-seed run of each fuzz target.
status=0
for build in "$sanitized" "$optimized"; do
  echo "== $build"
  cmake --build "$build" -j "$jobs"
  rm -rf "$build/test-home"
  (cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 900) || status=1
done
exit $status
