#!/usr/bin/env bash
# usage: make_packages.sh BUILD_DIR OUT_DIR — the two .deb files of this build in OUT_DIR.
set -euo pipefail
build=$1; out=$2
rm -rf "$out"
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$build/cpack-test.log" 2>&1 || {
  cat "$build/cpack-test.log" >&2
  exit 1
}
n=$(find "$out" -maxdepth 1 -name '*.deb' | wc -l)
[ "$n" -eq 2 ] || { echo "expected 2 packages in $out, found $n" >&2; cat "$build/cpack-test.log" >&2; exit 1; }
