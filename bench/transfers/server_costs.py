#!/usr/bin/env python3
"""What one server spends on the data it sends, counted rather than timed: run time, context
switches and (with --strace) system calls of the server's whole process tree, for one logged-in
session that downloads either the 1 GiB file once or a loop of 1 MiB files over PASV.

Figures are per GiB and per 1 MiB file. Counts do not depend on the machine's load; the run
time does, so compare it only within one run. Loopback only; run by hand, as root (strace
attaches to the server).

    python3 bench/transfers/server_costs.py --pid PID 127.0.0.1:PORT --work loop --files 400
    python3 bench/transfers/server_costs.py --pid PID 127.0.0.1:PORT --work big --strace
    python3 bench/transfers/server_costs.py --pid PID 127.0.0.1:PORT --clients 100 --seconds 10
"""

from __future__ import annotations

import argparse
import ftplib
import ipaddress
import multiprocessing as mp
import os
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

GIB = 1 << 30


def tree(root: int) -> list[int]:
    """The root and every process below it."""
    children: dict[int, list[int]] = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            stat = Path(f"/proc/{entry}/stat").read_text()
        except OSError:
            continue
        ppid = int(stat.rsplit(")", 1)[1].split()[1])
        children.setdefault(ppid, []).append(int(entry))
    out, todo = [], [root]
    while todo:
        pid = todo.pop()
        out.append(pid)
        todo.extend(children.get(pid, []))
    return out


def snapshot(root: int) -> dict[tuple[int, int], tuple[int, ...]]:
    """Per thread of the tree: (run ns, voluntary, involuntary context switches, user and
    system clock ticks)."""
    seen = {}
    for pid in tree(root):
        try:
            tids = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for tid in tids:
            base = f"/proc/{pid}/task/{tid}"
            try:
                run_ns = int(Path(f"{base}/schedstat").read_text().split()[0])
                fields = Path(f"{base}/stat").read_text().rsplit(")", 1)[1].split()
                user, system = int(fields[11]), int(fields[12])
                vol = invol = 0
                for line in Path(f"{base}/status").read_text().splitlines():
                    if line.startswith("voluntary_ctxt_switches:"):
                        vol = int(line.split()[1])
                    elif line.startswith("nonvoluntary_ctxt_switches:"):
                        invol = int(line.split()[1])
            except OSError:
                continue
            seen[(int(pid), int(tid))] = (run_ns, vol, invol, user, system)
            NAMES[(int(pid), int(tid))] = "main" if int(pid) == int(tid) else Path(f"{base}/comm").read_text().strip()
    return seen


NAMES: dict[tuple[int, int], str] = {}


def by_name(before, after) -> dict[str, list[int]]:
    """The difference per kind of thread (its name; the process's first thread is "main")."""
    out: dict[str, list[int]] = {}
    for key, values in after.items():
        old = before.get(key, (0,) * 5)
        total = out.setdefault(NAMES.get(key, "?"), [0] * 5)
        for i in range(5):
            total[i] += max(0, values[i] - old[i])
    return out


def difference(before, after) -> tuple[int, ...]:
    """What the tree's threads did between the snapshots; a thread that is new counts from 0.
    Threads that ended in between are lost, so the session must stay logged in."""
    total = [0] * 5
    for key, values in after.items():
        old = before.get(key, (0,) * 5)
        for i in range(5):
            total[i] += max(0, values[i] - old[i])
    return tuple(total)


def download(ftp: ftplib.FTP, name: str) -> int:
    got = 0
    conn = ftp.transfercmd(f"RETR {name}")
    buf = bytearray(1 << 20)
    with conn:
        while True:
            n = conn.recv_into(buf)
            if not n:
                break
            got += n
    ftp.voidresp()
    return got


def root_account(pid: int) -> float:
    """What the root process itself reports: its own and its reaped children's CPU seconds
    (utime+stime+cutime+cstime), the figure a sampler of the root sees."""
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return sum(int(x) for x in fields[11:15]) / os.sysconf("SC_CLK_TCK")


def client(host: str, port: int, user: str, password: str, names: list[str], ready, go, deadline, results,
           leave) -> None:
    """One session of the concurrent loop: logs in, waits for the start, downloads until the
    deadline, reports its count and stays logged in until told to leave."""
    ftp = ftplib.FTP()
    ftp.connect(host, port, timeout=60)
    ftp.login(user, password)
    ftp.voidcmd("TYPE I")
    download(ftp, names[0])
    ready.release()
    go.wait()
    done = sent = failed = 0
    try:
        while time.time() < deadline.value:
            sent += download(ftp, names[done % len(names)])
            done += 1
    except (OSError, ftplib.Error) as e:
        failed = 1
        print(f"client: {e!r} after {done} files", file=sys.stderr)
    results.put((done, sent, failed))
    leave.wait()
    ftp.quit()


def start_strace(root: int, out: Path) -> subprocess.Popen:
    cmd = ["strace", "-f", "-c", "-o", str(out)]
    for pid in tree(root):
        cmd += ["-p", str(pid)]
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)  # attached
    return proc


