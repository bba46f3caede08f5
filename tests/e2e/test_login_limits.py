"""Limits on password guessing, end to end: the delay before the reply to a wrong password
(measured as a lower bound only), the connection closed after MaxLoginFailures, one line on
standard error per failure (login and address, never the password), and an address banned
after BanFailures failures within BanMinutes, until the ban runs out. The settings are
rewritten between cases: the server reads them at each failure and each connection."""

from __future__ import annotations

import socket
import time
import unittest

from borvane_server import LOOPBACK, BorvaneServer, ControlClient, wait_until, write_ini
from seed import Seed

INCORRECT = "530 Incorrect login"
TOO_MANY = "421 Too many failed logins."
NOOP_OK = ["200 NOOP command successful."]
OFF = {"LoginFailDelay": 0, "MaxLoginFailures": 0, "BanFailures": 0, "BanMinutes": 0}


class OnSqlite:
    """Where the class's server keeps its data; test_login_limits_pg has the other engine."""

    @classmethod
    def start_server(cls) -> tuple[BorvaneServer, Seed]:
        server = BorvaneServer().start()
        return server, Seed(server.sql)


def client_from(server: BorvaneServer, source: str) -> ControlClient:
    """A control connection from another loopback address."""
    c = ControlClient.__new__(ControlClient)
    c.timeout = 10
    c.sock = socket.create_connection((LOOPBACK, server.port), timeout=10, source_address=(source, 0))
    c.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    c._buf = b""
    return c


def refused_at_once(c: ControlClient) -> bool:
    """True when the server closes the connection without sending a byte."""
    try:
        return c.wait_eof(5) == b""
    except socket.timeout:
        return False


class LoginLimitCases:
    @classmethod
    def setUpClass(cls):
        cls.server, cls.seed = cls.start_server()
        cls.addClassCleanup(cls.server.close)
        staff = cls.seed.group("staff")
        cls.seed.user("alice", "wonderland", group=staff)

    def configure(self, **settings):
        """The limits for this case (every other one off), in the running server's settings."""
        values = {**self.server.settings, "Port": self.server.port, **OFF, **settings}
        write_ini(self.server.ini_path, {"Settings": values})
        self.addCleanup(write_ini, self.server.ini_path, {"Settings": {**self.server.settings, "Port": self.server.port,
                                                                        **OFF}})

    def client(self, source: str | None = None) -> ControlClient:
        c = client_from(self.server, source) if source else self.server.client()
        self.addCleanup(c.close)
        c.greeting()
        return c

    def attempt(self, c, user="alice", password="guess") -> list[str]:
        c.command(f"USER {user}")
        return c.command(f"PASS {password}")

    def test_the_reply_to_a_wrong_password_waits(self):
        for delay in (400, 1500):
            with self.subTest(delay=delay):
                self.configure(LoginFailDelay=delay)
                c = self.client()
                c.command("USER alice")
                start = time.monotonic()
                # Pipelined behind the PASS: its reply must come after the 530, in order.
                c.send(b"PASS wrong\r\nNOOP\r\n")
                self.assertEqual(c.read_reply(), [INCORRECT])
                self.assertGreaterEqual(time.monotonic() - start, delay / 1000)
                self.assertEqual(c.read_reply(), NOOP_OK[:1])
                # The right password logs in.
                self.assertEqual(self.attempt(c, password="wonderland"), ["230 User 'alice' logged in"])

    def test_too_many_failures_close_the_connection(self):
        cases = [
            # (MaxLoginFailures, attempts, the last reply)
            (3, [("alice", "a"), ("nobody", "b"), ("alice", "x" * 25)], [INCORRECT, TOO_MANY]),
            (1, [("alice", "a")], [INCORRECT, TOO_MANY]),
        ]
        for most, attempts, last in cases:
            with self.subTest(most=most):
                self.configure(MaxLoginFailures=most)
                c = self.client()
                for user, password in attempts[:-1]:
                    self.assertEqual(self.attempt(c, user, password), [INCORRECT])
                user, password = attempts[-1]
                c.command(f"USER {user}")
                c.send(f"PASS {password}\r\n")
                self.assertEqual([c.read_line() for _ in last], last)
                self.assertEqual(c.wait_eof(5), b"")
        # 0: no limit; the count is per connection.
        self.configure(MaxLoginFailures=0)
        c = self.client()
        for _ in range(5):
            self.assertEqual(self.attempt(c), [INCORRECT])
        self.assertEqual(self.attempt(c, password="wonderland"), ["230 User 'alice' logged in"])
        self.configure(MaxLoginFailures=2)
        for _ in range(2):
            c = self.client()
            self.assertEqual(self.attempt(c), [INCORRECT])
            self.assertEqual(self.attempt(c, password="wonderland"), ["230 User 'alice' logged in"])

    def test_each_failure_is_one_line_on_standard_error(self):
        self.configure()
        c = self.client()
        self.assertEqual(self.attempt(c, "alice", "secret-guess-1"), [INCORRECT])
        self.assertEqual(self.attempt(c, 'mal" from 10.9.9.9', "secret-guess-2"), [INCORRECT])
        self.assertEqual(self.attempt(c, "alice", "wonderland"), ["230 User 'alice' logged in"])
        lines = [l for l in self.server.stderr().splitlines() if l.startswith("Failed login")]
        self.assertIn('Failed login from 127.0.0.1 for user "alice"', lines)
        # A quote in the name cannot make it look like another address.
        self.assertIn('Failed login from 127.0.0.1 for user "mal\\x22 from 10.9.9.9"', lines)
        self.assertNotIn("secret-guess", self.server.stderr())
        self.assertNotIn("wonderland", self.server.stderr())

    def test_an_address_that_keeps_failing_is_banned(self):
        self.configure(BanFailures=3, BanMinutes=1)
        already = self.client("127.0.0.3")
        # Failures count across connections, per address.
        for _ in range(2):
            c = self.client("127.0.0.3")
            self.assertEqual(self.attempt(c), [INCORRECT])
            c.close()
        self.assertEqual(self.attempt(self.client("127.0.0.3")), [INCORRECT])
        self.assertTrue(wait_until(lambda: "Banned 127.0.0.3 for 1 min after 3 failed logins" in self.server.stderr(), 5))
        banned = client_from(self.server, "127.0.0.3")
        self.addCleanup(banned.close)
        self.assertTrue(refused_at_once(banned))
        # A session that was open goes on, and other addresses are served.
        self.assertEqual(self.attempt(already, password="wonderland"), ["230 User 'alice' logged in"])
        self.assertEqual(self.attempt(self.client("127.0.0.4"), password="wonderland"), ["230 User 'alice' logged in"])
        # Switched off, the ban is gone.
        self.configure(BanFailures=0, BanMinutes=1)
        self.assertEqual(self.client("127.0.0.3").command("NOOP"), NOOP_OK)


