#!/usr/bin/env bash
# Builds the program and starts it: ./run.sh [design.wy]. Installs the missing Debian packages,
# builds the optimized tree that ./test.sh also tests, makes the desktop know the program (once per
# user: double-clicking a .wy file opens it), then opens the design, or the sample bear.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
file=${1:-$root/samples/bear.wy}
case "$file" in /*) ;; *) file="$OLDPWD/$file" ;; esac
tools/install-deps.sh
build=${CORVANE_RELEASE_DIR:-build/release}
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
# The flags of ./test.sh's optimized tree, so that both share one build.
cmake -S . -B "$build" -G Ninja -DCORVANE_SANITIZE=OFF -DCORVANE_BUILD_BENCH=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
cmake --build "$build" -j "${CORVANE_JOBS:-$(nproc)}" --target corvane
program="$root/$build/bin/corvane"
res/desktop/install-desktop.sh --once --program "$program"
if [ -z "${DISPLAY:-}" ]; then
  echo "run.sh: built $program; there is no display (DISPLAY is not set), so it is not started."
  echo "run.sh: on a machine without a screen: xvfb-run -a ./run.sh"
  exit 0
fi
# The windows are placed where the program puts them only on X11 (also through XWayland).
export QT_QPA_PLATFORM=xcb
exec "$program" "$file"
