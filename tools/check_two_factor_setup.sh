#!/usr/bin/env bash
# Two-factor set-up the way a user does it, against a fresh development backend:
# the app runs under Xvfb, the set-up dialog is opened from the profile page by
# keyboard, the QR code is read off the screen with zbarimg, a code is computed
# from its key with oathtool and typed into the dialog, and the backend is then
# asked whether signing in needs a code. The screenshots stay in the output folder.
#
#   tools/check_two_factor_setup.sh [OUT_DIR]     (BUILD_DIR: build unless set)
#
# Needs Xvfb, xdotool, imagemagick (import), zbar-tools (zbarimg), oathtool,
# dbus, gnome-keyring, curl and python3. A manual check, not part of the suite:
# it drives a real window with fixed waits.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
OUT=${1:-$(mktemp -d)}
mkdir -p "$OUT"
for tool in Xvfb xdotool import zbarimg oathtool dbus-run-session gnome-keyring-daemon curl python3; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done

if [ -z "${VELTRIN_CHECK_INSIDE:-}" ]; then
  # Our own HOME, runtime folder and session bus, so the app's keychain is a fresh
  # keyring of this run only.
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" XDG_DATA_HOME="$scratch/data" \
         XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache"
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
  chmod 700 "$XDG_RUNTIME_DIR"
  . tests/support/private_bus.sh
  write_private_bus_config "$scratch/bus.conf"
  VELTRIN_CHECK_INSIDE=1 SCRATCH="$scratch" dbus-run-session --config-file="$scratch/bus.conf" -- "$0" "$OUT"
  exit $?
fi

printf pass | gnome-keyring-daemon --unlock --components=secrets >/dev/null
pids=()
# The app first (the backend waits for its open connections), each given 5 s.
cleanup() {
  local i pid
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid=${pids[i]}
    kill "$pid" 2>/dev/null || continue
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  done
}
trap cleanup EXIT

display=:$((100 + RANDOM % 800))
Xvfb "$display" -screen 0 1280x800x24 >"$OUT/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display QT_QPA_PLATFORM=xcb

"$BUILD_DIR/veltrincrm-devserver" --port 0 --db "$SCRATCH/dev.sqlite3" >"$OUT/devserver.log" 2>&1 &
pids+=($!)
base=""
for _ in $(seq 100); do
  base=$(sed -n 's/.*listening on \(http:[^ ]*\).*/\1/p' "$OUT/devserver.log" | head -1)
  [ -n "$base" ] && break
  sleep 0.1
done
[ -n "$base" ] || { echo "the development backend did not start" >&2; exit 1; }

email="anna@example.com" password="jelszo123"
curl -sf -X POST "$base/auth/register" -H 'Content-Type: application/json' \
  -d "{\"email\":\"$email\",\"full_name\":\"Kovács Anna\",\"password\":\"$password\"}" >/dev/null
link=$(curl -sf "$base/dev/outbox" | python3 -c 'import json,sys; print(json.load(sys.stdin)[-1]["link"])')
curl -sf -o /dev/null "$link"

"$BUILD_DIR/veltrincrm" --api-base-url "$base" >"$OUT/app.log" 2>&1 &
pids+=($!)
window=""
for _ in $(seq 200); do
  window=$(xdotool search --onlyvisible --name VeltrinCRM 2>/dev/null | tail -1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "no app window" >&2; exit 1; }
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 3
shot() { import -window root "$OUT/$1.png"; }
keys() { xdotool key --delay 120 "$@"; }

# Sign in (the address field has the focus), then the profile from home's avatar.
xdotool type --delay 40 "$email"; keys Tab; xdotool type --delay 40 "$password"; keys Return
sleep 5
xdotool mousemove 1216 32 click 1
sleep 3
# From the back button: the avatar, "Név", "Email cím", "Jelszó módosítása", the switch.
keys Tab Tab Tab Tab Tab space
sleep 4
shot setup_ready
uri=$(zbarimg --raw -q "$OUT/setup_ready.png" 2>/dev/null | head -1 || true)
case "$uri" in
  otpauth://totp/*) ;;
  *) echo "no otpauth QR code on the screen (see $OUT/setup_ready.png)" >&2; exit 1 ;;
esac
key=$(python3 -c 'import sys, urllib.parse as u; print(u.parse_qs(u.urlparse(sys.argv[1]).query)["secret"][0])' "$uri")
echo "zbarimg read: ${uri%%\?*}?secret=…"
# A code early in its 30 s step, so it is still valid when the backend checks it.
while [ $(( $(date +%s) % 30 )) -gt 20 ]; do sleep 1; done
code=$(oathtool --totp -b "$key")
echo "oathtool --totp -b <key from the QR code>: $code"
# The code field has the focus; Tab goes on to "Bekapcsolás".
xdotool type --delay 60 "$code"; keys Tab space
sleep 4
shot recovery_codes
answer=$(curl -s -X POST "$base/auth/login" -H 'Content-Type: application/json' \
  -d "{\"email\":\"$email\",\"password\":\"$password\"}")
if echo "$answer" | grep -q '"two_factor_required":true'; then
  echo "OK: the backend now asks for a code at sign-in (screenshots in $OUT)"
else
  echo "FAILED: two-factor sign-in is not on; the backend said: $answer" >&2
  exit 1
fi
