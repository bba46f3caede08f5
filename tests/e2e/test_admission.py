"""End-to-end tests of domains, IP admission and the login/logout rows of the activity log.
Any 127.x.y.z address is local on Linux, so clients bind their own source address and
connect to the address a domain names, with no set-up."""

from __future__ import annotations

import datetime
import re
import socket
import unittest
from zoneinfo import ZoneInfo

from borvane_server import BorvaneServer, ControlClient, wait_until
from seed import Seed

ASCTIME = (r"(Mon|Tue|Wed|Thu|Fri|Sat|Sun) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
           r"[ 123]\d \d\d:\d\d:\d\d \d{4}")
HARBOUR_MOTD = "Welcome aboard.\r\nMind the gap."


def greeting_line(domain: str, last: bool = True) -> re.Pattern:
    return re.compile(rf"^220{' ' if last else '-'}Borvane Version 4\.00,  {ASCTIME} ready on {re.escape(domain)}\.$")


class BoundClient(ControlClient):
    """A control connection from a chosen local source address to a chosen server address."""

    def __init__(self, source: str, host: str, port: int, timeout: float = 10.0):
        self.timeout = timeout
        self.sock = socket.create_connection((host, port), timeout=timeout, source_address=(source, 0))
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self._buf = b""


def octet(pattern: str) -> tuple[int, int]:
    if pattern == "*":
        return 0, 255
    lo, _, hi = pattern.partition("-")
    return int(lo), int(hi or lo)


def set_rules(seed: Seed, domain: int, rules: list[tuple[str, str]]) -> None:
    """Rewrites a domain's Block rows in order: ("Allow" | "Block", "a.b.c.d" patterns)."""
    seed.query(f'DELETE FROM "Block" WHERE "Domain" = {domain}')
    for sequence, (kind, pattern) in enumerate(rules, 1):
        bounds = [v for part in pattern.split(".") for v in octet(part)]
        names = [f"IP{k} {end}" for k in range(1, 5) for end in ("Lo", "Hi")]
        seed.insert_keyless("Block", {"Domain": domain, "Sequence": sequence, "Allow": kind == "Allow",
                                      **dict(zip(names, bounds))})


class OnSqlite:
    """Where the servers of a test class keep their data; test_admission_pg has the other engine."""

    @classmethod
    def start_server(cls, settings: dict | None = None, env: dict | None = None) -> tuple[BorvaneServer, Seed]:
        server = BorvaneServer(settings=settings, env=env).start()
        return server, Seed(server.sql)


# Servers whose rows are timed run in a zone far from UTC, so local time shows.
ZONE = "Asia/Kathmandu"


def recent(test: unittest.TestCase, stamp: str) -> None:
    """A stored time within a minute of now in ZONE."""
    when = datetime.datetime.strptime(stamp, "%Y-%m-%d %H:%M:%S").replace(tzinfo=ZoneInfo(ZONE))
    test.assertLess(abs((datetime.datetime.now(datetime.timezone.utc) - when).total_seconds()), 60, stamp)


