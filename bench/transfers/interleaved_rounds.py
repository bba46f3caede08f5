#!/usr/bin/env python3
"""Single-stream RETR and STOR of 1 GiB, one transfer per server in turn, round after round
(never part of ctest; run by hand, as root, after the peers' setup).

A single loopback stream swings between 1.5 and 3 GB/s within a minute on a shared machine,
whichever server sends it. run-bench measures one server after the other, so a few runs each
tell apart only servers far apart. Here every round gives each server one transfer, in a
rotated order, so drift in the machine falls on all of them alike, and the medians over many
rounds compare servers that are close.

Each transfer is timed as run-bench times it: curl -sS --disable-epsv, PASV, bytes over
(time_total - time_pretransfer), 1 MB = 10^6 bytes. STOR sends the 1 GiB data file into "up"
and deletes it afterwards, with a sync before each upload, as run-bench does.

Starts the given Borvane binary with the benchmark account (see prepare_benchftp.py) and the
peers that are not running yet; stops what it started.

    python3 bench/transfers/interleaved_rounds.py --bin build-release/borvane --rounds 15
    python3 bench/transfers/interleaved_rounds.py --tests stor --rounds 8 --peers vsftpd,proftpd
"""

from __future__ import annotations

import argparse
import os
import statistics
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import prepare_benchftp as prep  # noqa: E402

PORTS = {"vsftpd": 2201, "pure-ftpd": 2202, "proftpd": 2203}
CURL_FMT = "%{size_download} %{size_upload} %{time_pretransfer} %{time_total} %{response_code}"
BIG = "big-1G.bin"
MAX_ROUNDS = 50


def curl(port: int, args: list[str], path: str) -> tuple[int, int, float, float]:
    cmd = ["curl", "-sS", "--disable-epsv", "--user", f"{prep.USER}:{prep.PASSWORD}", "-w", CURL_FMT,
           *args, f"ftp://127.0.0.1:{port}/{path}"]
    done = subprocess.run(cmd, capture_output=True, text=True, timeout=300)
    parts = done.stdout.split()[-5:]
    if done.returncode != 0 or len(parts) != 5:
        raise RuntimeError(f"curl failed ({done.returncode}): {done.stderr.strip()[:200]}")
    down, up, pre, total, _code = parts
    return int(float(down)), int(float(up)), float(pre), float(total)


def retr(port: int, size: int) -> float:
    down, _up, pre, total = curl(port, ["-o", "/dev/null"], f"data/{BIG}")
    if down != size:
        raise RuntimeError(f"short download {down}")
    return down / (total - pre) / 1e6


def stor(port: int, source: Path, size: int, tag: str) -> float:
    name = f"up/rounds-{os.getpid()}-{tag}.bin"
    subprocess.run(["sync"], check=False)
    try:
        _down, up, pre, total = curl(port, ["-T", str(source)], name)
        if up != size:
            raise RuntimeError(f"short upload {up}")
        return up / (total - pre) / 1e6
    finally:
        curl(port, ["-o", "/dev/null", "-Q", f"DELE {name}"], "")


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", default=str(prep.ROOT / "build-release" / "borvane"), help="the server binary (Release)")
    ap.add_argument("--peers", default="vsftpd,pure-ftpd,proftpd")
    ap.add_argument("--tests", default="retr,stor", help="retr, stor or both")
    ap.add_argument("--rounds", type=int, default=15, help=f"at most {MAX_ROUNDS}")
    args = ap.parse_args()

    peers = [p.strip() for p in args.peers.split(",") if p.strip()]
    tests = [t.strip() for t in args.tests.split(",") if t.strip()]
    if any(p not in PORTS for p in peers) or any(t not in ("retr", "stor") for t in tests):
        ap.error("unknown peer or test")
    rounds = max(1, min(args.rounds, MAX_ROUNDS))
    data, up = Path("/srv/benchftp/data"), Path("/srv/benchftp/up")
    source = data / BIG
    if not source.is_file():
        print(f"{source} is missing: run {prep.PEERS}/setup first (as root)", file=sys.stderr)
        return 2
    size = source.stat().st_size

    os.environ["BORVANE_BIN"] = os.path.abspath(args.bin)
    from borvane_server import BorvaneServer  # after BORVANE_BIN is set

    started: list[str] = []
    server = BorvaneServer(settings={"Timeout": 900}).start()
    try:
        prep.seed(server.sqlite_path, data, up)
        for p in peers:
            pidfile = Path(f"/tmp/peers/run/{p}.pid")
            running = pidfile.exists() and Path(f"/proc/{pidfile.read_text().strip()}").exists()
            if not running:
                subprocess.run([str(prep.PEERS / "start"), p], cwd=prep.PEERS, check=True, timeout=120,
                               stdout=subprocess.DEVNULL)
                started.append(p)
        ports = {**{p: PORTS[p] for p in peers}, "ours": server.port}
        names = list(ports)
        for name in names:  # warm-up, untimed: page cache and first logins
            retr(ports[name], size)
        # One entry per round; None where that transfer failed.
        results: dict[tuple[str, str], list[float | None]] = {(t, n): [] for t in tests for n in names}
        failures = 0
        for r in range(rounds):
            order = names[r % len(names):] + names[:r % len(names)]
            for test in tests:
                for name in order:
                    mbs = None
                    try:
                        mbs = retr(ports[name], size) if test == "retr" else stor(ports[name], source, size, f"{name}-{r}")
                    except Exception as e:  # noqa: BLE001
                        failures += 1
                        print(f"  {test} {name} round {r}: {e}", flush=True)
                    results[(test, name)].append(mbs)
            print(f"round {r + 1}/{rounds} done", flush=True)

        print(f"\n{rounds} rounds, {os.cpu_count()} cores, {failures} failures; MB/s, median (min-max)")
        for test in tests:
            got = {n: [x for x in results[(test, n)] if x is not None] for n in names}
            medians = {n: statistics.median(v) for n, v in got.items() if v}
            for n in names:
                v = got[n]
                if v:
                    print(f"  {test}  {n:10s} {medians[n]:7.0f} ({min(v):.0f}-{max(v):.0f})")
            best = max((m, n) for n, m in medians.items() if n != "ours") if len(medians) > 1 else None
            if best and "ours" in medians:
                rows = [[results[(test, n)][i] for n in ["ours", *peers]] for i in range(rounds)]
                whole = [row for row in rows if None not in row]
                wins = sum(1 for row in whole if row[0] > max(row[1:]))
                print(f"  {test}  ours / best peer ({best[1]}): {medians['ours'] / best[0]:.2f};"
                      f" ours fastest in {wins} of {len(whole)} rounds")
        return 1 if failures else 0
    finally:
        server.close()
        for p in started:
            subprocess.run([str(prep.PEERS / "stop"), p], cwd=prep.PEERS, check=False, timeout=60,
                           stdout=subprocess.DEVNULL)


if __name__ == "__main__":
    sys.exit(main())
