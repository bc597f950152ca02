#!/usr/bin/env python3
"""Start-up bench: the app against a bare Qt Quick window, interleaved in one run.

Time to first frame: from just before the process is started to the first
"Frame rendered" line of Qt's own render-loop log (qt.scenegraph.time.renderloop),
stamped by Qt with CLOCK_MONOTONIC (%{time boot}, 1 ms resolution). The real
`veltrincrm` binary is run unchanged; the bare window is marked the same way.
The probe (the app's start-up calls plus marks) is run alongside to confirm
what the first frame showed and to measure memory on the sign-in page.

Run through run_startup_bench.sh, which provides the display, the session bus
and scratch folders.
"""
import argparse
import http.server
import json
import os
import random
import re
import signal
import socket
import statistics
import subprocess
import sys
import threading
import time

# basic and software loops: "Frame rendered with 'software' renderloop in 3ms, ..."
# threaded loop: "[window ..][render thread ..] syncAndRender: frame rendered in 33ms, sync=2, render=2, swap=28"
FRAME = re.compile(rb"^\s*(\d+\.\d+) \[qt\.scenegraph\.time\.renderloop\] .*[Ff]rame rendered (with .* )?in (\d+)ms(.*)$")


def frame_time(line):
    """The Qt time stamp of a rendered frame, or None. The threaded loop logs one
    pass before the first real frame that renders and swaps nothing (render=0,
    swap=0; under load its total or sync can read 1 ms or more, so only render
    and swap tell)."""
    m = FRAME.match(line)
    if not m:
        return None
    if b"syncAndRender" in line:
        if not any(int(v) for v in re.findall(rb"(?:render|swap)=(\d+)", m.group(4))):
            return None
    return float(m.group(1))
MARK = re.compile(rb"^bench: ([a-z-]+) (.*)$")


class IpStub(http.server.BaseHTTPRequestHandler):
    """Answers the public-IP lookup at once so that the network does not dominate."""

    def do_GET(self):
        body = json.dumps({"ip": "203.0.113.7"}).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def closed_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def base_env(platform):
    env = dict(os.environ)
    env["QT_QPA_PLATFORM"] = platform
    env["QT_LOGGING_RULES"] = "qt.scenegraph.time.renderloop=true"
    env["QT_MESSAGE_PATTERN"] = "%{time boot} [%{category}] %{message}"
    return env


def run_to_first_frame(cmd, env, want=(), limit=60.0):
    """Starts cmd, returns (seconds to the first rendered frame, marks) and ends it
    once the frame and the marks named in `want` have been seen."""
    t0 = time.monotonic()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    frame = None
    marks = {}
    deadline = t0 + limit
    watchdog = threading.Timer(limit, proc.kill)
    watchdog.start()
    try:
        for line in proc.stderr:
            stamp = frame_time(line)
            if stamp is not None and frame is None:
                frame = stamp - t0
            m = MARK.match(line.strip())
            if m:
                marks[m.group(1).decode()] = m.group(2).decode()
            if frame is not None and all(w in marks for w in want):
                break
            if time.monotonic() > deadline:
                break
    finally:
        watchdog.cancel()
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    if frame is None:
        raise RuntimeError(f"no frame from {cmd[0]} (exit {proc.returncode})")
    for key in ("app-created", "root-loaded", "first-frame", "pages-started", "signin-created", "signin-frame"):
        if key in marks:
            marks[key] = float(marks[key]) - t0
    return frame, marks


def run_with_time(cmd, env, limit=60.0):
    """Runs cmd to its end under /usr/bin/time -v; returns (max RSS KiB, marks, t0)."""
    t0 = time.monotonic()
    out = subprocess.run(["/usr/bin/time", "-v"] + cmd, env=env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, timeout=limit)
    rss = None
    marks = {}
    for line in out.stderr.splitlines():
        line = line.strip()
        if line.startswith(b"Maximum resident set size (kbytes):"):
            rss = int(line.split(b":")[1])
        m = MARK.match(line)
        if m:
            marks[m.group(1).decode()] = m.group(2).decode()
    if out.returncode != 0 or rss is None:
        raise RuntimeError(f"{cmd[0]} ended with {out.returncode}: {out.stderr[-2000:].decode(errors='replace')}")
    return rss, marks, t0


