#!/usr/bin/env python3
"""The peers' whole run-bench table for ours and the three peers in one window (never part of
ctest; run by hand, as root, after the peers' setup).

run-bench measures one server after the other, each for minutes; on a shared machine the load
then differs from server to server. Here each test runs on every server before the next test
starts, the order rotating from test to test, so the servers of one row share their minute.

Our sessions run twice, as prepare_benchftp.py explains: as the guest under LABEL-ours (no hash)
and as benchftp with its Argon2id hash under LABEL-ours-argon2id. With --hashes the peers'
sessions are also run with Debian's yescrypt password hash (the peers' setup switches the
account's hash, and back to MD5-crypt at the end) under LABEL-PEER-yescrypt: the login table
with real hashes beside the plain one.

    python3 bench/transfers/peer_table.py --bin build-release/borvane --label before
    python3 bench/transfers/peer_table.py --label after --tests list,nlst,load --runs 5
    python3 bench/transfers/peer_table.py --label logins --tests sess1,sess32 --runs 3 --hashes
"""

from __future__ import annotations

import argparse
import os
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import prepare_benchftp as prep  # noqa: E402

PORTS = {"vsftpd": 2201, "pure-ftpd": 2202, "proftpd": 2203}
ALL_TESTS = ("retr", "stor", "list", "nlst", "sess1", "sess32", "load")


def peer_pid(name: str) -> int:
    return int(Path(f"/tmp/peers/run/{name}.pid").read_text().strip())


def setup_hash(kind: str) -> None:
    subprocess.run([str(prep.PEERS / "setup")], cwd=prep.PEERS, check=True, timeout=600,
                   env={**os.environ, "BENCH_HASH": kind, "SKIP_DATA": "1"}, stdout=subprocess.DEVNULL)


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", default=str(prep.ROOT / "build-release" / "borvane"), help="our binary (Release)")
    ap.add_argument("--db", choices=("sqlite", "postgresql"), default="sqlite")
    ap.add_argument("--label", required=True, help="prefix of the result labels")
    ap.add_argument("--peers", default="vsftpd,pure-ftpd,proftpd")
    ap.add_argument("--tests", default=",".join(ALL_TESTS))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--hashes", action="store_true", help="also the peers' sessions with yescrypt")
    ap.add_argument("--setting", action="append", default=[], metavar="KEY=VALUE", help="a setting of ours")
    args = ap.parse_args()
    prep.stop_on_sigterm()
    peers = [p.strip() for p in args.peers.split(",") if p.strip()]
    tests = [t.strip() for t in args.tests.split(",") if t.strip()]
    if any(p not in PORTS for p in peers) or any(t not in ALL_TESTS for t in tests):
        ap.error("unknown peer or test")
    runs = max(1, min(args.runs, 20))

    started: list[str] = []
    ours = prep.Ours(args.bin, prep.settings_from(args.setting), args.db)
    hashed = False
    try:
        ours.store_hash()
        for p in peers:
            pidfile = Path(f"/tmp/peers/run/{p}.pid")
            if pidfile.exists() and Path(f"/proc/{pidfile.read_text().strip()}").exists():
                continue  # someone else's: used, and left running
            subprocess.run([str(prep.PEERS / "start"), p], cwd=prep.PEERS, check=True, timeout=120,
                           stdout=subprocess.DEVNULL)
            started.append(p)
        print(f"ours pid {ours.pid} port {ours.port} ({args.db}); load {os.getloadavg()[0]:.1f} "
              f"on {os.cpu_count()} cores", flush=True)

        def bench(label: str, port: int, pid: int, test: str, *extra: str) -> None:
            cmd = [str(prep.PEERS / "run-bench"), "--name", label, "--pid", str(pid), "--runs", str(runs),
                   "--tests", test, *extra, f"127.0.0.1:{port}"]
            subprocess.run(cmd, cwd=prep.PEERS, timeout=3600, stdout=subprocess.DEVNULL)

        servers = ["ours", *peers]
        for i, test in enumerate(tests):
            order = servers[i % len(servers):] + servers[:i % len(servers)]
            for name in order:
                label = f"{args.label}-{name}"
                print(f"{test} {name} (load {os.getloadavg()[0]:.1f})", flush=True)
                if name != "ours":
                    bench(label, PORTS[name], peer_pid(name), test)
                elif test in prep.SESSION_TESTS:
                    bench(label, ours.port, ours.pid, test, "--user", prep.GUEST, "--password", prep.GUEST_PASSWORD)
                    bench(label + "-argon2id", ours.port, ours.pid, test)
                else:
                    bench(label, ours.port, ours.pid, test)
        sessions = [t for t in tests if t in prep.SESSION_TESTS]
        if args.hashes and sessions:
            hashed = True
            setup_hash("YESCRYPT")
            for test in sessions:
                for name in servers:
                    print(f"{test} {name} with real hashes (load {os.getloadavg()[0]:.1f})", flush=True)
                    if name == "ours":
                        bench(f"{args.label}-ours-argon2id", ours.port, ours.pid, test)
                    else:
                        bench(f"{args.label}-{name}-yescrypt", PORTS[name], peer_pid(name), test)
        print(f"load at end {os.getloadavg()[0]:.1f}", flush=True)
        labels = [f"{args.label}-{n}" for n in servers]
        if sessions:
            labels.append(f"{args.label}-ours-argon2id")
            if args.hashes:
                labels += [f"{args.label}-{p}-yescrypt" for p in peers]
        subprocess.run([str(prep.PEERS / "report"), *labels], cwd=prep.PEERS, timeout=120)
        return 0
    finally:
        if hashed:
            setup_hash("MD5")
        ours.close()
        for p in started:
            subprocess.run([str(prep.PEERS / "stop"), p], cwd=prep.PEERS, check=False, timeout=60,
                           stdout=subprocess.DEVNULL)


if __name__ == "__main__":
    sys.exit(main())
