#!/usr/bin/env bash
# Runs a test executable on a private session bus, with fresh HOME and XDG
# folders, in one of three keychain situations:
#   gnome-keyring  an unlocked gnome-keyring is the secret service
#   no-service     nothing owns org.freedesktop.secrets and nothing can be activated
#   unresponsive   a process owns the name and never answers (a locked keyring
#                  waiting for its password)
# usage: run_with_keychain.sh MODE TEST_EXECUTABLE [ARGS...]
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../../support/private_bus.sh"

if [ "${1:-}" = "--on-bus" ]; then
  shift
  mode=$1; shift
  case "$mode" in
    gnome-keyring)
      start_unlocked_keyring "$SCRATCH"
      ;;
    unresponsive)
      # The Debian interpreter, which has python3-dbus (another python3 may come first on PATH).
      /usr/bin/python3 "$(dirname "$0")/keychain_black_hole.py" "$SCRATCH/ready" "$VELTRIN_KEYCHAIN_RELEASE_FILE" &
      for _ in $(seq 100); do [ -e "$SCRATCH/ready" ] && break; sleep 0.05; done
      [ -e "$SCRATCH/ready" ] || { echo "the unresponsive secret service did not start" >&2; exit 1; }
      ;;
  esac
  status=0
  "$@" || status=$?
  touch "${VELTRIN_KEYCHAIN_RELEASE_FILE:-$SCRATCH/release}"
  wait || true
  exit "$status"
fi

mode=$1; shift
case "$mode" in
  gnome-keyring|no-service|unresponsive) ;;
  *) echo "unknown mode: $mode" >&2; exit 2 ;;
esac

SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
export SCRATCH
use_scratch_home "$SCRATCH"
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY GNOME_KEYRING_CONTROL XDG_CURRENT_DESKTOP DESKTOP_SESSION
export VELTRIN_KEYCHAIN_CASE="$mode" VELTRIN_KEYCHAIN_RELEASE_FILE="$SCRATCH/release"

# A bus without service files: only what this script starts is on it, so no
# keyring gets activated behind the test's back.
write_private_bus_config "$SCRATCH/bus.conf"

# dbus-daemon complains when it may not raise its file limit; that is harmless.
dbus-run-session --config-file="$SCRATCH/bus.conf" -- bash "$0" --on-bus "$mode" "$@" \
  2> >(grep -v "Failed to set fd limit" >&2)
