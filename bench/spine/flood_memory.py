#!/usr/bin/env python3
"""Memory of the server while clients pipeline commands and never read the replies.

For each count of flooding clients (1, 8 and 32 by default) a fresh server is started
(BORVANE_BIN or --bin, headless, temporary settings); every client sends up to --megabytes
of one command line ("HELP" by default) as fast as the server takes it, without reading,
for at most --seconds. Meanwhile one more client sends NOOP every 0.2 s and its round trips
are timed. Prints the server's RSS when idle and at its peak, the bytes the flooders got
in, and the slowest and median NOOP. Loopback only; every loop ends by itself.

    python3 bench/spine/flood_memory.py --bin build/borvane
    python3 bench/spine/flood_memory.py --clients 64 --command "STAT"
"""

from __future__ import annotations

import argparse
import socket
import statistics
import sys
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "e2e"))
from borvane_server import LOOPBACK, BorvaneServer  # noqa: E402

MIB = 1 << 20


def rss(pid: int) -> int:
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) * 1024
    return 0


def flood(port: int, line: bytes, limit: int, until: float, sent: list[int], i: int) -> None:
    chunk = line * (65536 // len(line))
    with socket.create_connection((LOOPBACK, port), timeout=10) as s:
        s.settimeout(0.2)
        while sent[i] < limit and time.monotonic() < until:
            try:
                sent[i] += s.send(chunk)
            except socket.timeout:
                pass
            except OSError:
                return
        # Hold the connection, unread, until the run ends.
        while time.monotonic() < until:
            time.sleep(0.1)


def run(binary: str | None, clients: int, line: bytes, megabytes: int, seconds: float) -> dict:
    import os
    if binary:
        os.environ["BORVANE_BIN"] = binary
    server = BorvaneServer(settings={"Timeout": 600}).start()
    try:
        probe = server.client()
        probe.greeting()
        time.sleep(0.5)
        idle = rss(server.pid)
        until = time.monotonic() + seconds
        sent = [0] * clients
        workers = [threading.Thread(target=flood, args=(server.port, line, megabytes * MIB, until, sent, i))
                   for i in range(clients)]
        for w in workers:
            w.start()
        peak, noops = idle, []
        while time.monotonic() < until:
            start = time.monotonic()
            assert probe.command("NOOP") == ["200 NOOP command successful."]
            noops.append(time.monotonic() - start)
            peak = max(peak, rss(server.pid))
            time.sleep(0.2)
        for w in workers:
            w.join()
        probe.close()
        return {"clients": clients, "idle": idle, "peak": peak, "sent": sum(sent), "noops": noops}
    finally:
        server.close()


def main() -> None:
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bin", help="server binary (default: BORVANE_BIN or build/borvane)")
    ap.add_argument("--clients", type=int, nargs="+", default=[1, 8, 32])
    ap.add_argument("--command", default="HELP")
    ap.add_argument("--megabytes", type=int, default=50, help="most each flooder sends")
    ap.add_argument("--seconds", type=float, default=10.0, help="length of each run")
    args = ap.parse_args()
    line = args.command.encode() + b"\r\n"
    print(f"{'flooders':>8} {'idle MiB':>9} {'peak MiB':>9} {'growth MiB':>11} {'MiB taken':>10} "
          f"{'NOOP median ms':>15} {'NOOP max ms':>12}")
    for n in args.clients:
        r = run(args.bin, n, line, args.megabytes, args.seconds)
        print(f"{n:>8} {r['idle'] / MIB:>9.1f} {r['peak'] / MIB:>9.1f} {(r['peak'] - r['idle']) / MIB:>11.1f} "
              f"{r['sent'] / MIB:>10.1f} {statistics.median(r['noops']) * 1000:>15.2f} {max(r['noops']) * 1000:>12.2f}")


if __name__ == "__main__":
    main()
