#!/usr/bin/env python3
"""Where the time of a download loop goes, seen from the clients and from the whole machine
(never part of ctest; run by hand, as root, after the peers' setup).

N client processes log in as benchftp, CWD to the 1 MiB files and RETR them over PASV in a
loop for a bounded time, like the peers' load test. It prints, per finished file:
  - the mean time of each step as the client sees it: PASV reply, data connect, RETR to its
    reply, the data, and the final reply after the data;
  - the whole machine's busy CPU (clients, server and kernel) and context switches, from
    /proc/stat over the run;
  - the server's own CPU per file (with --pid for a peer), which other load on the host moves
    less than the machine's.
The last step shows what the server does between the data and its 226; the busy CPU per
file is what decides throughput once the cores run out.

    python3 bench/transfers/load_stages.py                       # our Release build
    python3 bench/transfers/load_stages.py --target 127.0.0.1:2202 --pid "$(cat /tmp/peers/run/pure-ftpd.pid)"
    python3 bench/transfers/load_stages.py --clients 50 --seconds 5 --setting DBConnections=16
    python3 bench/transfers/load_stages.py --db postgresql --setting DBConnections=16

Runs less than a minute apart leave the loopback's ports in TIME_WAIT: wait between runs.
"""

from __future__ import annotations

import argparse
import ipaddress
import multiprocessing as mp
import os
import re
import socket
import sys
import time
from collections import Counter
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

STEPS = ("PASV", "connect", "RETR reply", "data", "final reply")


def read_reply(f) -> tuple[int, bytes]:
    line = f.readline()
    if len(line) < 4:
        raise OSError("connection closed")
    code = int(line[:3])
    if line[3:4] == b"-":
        while not (line[:3] == str(code).encode() and line[3:4] == b" "):
            line = f.readline()
            if not line:
                raise OSError("connection closed")
    return code, line


def command(s, f, text: str, want: tuple[int, ...]) -> bytes:
    s.sendall(text.encode("latin-1") + b"\r\n")
    code, line = read_reply(f)
    if code not in want:
        raise OSError(f"{text.split()[0]} -> {line[:80]!r}")
    return line


def worker(host: str, port: int, folder: str, names: list[str], index: int, begin, seconds: float, out) -> None:
    totals = [0.0] * len(STEPS)
    files = 0
    try:
        s = socket.create_connection((host, port), timeout=15)
        s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)  # as the peers' harness does
        f = s.makefile("rb")
        read_reply(f)
        command(s, f, "USER benchftp", (331,))
        command(s, f, "PASS benchftp-pw", (230,))
        command(s, f, "TYPE I", (200,))
        command(s, f, "CWD " + folder, (250,))
        buf = memoryview(bytearray(1 << 20))
        k = index * 7
        # The start is set once every client exists: spawning hundreds takes longer than a moment.
        while begin.value == 0 or time.time() < begin.value:
            time.sleep(0.001)
        end = begin.value + seconds
        while time.time() < end:
            t0 = time.perf_counter()
            line = command(s, f, "PASV", (227,))
            m = re.search(rb"(\d+),(\d+),(\d+),(\d+),(\d+),(\d+)", line)
            t1 = time.perf_counter()
            d = socket.create_connection((host, int(m.group(5)) * 256 + int(m.group(6))), timeout=15)
            t2 = time.perf_counter()
            command(s, f, "RETR " + names[k % len(names)], (125, 150))
            k += 1
            t3 = time.perf_counter()
            while d.recv_into(buf):
                pass
            d.close()
            t4 = time.perf_counter()
            read_reply(f)
            t5 = time.perf_counter()
            for i, (a, b) in enumerate(((t0, t1), (t1, t2), (t2, t3), (t3, t4), (t4, t5))):
                totals[i] += b - a
            files += 1
        s.close()
        out.put((files, totals, None))
    except (OSError, ValueError, AttributeError) as e:
        out.put((files, totals, str(e)))


