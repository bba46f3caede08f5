"""A client that pipelines commands and never reads the replies: the server stops reading it
once its queued replies pass a bound, so its memory stays bounded, other sessions are served
as usual, and a session whose replies do not drain ends after the idle timeout. The flood is
bounded in bytes and time, and stops early should the server's memory grow past the bound."""

from __future__ import annotations

import socket
import time
import unittest
from pathlib import Path

from borvane_server import LOOPBACK, BorvaneServer

MIB = 1 << 20
FLOOD = 50 * MIB
# The server may grow by this much while one client floods it (measured: a few MiB).
RSS_BOUND = 50 * MIB
NOOP_OK = ["200 NOOP command successful."]


def rss(pid: int) -> int:
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) * 1024
    raise RuntimeError("no VmRSS")


class PipelinedFlood(unittest.TestCase):
    TIMEOUT = 5

    def test_help_pipelined_without_reading(self):
        server = BorvaneServer(settings={"Timeout": self.TIMEOUT}).start()
        self.addCleanup(server.close)
        other = server.client()
        self.addCleanup(other.close)
        other.greeting()
        self.assertEqual(other.command("NOOP"), NOOP_OK)
        threads = server.threads(ignore_pooled=True)
        idle = rss(server.pid)

        flooder = socket.create_connection((LOOPBACK, server.port), timeout=10)
        self.addCleanup(flooder.close)
        flooder.settimeout(0.1)
        chunk = b"HELP\r\n" * 10000
        sent, peak, stalled_since = 0, idle, None
        noops = []
        deadline = time.monotonic() + 30
        while sent < FLOOD and time.monotonic() < deadline:
            try:
                sent += flooder.send(chunk)
                stalled_since = None
            except socket.timeout:
                # The server has stopped reading: it stays so for as long as we do not read.
                stalled_since = stalled_since or time.monotonic()
                if time.monotonic() - stalled_since > 3:
                    break
            peak = max(peak, rss(server.pid))
            if peak - idle > RSS_BOUND:
                break  # the fault: stop before the machine feels it
            if not noops or time.monotonic() - noops[-1][0] > 0.5:
                start = time.monotonic()
                self.assertEqual(other.command("NOOP"), NOOP_OK)
                noops.append((start, time.monotonic() - start))
        growth = peak - idle
        print(f"\nflood: {sent / MIB:.1f} MiB sent, RSS idle {idle / MIB:.1f} MiB, peak {peak / MIB:.1f} MiB "
              f"(+{growth / MIB:.1f}), slowest NOOP {max(d for _, d in noops) * 1000:.1f} ms of {len(noops)}")
        self.assertLess(growth, RSS_BOUND)
        # It was the server that stopped taking the flood, long before its end.
        self.assertLess(sent, FLOOD)
        self.assertEqual(other.command("NOOP"), NOOP_OK)
        other.close()

        # The flooder's replies do not drain: after the idle timeout its session ends.
        ended = server.wait_threads(threads - 1, timeout=self.TIMEOUT + 5 + 10, ignore_pooled=True)
        self.assertLessEqual(ended, threads - 1)
        self.assertLess(rss(server.pid) - idle, RSS_BOUND)

    def test_a_reader_that_drains_is_served_to_the_end(self):
        """Held input resumes once the replies drain: every pipelined command is answered, in order."""
        server = BorvaneServer(settings={"Timeout": 60}).start()
        self.addCleanup(server.close)
        c = server.client(timeout=30)
        self.addCleanup(c.close)
        c.greeting()
        count = 20000  # about 10 MiB of HELP replies, ten times the bound
        c.sock.settimeout(30)
        c.send(b"HELP\r\n" * (count - 1) + b"NOOP\r\n")
        helps = 0
        while True:
            reply = c.read_reply()
            if reply == NOOP_OK:
                break
            self.assertEqual(reply[0], "214-The following commands are recognized (* unimplemented).")
            self.assertTrue(reply[-1].startswith("214 Direct bug reports and comments to "), reply[-1])
            helps += 1
        self.assertEqual(helps, count - 1)


if __name__ == "__main__":
    unittest.main()
