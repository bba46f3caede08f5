#!/usr/bin/env python3
"""Single-stream RETR and STOR of 1 GiB, and LIST and NLST of a large folder, one transfer per
server in turn, round after round (never part of ctest; run by hand, as root, after the peers'
setup).

A single loopback stream swings between 1.5 and 3 GB/s within a minute on a shared machine,
whichever server sends it. run-bench measures one server after the other, so a few runs each
tell apart only servers far apart. Here every round gives each server one transfer, in a
rotated order, so drift in the machine falls on all of them alike, and the medians over many
rounds compare servers that are close.

Each transfer is timed as run-bench times it: curl -sS --disable-epsv, PASV, bytes over
(time_total - time_pretransfer), 1 MB = 10^6 bytes. STOR sends the 1 GiB data file into "up"
and deletes it afterwards, with a sync before each upload, as run-bench does. LIST and NLST
fetch --folder (default data/small10k; scale/f1k and scale/f100k are the scaling folders that
prepare_benchftp.py maps) and take LIST/NLST to 226, as run-bench's "listing s".

Beside the time, each transfer's server CPU is read from /proc (utime+stime of the server and
of its reaped session processes, after the peer has reaped them): CPU per GiB sent or received,
CPU per listing. On a shared machine the CPU moves less with the other load than the clock.

Starts the given Borvane binary with the benchmark account (see prepare_benchftp.py; --db
postgresql for a throwaway PostgreSQL) and the peers that are not running yet; stops what it
started, also on SIGTERM.

    python3 bench/transfers/interleaved_rounds.py --bin build-release/borvane --rounds 15
    python3 bench/transfers/interleaved_rounds.py --tests stor --rounds 8 --peers vsftpd,proftpd
    python3 bench/transfers/interleaved_rounds.py --tests list,nlst --rounds 12
    python3 bench/transfers/interleaved_rounds.py --tests list --folder scale/f100k --rounds 5 --peers vsftpd,proftpd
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


class Cpu:
    """Server CPU seconds: a process's own and its reaped children's (the peers' session
    processes), read once the process has no children left, so a session is counted whole."""

    def __init__(self, pid: int):
        self.pid = pid

    def children(self) -> int:
        try:
            return len(Path(f"/proc/{self.pid}/task/{self.pid}/children").read_text().split())
        except OSError:
            return 0

    def read(self) -> float:
        deadline = time.monotonic() + 3
        while self.children() and time.monotonic() < deadline:
            time.sleep(0.01)
        text = Path(f"/proc/{self.pid}/stat").read_text()
        fields = text[text.rindex(")") + 2:].split()
        return sum(int(x) for x in fields[11:15]) / os.sysconf("SC_CLK_TCK")


def retr(port: int, size: int, _tag: str) -> tuple[float, float]:
    down, _up, pre, total = curl(port, ["-o", "/dev/null"], f"data/{BIG}")
    if down != size:
        raise RuntimeError(f"short download {down}")
    return down / (total - pre) / 1e6, down


def stor(port: int, source: Path, size: int, tag: str) -> tuple[float, float]:
    name = f"up/rounds-{os.getpid()}-{tag}.bin"
    subprocess.run(["sync"], check=False)
    try:
        _down, up, pre, total = curl(port, ["-T", str(source)], name)
        if up != size:
            raise RuntimeError(f"short upload {up}")
        return up / (total - pre) / 1e6, up
    finally:
        curl(port, ["-o", "/dev/null", "-Q", f"DELE {name}"], "")


def listing(port: int, folder: str, names_only: bool, lines_wanted: set[int]) -> tuple[float, float]:
    out = Path(f"/tmp/rounds-{os.getpid()}.txt")
    try:
        _down, _up, pre, total = curl(port, (["--list-only"] if names_only else []) + ["-o", str(out)],
                                      folder.rstrip("/") + "/")
        lines = out.read_bytes().count(b"\n")
    finally:
        out.unlink(missing_ok=True)
    if lines not in lines_wanted:
        raise RuntimeError(f"{lines} lines")
    return total - pre, 1


UNITS = {"retr": ("MB/s", "CPU s per GiB", True), "stor": ("MB/s", "CPU s per GiB", True),
         "list": ("s", "CPU ms per listing", False), "nlst": ("s", "CPU ms per listing", False)}


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", default=str(prep.ROOT / "build-release" / "borvane"), help="the server binary (Release)")
    ap.add_argument("--db", choices=("sqlite", "postgresql"), default="sqlite", help="our server's database")
    ap.add_argument("--peers", default="vsftpd,pure-ftpd,proftpd")
    ap.add_argument("--tests", default="retr,stor", help="any of retr, stor, list, nlst")
    ap.add_argument("--folder", default="data/small10k", help="the folder LIST and NLST fetch")
    ap.add_argument("--rounds", type=int, default=15, help=f"at most {MAX_ROUNDS}")
    ap.add_argument("--setting", action="append", default=[], metavar="KEY=VALUE", help="a setting of ours")
    args = ap.parse_args()
    prep.stop_on_sigterm()

    peers = [p.strip() for p in args.peers.split(",") if p.strip()]
    tests = [t.strip() for t in args.tests.split(",") if t.strip()]
    if any(p not in PORTS for p in peers) or any(t not in UNITS for t in tests):
        ap.error("unknown peer or test")
    rounds = max(1, min(args.rounds, MAX_ROUNDS))
    data, up = Path("/srv/benchftp/data"), Path("/srv/benchftp/up")
    source = data / BIG
    if not source.is_file():
        print(f"{source} is missing: run {prep.PEERS}/setup first (as root)", file=sys.stderr)
        return 2
    size = source.stat().st_size
    entries = len(list((Path("/srv/benchftp") / args.folder).iterdir()))
    # pure-ftpd names "." and ".." in NLST too.
    lines_wanted = {entries, entries + 2}

    def run(test: str, port: int, tag: str) -> tuple[float, float]:
        if test == "retr":
            return retr(port, size, tag)
        if test == "stor":
            return stor(port, source, size, tag)
        return listing(port, args.folder, test == "nlst", lines_wanted)

    started: list[str] = []
    ours = prep.Ours(args.bin, prep.settings_from(args.setting), args.db, data, up)
    try:
        ours.store_hash()
        for p in peers:
            pidfile = Path(f"/tmp/peers/run/{p}.pid")
            running = pidfile.exists() and Path(f"/proc/{pidfile.read_text().strip()}").exists()
            if not running:
                subprocess.run([str(prep.PEERS / "start"), p], cwd=prep.PEERS, check=True, timeout=120,
                               stdout=subprocess.DEVNULL)
                started.append(p)
        ports = {**{p: PORTS[p] for p in peers}, "ours": ours.port}
        cpus = {**{p: Cpu(int(Path(f"/tmp/peers/run/{p}.pid").read_text())) for p in peers}, "ours": Cpu(ours.pid)}
        names = list(ports)
        for name in names:  # warm-up, untimed: page cache and first logins
            for test in tests:
                run(test, ports[name], f"{name}-warm")
        # One entry per round; None where that transfer failed.
        results: dict[tuple[str, str], list[float | None]] = {(t, n): [] for t in tests for n in names}
        cpu: dict[tuple[str, str], list[float | None]] = {(t, n): [] for t in tests for n in names}
        failures = 0
        print(f"load at start {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores", flush=True)
        for r in range(rounds):
            order = names[r % len(names):] + names[:r % len(names)]
            for test in tests:
                for name in order:
                    value = spent = None
                    try:
                        before = cpus[name].read()
                        value, amount = run(test, ports[name], f"{name}-{r}")
                        used = cpus[name].read() - before
                        per_gib = UNITS[test][2]
                        spent = used / (amount / (1 << 30)) if per_gib else used * 1000
                    except Exception as e:  # noqa: BLE001
                        failures += 1
                        print(f"  {test} {name} round {r}: {e}", flush=True)
                    results[(test, name)].append(value)
                    cpu[(test, name)].append(spent)
            print(f"round {r + 1}/{rounds} done", flush=True)

        print(f"\n{rounds} rounds, {os.cpu_count()} cores, load at end {os.getloadavg()[0]:.1f}, {failures} failures;"
              f" median (min-max)")
        for test in tests:
            unit, cpu_unit, higher_better = UNITS[test]
            got = {n: [x for x in results[(test, n)] if x is not None] for n in names}
            spent = {n: [x for x in cpu[(test, n)] if x is not None] for n in names}
            medians = {n: statistics.median(v) for n, v in got.items() if v}
            cpu_medians = {n: statistics.median(v) for n, v in spent.items() if v}
            label = test if test in ("retr", "stor") else f"{test} {args.folder}"
            for n in names:
                v, c = got[n], spent[n]
                if v:
                    print(f"  {label}  {n:10s} {medians[n]:9.4g} {unit} ({min(v):.4g}-{max(v):.4g});"
                          f"  {cpu_medians[n]:7.3f} {cpu_unit} ({min(c):.3f}-{max(c):.3f})")
            others = {n: m for n, m in medians.items() if n != "ours"}
            if others and "ours" in medians:
                pick = max if higher_better else min
                best = pick(others, key=others.get)
                rows = [[results[(test, n)][i] for n in ["ours", *peers]] for i in range(rounds)]
                whole = [row for row in rows if None not in row]
                wins = sum(1 for row in whole if (row[0] > max(row[1:]) if higher_better else row[0] < min(row[1:])))
                ratio = medians["ours"] / medians[best] if higher_better else medians[best] / medians["ours"]
                least = min((n for n in cpu_medians if n != "ours"), key=cpu_medians.get)
                # /proc counts CPU in clock ticks: a short listing may cost none of them.
                cpu_ratio = (f"{cpu_medians['ours'] / cpu_medians[least]:.2f}" if cpu_medians[least]
                       else "below the clock tick")
                print(f"  {label}  ours / best peer ({best}): {ratio:.2f} (higher is better for ours);"
                      f" ours best in {wins} of {len(whole)} rounds;"
                      f" CPU ours / least ({least}): {cpu_ratio}")
        return 1 if failures else 0
    finally:
        ours.close()
        for p in started:
            subprocess.run([str(prep.PEERS / "stop"), p], cwd=prep.PEERS, check=False, timeout=60,
                           stdout=subprocess.DEVNULL)


if __name__ == "__main__":
    sys.exit(main())