class AdmissionCases:
    """Default and a domain on 127.0.0.3, with rules rewritten per case (they are read
    afresh for every connection)."""

    @classmethod
    def setUpClass(cls):
        cls.server, seed = cls.start_server()
        cls.addClassCleanup(cls.server.close)
        cls.seed = seed
        cls.default = seed.domain()
        cls.harbour = seed.add_domain("Harbour", "127.0.0.3", HARBOUR_MOTD)
        # Leading zeros never equal the dotted form the socket layer prints.
        seed.add_domain("Zeros", "127.000.000.004", "never chosen")
        crew = seed.group("crew", domain=cls.harbour)
        seed.user("sailor", "ahoy", group=crew, domain=cls.harbour)
        seed.user("alice", "wonderland")

    def tearDown(self):
        set_rules(self.seed, self.default, [])
        set_rules(self.seed, self.harbour, [])

    def admitted(self, source: str, host: str = "127.0.0.1") -> bool:
        """True when the server greets; False when it closes without sending a byte."""
        with BoundClient(source, host, self.server.port) as c:
            try:
                first = c.read_line(5)
            except EOFError as e:
                self.assertIn("unread b''", str(e))  # not one byte before the close
                return False
            except ConnectionResetError:
                return False
            self.assertTrue(first.startswith("220"), first)
            return True

    def test_rule_order_decides(self):
        cases = [
            # (rules of Default, {source address: admitted})
            ([], {"127.0.0.1": True, "127.0.0.2": True, "127.0.0.9": True}),
            ([("Block", "127.0.0.2")], {"127.0.0.1": True, "127.0.0.2": False, "127.0.0.3": True}),
            ([("Block", "127.0.0.4-6"), ("Allow", "127.0.0.*")],
             {"127.0.0.4": False, "127.0.0.5": False, "127.0.0.6": False, "127.0.0.7": True, "127.0.0.1": True}),
            ([("Allow", "127.0.0.5"), ("Block", "127.0.0.4-6")],
             {"127.0.0.4": False, "127.0.0.5": True, "127.0.0.6": False, "127.0.0.1": True}),
            ([("Allow", "127.0.0.1"), ("Block", "*.*.*.*")],
             {"127.0.0.1": True, "127.0.0.8": False, "127.1.2.3": False}),
            ([("Block", "127.*.*.9"), ("Block", "10.*.*.*")],
             {"127.0.0.9": False, "127.5.5.9": False, "127.0.0.10": True}),
        ]
        for rules, expected in cases:
            set_rules(self.seed, self.default, rules)
            for source, admit in expected.items():
                with self.subTest(rules=rules, source=source):
                    self.assertEqual(self.admitted(source), admit)

    def test_rules_belong_to_the_chosen_domain(self):
        set_rules(self.seed, self.harbour, [("Block", "127.0.0.1")])
        self.assertFalse(self.admitted("127.0.0.1", "127.0.0.3"))
        self.assertTrue(self.admitted("127.0.0.2", "127.0.0.3"))
        self.assertTrue(self.admitted("127.0.0.1", "127.0.0.1"))

    def test_greeting_names_the_domain_of_the_local_address(self):
        cases = [
            # (address connected to, greeting lines)
            ("127.0.0.3", [greeting_line("Harbour", last=False), "220-Welcome aboard.", "220 Mind the gap."]),
            ("127.0.0.1", [greeting_line("Default")]),
            ("127.0.0.4", [greeting_line("Default")]),
            ("127.0.0.200", [greeting_line("Default")]),
        ]
        for host, expected in cases:
            with self.subTest(host=host):
                with BoundClient("127.0.0.1", host, self.server.port) as c:
                    got = c.read_reply()
                self.assertEqual(len(got), len(expected), got)
                for line, want in zip(got, expected):
                    if isinstance(want, re.Pattern):
                        self.assertRegex(line, want)
                    else:
                        self.assertEqual(line, want)

    def test_accounts_are_looked_up_in_the_chosen_domain(self):
        cases = [
            # (address connected to, user, password, PASS reply)
            ("127.0.0.3", "sailor", "ahoy", ["230 User 'sailor' logged in"]),
            ("127.0.0.1", "sailor", "ahoy", ["530 Incorrect login"]),
            ("127.0.0.1", "alice", "wonderland", ["230 User 'alice' logged in"]),
            ("127.0.0.3", "alice", "wonderland", ["530 Incorrect login"]),
            # Harbour was made without its reserved records: no guest row.
            ("127.0.0.3", "anonymous", "me@x.org", ["530 Anonymous logins not permitted"]),
            ("127.0.0.1", "anonymous", "me@x.org", ["230 Anonymous login ok.  Access restrictions apply."]),
        ]
        for host, user, password, expected in cases:
            with self.subTest(host=host, user=user):
                with BoundClient("127.0.0.1", host, self.server.port) as c:
                    c.greeting()
                    self.assertEqual(c.command(f"USER {user}")[0][:4], "331 ")
                    self.assertEqual(c.command(f"PASS {password}"), expected)


class RefusedPeerCases:
    def test_no_log_row_for_a_refused_peer(self):
        server, seed = self.start_server({"LogLOGIN": 1, "LogLOGOUT": 1})
        self.addCleanup(server.close)
        set_rules(seed, seed.domain(), [("Block", "127.0.0.9")])
        for _ in range(3):
            with BoundClient("127.0.0.9", "127.0.0.1", server.port) as c:
                self.assertEqual(c.wait_eof(5), b"")
        # An admitted session after them: its logout row is the only row.
        with BoundClient("127.0.0.1", "127.0.0.1", server.port) as c:
            c.greeting()
            c.command("QUIT")
            c.wait_eof(5)
        rows = wait_until(lambda: seed.query('SELECT "ActionID", "UserID", "IP" FROM "Log"'), 5)
        self.assertEqual(rows, [(4, 0, "")])
        # Nothing for the operator: the start-up line that says where it listens is all.
        self.assertEqual(server.stderr(), f"Borvane is listening on 0.0.0.0 port {server.port}.\n")


