#!/usr/bin/env bash
# Start-up bench: time to the first frame of `veltrincrm` (its splash) against a
# bare Qt Quick window of the same build, interleaved in one run, and the peak
# memory on the sign-in page against the bare window. Not a test: numbers only.
#
# usage: tools/bench/run_startup_bench.sh [-b BUILD_DIR] [-n RUNS] [-p xcb|offscreen|both]
#                                         [-k none|keyring] [-i stub|refused] [-o OUT_DIR] [-c BEFORE_BUILD] [-x]
#   -k keyring  a private session bus with gnome-keyring unlocked (an empty login keyring; default)
#   -k none     the same bus with no secret service: keychain calls fail at once
#   -i stub     the public-IP lookup answers from a local stub; refused: a closed local port
#   -c BUILD    also that build's app and probe, in the same interleaved rounds (before and after a change)
#   -x          instead: the bare window plus one ingredient of the app's start-up at a time
# Build first: cmake --build BUILD_DIR --target veltrincrm veltrincrm-bare-window veltrincrm-startup-probe
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../../tests/support/private_bus.sh"
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" = "--on-bus" ]; then
  shift
  xvfb=""
  trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null' EXIT
  if [ "$KEYCHAIN" = keyring ]; then
    printf %s pass | gnome-keyring-daemon --unlock --components=secrets >"$SCRATCH/keyring.out" 2>"$SCRATCH/keyring.err" || {
      echo "gnome-keyring-daemon did not start:" >&2; cat "$SCRATCH/keyring.err" >&2; exit 1; }
  fi
  for platform in $PLATFORMS; do
    if [ "$platform" = xcb ]; then
      # -displayfd picks a free display number and tells it once the server is up
      : >"$SCRATCH/display"
      Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$SCRATCH/display" >"$SCRATCH/xvfb.log" 2>&1 &
      xvfb=$!
      for _ in $(seq 200); do [ -s "$SCRATCH/display" ] && break; sleep 0.1; done
      [ -s "$SCRATCH/display" ] || { echo "Xvfb did not start" >&2; cat "$SCRATCH/xvfb.log" >&2; exit 1; }
      export DISPLAY=":$(tr -d '[:space:]' <"$SCRATCH/display")"
    fi
    echo "== $platform, keychain: $KEYCHAIN"
    python3 "$here/startup_bench.py" --build "$BUILD" --platform "$platform" --runs "$RUNS" --ip "$IP" \
      ${OUT:+--json "$OUT/startup-$platform-$KEYCHAIN.json"} ${EXPERIMENTS:+--experiments} ${COMPARE:+--compare "$COMPARE"}
    if [ "$platform" = xcb ]; then kill "$xvfb"; wait "$xvfb" 2>/dev/null || true; xvfb=""; unset DISPLAY; fi
  done
  exit 0
fi

BUILD=build RUNS=20 PLATFORMS="xcb offscreen" KEYCHAIN=keyring IP=stub OUT="" EXPERIMENTS="" COMPARE=""
while getopts "b:n:p:k:i:o:c:x" opt; do
  case $opt in
    b) BUILD=$OPTARG ;;
    n) RUNS=$OPTARG ;;
    p) case $OPTARG in both) PLATFORMS="xcb offscreen" ;; *) PLATFORMS=$OPTARG ;; esac ;;
    k) KEYCHAIN=$OPTARG ;;
    i) IP=$OPTARG ;;
    o) OUT=$(mkdir -p "$OPTARG" && cd "$OPTARG" && pwd) ;;
    c) COMPARE=$(cd "$OPTARG" && pwd) ;;
    x) EXPERIMENTS=1 ;;
    *) sed -n 5,14p "$0" >&2; exit 2 ;;
  esac
done
BUILD=$(cd "$BUILD" && pwd)
for tool in dbus-run-session python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
case " $PLATFORMS " in *" xcb "*) command -v Xvfb >/dev/null || { echo "Xvfb is missing" >&2; exit 1; } ;; esac
[ "$KEYCHAIN" = keyring ] && { command -v gnome-keyring-daemon >/dev/null || { echo "gnome-keyring-daemon is missing" >&2; exit 1; }; }

# Fresh HOME and XDG folders: nothing of the user's keychain, caches or settings is used or touched.
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
export SCRATCH BUILD RUNS PLATFORMS KEYCHAIN IP OUT EXPERIMENTS COMPARE
export HOME="$SCRATCH/home" XDG_RUNTIME_DIR="$SCRATCH/run" XDG_DATA_HOME="$SCRATCH/data" \
       XDG_CONFIG_HOME="$SCRATCH/config" XDG_CACHE_HOME="$SCRATCH/cache"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY GNOME_KEYRING_CONTROL XDG_CURRENT_DESKTOP DESKTOP_SESSION
unset VELTRIN_API_BASE_URL VELTRIN_IP_LOOKUP_JSON_URL VELTRIN_IP_LOOKUP_TEXT_URL QT_QUICK_BACKEND QSG_RENDER_LOOP

# A bus without service files: nothing is activated behind the bench's back.
write_private_bus_config "$SCRATCH/bus.conf"
dbus-run-session --config-file="$SCRATCH/bus.conf" -- bash "$0" --on-bus \
  2> >(grep -v "Failed to set fd limit" >&2)
