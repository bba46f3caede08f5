#!/usr/bin/env python3
"""How a cluster of servers on one PostgreSQL database scales (never part of ctest; run by hand).

Starts a throwaway PostgreSQL (tests/db/pg-throwaway) and, for each configuration, 1 to 3
server instances on loopback ports, with a passive port range each, all pointing at it.
Clients are spread round-robin over the instances, as a TCP load balancer would spread them.
Two measurements per configuration, each bounded in time:
  - sessions/s: connect, greeting, USER, PASS, QUIT, server close; --session-clients at once;
  - the 100-client loop: --loop-clients clients log in once, then RETR one small file over PASV
    again and again; files/s and MB/s.
The first row is a single server without a cluster name, the baseline.

    python3 bench/cluster/cluster_scaling.py --bin build/borvane
    python3 bench/cluster/cluster_scaling.py --instances 1 3 --seconds 5
"""

from __future__ import annotations

import argparse
import ftplib
import multiprocessing as mp
import os
import socket
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
import pg_world  # noqa: E402
from seed import Seed  # noqa: E402

FILE_SIZE = 64 * 1024


def read_reply(s: socket.socket, buf: bytes) -> tuple[bytes, bytes]:
    while True:
        while b"\r\n" not in buf:
            chunk = s.recv(4096)
            if not chunk:
                raise EOFError("closed before a reply")
            buf += chunk
        line, buf = buf.split(b"\r\n", 1)
        if line[3:4] != b"-":
            return line, buf


def one_session(port: int, account: str) -> None:
    with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
        s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        line, buf = read_reply(s, b"")
        for command, want in ((b"USER " + account.encode(), b"331"), (b"PASS pw", b"230"), (b"QUIT", b"221")):
            s.sendall(command + b"\r\n")
            line, buf = read_reply(s, buf)
            if not line.startswith(want):
                raise RuntimeError(f"{command!r}: {line!r}")
        while s.recv(4096):
            pass


def session_worker(port, account, deadline, start, out):
    start.wait()
    done = errors = 0
    while time.monotonic() < deadline:
        try:
            one_session(port, account)
            done += 1
        except (OSError, EOFError, RuntimeError) as exc:
            errors += 1
            if errors == 1:
                print(f"  session error: {exc}", file=sys.stderr)
    out.put((done, errors, 0))


def loop_worker(port, account, deadline, start, out):
    done = errors = moved = 0
    try:
        ftp = ftplib.FTP(timeout=20)
        ftp.connect("127.0.0.1", port)
        ftp.login(account, "pw")
    except (OSError, ftplib.Error) as exc:
        print(f"  login error: {exc}", file=sys.stderr)
        start.wait()
        out.put((0, 1, 0))
        return
    start.wait()
    while time.monotonic() < deadline:
        got = []
        try:
            ftp.retrbinary("RETR pub/f.bin", got.append, blocksize=65536)
            done += 1
            moved += sum(map(len, got))
        except (OSError, EOFError, ftplib.Error) as exc:
            errors += 1
            if errors == 1:
                print(f"  transfer error: {exc}", file=sys.stderr)
            break
    try:
        ftp.quit()
    except (OSError, ftplib.Error):
        pass
    out.put((done, errors, moved))


def measure(target, ports: list[int], clients: int, seconds: float, accounts: int) -> tuple[float, int, float, int]:
    ctx = mp.get_context("fork")
    out, start = ctx.Queue(), ctx.Event()
    begin = time.monotonic() + 2.0  # every client exists (and for the loop, is logged in) first
    deadline = begin + seconds
    procs = [ctx.Process(target=target, args=(ports[i % len(ports)], f"bench{i % accounts}", deadline, start, out)) for i in range(clients)]
    for p in procs:
        p.start()
    time.sleep(max(0.0, begin - time.monotonic()))
    t0 = time.perf_counter()
    start.set()
    results = [out.get(timeout=seconds + 120) for _ in procs]
    elapsed = time.perf_counter() - t0
    for p in procs:
        p.join(10)
    done = sum(r[0] for r in results)
    return done / elapsed, sum(r[1] for r in results), sum(r[2] for r in results) / elapsed / 1e6, done


def commits(pg) -> int:
    """Transactions the database has committed (every statement outside a transaction is one)."""
    time.sleep(1.2)  # backends report their counts at most once a second
    return int(pg.sql("SELECT xact_commit FROM pg_stat_database WHERE datname = current_database()")[0][0])


