#!/usr/bin/env bash
# Runs one command the way the benches need it: fresh HOME/XDG folders, a
# private session bus without service files, gnome-keyring unlocked on it (or
# no secret service at all) and its own Xvfb display. Nothing of the user's
# keychain, caches or settings is read or touched.
#
# usage: tools/bench/in_session.sh [-k keyring|none] [-s WxHxD] -- COMMAND [ARGS...]
#   -k keyring  gnome-keyring unlocked on the private bus (default)
#   -k none     no secret service: keychain calls fail at once
#   -s          the Xvfb screen (default 1920x1080x24)
# The command sees BENCH_SCRATCH (a scratch folder removed afterwards) and
# BENCH_KEYCHAIN (keyring|none).
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../../tests/support/private_bus.sh"

if [ "${1:-}" = "--on-bus" ]; then
  shift
  xvfb=""
  trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null' EXIT
  if [ "$BENCH_KEYCHAIN" = keyring ]; then
    printf %s pass | gnome-keyring-daemon --unlock --components=secrets >"$BENCH_SCRATCH/keyring.out" 2>"$BENCH_SCRATCH/keyring.err" || {
      echo "gnome-keyring-daemon did not start:" >&2; cat "$BENCH_SCRATCH/keyring.err" >&2; exit 1; }
  fi
  # -displayfd picks a free display number and tells it once the server is up
  : >"$BENCH_SCRATCH/display"
  Xvfb -displayfd 3 -screen 0 "$BENCH_SCREEN" -nolisten tcp 3>"$BENCH_SCRATCH/display" >"$BENCH_SCRATCH/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 200); do [ -s "$BENCH_SCRATCH/display" ] && break; sleep 0.1; done
  [ -s "$BENCH_SCRATCH/display" ] || { echo "Xvfb did not start" >&2; cat "$BENCH_SCRATCH/xvfb.log" >&2; exit 1; }
  export DISPLAY=":$(tr -d '[:space:]' <"$BENCH_SCRATCH/display")"
  "$@"
  exit $?
fi

BENCH_KEYCHAIN=keyring BENCH_SCREEN=1920x1080x24
while getopts "k:s:" opt; do
  case $opt in
    k) BENCH_KEYCHAIN=$OPTARG ;;
    s) BENCH_SCREEN=$OPTARG ;;
    *) sed -n 7,12p "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ "${1:-}" = "--" ] && shift
[ $# -gt 0 ] || { sed -n 7,12p "$0" >&2; exit 2; }
case $BENCH_KEYCHAIN in keyring|none) ;; *) echo "-k keyring|none" >&2; exit 2 ;; esac
for tool in dbus-run-session Xvfb; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
[ "$BENCH_KEYCHAIN" = keyring ] && { command -v gnome-keyring-daemon >/dev/null || { echo "gnome-keyring-daemon is missing" >&2; exit 1; }; }

BENCH_SCRATCH=$(mktemp -d)
trap 'rm -rf "$BENCH_SCRATCH"' EXIT
export BENCH_SCRATCH BENCH_KEYCHAIN BENCH_SCREEN
export HOME="$BENCH_SCRATCH/home" XDG_RUNTIME_DIR="$BENCH_SCRATCH/run" XDG_DATA_HOME="$BENCH_SCRATCH/data" \
       XDG_CONFIG_HOME="$BENCH_SCRATCH/config" XDG_CACHE_HOME="$BENCH_SCRATCH/cache"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY GNOME_KEYRING_CONTROL XDG_CURRENT_DESKTOP DESKTOP_SESSION
unset VELTRIN_API_BASE_URL VELTRIN_IP_LOOKUP_JSON_URL VELTRIN_IP_LOOKUP_TEXT_URL QT_QUICK_BACKEND QSG_RENDER_LOOP

write_private_bus_config "$BENCH_SCRATCH/bus.conf"
dbus-run-session --config-file="$BENCH_SCRATCH/bus.conf" -- bash "$0" --on-bus "$@" \
  2> >(grep -v "Failed to set fd limit" >&2)
