#!/usr/bin/env bash
# Takes the manual's pictures from the screenshots the tests keep: runs, in a built tree, the
# end-to-end tests of the program and the on-screen interface tests (in both languages) and two of
# the user flows, then copies their screenshots into docs/pictures (the flows' ones cut to the pane
# they show, which holds no interface text).
#   docs/update-pictures.sh [build tree, default build/release]
set -euo pipefail
cd "$(dirname "$0")/.."
tree=$(cd "${1:-build/release}" && pwd)
kept=$tree/test-pictures
mkdir -p "$kept/flows"
(cd "$tree" && CORVANE_SNAPSHOT_DIR="$kept/flows" ctest --output-on-failure \
  -R 'Corvane\.EndToEndSample|XvfbInterface\.|XvfbUserFlows\.(PiecesSeamNotchTextExport|LayoutAndSeamChart)')
for language in en zh; do
  mkdir -p "docs/pictures/$language"
  # picture of the manual <- screenshot a test kept
  for pair in design-window:program menu-view:menu-v units:units; do
    cp "$kept/$language-${pair#*:}.png" "docs/pictures/$language/${pair%%:*}.png"
  done
done
mkdir -p docs/pictures/common
/usr/bin/python3 - "$kept/flows" docs/pictures/common <<'PY'
import sys
from PIL import Image
flows, out = sys.argv[1], sys.argv[2]
# (screenshot of the flow, picture, the pane's box on the 1280 x 1024 screen)
for shot, name, box in (("b6-seam-allowance", "pieces-2d", (695, 112, 1258, 834)),
                        ("d4-seam-chart", "seam-chart", (58, 120, 1195, 836))):
    Image.open("%s/%s.png" % (flows, shot)).convert("RGB").crop(box).save("%s/%s.png" % (out, name))
PY
echo "pictures taken from $kept"