def heartbeat_writes(pg) -> int:
    rows = pg.sql("SELECT n_tup_upd + n_tup_ins + n_tup_del FROM pg_stat_user_tables "
                  "WHERE relname IN ('Cluster Sessions', 'Cluster Instances')")
    return sum(r[0] for r in rows if r and r[0] != "")


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", help="server binary (default: BORVANE_BIN or build/borvane)")
    ap.add_argument("--instances", type=int, nargs="+", default=[1, 2, 3])
    ap.add_argument("--session-clients", type=int, default=32)
    ap.add_argument("--loop-clients", type=int, default=100)
    ap.add_argument("--seconds", type=float, default=5.0)
    ap.add_argument("--heartbeat", type=int, default=2000, help="ClusterHeartbeat, ms")
    ap.add_argument("--accounts", type=int, default=1,
                    help="accounts the clients log in as (each login of one account waits for that account's lock)")
    ap.add_argument("--connections", type=int, default=16, help="DBConnections of each instance")
    args = ap.parse_args()
    if not 0 < args.seconds <= 60 or max(args.instances) > 6 or min(args.instances) < 1 \
            or not 1 <= args.loop_clients <= 200 or not 1 <= args.session_clients <= 128:
        ap.error("keep runs bounded: 0 < seconds <= 60, 1 to 6 instances, at most 200 loop clients")
    if args.bin:
        os.environ["BORVANE_BIN"] = os.path.abspath(args.bin)
    why = pg_world.available()
    if why:
        print(why, file=sys.stderr)
        return 2

    pg = pg_world.PgDatabase().start()
    servers = []
    data = tempfile.mkdtemp(prefix="borvane-cluster-bench-")
    try:
        first = True
        rows = []
        for clustered, count in [(False, 1)] + [(True, n) for n in args.instances]:
            for s in servers:
                s.close()
            servers = []
            for i in range(count):
                settings = {"LoginFailDelay": 0, "DBConnections": args.connections,
                            "PassivePorts": f"{40000 + i * 1000}-{40999 + i * 1000}"}
                if clustered:
                    settings.update({"ClusterName": "bench", "InstanceName": f"i{i}",
                                     "ClusterHeartbeat": args.heartbeat})
                server = pg.borvane(settings=settings, install=first, service=True)
                first = False
                server.start()
                servers.append(server)
                if len(servers) == 1 and not rows:
                    seed = Seed(pg.sql, booleans="bool")
                    for a in range(args.accounts):
                        user = seed.user(f"bench{a}", "pw", **{"Max Users": 10000})
                        pub = seed.directory(user.root, "pub", data, user)
                        if a == 0:
                            seed.file(pub, "f.bin", os.urandom(FILE_SIZE), user)
                        else:
                            seed.file(pub, "f.bin", None, user, size=FILE_SIZE)
            ports = [s.port for s in servers]
            writes_before = heartbeat_writes(pg)
            commits_before = commits(pg)
            rate, errors, _, sessions = measure(session_worker, ports, args.session_clients, args.seconds, args.accounts)
            per_session = (commits(pg) - commits_before) / max(1, sessions)
            files, loop_errors, mbs, _ = measure(loop_worker, ports, args.loop_clients, args.seconds, args.accounts)
            writes = heartbeat_writes(pg) - writes_before
            label = f"{count} (cluster)" if clustered else "1 (no cluster)"
            rows.append((label, rate, errors, per_session, files, mbs, loop_errors, writes))
            print(f"{label:>15}: {rate:8.1f} sessions/s ({errors} errors, {per_session:.1f} commits each), {files:8.1f} files/s "
                  f"{mbs:7.1f} MB/s ({loop_errors} errors), {writes} session-table writes", flush=True)
            time.sleep(2.0)  # the loopback's TIME_WAIT sockets thin out between configurations

        print()
        print(f"| instances | sessions/s ({args.session_clients} clients) | errors | database commits per session | "
              f"{args.loop_clients}-client loop files/s | MB/s | errors | cluster-table row writes |")
        print("|---|---|---|---|---|---|---|---|")
        for label, rate, errors, per_session, files, mbs, loop_errors, writes in rows:
            print(f"| {label} | {rate:.0f} | {errors} | {per_session:.1f} | {files:.0f} | {mbs:.1f} | {loop_errors} | {writes} |")
    finally:
        for s in servers:
            s.close()
        pg.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
