#!/usr/bin/env python3
"""Scenario benches: the app (through veltrincrm-scenario-probe) against a
scripted backend, under the session tools/bench/in_session.sh provides.

  idle       frames, timer events and CPU time over 10 s on each page
  signin     key press to the first frame of home, minus the backend's time
  memory     peak memory over sign-in/profile/sign-out cycles (and heaptrack)
  animation  CPU while the profile header animates against a bare window
             running the same two animations, interleaved, per backend
  sessions   opening the profile page with many sessions against a few, and
             the frame times of a scripted fling of the long list
  shots      the window's own grab of each page on each backend, to look at

Numbers only; none of this is a test. Run through run_scenario_bench.sh.
"""
import argparse
import base64
import http.server
import json
import os
import re
import statistics
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from startup_bench import IpStub, closed_port  # noqa: E402

MARK = re.compile(r"^bench: (\S+) ?(.*)$")
WINDOW = re.compile(r"^(\S+) wall_ms=(\d+) cpu_ms=([\d.]+) frames=(\d+) timers=(\d+) sources=(.*)$")


def b64url(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode()


class Backend:
    """Answers the client's calls at once and logs when each was handled
    (CLOCK_MONOTONIC, as the probe's marks), so its own time can be taken away."""

    def __init__(self, sessions=3):
        self.sessions = sessions
        self.log = []
        self.lock = threading.Lock()
        header = b64url(json.dumps({"alg": "HS256", "typ": "JWT"}).encode())
        payload = b64url(json.dumps({"sub": "1", "exp": int(time.time()) + 86400 * 30}).encode())
        self.token = f"{header}.{payload}.{b64url(b'bench-signature')}"
        self.user = {"id": 1, "email": "bench@example.com", "full_name": "Teszt Elek", "avatar_url": None,
                     "two_factor_enabled": False, "created_at": "2024-03-01T10:00:00.000000Z"}
        self._sessions_body = None
        backend = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"
            # Headers and body go out in two writes; with Nagle's algorithm the
            # body then waits for the client's delayed ACK (40 ms on Linux) on
            # a reused connection, which is neither the client's time nor the
            # handler's.
            disable_nagle_algorithm = True

            def answer(self):
                start = time.monotonic()
                length = int(self.headers.get("Content-Length") or 0)
                if length:
                    self.rfile.read(length)
                status, body = backend.route(self.command, self.path)
                data = body if isinstance(body, bytes) else json.dumps(body).encode()
                self.send_response(status)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)
                self.wfile.flush()
                with backend.lock:
                    backend.log.append((self.command, self.path, start, time.monotonic()))

            do_GET = do_POST = do_DELETE = do_PATCH = answer

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}"

    def sessions_body(self):
        if self._sessions_body is None:
            rows = []
            for i in range(self.sessions):
                rows.append({"id": i + 1, "device": f"Gép {i + 1}", "platform": ["linux", "macos", "windows"][i % 3],
                             "os_version": "Debian GNU/Linux 12", "app_version": "0.1.0+1",
                             "ip_address": f"10.0.{i // 250 % 250}.{i % 250 + 1}",
                             "created_at": "2024-03-01T10:00:00.000000Z",
                             "last_seen": "2024-03-02T10:00:00.000000Z", "current": i == 0})
            self._sessions_body = json.dumps(rows).encode()
        return self._sessions_body

    def route(self, method, path):
        path = path.split("?")[0]
        if path == "/auth/login":
            return 200, {"access_token": self.token, "token_type": "bearer", "expires_in": 86400 * 30}
        if path == "/auth/me":
            return 200, self.user
        if path == "/auth/sessions":
            return 200, self.sessions_body()
        return 200, {"message": "ok"}

    def requests_within(self, start, end):
        with self.lock:
            return [(p, s, e) for _m, p, s, e in self.log if s >= start and e <= end]

    def time_within(self, start, end):
        with self.lock:
            return sum(e - s for _m, _p, s, e in self.log if s >= start and e <= end)


def app_env(build, backend, extra=None):
    env = dict(os.environ)
    env["QT_QPA_PLATFORM"] = "xcb"
    ip = http.server.ThreadingHTTPServer(("127.0.0.1", 0), IpStub)
    threading.Thread(target=ip.serve_forever, daemon=True).start()
    env["VELTRIN_IP_LOOKUP_JSON_URL"] = env["VELTRIN_IP_LOOKUP_TEXT_URL"] = f"http://127.0.0.1:{ip.server_address[1]}/"
    env["VELTRIN_API_BASE_URL"] = backend.url if backend else f"http://127.0.0.1:{closed_port()}"
    env.update(extra or {})
    return env


