#!/usr/bin/env bash
# Every screen of the app in the light and the dark theme, as PNGs in OUT_DIR
# (<theme>-<nn>-<screen>.png), against a fresh development backend and a
# scratch keyring on a private bus (tests/e2e/run_e2e.sh), on Xvfb.
# usage: tools/screens/shoot_screens.sh [BUILD_DIR] OUT_DIR
#   then tools/screens/compare_screens.sh BEFORE_DIR AFTER_DIR DIFF_DIR
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
if [ $# -eq 1 ]; then build="$root/build"; out=$1; else build=$1; out=$2; fi
build=$(readlink -f "$build")
mkdir -p "$out"
out=$(readlink -f "$out")
for exe in veltrincrm-screens-tour veltrincrm-devserver veltrincrm; do
  [ -x "$build/$exe" ] || { echo "$build/$exe is missing (cmake --build $build --target $exe)" >&2; exit 1; }
done
export QT_QPA_PLATFORM=xcb VELTRIN_SCREENS_DIR="$out"
xvfb-run -a -s "-screen 0 1280x800x24" \
  bash "$root/tests/e2e/run_e2e.sh" "$build/veltrincrm-devserver" "$build/veltrincrm" "$build/veltrincrm-screens-tour"
ls "$out"/*.png | wc -l | xargs echo "pictures in $out:"
