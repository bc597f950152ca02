#!/usr/bin/env bash
# Starts a fresh veltrincrm-devserver on a free loopback port with a temporary
# database, runs the bounded load test against it, checks the session rows in
# the database too, and stops the server. Extra arguments go to the load test
# (--clients N --requests N --accounts N --time-limit SECONDS).
set -euo pipefail
BUILD_DIR=${BUILD_DIR:-$(cd "$(dirname "$0")/../../.." && pwd)/build}
server="$BUILD_DIR/veltrincrm-devserver"
client="$BUILD_DIR/tools/devserver/loadtest/veltrincrm-devserver-loadtest"
[ -x "$server" ] && [ -x "$client" ] || { echo "build veltrincrm-devserver and veltrincrm-devserver-loadtest first" >&2; exit 2; }

work=$(mktemp -d)
server_pid=""
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

"$server" --host 127.0.0.1 --port 0 --db "$work/load.sqlite3" >"$work/server.log" 2>&1 &
server_pid=$!
port=""
for _ in $(seq 100); do
  port=$(grep -o 'listening on http://127.0.0.1:[0-9]*' "$work/server.log" | grep -o '[0-9]*$' || true)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { cat "$work/server.log"; exit 1; }

status=0
timeout 300 "$client" --port "$port" "$@" || status=$?

# The rows themselves, read beside the running server.
if command -v python3 >/dev/null; then
  python3 - "$work/load.sqlite3" <<'PY'
import sqlite3, sys
db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
total, = db.execute("SELECT COUNT(*) FROM sessions").fetchone()
distinct, = db.execute("SELECT COUNT(DISTINCT id) FROM sessions").fetchone()
print(f"database: {total} session rows, {distinct} distinct ids")
PY
fi
kill -0 "$server_pid" 2>/dev/null && echo "server still running after the load" || { echo "server died"; status=1; }
exit $status
