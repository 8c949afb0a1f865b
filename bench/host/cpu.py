#!/usr/bin/env python3
"""CPU of the host process with the mini timer shown and the desktop loop running, side by side
with the same host idle.

Run by bench/host/run inside Xvfb. Each host gets its own D-Bus session (dbus-run-session), so
the two single-instance hosts do not meet. The "mini" host's page pushes a mini timer snapshot and
a tray summary every 10 s and its mini timer window redraws its clock every 250 ms (as the UI
does); the "idle" host shows the same page and does nothing. BENCH_CPU_MODES picks the hosts
(default "idle mini"; "mini-still" shows the mini timer without redrawing its clock). After a warm-up, the CPU time of the
host process itself (all its threads; the web processes are its children and counted apart) is
read from /proc over BENCH_CPU_SECONDS (60). Also printed: the bytes the host process made the
kernel write to storage meanwhile (/proc/PID/io write_bytes), which should be 0: menu rebuilds and
mini timer updates touch no files. Exits 0 either way (figures, not tests).
"""
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time

from measure import children_of

MODES = os.environ.get("BENCH_CPU_MODES", "idle mini").split()
SECONDS_MEASURED = float(os.environ.get("BENCH_CPU_SECONDS", "60"))
WARM_UP = float(os.environ.get("BENCH_CPU_WARMUP", "12"))
TICKS = os.sysconf("SC_CLK_TCK")


def descendants(pid):
    """The processes below pid, without pid itself."""
    return children_of(pid)[1:]


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def written_bytes(pid):
    with open(f"/proc/{pid}/io") as f:
        for line in f:
            if line.startswith("write_bytes:"):
                return int(line.split()[1])
    return 0


def find_host(session_pid, executable):
    for pid in descendants(session_pid):
        try:
            if os.readlink(f"/proc/{pid}/exe") == executable:
                return pid
        except OSError:
            pass
    return None


def measure(name, executable, results):
    home = tempfile.mkdtemp(prefix=f"veltumo-cpu-{name}-")
    env = dict(os.environ, WEBKIT_DISABLE_DMABUF_RENDERER="1", VELTUMO_BENCH_MODE=f"cpu-{name}",
               HOME=home, XDG_CONFIG_HOME=f"{home}/config", XDG_DATA_HOME=f"{home}/data",
               XDG_CACHE_HOME=f"{home}/cache")
    session = subprocess.Popen(["dbus-run-session", "--", executable], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                               start_new_session=True)
    try:
        deadline = time.time() + 90
        while time.time() < deadline:
            line = session.stdout.readline()
            if not line or line.strip() == "ready":
                break
        host = find_host(session.pid, os.path.realpath(executable))
        if host is None:
            results[name] = None
            return
        time.sleep(WARM_UP)
        children = descendants(host)
        start = (time.monotonic(), cpu_ticks(host), written_bytes(host),
                 sum(cpu_ticks(p) for p in children))
        time.sleep(SECONDS_MEASURED)
        end = (time.monotonic(), cpu_ticks(host), written_bytes(host),
               sum(cpu_ticks(p) for p in children if os.path.exists(f"/proc/{p}")))
        elapsed = end[0] - start[0]
        results[name] = {
            "host": 100.0 * (end[1] - start[1]) / TICKS / elapsed,
            "written": end[2] - start[2],
            "web": 100.0 * (end[3] - start[3]) / TICKS / elapsed,
        }
    finally:
        os.killpg(session.pid, signal.SIGTERM)
        try:
            session.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(session.pid, signal.SIGKILL)
        subprocess.run(["rm", "-rf", home])


def main():
    executable = sys.argv[1]
    results = {}
    threads = [threading.Thread(target=measure, args=(name, executable, results))
               for name in MODES]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    if not all(results.get(name) for name in MODES):
        print("cpu: a host did not start", results)
        return
    print(f"CPU over {SECONDS_MEASURED:.0f} s after {WARM_UP:.0f} s of warm-up, all hosts at once")
    print(f"{'':44}" + "".join(f"{name:>12}" for name in MODES) + f"{'target':>8}")
    rows = [("host process, % of one core", "host", "{:12.2f}", "1.00"),
            ("web and network processes, % of one core", "web", "{:12.2f}", ""),
            ("host process, bytes written to storage", "written", "{:12d}", "0")]
    for title, key, form, target in rows:
        print(f"{title:44}" + "".join(form.format(results[name][key]) for name in MODES) +
              f"{target:>8}")


if __name__ == "__main__":
    main()
