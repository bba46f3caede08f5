#!/usr/bin/env python3
"""MLSD of the peers' 10,000-entry directory (data/small10k) on ours and on the peers that have
MLSD (pure-ftpd, ProFTPD), with LIST beside it for reference (never part of ctest; run by hand,
as root, after the peers' setup).

The figure is the peers' "listing s": curl's time from the command to the 226 (time_total minus
time_pretransfer), `curl -X MLSD` for MLSD. Each round measures every server once, in an order
that rotates from round to round, so the servers share the machine's load; the table gives the
median and the spread of the rounds, the lines each listing had, and ours against the best peer.

    python3 bench/transfers/mlsd_peers.py --bin build-release/borvane --runs 9
    python3 bench/transfers/mlsd_peers.py --db postgresql --runs 5
"""

from __future__ import annotations

import argparse
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import prepare_benchftp as prep  # noqa: E402

PEERS = {"pure-ftpd": 2202, "proftpd": 2203}
PEER_USER, PEER_PASSWORD = "benchftp", "benchftp-pw"


def peer_pid(name: str) -> int | None:
    """The PID of the peer running now (its start script's PID file), or none."""
    pid_file = Path(f"/tmp/peers/run/{name}.pid")
    try:
        pid = int(pid_file.read_text().strip())
    except (OSError, ValueError):
        return None
    return pid if Path(f"/proc/{pid}").exists() else None


def timed_listing(port: int, user: str, password: str, path: str, verb: str) -> tuple[float, int]:
    """(seconds from the command to the 226, lines) of one listing by curl."""
    with tempfile.NamedTemporaryFile(prefix="mlsd-bench-") as out:
        args = ["curl", "-sS", "--max-time", "120", "--user", f"{user}:{password}", "-o", out.name,
                "-w", "%{time_pretransfer} %{time_total}"]
        if verb == "MLSD":
            args += ["-X", "MLSD"]
        done = subprocess.run(args + [f"ftp://127.0.0.1:{port}/{path}/"], capture_output=True, text=True,
                              timeout=150, check=True)
        pre, total = (float(x) for x in done.stdout.split())
        lines = sum(1 for _ in open(out.name, "rb"))
    return total - pre, lines


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", default=str(prep.ROOT / "build-release" / "borvane"))
    ap.add_argument("--db", choices=("sqlite", "postgresql"), default="sqlite")
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--verbs", default="MLSD,LIST")
    args = ap.parse_args()
    prep.stop_on_sigterm()
    if not Path("/srv/benchftp/data/small10k").is_dir():
        print(f"the data set is missing: run {prep.PEERS}/setup first (as root)", file=sys.stderr)
        return 2
    started: dict[str, int] = {}
    for name in PEERS:
        if peer_pid(name) is None:
            subprocess.run([str(prep.PEERS / "start"), name], check=True, cwd=prep.PEERS)
            started[name] = peer_pid(name)
    ours = prep.Ours(args.bin, {"Timeout": 900, "Extensions": 1}, args.db)
    try:
        ours.store_hash()
        targets = {"ours": (ours.port, prep.USER, prep.PASSWORD, "data/small10k")}
        targets.update({name: (port, PEER_USER, PEER_PASSWORD, "data/small10k") for name, port in PEERS.items()})
        verbs = args.verbs.split(",")
        times = {(t, v): [] for t in targets for v in verbs}
        lines = {(t, v): set() for t in targets for v in verbs}
        names = list(targets)
        for verb in verbs:  # one warm-up each
            for t in names:
                timed_listing(*targets[t][:4], verb)
        for r in range(args.runs):
            order = names[r % len(names):] + names[:r % len(names)]
            for verb in verbs:
                for t in order:
                    seconds, count = timed_listing(*targets[t][:4], verb)
                    times[(t, verb)].append(seconds)
                    lines[(t, verb)].add(count)
        print(f"\n{args.runs} rounds, {ours.engine}, ours {args.bin}\n")
        print("| verb | server | median s | min s | max s | lines | ours / this |")
        print("|---|---|---|---|---|---|---|")
        for verb in verbs:
            ours_median = statistics.median(times[("ours", verb)])
            for t in names:
                m = statistics.median(times[(t, verb)])
                ratio = "" if t == "ours" else f"{ours_median / m:.2f}"
                print(f"| {verb} | {t} | {m:.4f} | {min(times[(t, verb)]):.4f} | {max(times[(t, verb)]):.4f} | "
                      f"{sorted(lines[(t, verb)])} | {ratio} |")
            best = min(statistics.median(times[(t, verb)]) for t in names if t != "ours")
            print(f"\n{verb}: ours / best peer = {ours_median / best:.2f}\n")
    finally:
        ours.close()
        # Only a peer this run started, and only while it is still that process.
        for name, pid in started.items():
            if pid is not None and peer_pid(name) == pid:
                subprocess.run([str(prep.PEERS / "stop"), name], cwd=prep.PEERS)
    return 0


if __name__ == "__main__":
    sys.exit(main())