def run_probe(build, args, env, prefix=(), limit=1800):
    probe = os.path.join(build, "veltrincrm-scenario-probe")
    if not os.access(probe, os.X_OK):
        sys.exit(f"missing {probe}: build the target veltrincrm-scenario-probe")
    out = subprocess.run(list(prefix) + [probe] + args, env=env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, timeout=limit)
    if os.environ.get("BENCH_PROBE_LOG"):
        # keep the probe's whole stderr (Qt's own logs included) for a closer look
        with open(os.environ["BENCH_PROBE_LOG"], "ab") as f:
            f.write(out.stderr)
    marks = []
    for line in out.stderr.decode(errors="replace").splitlines():
        m = MARK.match(line.strip())
        if m:
            marks.append((m.group(1), m.group(2)))
    if out.returncode != 0 or not any(k == "done" for k, _ in marks):
        sys.exit(f"probe {' '.join(args)} ended with {out.returncode}:\n{out.stderr.decode(errors='replace')[-3000:]}"
                 f"{' '.join(prefix)}")
    return marks


def windows_of(marks):
    result = {}
    for key, value in marks:
        if key == "window":
            m = WINDOW.match(value)
            if m:
                result[m.group(1)] = {"wall_ms": int(m.group(2)), "cpu_ms": float(m.group(3)),
                                      "frames": int(m.group(4)), "timers": int(m.group(5)), "sources": m.group(6)}
    return result


def load():
    return os.getloadavg()[0]


def cmd_idle(a):
    backend = Backend(a.sessions)
    extra = {"VELTRIN_BENCH_WINDOW_MS": str(a.window_ms)}
    if a.quick_backend:
        extra["QT_QUICK_BACKEND"] = a.quick_backend
    before = load()
    runs = [windows_of(run_probe(a.build, ["pages"], app_env(a.build, backend, extra))) for _ in range(a.runs)]
    print(f"idle check: {a.runs} run(s), {a.window_ms} ms per page, QT_QUICK_BACKEND={a.quick_backend or '(app decides)'};"
          f" {os.cpu_count()} CPUs, load average {before:.1f} -> {load():.1f}")
    for page in runs[0]:
        frames = [r[page]["frames"] for r in runs]
        timers = [r[page]["timers"] for r in runs]
        cpu = [r[page]["cpu_ms"] / r[page]["wall_ms"] * 100 for r in runs]
        print(f"  {page:16s} frames {'/'.join(map(str, frames)):>12s}  timer events {'/'.join(map(str, timers)):>10s}"
              f"  CPU {statistics.median(cpu):6.2f} % of a core   {runs[0][page]['sources']}")


def cmd_signin(a):
    """Rounds of --runs sign-ins per backend variant (and per build with
    --compare), the variants interleaved."""
    backend = Backend(a.sessions)
    builds = [a.build] + ([os.path.abspath(a.compare)] if a.compare else [])
    variants = [(b, v) for b in builds for v in a.backends.split(",") if v]
    before = load()
    figures = {v: ([], [], []) for v in variants}
    phases = {}
    for r in range(a.rounds):
        for variant in variants[r % len(variants):] + variants[:r % len(variants)]:
            build, v = variant
            extra = {} if v == "auto" else {"QT_QUICK_BACKEND": v}
            marks = run_probe(build, ["signin", str(a.runs)], app_env(build, backend, extra))
            rows = []
            for key, value in marks:
                if key != "signin":
                    continue
                fields = dict(kv.split("=") for kv in value.split()[1:])
                press, nav, frame = float(fields["press"]), float(fields["navigated"]), float(fields["home-frame"])
                calls = backend.requests_within(press, frame)
                login = [c for c in calls if c[0].startswith("/auth/login")]
                me = [c for c in calls if c[0].startswith("/auth/me")]
                steps = None
                if login and me:
                    steps = {"press->login sent": login[0][1] - press, "login->me sent (token stored)": me[0][1] - login[0][2],
                             "me->navigated (user stored, home page built)": nav - me[0][2],
                             "navigated->first frame": frame - nav}
                rows.append((frame - press, backend.time_within(press, frame), steps))
            # the first sign-in of a process loads the home page's types
            for total, own, steps in rows[a.skip_first:]:
                figures[variant][0].append(total)
                figures[variant][1].append(own)
                figures[variant][2].append(total - own)
                for k, val in (steps or {}).items():
                    phases.setdefault(variant, {}).setdefault(k, []).append(val)
    med = statistics.median
    print(f"sign-in latency: {a.rounds} rounds x {a.runs} sign-ins per process (first of each dropped: "
          f"{bool(a.skip_first)}), scripted backend; {os.cpu_count()} CPUs, load average {before:.1f} -> {load():.1f}")
    for variant in variants:
        build, v = variant
        total, own, client = figures[variant]
        if a.compare:
            print(f"  build {build}:")
        print(f"  QT_QUICK_BACKEND={v if v != 'auto' else '(app decides)'}: key press -> first frame of home "
              f"median {med(total) * 1000:6.1f} ms; backend's own time {med(own) * 1000:5.1f} ms; "
              f"client's share median {med(client) * 1000:6.1f} ms (min {min(client) * 1000:.1f}, "
              f"max {max(client) * 1000:.1f}, n={len(client)})")
        print("    steps (medians): " + ", ".join(f"{k} {med(x) * 1000:.1f} ms" for k, x in phases.get(variant, {}).items()))


