#!/usr/bin/env python3
"""Session rate of the control connection: connect, greeting, NOOP, QUIT, server close.

Runs with 1 and with 32 parallel clients (by default); each run stops after --sessions
sessions or --seconds seconds, whichever comes first. Loopback only. Starts its own
server (BORVANE_BIN or --bin, headless, temporary settings) unless --target HOST:PORT
names a running one. Clients are separate processes, so the client side does not share
one interpreter lock.

Errors are counted, not hidden, and the first one of each client is printed with its
stage. A burst of connects that overflows the listener's accept queue shows up as
"greeting" timeouts: with SYN cookies on, the kernel can lose a connection the client
believes it has, and the client waits for a greeting that never comes.

    python3 bench/spine/session_rate.py --bin build-release/borvane
    python3 bench/spine/session_rate.py --target 127.0.0.1:2121 --clients 1 8 32
"""

from __future__ import annotations

import argparse
import ipaddress
import multiprocessing as mp
import os
import socket
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "e2e"))
from borvane_server import BorvaneServer  # noqa: E402


def read_reply(sock: socket.socket, buf: bytes) -> tuple[bytes, bytes]:
    while b"\r\n" not in buf:
        chunk = sock.recv(4096)
        if not chunk:
            raise EOFError("closed before a reply")
        buf += chunk
    line, rest = buf.split(b"\r\n", 1)
    return line, rest


def one_session(host: str, port: int) -> None:
    stage = "connect"
    try:
        with socket.create_connection((host, port), timeout=10) as s:
            s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            stage = "greeting"
            line, buf = read_reply(s, b"")
            if not line.startswith(b"220 "):
                raise RuntimeError(f"greeting: {line!r}")
            stage = "NOOP"
            s.sendall(b"NOOP\r\n")
            line, buf = read_reply(s, buf)
            if not line.startswith(b"200 "):
                raise RuntimeError(f"NOOP: {line!r}")
            stage = "QUIT"
            s.sendall(b"QUIT\r\n")
            line, buf = read_reply(s, buf)
            if not line.startswith(b"221 "):
                raise RuntimeError(f"QUIT: {line!r}")
            stage = "close"
            while s.recv(4096):  # the session is over when the server closes
                pass
    except (OSError, EOFError) as exc:
        raise RuntimeError(f"{stage}: {exc!r}") from exc


def worker(host, port, quota, deadline, start_evt, out):
    start_evt.wait()
    times, errors = [], 0
    while len(times) + errors < quota and time.monotonic() < deadline:
        t0 = time.perf_counter()
        try:
            one_session(host, port)
            times.append(time.perf_counter() - t0)
        except (OSError, EOFError, RuntimeError) as exc:
            errors += 1
            if errors == 1:
                print(f"  client error: {exc}", file=sys.stderr)
    out.put((times, errors))


def run(host: str, port: int, clients: int, sessions: int, seconds: float) -> dict:
    ctx = mp.get_context("fork")
    out, start_evt = ctx.Queue(), ctx.Event()
    quotas = [sessions // clients + (1 if i < sessions % clients else 0) for i in range(clients)]
    procs = []
    # The deadline is fixed once every worker exists, so process start-up is not timed.
    t_start = time.monotonic() + 0.5
    deadline = t_start + seconds
    for q in quotas:
        p = ctx.Process(target=worker, args=(host, port, q, deadline, start_evt, out))
        p.start()
        procs.append(p)
    time.sleep(max(0.0, t_start - time.monotonic()))
    t0 = time.perf_counter()
    start_evt.set()
    results = [out.get(timeout=seconds + 60) for _ in procs]
    elapsed = time.perf_counter() - t0
    for p in procs:
        p.join(10)
    times = sorted(t for r, _ in results for t in r)
    errors = sum(e for _, e in results)

    def pct(p):
        return times[min(len(times) - 1, int(p * len(times)))] * 1000 if times else float("nan")

    return {"clients": clients, "sessions": len(times), "errors": errors, "elapsed": elapsed,
            "rate": len(times) / elapsed if elapsed else 0.0, "p50": pct(0.50), "p99": pct(0.99),
            "max": times[-1] * 1000 if times else float("nan")}


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--target", help="HOST:PORT of a running server (loopback only)")
    ap.add_argument("--bin", help="server binary to start (default: BORVANE_BIN or build/borvane)")
    ap.add_argument("--clients", type=int, nargs="+", default=[1, 32])
    ap.add_argument("--sessions", type=int, default=2000, help="cap per run")
    ap.add_argument("--seconds", type=float, default=10.0, help="cap per run")
    args = ap.parse_args()
    if args.sessions < 1 or args.seconds <= 0 or args.seconds > 120 or min(args.clients) < 1 or max(args.clients) > 256:
        ap.error("keep runs bounded: sessions >= 1, 0 < seconds <= 120, 1 <= clients <= 256")

    server = None
    if args.target:
        host, _, port = args.target.rpartition(":")
        host = host.strip("[]") or "127.0.0.1"
        if not ipaddress.ip_address(socket.gethostbyname(host) if ":" not in host else host).is_loopback:
            ap.error("loopback addresses only")
        port = int(port)
    else:
        if args.bin:
            os.environ["BORVANE_BIN"] = os.path.abspath(args.bin)
        server = BorvaneServer(service=True).start()
        idle_threads = server.threads(ignore_pooled=True)
        host, port = "127.0.0.1", server.port
        print(f"server {os.environ.get('BORVANE_BIN', 'build/borvane')} pid {server.pid} port {port}")

    try:
        print(f"{'clients':>7} {'sessions':>8} {'errors':>6} {'seconds':>7} {'sessions/s':>10} "
              f"{'p50 ms':>7} {'p99 ms':>7} {'max ms':>7}")
        for n in args.clients:
            r = run(host, port, n, args.sessions, args.seconds)
            print(f"{r['clients']:>7} {r['sessions']:>8} {r['errors']:>6} {r['elapsed']:>7.2f} {r['rate']:>10.1f} "
                  f"{r['p50']:>7.2f} {r['p99']:>7.2f} {r['max']:>7.2f}", flush=True)
            if server:
                server.wait_threads(idle_threads, 10, ignore_pooled=True)  # let the last sessions' threads end before the next run
    finally:
        if server:
            server.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
