#!/usr/bin/env python3
"""Side-by-side host benchmark: the bare WebKitGTK window (floor) against the host.

Run by bench/host/run inside a private D-Bus session and Xvfb. Prints a table and the ratios
against the targets; exits 0 either way (figures, not tests).
"""
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

RUNS = int(os.environ.get("BENCH_RUNS", "10"))
RTT_RUNS = int(os.environ.get("BENCH_RTT_RUNS", "5"))
PSS_RUNS = int(os.environ.get("BENCH_PSS_RUNS", "3"))


def children_of(pid):
    """All descendants of pid (the web and network processes are children of the UI process)."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                parents.setdefault(int(fields[1]), []).append(int(entry))
            except OSError:
                pass
    out, todo = [], [pid]
    while todo:
        current = todo.pop()
        out.append(current)
        todo.extend(parents.get(current, []))
    return out


def pss_kib(pid):
    total = 0
    for process in children_of(pid):
        try:
            with open(f"/proc/{process}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def run_once(command, env, want_rtt, want_pss=True):
    """Starts the program, waits for its paint (and round-trip) report, measures PSS, stops it."""
    started = time.time() * 1000.0
    process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True, start_new_session=True)
    paint = rtt = None
    deadline = time.time() + 60
    try:
        while time.time() < deadline:
            line = process.stdout.readline()
            if not line:
                break
            words = line.split()
            if words[:1] == ["paint"]:
                paint = float(words[1]) - started
                if not want_rtt:
                    break
            elif words[:1] == ["rtt"]:
                rtt = (float(words[1]), float(words[2]), float(words[3]))
                break
        pss = None
        if want_rtt and want_pss:
            time.sleep(1.0)  # let the page settle before reading memory
            pss = pss_kib(process.pid)
    finally:
        os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
    return paint, rtt, pss


def main():
    bare, host, real, page = sys.argv[1:5]
    base_env = dict(os.environ, WEBKIT_DISABLE_DMABUF_RENDERER="1")
    home = tempfile.mkdtemp(prefix="veltumo-bench-")
    host_env = dict(base_env, HOME=home, XDG_CONFIG_HOME=f"{home}/config",
                    XDG_DATA_HOME=f"{home}/data", XDG_CACHE_HOME=f"{home}/cache")
    programs = {"bare": ([bare, page], base_env), "host": ([host], host_env)}

    paints = {name: [] for name in programs}
    for _ in range(RUNS):  # alternate, so both see the same machine load
        for name, (command, env) in programs.items():
            paint, _, _ = run_once(command, env, want_rtt=False)
            if paint is not None:
                paints[name].append(paint)

    # Round trips and memory: both programs run at the same time, so that they see the same load
    # on a busy machine; several runs, the median of each figure.
    samples = {name: [] for name in programs}
    for _ in range(RTT_RUNS):
        results = {}

        def measure(name, command, env):
            results[name] = run_once(command, env, want_rtt=True, want_pss=False)

        threads = [threading.Thread(target=measure, args=(name, command, env))
                   for name, (command, env) in programs.items()]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        for name, (_, rtt, _) in results.items():
            if rtt is not None:
                samples[name].append(rtt)
    # Memory: one program at a time (shared pages would otherwise be split between the two).
    memory = {name: [] for name in programs}
    for _ in range(PSS_RUNS):
        for name, (command, env) in programs.items():
            _, _, pss = run_once(command, env, want_rtt=True)
            if pss:
                memory[name].append(pss)
    detail = {}
    for name in programs:
        detail[name] = (tuple(statistics.median(r[i] for r in samples[name]) for i in range(3)),
                        statistics.median(memory[name]))

    # Informational: the shipped binary with the real UI, memory after 5 s.
    real_process = subprocess.Popen([real], env=dict(host_env, VELTUMO_BACKEND_URL="http://127.0.0.1:9"),
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                    start_new_session=True)
    time.sleep(5)
    real_pss = pss_kib(real_process.pid)
    os.killpg(real_process.pid, signal.SIGTERM)
    real_process.wait()

    def median(values):
        return statistics.median(values) if values else float("nan")

    bare_paint, host_paint = median(paints["bare"]), median(paints["host"])
    (bare_rtt, bare_pss), (host_rtt, host_pss) = detail["bare"], detail["host"]
    print(f"runs: {RUNS} alternating cold starts and {PSS_RUNS} memory runs each; {RTT_RUNS} "
          "round-trip runs with both programs at once")
    print(f"{'':34}{'bare':>12}{'host':>12}{'ratio':>8}{'target':>8}")
    print(f"{'cold start to first paint (ms)':34}{bare_paint:12.1f}{host_paint:12.1f}"
          f"{host_paint / bare_paint:8.2f}{'1.20':>8}")
    print(f"{'PSS, all processes (MiB)':34}{bare_pss / 1024:12.1f}{host_pss / 1024:12.1f}"
          f"{host_pss / bare_pss:8.2f}{'1.15':>8}")
    print(f"{'round trip, median block (ms)':34}{bare_rtt[0]:12.4f}{host_rtt[0]:12.4f}"
          f"{host_rtt[0] / bare_rtt[0]:8.2f}{'1.50':>8}")
    print(f"{'round trip, slowest block (ms)':34}{bare_rtt[1]:12.4f}{host_rtt[1]:12.4f}")
    print(f"{'round trip, mean of 1,000 (ms)':34}{bare_rtt[2]:12.4f}{host_rtt[2]:12.4f}"
          f"{host_rtt[2] / bare_rtt[2]:8.2f}")
    print(f"first paint samples bare: {[round(p) for p in paints['bare']]}")
    print(f"first paint samples host: {[round(p) for p in paints['host']]}")
    for name in programs:
        print(f"round-trip median blocks {name}: {[r[0] for r in samples[name]]}")
    print(f"shipped veltumo with the real UI, PSS after 5 s: {real_pss / 1024:.1f} MiB")
    subprocess.run(["rm", "-rf", home])


if __name__ == "__main__":
    main()
