#!/usr/bin/env python3
"""Where the memory on the sign-in page goes: the resident pages of the probe
(the app's start-up, held on the sign-in page) and of the bare window on the
software backend, per mapping (/proc/PID/smaps), side by side. Numbers only.

usage (inside tools/bench/in_session.sh, which gives display, bus and keyring):
    tools/bench/in_session.sh -- python3 tools/bench/startup_memory_map.py BUILD [--runs 3] [--hold 1.0]
"""
import argparse
import collections
import os
import re
import socket
import statistics
import subprocess
import threading
import time

MAPPING = re.compile(r"^[0-9a-f]+-[0-9a-f]+ ")


def closed_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def resident(pid):
    """Rss in KiB per mapping name ([heap], [anon], a file) and the status totals."""
    per = collections.Counter()
    name = None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            if MAPPING.match(line):
                parts = line.split()
                name = parts[5] if len(parts) > 5 else "[anon]"
            elif line.startswith("Rss:"):
                per[name] += int(line.split()[1])
    totals = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key = line.split(":")[0]
            if key in ("VmHWM", "VmRSS", "RssAnon", "RssFile", "RssShmem"):
                totals[key] = int(line.split()[1])
    return per, totals


def sample(cmd, env, ready_mark, hold):
    """Starts cmd, waits for its `ready_mark` line plus `hold` s, reads its pages, ends it."""
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        for line in proc.stderr:
            if line.startswith(b"bench: " + ready_mark.encode() + b" "):
                break
        threading.Thread(target=proc.stderr.read, daemon=True).start()
        time.sleep(hold)
        return resident(proc.pid)
    finally:
        proc.terminate()
        proc.wait(timeout=10)


def short(name):
    return os.path.basename(name) if name.startswith("/") else name


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--hold", type=float, default=1.0, help="seconds on the page before the pages are read")
    ap.add_argument("--min-kib", type=int, default=100, help="hide mappings that differ by less")
    args = ap.parse_args()
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", VELTRIN_BENCH_SETTLE_MS="60000", VELTRIN_BENCH_QUIT_AFTER_MS="60000")
    lookup = f"http://127.0.0.1:{closed_port()}/"
    env.update(VELTRIN_IP_LOOKUP_JSON_URL=lookup, VELTRIN_IP_LOOKUP_TEXT_URL=lookup,
               VELTRIN_API_BASE_URL=f"http://127.0.0.1:{closed_port()}")
    probe = [os.path.join(args.build, "veltrincrm-startup-probe")]
    bare = [os.path.join(args.build, "veltrincrm-bare-window")]
    runs = {"probe": [], "bare-sw": []}
    for _ in range(args.runs):
        runs["probe"].append(sample(probe, env, "signin", args.hold))
        runs["bare-sw"].append(sample(bare, dict(env, QT_QUICK_BACKEND="software"), "first-frame", args.hold))

    def median_of(name, key):
        return statistics.median(per[key] for per, _ in runs[name])

    names = set()
    for per, _ in runs["probe"] + runs["bare-sw"]:
        names.update(per)
    rows = sorted(((median_of("probe", n), median_of("bare-sw", n), n) for n in names),
                  key=lambda r: r[1] - r[0])
    print(f"resident KiB per mapping, medians of {args.runs} runs, {args.hold:.1f} s on the page "
          f"(probe on the sign-in page, bare window on the software backend); load {os.getloadavg()[0]:.1f}")
    print(f"{'probe':>8} {'bare-sw':>8} {'diff':>8}  mapping")
    shown = 0.0
    for p, b, n in rows:
        if abs(p - b) >= args.min_kib:
            print(f"{p:8.0f} {b:8.0f} {p - b:+8.0f}  {short(n)}")
            shown += p - b
    for key in ("VmHWM", "VmRSS", "RssAnon", "RssFile", "RssShmem"):
        p = statistics.median(t[key] for _, t in runs["probe"])
        b = statistics.median(t[key] for _, t in runs["bare-sw"])
        print(f"{key:8s} probe {p / 1024:6.1f} MiB  bare-sw {b / 1024:6.1f} MiB  {(p - b) / 1024:+6.1f}")
    print(f"(the rows shown add up to {shown / 1024:+.1f} MiB)")


if __name__ == "__main__":
    main()
