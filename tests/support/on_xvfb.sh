#!/usr/bin/env bash
# Runs COMMAND with $DISPLAY on an X server of its own (Xvfb), ended afterwards.
# usage: on_xvfb.sh WxHxD COMMAND [ARGS...]
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/private_bus.sh"
screen=${1:?usage: on_xvfb.sh WxHxD COMMAND [ARGS...]}; shift
scratch=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$scratch"' EXIT
start_xvfb "$scratch" "$screen"
status=0
"$@" || status=$?
exit "$status"