def cmd_memory(a):
    backend = Backend(a.sessions)
    before = load()
    env = app_env(a.build, backend, {"VELTRIN_BENCH_SETTLE_MS": "200"})
    if a.heaptrack:
        out = os.path.join(os.environ.get("BENCH_SCRATCH", "/tmp"), "probe.heaptrack")
        run_probe(a.build, ["cycles", str(a.heaptrack)], env, prefix=["heaptrack", "-o", out])
        files = [f for f in os.listdir(os.path.dirname(out)) if f.startswith("probe.heaptrack")]
        if not files:
            sys.exit("heaptrack wrote nothing")
        data = os.path.join(os.path.dirname(out), files[0])
        report = subprocess.run(["heaptrack_print", "-f", data, "--print-leaks", "1", "--print-peaks", "0",
                                 "--print-allocators", "0", "--print-temporary", "0", "--print-histogram", "0",
                                 "--print-flamegraph", "0"], capture_output=True, text=True).stdout
        if a.heaptrack_out:
            with open(a.heaptrack_out, "w") as f:
                f.write(report)
        print_leaks(report, a.source_root, a.heaptrack)
        return
    marks = run_probe(a.build, ["cycles", str(a.runs)], env)
    hwm, rss = [], []
    for key, value in marks:
        if key == "cycle":
            fields = dict(kv.split("=") for kv in value.split()[1:])
            hwm.append(int(fields["hwm_kib"]))
            rss.append(int(fields["rss_kib"]))
    n = len(hwm)
    print(f"memory over time: {n} sign-in/profile/sign-out cycles in one process, scripted backend;"
          f" {os.cpu_count()} CPUs, load average {before:.1f} -> {load():.1f}")
    for i in sorted({0, 9, 49, 99, n // 2, n - 1}):
        if i < n:
            print(f"  after cycle {i + 1:4d}: peak {hwm[i] / 1024:7.1f} MiB   resident {rss[i] / 1024:7.1f} MiB")
    if n > 10:
        print(f"  peak growth after the first ten cycles: {(hwm[-1] - hwm[9]) / 1024:+.1f} MiB"
              f"   resident growth: {(rss[-1] - rss[9]) / 1024:+.1f} MiB"
              f"   ({(rss[-1] - rss[9]) / (n - 10):+.1f} KiB per cycle)")


def print_leaks(report, source_root, cycles):
    """heaptrack's leak list, split into leaks with a frame in our own sources and the rest."""
    blocks = re.split(r"\n(?=\S)", report.split("MEMORY LEAKS", 1)[-1])
    ours, total_ours, total_all = [], 0, 0
    size = re.compile(r"^([\d.]+)([KMGT]?)B? leaked over (\d+) calls from")
    scale = {"": 1, "K": 1e3, "M": 1e6, "G": 1e9}
    for block in blocks:
        m = size.match(block.strip())
        if not m:
            continue
        amount = float(m.group(1)) * scale.get(m.group(2), 1)
        total_all += amount
        # frames name our sources by the build's relative path ("at ../src/...")
        if source_root in block or re.search(r"\bat (\.\./)+src/", block):
            total_ours += amount
            ours.append(block.strip())
    print(f"heaptrack over {cycles} cycles: {total_all / 1e6:.2f} MB reported leaked in all,"
          f" {total_ours / 1e3:.1f} kB of it with a frame in our sources")
    for block in ours[:15]:
        print("  " + "\n  ".join(block.splitlines()[:12]))


def cmd_animation(a):
    backend = Backend(a.sessions)
    bare = os.path.join(a.build, "veltrincrm-bare-window")
    variants = [v for v in a.backends.split(",") if v]
    before = load()
    results = {}
    order = []
    builds = {"app": a.build}
    if a.compare:
        builds["before"] = os.path.abspath(a.compare)
    for v in variants:
        order += [(kind, v) for kind in builds] + [("bare", v)]
    for i in range(a.runs):
        rotated = order[i % len(order):] + order[:i % len(order)]
        for kind, v in rotated:
            extra = {"VELTRIN_BENCH_WINDOW_MS": str(a.window_ms)}
            if v != "auto":
                extra["QT_QUICK_BACKEND"] = v
            if kind in builds:
                extra["VELTRIN_BENCH_WINDOWS"] = "profile,profile-covered,minimised"
                w = windows_of(run_probe(builds[kind], ["pages"], app_env(builds[kind], backend, extra)))
            else:
                extra.update({"VELTRIN_BENCH_BARE_VARIANT": "animation", "VELTRIN_BENCH_MEASURE_MS": str(a.window_ms)})
                env = app_env(a.build, None, extra)
                out = subprocess.run([bare], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=120)
                w = windows_of([(m.group(1), m.group(2)) for m in
                                (MARK.match(l.strip()) for l in out.stderr.decode(errors="replace").splitlines()) if m])
            for label, fig in w.items():
                results.setdefault((kind, v, label), []).append(fig)
    print(f"animation CPU: {a.runs} interleaved runs, {a.window_ms} ms windows; {os.cpu_count()} CPUs,"
          f" load average {before:.1f} -> {load():.1f}")
    pct = lambda figs: statistics.median(f["cpu_ms"] / f["wall_ms"] * 100 for f in figs)
    fps = lambda figs: statistics.median(f["frames"] / f["wall_ms"] * 1000 for f in figs)
    for v in variants:
        ref = results.get(("bare", v, "animation"))
        for (kind, vv, label), figs in sorted(results.items()):
            if vv != v:
                continue
            ratio = f"  {pct(figs) / pct(ref):5.2f}x the bare window" if ref and kind in builds else ""
            print(f"  backend {v:8s} {kind:6s} {label:16s} CPU {pct(figs):7.1f} % of a core  {fps(figs):5.1f} frames/s{ratio}")


def cmd_sessions(a):
    """Processes with N sessions each, the counts interleaved; in each, --rounds
    opens of the profile page (the first dropped: it loads the page's types),
    then flings of the list in the last round."""
    counts = [int(c) for c in a.counts.split(",") if c]
    backends = {n: Backend(n) for n in counts}
    for b in backends.values():
        b.sessions_body()
    extra = {} if a.quick_backend == "" else {"QT_QUICK_BACKEND": a.quick_backend}
    before = load()
    opens = {n: [] for n in counts}
    own = {n: [] for n in counts}
    flings = {n: [] for n in counts}
    references = {n: [] for n in counts}
    for r in range(a.runs):
        for n in counts[r % len(counts):] + counts[:r % len(counts)]:
            marks = run_probe(a.build, ["sessions", str(a.rounds), str(n)], app_env(a.build, backends[n], extra))
            rows = []
            for key, value in marks:
                fields = dict(kv.split("=", 1) for kv in value.split()[1:])
                if key == "open":
                    push, frame = float(fields["push"]), float(fields["frame"])
                    rows.append((frame - push, backends[n].time_within(push, frame)))
                elif key in ("fling", "reference"):
                    times = [float(t) for t in fields["times"].split(",") if t]
                    gaps = [b - a_ for a_, b in zip(times, times[1:])]
                    (flings if key == "fling" else references)[n].append(gaps)
            for total, backend_time in rows[a.skip_first:]:
                opens[n].append(total)
                own[n].append(backend_time)
    med = statistics.median
    print(f"sessions: {a.runs} processes per count, {a.rounds} opens each (first dropped), "
          f"QT_QUICK_BACKEND={a.quick_backend or '(app decides)'}; {os.cpu_count()} CPUs,"
          f" load average {before:.1f} -> {load():.1f}")
    for n in counts:
        o = opens[n]
        print(f"  {n:6d} sessions: push -> first frame with the rows median {med(o) * 1000:7.1f} ms"
              f" (min {min(o) * 1000:.1f}, max {max(o) * 1000:.1f}, n={len(o)}); backend's own time"
              f" {med(own[n]) * 1000:.1f} ms")
    if len(counts) >= 2:
        few, many = min(counts), max(counts)
        print(f"  {many} vs {few}: {(med(opens[many]) - med(opens[few])) * 1000:+.1f} ms more"
              f" (client only: {((med(opens[many]) - med(own[many])) - (med(opens[few]) - med(own[few]))) * 1000:+.1f} ms)")
    for n in counts:
        for kind, series in (("reference (header only)", references[n]), ("fling", flings[n])):
          for i, gaps in enumerate(series):
            if not gaps:
                continue
            in_order = [g * 1000 for g in gaps]
            gaps_ms = sorted(in_order)
            late = sum(1 for g in gaps_ms if g > a.frame_budget_ms * 1.5)
            print(f"  {kind} {i} of {n}: {len(gaps_ms) + 1} frames, interval median {med(gaps_ms):.1f} ms,"
                  f" 95th {gaps_ms[int(0.95 * (len(gaps_ms) - 1))]:.1f} ms, max {gaps_ms[-1]:.1f} ms;"
                  f" {late} over {a.frame_budget_ms * 1.5:.0f} ms (a frame dropped)")
            if a.verbose:
                print("    " + " ".join(f"{g:.1f}" for g in in_order))


def cmd_shots(a):
    """The window's own grab of each page, once per backend, into --out."""
    backend = Backend(a.sessions)
    for v in [v for v in a.backends.split(",") if v]:
        folder = os.path.join(a.out, v)
        os.makedirs(folder, exist_ok=True)
        extra = {} if v == "auto" else {"QT_QUICK_BACKEND": v}
        for key, value in run_probe(a.build, ["shots", folder], app_env(a.build, backend, extra)):
            if key == "shot":
                print(value)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("what", choices=["idle", "signin", "memory", "animation", "sessions", "shots"])
    ap.add_argument("--counts", default="3,10000", help="sessions: session counts to compare")
    ap.add_argument("--frame-budget-ms", type=float, default=1000 / 60, help="sessions: one frame at the display's rate")
    ap.add_argument("--verbose", action="store_true", help="sessions: print every frame interval")
    ap.add_argument("--out", default="/tmp/veltrincrm-shots", help="shots: where the pictures go")
    ap.add_argument("--build", required=True)
    ap.add_argument("--runs", type=int)
    ap.add_argument("--window-ms", type=int, default=10000)
    ap.add_argument("--sessions", type=int, default=3)
    ap.add_argument("--quick-backend", default="", help="idle: force QT_QUICK_BACKEND")
    ap.add_argument("--backends", default="auto,rhi,software", help="animation: QT_QUICK_BACKEND values (auto = unset)")
    ap.add_argument("--skip-first", type=int, default=1, help="signin: drop the first (cold) sign-in of a process")
    ap.add_argument("--rounds", type=int, default=3,
                    help="signin: processes per backend variant; sessions: opens per process")
    ap.add_argument("--compare", help="signin, animation: a second build (e.g. the one before a change), interleaved with --build")
    ap.add_argument("--heaptrack", type=int, default=0, help="memory: run N cycles under heaptrack instead")
    ap.add_argument("--heaptrack-out", help="memory: keep heaptrack's full leak report here")
    ap.add_argument("--source-root", default=os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "src")))
    a = ap.parse_args()
    a.build = os.path.abspath(a.build)
    defaults = {"idle": 1, "signin": 8, "memory": 200, "animation": 3, "sessions": 3, "shots": 1}
    if a.runs is None:
        a.runs = defaults[a.what]
    {"idle": cmd_idle, "signin": cmd_signin, "memory": cmd_memory, "animation": cmd_animation,
     "sessions": cmd_sessions, "shots": cmd_shots}[a.what](a)


if __name__ == "__main__":
    main()
