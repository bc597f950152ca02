#!/usr/bin/env bash
# Runs the end-to-end test on a private session bus with an unlocked
# gnome-keyring, in fresh HOME and XDG folders, so that nothing of the user's
# own keychain or settings is touched.
# usage: run_e2e.sh DEVSERVER APP TEST_EXECUTABLE [TEST_ARGS...]
# e.g. from build/tests:
#   bash ../../tests/e2e/run_e2e.sh ../veltrincrm-devserver ../veltrincrm ./tst_e2e_signup_flow
# QT_QPA_PLATFORM=xcb (with DISPLAY, e.g. under Xvfb) shows the window instead.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../support/private_bus.sh"

if [ "${1:-}" = "--on-bus" ]; then
  shift
  start_unlocked_keyring "$SCRATCH"
  status=0
  # Bounded here as well: a hung run must not wait for the runner's time-out.
  timeout --kill-after=10 200 "$@" || status=$?
  [ "$status" -eq 124 ] && echo "the end-to-end test did not finish within 200 s" >&2
  exit "$status"
fi

if [ $# -lt 3 ]; then
  echo "usage: $0 DEVSERVER APP TEST_EXECUTABLE [TEST_ARGS...]" >&2
  exit 2
fi
devserver=$(readlink -f "$1"); app=$(readlink -f "$2"); shift 2
for tool in dbus-run-session gnome-keyring-daemon secret-tool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
export SCRATCH VELTRIN_E2E_DEVSERVER="$devserver" VELTRIN_E2E_APP="$app"
use_scratch_home "$SCRATCH"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY GNOME_KEYRING_CONTROL XDG_CURRENT_DESKTOP DESKTOP_SESSION
[ "$QT_QPA_PLATFORM" = xcb ] || unset DISPLAY
# The app's settings come from the test alone.
unset VELTRIN_API_BASE_URL VELTRIN_IP_LOOKUP_JSON_URL VELTRIN_IP_LOOKUP_TEXT_URL

# A bus without service files: only the keyring started below is on it.
write_private_bus_config "$SCRATCH/bus.conf"

# dbus-daemon complains when it may not raise its file limit; that is harmless.
dbus-run-session --config-file="$SCRATCH/bus.conf" -- bash "$0" --on-bus "$@" \
  2> >(grep -v "Failed to set fd limit" >&2)