def peak_of_running(cmd, env, hold):
    """Starts cmd, waits for its first frame plus `hold` s, returns its VmHWM in KiB and ends it."""
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        for line in proc.stderr:
            if frame_time(line) is not None:
                break
        # keep draining so that a full pipe never stalls the app
        threading.Thread(target=proc.stderr.read, daemon=True).start()
        time.sleep(hold)
        with open(f"/proc/{proc.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    finally:
        proc.send_signal(signal.SIGTERM)
        proc.wait(timeout=10)
    raise RuntimeError("no VmHWM")


def summary(values):
    return statistics.median(values), statistics.mean(values), min(values), max(values)


def fmt_ms(values):
    med, mean, lo, hi = summary(values)
    sd = statistics.stdev(values) if len(values) > 1 else 0.0
    return f"median {med * 1000:7.1f} ms  mean {mean * 1000:7.1f} ms  sd {sd * 1000:6.1f}  min {lo * 1000:6.1f}  max {hi * 1000:6.1f}"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--platform", default="xcb")
    ap.add_argument("--runs", type=int, default=20)
    ap.add_argument("--warmup", type=int, default=2)
    ap.add_argument("--seed", type=int, default=1, help="the seed of the rounds' order")
    ap.add_argument("--rss-runs", type=int, default=5)
    ap.add_argument("--settle-ms", type=int, default=1000)
    ap.add_argument("--ip", choices=["stub", "refused"], default="stub")
    ap.add_argument("--json", help="also write the raw numbers here")
    ap.add_argument("--compare", metavar="BUILD",
                    help="also run this build's app and probe (before a change) in the same rounds")
    ap.add_argument("--experiments", action="store_true",
                    help="instead: the bare window plus one ingredient of the app's start-up at a time")
    args = ap.parse_args()
    if args.experiments:
        experiments(args)
        return

    app = os.path.join(args.build, "veltrincrm")
    bare = os.path.join(args.build, "veltrincrm-bare-window")
    probe = os.path.join(args.build, "veltrincrm-startup-probe")
    for exe in (app, bare, probe):
        if not os.access(exe, os.X_OK):
            sys.exit(f"missing {exe}: build the targets veltrincrm veltrincrm-bare-window veltrincrm-startup-probe")

    env = base_env(args.platform)
    if args.ip == "stub":
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), IpStub)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        ip_url = f"http://127.0.0.1:{server.server_address[1]}/"
    else:
        ip_url = f"http://127.0.0.1:{closed_port()}/"
    env["VELTRIN_IP_LOOKUP_JSON_URL"] = ip_url
    env["VELTRIN_IP_LOOKUP_TEXT_URL"] = ip_url
    # No backend: with an empty keychain the session restore makes no request anyway.
    env["VELTRIN_API_BASE_URL"] = f"http://127.0.0.1:{closed_port()}"

    load_before = os.getloadavg()
    # bare-sw: the same bare window on Qt Quick's software backend, the one the
    # app picks where OpenGL is a software rasteriser (src/app/render_backend).
    # app-rhi: the app held on the default renderer (what it drew with before it chose).
    commands = {"app": [app], "app-rhi": [app], "bare": [bare], "bare-sw": [bare], "probe": [probe], "probe-rhi": [probe]}
    envs = {name: env for name in commands}
    envs["bare-sw"] = dict(env, QT_QUICK_BACKEND="software")
    envs["app-rhi"] = dict(env, QT_QUICK_BACKEND="rhi")
    envs["probe-rhi"] = envs["app-rhi"]
    probe_marks = ("app-created", "root-loaded", "first-frame", "first-frame-page", "pages-started", "signin-created", "signin-frame")
    wanted = {"app": (), "app-rhi": (), "bare": ("app-created", "first-frame"), "bare-sw": ("app-created", "first-frame"),
              "probe": probe_marks, "probe-rhi": probe_marks}
    if args.compare:
        before = os.path.abspath(args.compare)
        commands["app-before"] = [os.path.join(before, "veltrincrm")]
        commands["probe-before"] = [os.path.join(before, "veltrincrm-startup-probe")]
        envs["app-before"] = envs["probe-before"] = env
        wanted["app-before"] = ()
        wanted["probe-before"] = probe_marks
    probes = [name for name in commands if name.startswith("probe")]
    phases = {"bare": {}, **{name: {} for name in probes}}
    times = {name: [] for name in commands}
    self_marks = {"bare": [], "bare-sw": [], **{name: [] for name in probes}}
    log_vs_mark = []
    pages = set()
    for _ in range(args.warmup):
        for name, cmd in commands.items():
            run_to_first_frame(cmd, envs[name], wanted[name])
    names = list(commands)
    # A new order every round (seeded, so a run can be repeated): with the
    # order only rotated, each command kept the same neighbour in most rounds,
    # and what the one before it left behind (the keyring daemon still closing
    # its session, its pages leaving the cache) moved its figures.
    order = random.Random(args.seed)
    for i in range(args.runs):
        round_names = names[:]
        order.shuffle(round_names)
        for name in round_names:
            frame, marks = run_to_first_frame(commands[name], envs[name], wanted[name])
            times[name].append(frame)
            if name in self_marks and "first-frame" in marks:
                self_marks[name].append(marks["first-frame"])
                log_vs_mark.append(frame - marks["first-frame"])
            if name in phases:
                for key in wanted[name]:
                    if key != "first-frame-page":
                        phases[name].setdefault(key, []).append(marks[key])
            if "first-frame-page" in marks:
                pages.add(marks["first-frame-page"])

    # Memory: the probe ends `settle` after the sign-in page is current and idle;
    # the bare window ends `settle` after its first frame.
    rss = {"probe": [], "probe-vmhwm": [], "bare": [], "bare-vmhwm": [], "bare-sw-vmhwm": [], "app-vmhwm": [],
           "app-rhi-vmhwm": [], "app-before-vmhwm": []}
    signin_after_frame = []
    renv = dict(env)
    renv["VELTRIN_BENCH_SETTLE_MS"] = str(args.settle_ms)
    renv["VELTRIN_BENCH_QUIT_AFTER_MS"] = str(args.settle_ms)
    for _ in range(args.rss_runs):
        r, marks, _t0 = run_with_time([probe], renv)
        rss["probe"].append(r)
        rss["probe-vmhwm"].append(int(marks["peak-rss-kib"]))
        signin_after_frame.append(float(marks["signin"]) - float(marks["first-frame"]))
        r, marks, _t0 = run_with_time([bare], renv)
        rss["bare"].append(r)
        rss["bare-vmhwm"].append(int(marks["peak-rss-kib"]))
        _r, marks, _t0 = run_with_time([bare], dict(renv, QT_QUICK_BACKEND="software"))
        rss["bare-sw-vmhwm"].append(int(marks["peak-rss-kib"]))
    # The real binary: its peak once it has been on the sign-in page as long as the probe was.
    hold = statistics.median(signin_after_frame) + args.settle_ms / 1000
    for _ in range(args.rss_runs):
        rss["app-vmhwm"].append(peak_of_running([app], env, hold))
        rss["app-rhi-vmhwm"].append(peak_of_running([app], envs["app-rhi"], hold))
        if args.compare:
            rss["app-before-vmhwm"].append(peak_of_running(commands["app-before"], env, hold))
    load_after = os.getloadavg()

    app_med = statistics.median(times["app"])
    bare_med = statistics.median(times["bare"])
    probe_med = statistics.median(times["probe"])
    print(f"platform {args.platform}, {args.runs} interleaved runs each (+{args.warmup} warm-up), IP lookup: {args.ip}")
    print(f"machine: {os.cpu_count()} CPUs, load average before {load_before[0]:.1f}, after {load_after[0]:.1f}")
    print("time from start to first frame (Qt render-loop log):")
    for name in names:
        print(f"  {name:6s} {fmt_ms(times[name])}")
    for name, values in self_marks.items():
        if values:
            print(f"  {name:6s} own frameSwapped mark: {fmt_ms(values)}")
    if log_vs_mark:
        apart = sum(1 for d in log_vs_mark if abs(d) > 0.002)
        print(f"  log stamp minus own frameSwapped mark (bare and probe): "
              f"{min(log_vs_mark) * 1000:+.1f} .. {max(log_vs_mark) * 1000:+.1f} ms; "
              f"more than 2 ms apart in {apart} of {len(log_vs_mark)} runs")
    for name, steps in phases.items():
        print(f"  {name} marks (median ms since start): " +
              ", ".join(f"{key} {statistics.median(v) * 1000:.1f}" for key, v in steps.items()))
    # The bare window's one line is on its first frame; the app's text is the sign-in page's.
    bare_sw_med = statistics.median(times["bare-sw"])
    print("first frame with text (the sign-in page's for the probes, the bare window's line):")
    for name in probes:
        text = phases[name]["signin-frame"]
        ref = "bare" if name.endswith("-rhi") else "bare-sw"
        print(f"  {name:12s} {fmt_ms(text)}   /{ref}: {statistics.median(text) / statistics.median(times[ref]):.2f}x")
    print(f"  first frame, app/bare-sw: {app_med / bare_sw_med:.2f}x   app-rhi/bare: "
          f"{statistics.median(times['app-rhi']) / bare_med:.2f}x" +
          (f"   app-before/bare-sw: {statistics.median(times['app-before']) / bare_sw_med:.2f}x" if args.compare else ""))
    print(f"  first frame of the probe showed: {', '.join(sorted(pages))}")
    print(f"  ratio app/bare (medians): {app_med / bare_med:.2f}x   probe/bare: {probe_med / bare_med:.2f}x   "
          f"(means {statistics.mean(times['app']) / statistics.mean(times['bare']):.2f}x)   "
          f"app/bare-sw: {app_med / statistics.median(times['bare-sw']):.2f}x")
    print(f"peak RSS ({args.rss_runs} runs each, medians; sign-in page current and idle for {args.settle_ms} ms):")
    med = {k: statistics.median(v) for k, v in rss.items() if v}
    print(f"  probe  /usr/bin/time max RSS {med['probe'] / 1024:6.1f} MiB   VmHWM {med['probe-vmhwm'] / 1024:6.1f} MiB")
    print(f"  bare   /usr/bin/time max RSS {med['bare'] / 1024:6.1f} MiB   VmHWM {med['bare-vmhwm'] / 1024:6.1f} MiB"
          f"   (bare-sw VmHWM {med['bare-sw-vmhwm'] / 1024:6.1f} MiB)")
    print(f"  app    VmHWM {hold:.2f} s after its first frame: {med['app-vmhwm'] / 1024:6.1f} MiB"
          f"   (app-rhi {med['app-rhi-vmhwm'] / 1024:6.1f} MiB)")
    print(f"  ratio app/bare: {med['app-vmhwm'] / med['bare-vmhwm']:.2f}x   probe/bare: {med['probe'] / med['bare']:.2f}x"
          f"   app/bare-sw: {med['app-vmhwm'] / med['bare-sw-vmhwm']:.2f}x")
    if args.compare:
        print(f"  app-before VmHWM {med['app-before-vmhwm'] / 1024:6.1f} MiB   app-before/bare-sw: "
              f"{med['app-before-vmhwm'] / med['bare-sw-vmhwm']:.2f}x")
    print(f"  sign-in page current {statistics.median(signin_after_frame) * 1000:.0f} ms after the first frame (median)")
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"platform": args.platform, "times": times, "self_marks": self_marks, "rss": rss,
                       "signin_after_frame": signin_after_frame, "load": [load_before, load_after],
                       "pages": sorted(pages)}, f, indent=1)


