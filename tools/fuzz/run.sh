#!/usr/bin/env bash
# Builds the fuzz targets (clang 14 + libFuzzer, ASan and UBSan) under build-fuzz/
# and runs each for SECONDS (default 60), at most FUZZ_JOBS at a time (default 5).
# Exits non-zero when any target finds a crash, leak, hang or broken property;
# the input is kept under build-fuzz/fuzz/findings/<target>/.
#   tools/fuzz/run.sh 600               # every target, ten minutes each
#   tools/fuzz/run.sh 60 fuzz_user      # some targets only
set -euo pipefail
cd "$(dirname "$0")/../.."
SECONDS_EACH=${1:-60}
shift || true
JOBS=${FUZZ_JOBS:-5}
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}

# The compiler and its fuzzer runtime; everything else comes from scripts/setup.sh.
need=()
for p in clang-14 libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
bash scripts/setup.sh

if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DVELTRIN_FUZZ=ON -DBUILD_TESTING=OFF -DVELTRIN_BENCH_TOOLS=OFF
fi
cmake --build "$BUILD_DIR" --target fuzzers --parallel "${FUZZ_BUILD_JOBS:-$(nproc)}"

out="$BUILD_DIR/fuzz"
if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(cd "$out" && ls fuzz_* | sort)
fi

# Qt and the devserver write caches under these; keep them out of the user's home.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/run" \
       XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
# Local times written without a zone read back the same only where no hour repeats.
export TZ=UTC
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

run_one() {
  local target=$1
  local seeds="tools/fuzz/corpus/$target" work="$out/corpus/$target" findings="$out/findings/$target"
  mkdir -p "$work" "$findings"
  [ -d "$seeds" ] || { echo "$target: no seed corpus in $seeds" >&2; return 1; }
  if "$out/$target" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=4096 -use_value_profile=1 \
       -print_final_stats=1 -artifact_prefix="$findings/" "$work" "$seeds" >"$out/logs/$target.log" 2>&1; then
    echo "$target: $(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "$out/logs/$target.log" | grep -o '[0-9]*$') executions, no finding"
  else
    echo "$target: FINDING (see $out/logs/$target.log and $findings/)"
    return 1
  fi
}

mkdir -p "$out/logs"
status=0
pids=()
names=()
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n || true; done
  run_one "$t" > "$out/logs/$t.result" 2>&1 &
  pids+=($!)
  names+=("$t")
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || status=1
  cat "$out/logs/${names[$i]}.result"
done
exit $status
