#!/usr/bin/env bash
# usage: check_lintian.sh PACKAGE_DIR — lintian must report no error for any package.
set -euo pipefail
command -v lintian >/dev/null || { echo "lintian is missing (scripts/setup.sh installs it)" >&2; exit 1; }
shopt -s nullglob
debs=("$1"/*.deb)
[ ${#debs[@]} -gt 0 ] || { echo "no package in $1" >&2; exit 1; }
status=0
for deb in "${debs[@]}"; do
  echo "== $(basename "$deb")"
  lintian --fail-on error --tag-display-limit 0 "$deb" || status=1
done
exit $status