# The fonts the app's theme embeds (cmake/fonts.cmake), from the same folder.
THEME_FONTS = ["PlusJakartaSans_400Regular.ttf", "PlusJakartaSans_500Medium.ttf", "PlusJakartaSans_600SemiBold.ttf",
               "PlusJakartaSans_700Bold.ttf", "Sora_600SemiBold.ttf", "Sora_700Bold.ttf",
               "material-icons.ttf", "material-icons-outlined.ttf"]
ICON_FONTS = ("material-icons.ttf", "material-icons-outlined.ttf")


def experiments(args):
    """Which ingredient of the app's start-up costs what, each added alone to the bare window."""
    import tempfile
    bare = os.path.join(args.build, "veltrincrm-bare-window")
    source_fonts = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "third_party", "fonts")
    scratch = tempfile.mkdtemp()
    dirs = {}
    for name, files in (("fonts", THEME_FONTS), ("fonts-text-only", [f for f in THEME_FONTS if f not in ICON_FONTS]),
                        ("fonts-icons-only", list(ICON_FONTS))):
        d = os.path.join(scratch, name)
        os.makedirs(d)
        for f in files:
            os.symlink(os.path.abspath(os.path.join(source_fonts, f)), os.path.join(d, f))
        dirs[name] = d
    env = base_env(args.platform)
    variants = {"bare": {}, "controls": {"VELTRIN_BENCH_BARE_VARIANT": "controls"},
                "dialogs": {"VELTRIN_BENCH_BARE_VARIANT": "dialogs"}}
    for name, d in dirs.items():
        variants[name] = {"VELTRIN_BENCH_BARE_FONTS": d}
    envs = {name: dict(env, **extra) for name, extra in variants.items()}
    times = {name: [] for name in variants}
    load_before = os.getloadavg()
    for name in variants:
        run_to_first_frame([bare], envs[name], ("first-frame",))
    names = list(variants)
    for i in range(args.runs):
        for name in names[i % len(names):] + names[:i % len(names)]:
            frame, _ = run_to_first_frame([bare], envs[name], ("first-frame",))
            times[name].append(frame)
    peaks = {name: [] for name in variants}
    for _ in range(3):
        for name in names:
            _rss, marks, _t0 = run_with_time([bare], dict(envs[name], VELTRIN_BENCH_QUIT_AFTER_MS=str(args.settle_ms)))
            peaks[name].append(int(marks["peak-rss-kib"]))
    load_after = os.getloadavg()
    base = statistics.median(times["bare"])
    base_peak = statistics.median(peaks["bare"])
    print(f"platform {args.platform}, {args.runs} interleaved runs each; load average {load_before[0]:.1f} -> {load_after[0]:.1f}")
    for name in names:
        med = statistics.median(times[name])
        peak = statistics.median(peaks[name])
        print(f"  {name:17s} {fmt_ms(times[name])}   +{(med - base) * 1000:6.1f} ms over bare;"
              f"  peak RSS {peak / 1024:6.1f} MiB (+{(peak - base_peak) / 1024:5.1f})")


if __name__ == "__main__":
    main()
