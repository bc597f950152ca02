#!/usr/bin/env bash
# Runs COMMAND against a real X server (its own Xvfb, 1280×800), a private session bus
# with an unlocked gnome-keyring and an accessibility bus, in fresh HOME and
# XDG folders, so that programs it starts can be seen through AT-SPI
# (python3-pyatspi) and xprop, and can keep a session in the keychain.
# usage: on_screen.sh COMMAND [ARGS...]   (VELTRIN_SCREEN=WxHxD for another screen size)
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../support/private_bus.sh"

if [ "${1:-}" = "--on-bus" ]; then
  shift
  start_unlocked_keyring "$SCRATCH"
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$SCRATCH/atspi.log" 2>&1 &
  launcher=$!
  trap 'kill $launcher 2>/dev/null || true' EXIT
  # The launcher owns org.a11y.Bus once the accessibility bus is up; a program
  # started before that never joins it.
  up=""
  for _ in $(seq 400); do
    if dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
      >/dev/null 2>&1; then up=1; break; fi
    sleep 0.05
  done
  [ -n "$up" ] || { echo "the accessibility bus did not come up:" >&2; cat "$SCRATCH/atspi.log" >&2; exit 1; }
  status=0
  timeout --kill-after=10 200 "$@" || status=$?
  [ "$status" -eq 124 ] && echo "did not finish within 200 s" >&2
  exit "$status"
fi
if [ "${1:-}" = "--on-screen" ]; then
  shift
  write_private_bus_config "$SCRATCH/bus.conf"
  dbus-run-session --config-file="$SCRATCH/bus.conf" -- bash "$0" --on-bus "$@" \
    2> >(grep -v "Failed to set fd limit" >&2)
  exit
fi

[ $# -ge 1 ] || { echo "usage: $0 COMMAND [ARGS...]" >&2; exit 2; }
for tool in Xvfb dbus-run-session gnome-keyring-daemon xprop xdotool /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
SCRATCH=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$SCRATCH"' EXIT
export SCRATCH
use_scratch_home "$SCRATCH"
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS WAYLAND_DISPLAY GNOME_KEYRING_CONTROL XDG_CURRENT_DESKTOP DESKTOP_SESSION
unset VELTRIN_API_BASE_URL VELTRIN_IP_LOOKUP_JSON_URL VELTRIN_IP_LOOKUP_TEXT_URL
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
start_xvfb "$SCRATCH" "${VELTRIN_SCREEN:-1280x800x24}"
status=0
bash "$0" --on-screen "$@" || status=$?
exit "$status"
