#!/usr/bin/env bash
# Runs clang-tidy (14) with the root .clang-tidy over every product source in
# src/ that the build compiled; fails on any finding. Needs a configured and
# built tree (compile_commands.json, generated headers).
# usage: check_tidy.sh SOURCE_DIR BUILD_DIR [JOBS]
set -euo pipefail
src=$(cd "${1:?usage: check_tidy.sh SOURCE_DIR BUILD_DIR [JOBS]}" && pwd)
build=$(cd "${2:?usage: check_tidy.sh SOURCE_DIR BUILD_DIR [JOBS]}" && pwd)
jobs=${3:-$(nproc)}
runner=$(command -v run-clang-tidy-14 || command -v run-clang-tidy || true)
tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
[ -n "$runner" ] && [ -n "$tidy" ] || { echo "check_tidy: clang-tidy is not installed (scripts/setup.sh installs it)" >&2; exit 1; }
[ -f "$build/compile_commands.json" ] || { echo "check_tidy: no $build/compile_commands.json" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# g++'s own spelling of C++20 coroutines; clang takes them from -std=c++20.
sed 's/ -fcoroutines\b//g' "$build/compile_commands.json" >"$scratch/compile_commands.json"
files=$(grep -oE "\"file\": \"$src/src/[^\"]*\\.cpp\"" "$scratch/compile_commands.json" | sort -u | wc -l)
[ "$files" -gt 0 ] || { echo "check_tidy: the build compiled no file of $src/src" >&2; exit 1; }
status=0
"$runner" -quiet -clang-tidy-binary "$tidy" -p "$scratch" -j "$jobs" \
  -header-filter="^$src/src/" "^$src/src/.*\\.cpp\$" >"$scratch/out" 2>&1 || status=$?
# clang-tidy counts the warnings it suppressed in system headers; only findings matter.
sed 's/\x1b\[[0-9;]*m//g' "$scratch/out" |
  grep -vE '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^[^ ]*clang-tidy[^ ]* .* -p=' || true
if [ "$status" -ne 0 ]; then
  echo "check_tidy: findings above (checks in $src/.clang-tidy)" >&2
  exit 1
fi
echo "check_tidy: $files files, no findings"
