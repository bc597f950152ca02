#!/usr/bin/env bash
# Scenario benches (idle pages, sign-in latency, memory over time, animation
# CPU) in a fresh session with gnome-keyring unlocked and its own Xvfb display.
#
# usage: tools/bench/run_scenario_bench.sh [-k keyring|none] idle|signin|memory|animation --build BUILD [options]
#   options: see `python3 tools/bench/scenario_bench.py --help`
# Build first: cmake --build BUILD --target veltrincrm-scenario-probe veltrincrm-bare-window
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
keychain=keyring
if [ "${1:-}" = "-k" ]; then keychain=$2; shift 2; fi
exec "$here/in_session.sh" -k "$keychain" -s 1920x1080x24 -- python3 "$here/scenario_bench.py" "$@"