class WaitingReply(unittest.TestCase):
    def test_the_wait_holds_up_nothing_else_of_the_session(self):
        """A failed login's reply waits in the session's event loop, not in a sleep: a stop
        request ends the session (and the process) long before a 60-second delay is over."""
        server = BorvaneServer(settings={"LoginFailDelay": 60000}).start()
        self.addCleanup(server.close)
        c = server.client()
        self.addCleanup(c.close)
        c.greeting()
        c.command("USER alice")
        c.send(b"PASS wrong\r\n")
        self.assertTrue(wait_until(lambda: "Failed login from 127.0.0.1" in server.stderr(), 5))
        self.assertEqual(server.stop(), 0)  # not killed after the stop timeout


class LoginLimits(OnSqlite, LoginLimitCases, unittest.TestCase):
    def test_a_ban_runs_out(self):
        self.configure(BanFailures=1, BanMinutes=1)
        self.assertEqual(self.attempt(self.client("127.0.0.5")), [INCORRECT])
        start = time.monotonic()
        self.assertTrue(refused_at_once(client_from(self.server, "127.0.0.5")))
        # Still banned a little before the minute is up...
        time.sleep(max(0.0, 50 - (time.monotonic() - start)))
        self.assertTrue(refused_at_once(client_from(self.server, "127.0.0.5")))

        # ... and served again after it.
        def served():
            c = client_from(self.server, "127.0.0.5")
            try:
                return c.read_reply(timeout=2)[-1].startswith("220 ")
            except (EOFError, OSError):
                return False
            finally:
                c.close()
        self.assertTrue(wait_until(served, timeout=20, interval=0.5))
        self.assertGreaterEqual(time.monotonic() - start, 55)


if __name__ == "__main__":
    unittest.main()
