#!/usr/bin/env bash
# Installs, builds, starts the development backend (unless one already answers
# on 127.0.0.1:7015) and opens the app against it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
server_pid=""
if [ -x "$BUILD_DIR/veltrincrm-devserver" ] && ! curl -s -o /dev/null --max-time 2 http://127.0.0.1:7015/; then
  "$BUILD_DIR/veltrincrm-devserver" &
  server_pid=$!
  trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 50); do curl -s -o /dev/null --max-time 1 http://127.0.0.1:7015/ && break; sleep 0.1; done
fi
"$BUILD_DIR/veltrincrm" "$@"
