#!/usr/bin/env bash
# Takes the manual's pictures from the screenshots that the tests of a build tree kept (run its tests
# first: the end-to-end tests of the program and the on-screen interface tests, in both languages).
#   docs/update-pictures.sh [build tree, default build/release]
set -euo pipefail
cd "$(dirname "$0")/.."
kept=${1:-build/release}/test-pictures
for language in en zh; do
  mkdir -p "docs/pictures/$language"
  # picture of the manual <- screenshot a test kept
  for pair in design-window:program menu-view:menu-v units:units; do
    from="$kept/$language-${pair#*:}.png"
    if [ ! -f "$from" ]; then echo "missing $from: run the tests of the build tree first" >&2; exit 1; fi
    cp "$from" "docs/pictures/$language/${pair%%:*}.png"
  done
done
echo "pictures taken from $kept"
