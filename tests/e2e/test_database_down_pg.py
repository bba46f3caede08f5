"""The database server stopped under a running FTP server, and started again: listings fail
with 451 instead of an empty success, a new connection hears 421 before it is closed, and
after the restart the pool's stale connections cost no command (each statement that finds
its connection lost runs once more on a new one). PostgreSQL only: SQLite has no server."""

from __future__ import annotations

import concurrent.futures
import unittest

import pg_world
from seed import Seed
from transfer_support import COMPLETE, OPENING, listing, login, opening_for, retr, stor

UNAVAILABLE = pg_world.available()
LOCAL_ERROR = "451 Requested action aborted: local error in processing."
UNAVAILABLE_421 = "421 Service not available, closing control connection."


@unittest.skipIf(UNAVAILABLE, UNAVAILABLE or "")
class DatabaseDown(unittest.TestCase):
    def setUp(self):
        self.pg = pg_world.PgDatabase().start()
        self.addCleanup(self.pg.stop)
        self.server = self.pg.borvane()
        self.server.start()
        self.addCleanup(self.server.close)
        seed = self.seed = Seed(self.pg.sql, booleans="bool")
        self.alice = seed.user("alice", "pw", group=seed.group("staff"), **{"Max Users": 100})
        self.pub = seed.directory(self.alice.root, "pub", self.server.tmp / "pub", owner=self.alice, mode="rwxrwxrwx")
        seed.file(self.pub, "a.txt", b"alpha", owner=self.alice)
        seed.directory(self.alice.root, "up", self.server.tmp / "up", owner=self.alice, mode="rwxrwxrwx")

    def session(self):
        c = login(self.server, "alice", "pw")
        self.addCleanup(c.close)
        return c

    def work(self, c) -> list:
        """One round of commands that each need the database."""
        return [c.command("CWD /pub"), listing(c, "NLST")[1:], retr(c, "a.txt"), c.command("CWD /")]

    ROUND = [["250 CWD command successful."], (b"a.txt\r\n", [COMPLETE]),
             ([opening_for("a.txt", 5)], b"alpha", [COMPLETE]), ["250 CWD command successful."]]

    def test_while_the_database_is_down(self):
        c = self.session()
        self.assertEqual(c.command("CWD pub"), ["250 CWD command successful."])
        self.pg.halt()
        # A listing that cannot be read is an error, not an empty success.
        for verb in ("LIST", "NLST"):
            with self.subTest(verb=verb):
                self.assertEqual(listing(c, verb), ([OPENING], b"", [LOCAL_ERROR]))
                self.assertEqual(listing(c, f"{verb} a.txt"), ([LOCAL_ERROR], b"", []))
        self.assertEqual(c.command("NOOP"), ["200 NOOP command successful."])
        # A new connection is told why it is closed.
        with self.server.client() as fresh:
            self.assertEqual(fresh.read_reply(), [UNAVAILABLE_421])
            self.assertEqual(fresh.wait_eof(5), b"")

    def test_after_a_restart_no_command_fails(self):
        # Several sessions at once, so that the pool holds several connections.
        sessions = [self.session() for _ in range(6)]
        with concurrent.futures.ThreadPoolExecutor(len(sessions)) as pool:
            self.assertEqual(list(pool.map(self.work, sessions)), [self.ROUND] * len(sessions))
        self.pg.halt()
        self.pg.resume()
        # Every pooled connection is stale now, and so is the write-behind queue's own: an
        # upload, whose final reply waits for its counters, is the first to need it.
        self.assertEqual(stor(sessions[0], "/up/b.txt", b"bravo"), ([OPENING], [COMPLETE]))
        self.assertEqual(self.seed.rows('SELECT "Size" FROM "Files" WHERE "Name" = \'b.txt\''), [(5,)])
        # Each command still succeeds the first time, in every session at once.
        with concurrent.futures.ThreadPoolExecutor(len(sessions)) as pool:
            self.assertEqual(list(pool.map(self.work, sessions)), [self.ROUND] * len(sessions))
        self.assertEqual(self.work(self.session()), self.ROUND)

if __name__ == "__main__":
    unittest.main()