def read_strace(path: Path) -> dict[str, int]:
    calls: dict[str, int] = {}
    for line in path.read_text().splitlines():
        parts = line.split()
        if len(parts) >= 5 and parts[0][0].isdigit() and parts[-1] not in ("total",):
            name = parts[-1]
            try:
                calls[name] = int(parts[3])
            except ValueError:
                continue
    return calls


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("target", help="HOST:PORT on loopback")
    ap.add_argument("--pid", type=int, required=True, help="the server's (listening) process")
    ap.add_argument("--user", default="benchftp")
    ap.add_argument("--password", default=os.environ.get("BENCH_PASS", "benchftp-pw"))
    ap.add_argument("--work", choices=("big", "loop"), default="loop")
    ap.add_argument("--files", type=int, default=400, help="1 MiB files in the loop")
    ap.add_argument("--clients", type=int, default=1, help="concurrent sessions looping 1 MiB files")
    ap.add_argument("--seconds", type=float, default=10.0, help="how long the concurrent loop runs")
    ap.add_argument("--strace", action="store_true", help="count system calls (slows the server)")
    ap.add_argument("--label", default="")
    args = ap.parse_args()

    host, port = args.target.rsplit(":", 1)
    if not ipaddress.ip_address(host).is_loopback:
        sys.exit("loopback targets only")
    names = ["data/big-1G.bin"] if args.work == "big" else \
        [f"data/mib200/m{i % 200:03d}.bin" for i in range(args.files)]
    account0 = root_account(args.pid)
    if args.clients > 1:
        # Every session exists before the count starts and is still there when it ends.
        ready, go, leave = mp.Semaphore(0), mp.Event(), mp.Event()
        deadline, results = mp.Value("d", 0.0), mp.Queue()
        procs = [mp.Process(target=client, args=(host, int(port), args.user, args.password, names[:200], ready, go,
                                                 deadline, results, leave), daemon=True)
                 for _ in range(args.clients)]
        for proc in procs:
            proc.start()
        for _ in procs:
            ready.acquire(timeout=60)
        tracer, trace_out = (None, None)
        if args.strace:
            trace_out = Path(tempfile.mkstemp(prefix="server_costs.", suffix=".strace")[1])
            tracer = start_strace(args.pid, trace_out)
        before = snapshot(args.pid)
        t0 = time.monotonic()
        deadline.value = time.time() + args.seconds
        go.set()
        counts = [results.get(timeout=args.seconds + 120) for _ in procs]
        wall = time.monotonic() - t0
        after = snapshot(args.pid)
        names = [None] * sum(c[0] for c in counts)
        sent = sum(c[1] for c in counts)
        failures = sum(c[2] for c in counts)
    else:
        failures = 0
        ftp = ftplib.FTP()
        ftp.connect(host, int(port), timeout=60)
        ftp.login(args.user, args.password)
        ftp.voidcmd("TYPE I")
        download(ftp, names[0] if args.work == "loop" else "data/mib200/m000.bin")  # warm
        tracer, trace_out = None, None
        if args.strace:
            trace_out = Path(tempfile.mkstemp(prefix="server_costs.", suffix=".strace")[1])
            tracer = start_strace(args.pid, trace_out)
        before = snapshot(args.pid)
        t0 = time.monotonic()
        sent = sum(download(ftp, name) for name in names)
        wall = time.monotonic() - t0
        after = snapshot(args.pid)
    calls = {}
    if tracer:
        tracer.send_signal(signal.SIGINT)
        tracer.wait(timeout=60)
        calls = read_strace(trace_out)
        trace_out.unlink()
    if args.clients > 1:
        leave.set()
        for proc in procs:
            proc.join(timeout=30)
    else:
        ftp.quit()
    time.sleep(1.0)  # the server reaps what ended
    account = root_account(args.pid) - account0

    run_ns, vol, invol, user, system = difference(before, after)
    tick_ms = 1e3 / os.sysconf("SC_CLK_TCK")
    units = sent / GIB if args.work == "big" else len(names)
    per = "GiB" if args.work == "big" else "file"
    label = args.label or args.target
    print(f"{label}: {len(names)} x RETR by {args.clients} sessions, {sent} bytes in {wall:.2f} s "
          f"({sent / wall / 1e6:.0f} MB/s), {failures} sessions failed")
    print(f"  per {per}: run {run_ns / 1e6 / units:.3f} ms, voluntary switches {vol / units:.2f}, "
          f"involuntary {invol / units:.2f}; user {user * tick_ms / units:.3f} ms, system {system * tick_ms / units:.3f} ms; "
          f"the root's own account {account * 1e3 / units:.3f} ms "
          f"(login and quit included)")
    for name, (r, v, i, u, sy) in sorted(by_name(before, after).items(), key=lambda kv: -kv[1][0]):
        if r:
            print(f"    {name:<16} run {r / 1e6 / units:.3f} ms, voluntary {v / units:.2f}, involuntary {i / units:.2f}")
    if calls:
        total = sum(calls.values())
        print(f"  system calls per {per}: {total / units:.2f}")
        for name, n in sorted(calls.items(), key=lambda kv: -kv[1]):
            print(f"    {name:<20} {n / units:10.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