def machine() -> tuple[int, int, int]:
    """Busy and idle jiffies of all CPUs, and the context switches so far."""
    busy = idle = switches = 0
    with open("/proc/stat") as f:
        for line in f:
            parts = line.split()
            if parts[0] == "cpu":
                v = [int(x) for x in parts[1:]]
                busy, idle = v[0] + v[1] + v[2] + v[5] + v[6], v[3] + v[4]
            elif parts[0] == "ctxt":
                switches = int(parts[1])
    return busy, idle, switches


def server_cpu(pid: int) -> float:
    """CPU seconds of the server and of its reaped children (a process per session)."""
    with open(f"/proc/{pid}/stat") as f:
        text = f.read()
    fields = text[text.rindex(")") + 2:].split()
    return sum(int(x) for x in fields[11:15]) / os.sysconf("SC_CLK_TCK")


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", default=str(HERE.parents[1] / "build-release" / "borvane"))
    ap.add_argument("--target", metavar="HOST:PORT", help="a running server on loopback instead of ours")
    ap.add_argument("--pid", type=int, help="the PID of that server, for its CPU")
    ap.add_argument("--db", choices=("sqlite", "postgresql"), default="sqlite", help="our server's database")
    ap.add_argument("--clients", type=int, default=100)
    ap.add_argument("--seconds", type=float, default=8.0)
    ap.add_argument("--data", default="/srv/benchftp/data")
    ap.add_argument("--setting", action="append", default=[], metavar="KEY=VALUE")
    args = ap.parse_args()
    seconds = min(max(args.seconds, 1.0), 60.0)
    clients = min(max(args.clients, 1), 400)
    folder = Path(args.data) / "mib200"
    names = sorted(p.name for p in folder.iterdir())

    server = None
    if args.target:
        host, _, port_text = args.target.rpartition(":")
        if not ipaddress.ip_address(host).is_loopback:
            print("only loopback targets", file=sys.stderr)
            return 2
        port = int(port_text)
    else:
        import prepare_benchftp as prep

        prep.stop_on_sigterm()
        server = prep.Ours(args.bin, prep.settings_from(args.setting), args.db, Path(args.data),
                           Path(args.data).parent / "up")
        server.store_hash()
        host, port = "127.0.0.1", server.port
    pid = server.pid if server is not None else args.pid
    try:
        out: mp.Queue = mp.Queue()
        begin = mp.Value("d", 0.0)
        procs = [mp.Process(target=worker, args=(host, port, "data/mib200", names, i, begin, seconds, out))
                 for i in range(clients)]
        for p in procs:
            p.start()
        start = time.time() + 1
        begin.value = start
        while time.time() < start:
            time.sleep(0.01)
        before = machine()
        cpu_before = server_cpu(pid) if pid else 0.0
        results = [out.get(timeout=seconds + 60) for _ in procs]
        after = machine()
        for p in procs:
            p.join(10)
        if pid:
            time.sleep(1.0)  # a peer reaps its session processes
            cpu_after = server_cpu(pid)
    finally:
        if server is not None:
            server.close()

    files = sum(r[0] for r in results)
    errors = [r[2] for r in results if r[2]]
    if not files:
        print("no file finished:", errors[:3], file=sys.stderr)
        return 1
    hz = os.sysconf("SC_CLK_TCK")
    busy_s = (after[0] - before[0]) / hz
    idle_s = (after[1] - before[1]) / hz
    steps = "  ".join(f"{name} {1000 * sum(r[1][i] for r in results) / files:.2f}" for i, name in enumerate(STEPS))
    print(f"{files} files in {seconds:.0f} s by {clients} clients, {len(errors)} failed")
    if errors:
        reasons = Counter(errors)
        print("failures: " + "; ".join(f"{n} x {reason}" for reason, n in reasons.most_common(5)))
    print(f"ms per file, client side: {steps}")
    print(f"machine: busy {busy_s:.1f} s, idle {idle_s:.1f} s, {1000 * busy_s / files:.3f} ms busy CPU per file, "
          f"{(after[2] - before[2]) / files:.1f} context switches per file")
    if pid:
        spent = cpu_after - cpu_before
        print(f"server: {spent:.1f} CPU s, {1000 * spent / files:.3f} ms per file, "
              f"{spent / (files * (1 << 20) / 1e9):.3f} s per GB sent")
    return 0


if __name__ == "__main__":
    sys.exit(main())