LOG_COLUMNS = '"ActionID", "UserID", "IP", "FileID", "More", "OtherUserID"'


class LoginLogCases:
    """Rows of the login and logout events: named users lose their address after the
    login row, guests keep it."""

    @classmethod
    def setUpClass(cls):
        cls.server, seed = cls.start_server({"LogLOGIN": 1, "LogLOGOUT": 1}, {"TZ": ZONE})
        cls.addClassCleanup(cls.server.close)
        cls.seed = seed
        cls.alice = seed.user("alice", "wonderland")
        cls.guest = seed.anonymous()

    def session_rows(self, source: str, user: str | None, password: str, expected_rows: int) -> list[tuple]:
        """Runs one session from source, QUITs, and returns the Log rows it wrote."""
        last = self.seed.query('SELECT COALESCE(MAX("ID"), 0) FROM "Log"')[0][0]
        with BoundClient(source, "127.0.0.1", self.server.port) as c:
            c.greeting()
            if user:
                c.command(f"USER {user}")
                c.command(f"PASS {password}")
            self.assertEqual(c.command("QUIT")[0][:4], "221 ")
            c.wait_eof(5)
        query = f'SELECT {LOG_COLUMNS}, "TimeStamp" FROM "Log" WHERE "ID" > {last} ORDER BY "ID"'
        rows = wait_until(lambda: len(r := self.seed.query(query)) >= expected_rows and r, 5) or self.seed.query(query)
        for row in rows:
            recent(self, row[-1])
        return [row[:-1] for row in rows]

    def test_rows_per_kind_of_session(self):
        a, g = self.alice.id, self.guest.id
        cases = [
            # (source address, user, password, rows: ActionID, UserID, IP, FileID, More, OtherUserID)
            ("127.0.0.6", "alice", "wonderland", [(3, a, "127.0.0.6", 0, "", 0), (4, a, "", 0, "", 0)]),
            ("127.0.0.7", "anonymous", "me@x.org", [(3, g, "127.0.0.7", 0, "", 0), (4, g, "127.0.0.7", 0, "", 0)]),
            ("127.0.0.8", "alice", "wrong", [(4, 0, "", 0, "", 0)]),
            ("127.0.0.8", None, "", [(4, 0, "", 0, "", 0)]),
        ]
        for source, user, password, expected in cases:
            with self.subTest(source=source, user=user, password=password):
                self.assertEqual(self.session_rows(source, user, password, len(expected)), expected)


class SwitchedOffCases:
    def test_only_switched_on_events_write_and_lookup_names_the_client(self):
        server, seed = self.start_server({"LogLOGIN": 1, "Lookup": 1})
        self.addCleanup(server.close)
        alice, guest = seed.user("alice", "wonderland"), seed.anonymous()
        host = socket.getnameinfo(("127.0.0.1", 0), socket.NI_NAMEREQD)[0]
        idle = server.threads(ignore_pooled=True)
        for user, password in (("alice", "wonderland"), ("anonymous", "me@x.org")):
            with server.client() as c:
                c.greeting()
                c.command(f"USER {user}")
                self.assertEqual(c.command(f"PASS {password}")[-1][:4], "230 ")
                c.command("QUIT")
                c.wait_eof(5)
        # Both sessions have ended (their threads are gone): no logout rows.
        self.assertLessEqual(server.wait_threads(idle, 10, ignore_pooled=True), idle)
        rows = seed.query(f'SELECT {LOG_COLUMNS} FROM "Log" ORDER BY "ID"')
        self.assertEqual(rows, [(3, alice.id, host, 0, "", 0), (3, guest.id, host, 0, "", 0)])


class Admission(OnSqlite, AdmissionCases, unittest.TestCase):
    pass


class RefusedPeer(OnSqlite, RefusedPeerCases, unittest.TestCase):
    pass


class LoginLogRows(OnSqlite, LoginLogCases, unittest.TestCase):
    pass


class SwitchedOffEvents(OnSqlite, SwitchedOffCases, unittest.TestCase):
    pass


if __name__ == "__main__":
    unittest.main()
