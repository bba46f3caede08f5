"""End-to-end tests of login and session policy: the greeting, USER and PASS for named
users and guests, locked accounts, the per-account login limit, login messages and
Last On, driven by raw control connections, ftplib and curl against the real binary."""

from __future__ import annotations

import concurrent.futures
import ctypes
import ctypes.util
import datetime
import ftplib
import re
import subprocess
import threading
import time
import unittest
from zoneinfo import ZoneInfo

from borvane_server import BorvaneServer, wait_until
from seed import Seed

GUEST_OK = "230 Anonymous login ok.  Access restrictions apply."
GUEST_331 = "331 Guest login OK.  Send your complete e-mail address as password."
INCORRECT = "530 Incorrect login"
LOCKED = "530 Account locked. Cannot login."
TOO_MANY = "530 Too many users for this account or class."
TOO_MANY_GUESTS = "530 Too many anonymous logins"
NO_GUESTS = "530 Anonymous logins not permitted"
BAD_SEQUENCE = "503 Bad sequence.  Do 'USER' first."
ALREADY = "503 Already logged in."
ROOT_PWD = '257 "/" is the current directory.'
MOTD = "Welcome to the test harbour.\r\nMind the gap.\r\n"
GREETING_FIRST = re.compile(r"^220-Borvane Version 4\.00,  "
                            r"(?P<when>(Mon|Tue|Wed|Thu|Fri|Sat|Sun) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                            r"[ 123]\d \d\d:\d\d:\d\d \d{4}) ready on Default\.$")


def named_ok(name: str) -> str:
    return f"230 User '{name}' logged in"


def login(c, user: str, password: str) -> list[str]:
    """USER then PASS; returns the PASS reply (the USER reply must ask for a password)."""
    reply = c.command(f"USER {user}")
    assert reply[0].startswith("331 "), reply
    return c.command(f"PASS {password}")


def argon2id(password: str) -> str | None:
    """The system libsodium's crypto_pwhash_str at its interactive limits; None without it."""
    name = ctypes.util.find_library("sodium")
    if not name:
        return None
    lib = ctypes.CDLL(name)
    if lib.sodium_init() < 0:
        return None
    lib.crypto_pwhash_opslimit_interactive.restype = ctypes.c_ulonglong
    lib.crypto_pwhash_memlimit_interactive.restype = ctypes.c_size_t
    out = ctypes.create_string_buffer(128)  # crypto_pwhash_STRBYTES
    data = password.encode()
    done = lib.crypto_pwhash_str(out, data, ctypes.c_ulonglong(len(data)),
                                 ctypes.c_ulonglong(lib.crypto_pwhash_opslimit_interactive()),
                                 ctypes.c_size_t(lib.crypto_pwhash_memlimit_interactive()))
    return out.value.decode() if done == 0 else None


# The server runs in a zone far from UTC, so its local times show.
ZONE = "Asia/Kathmandu"


def seconds_ago(text: str, form: str = "%Y-%m-%d %H:%M:%S") -> float:
    """How long ago a local time of ZONE was."""
    when = datetime.datetime.strptime(text, form).replace(tzinfo=ZoneInfo(ZONE))
    return (datetime.datetime.now(datetime.timezone.utc) - when).total_seconds()


class OnSqlite:
    """Where the class's server keeps its data; test_login_pg has the other engine."""

    @classmethod
    def start_server(cls, env: dict) -> tuple[BorvaneServer, Seed]:
        server = BorvaneServer(env=env).start()
        return server, Seed(server.sql)


# The guest's row as start-up makes it, for tests that change it to put back.
GUEST_DEFAULTS = {"Message": "", "Locked": False, "Max Users": 255}


class LoginCases:
    """One server with a small world of accounts; each test opens its own sessions and
    puts back any account it changes."""

    @classmethod
    def setUpClass(cls):
        cls.server, seed = cls.start_server({"TZ": ZONE})
        cls.addClassCleanup(cls.server.close)
        cls.seed = seed
        seed.update("Home", seed.domain(), MOTD=MOTD)
        staff = seed.group("staff")
        cls.alice = seed.user("alice", "wonderland", group=staff)
        seed.directory(cls.alice.root, "pub", cls.server.tmp / "alice-pub", owner=cls.alice)
        cls.mixed = seed.user("mixed", "MiXeD", group=staff)
        cls.nineteen = seed.user("nineteen", "abcdefghijklmnopqrs", group=staff)
        cls.twenty = seed.user("twenty", "abcdefghijklmnopqrst", group=staff)
        cls.nopass = seed.user("nopass", "", group=staff)
        cls.locked = seed.user("locked", "key", group=staff, Locked=True)
        cls.pair = seed.user("pair", "two", group=staff, **{"Max Users": 2})
        cls.single = seed.user("single", "one", group=staff, **{"Max Users": 1})
        cls.never = seed.user("never", "zero", group=staff, **{"Max Users": 0})
        seed.user("negative", "below", group=staff, **{"Max Users": -1})
        cls.ten = seed.user("ten", "many", group=staff, **{"Max Users": 10})
        cls.capital = seed.user("Anonymous", "capital", group=staff)
        cls.quoted = seed.user("o'neil", "quote", group=staff)
        cls.greeter = seed.user("greeter", "hello", group=staff,
                                Message="First line of the message.\r\nSecond line.")
        cls.trailing = seed.user("trailing", "crlf", group=staff, Message="Ends in a line feed.\r\n")
        cls.guest = seed.anonymous()

    def client(self):
        c = self.server.client()
        self.addCleanup(c.close)
        c.greeting()
        return c

    def set_guest(self, **columns):
        """Changes the guest's row for this test only."""
        self.addCleanup(self.seed.update, "Users", self.guest.id, **{k: GUEST_DEFAULTS[k] for k in columns})
        self.seed.update("Users", self.guest.id, **columns)

    # ---- greeting ------------------------------------------------------------------

    def test_greeting_carries_the_motd_as_a_multiline_220(self):
        with self.server.client() as c:
            greeting = c.read_reply()
        self.assertEqual(len(greeting), 3, greeting)
        self.assertRegex(greeting[0], GREETING_FIRST)
        self.assertLess(abs(seconds_ago(GREETING_FIRST.match(greeting[0])["when"], "%a %b %d %H:%M:%S %Y")), 60)
        self.assertEqual(greeting[1:], ["220-Welcome to the test harbour.", "220 Mind the gap."])

    # ---- named logins --------------------------------------------------------------

    def test_named_login_replies(self):
        cases = [
            # (USER argument, PASS argument, PASS reply)
            ("alice", "wonderland", [named_ok("alice")]),
            ("alice", "WONDERLAND", [named_ok("alice")]),             # typed in capitals
            ("ALICE", "wonderland", [named_ok("ALICE")]),             # the name as typed, not as stored
            ("mixed", "mixed", [named_ok("mixed")]),                  # stored text holds capitals
            ("mixed", "MIXED", [named_ok("mixed")]),
            ("mixed", "MiXeD", [named_ok("mixed")]),
            ("mixed", "mixe", [INCORRECT]),
            ("alice", "wrong", [INCORRECT]),
            ("nobody", "wonderland", [INCORRECT]),                    # same reply as a wrong password
            ("nineteen", "abcdefghijklmnopqrs", [named_ok("nineteen")]),
            ("nineteen", "ABCDEFGHIJKLMNOPQRS", [named_ok("nineteen")]),
            ("twenty", "abcdefghijklmnopqrst", [INCORRECT]),         # right, but 20 characters
            ("alice", "wonderland" + "x" * 10, [INCORRECT]),
            ("nopass", "", [INCORRECT]),                              # an empty stored password never matches
            ("nopass", "anything", [INCORRECT]),
            ("locked", "key", [LOCKED]),
            ("locked", "nokey", [INCORRECT]),                         # the password is checked first
            ("never", "zero", [TOO_MANY]),                            # Max Users 0
            ("negative", "below", [TOO_MANY]),
            ("o'neil", "quote", [named_ok("o'neil")]),                # a quote is part of the name
            ("o'neil' or '1'='1", "quote", [INCORRECT]),
            ("x' or login='alice' or login='", "wonderland", [INCORRECT]),
            ("alice'--", "wonderland", [INCORRECT]),
            ("greeter", "hello", ["230-First line of the message.", "230-Second line.", named_ok("greeter")]),
            ("trailing", "crlf", ["230-Ends in a line feed.", named_ok("trailing")]),
        ]
        for user, password, expected in cases:
            with self.subTest(user=user, password=password):
                with self.server.client() as c:
                    c.greeting()
                    self.assertEqual(c.command(f"USER {user}"), [f"331 Password required for {user}."])
                    self.assertEqual(c.command(f"PASS {password}"), expected)
                    logged_in = expected[-1].startswith("230 ")
                    self.assertEqual(c.command("PWD"), [ROOT_PWD if logged_in else "530 Not Logged in."])

    def test_hashed_passwords(self):
        lower, mixed = argon2id("s3cret pass"), argon2id("Upper")
        if not (lower and mixed):
            self.skipTest("no libsodium to make a hash with")
        self.seed.user("hashed", lower)
        # A hash of letters not in lower case: the lowered typed form never matches it.
        self.seed.user("hashedmixed", mixed)
        cases = [("hashed", "s3cret pass", named_ok("hashed")), ("hashed", "S3CRET PASS", named_ok("hashed")),
                 ("hashed", "s3cret", INCORRECT),
                 ("hashedmixed", "Upper", INCORRECT), ("hashedmixed", "upper", INCORRECT)]
        for user, password, expected in cases:
            with self.subTest(user=user, password=password):
                with self.server.client() as c:
                    c.greeting()
                    self.assertEqual(login(c, user, password), [expected])

    def test_a_plain_password_is_stored_hashed_at_the_first_login(self):
        legacy = self.seed.user("legacy", "Old Secret")
        password = lambda: self.seed.row("Users", legacy.id, "Password")[0]
        with self.server.client() as c:
            c.greeting()
            self.assertEqual(login(c, "legacy", "wrong"), [INCORRECT])
        self.assertEqual(password(), "Old Secret", "a failed login changes nothing")
        with self.server.client() as c:
            c.greeting()
            self.assertEqual(login(c, "legacy", "old secret"), [named_ok("legacy")])
        hashed = wait_until(lambda: (v := password()).startswith("$argon2id$") and v, 10)
        self.assertTrue(hashed, password())
        # The hash takes the same passwords as the plain value did, in any case.
        for typed, expected in (("OLD SECRET", named_ok("legacy")), ("Old Secret", named_ok("legacy")),
                                ("old", INCORRECT)):
            with self.subTest(typed=typed), self.server.client() as c:
                c.greeting()
                self.assertEqual(login(c, "legacy", typed), [expected])
        self.assertEqual(password(), hashed, "a hash is not hashed again")

    def test_anonymous_with_a_capital_is_a_named_login(self):
        c = self.client()
        self.assertEqual(c.command("USER Anonymous"), ["331 Password required for Anonymous."])
        self.assertEqual(c.command("PASS guest@example.com"), [INCORRECT])
        old = "2001-02-03 04:05:06"
        for uid in (self.capital.id, self.guest.id):
            self.seed.update("Users", uid, **{"Last On": old})
        self.assertEqual(login(c, "Anonymous", "capital"), [named_ok("Anonymous")])
        # The row that logged in is the one saved.
        self.assertTrue(wait_until(lambda: self.seed.row("Users", self.capital.id, "Last On")[0] != old, 5))
        self.assertEqual(self.seed.row("Users", self.guest.id, "Last On")[0], old)
        # The guest's own name is exact: lower case only.
        c2 = self.client()
        self.assertEqual(c2.command("USER anonymous"), [GUEST_331])
        self.assertEqual(c2.command("PASS guest@example.com"), [GUEST_OK])

    def test_failed_named_login_clears_the_user_name(self):
        c = self.client()
        self.assertEqual(login(c, "alice", "wrong"), [INCORRECT])
        self.assertEqual(c.command("PASS wonderland"), [BAD_SEQUENCE])
        self.assertEqual(login(c, "alice", "wonderland"), [named_ok("alice")])

    def test_the_last_user_before_pass_counts(self):
        c = self.client()
        self.assertEqual(c.command("USER anonymous"), [GUEST_331])
        self.assertEqual(c.command("USER nobody"), ["331 Password required for nobody."])
        self.assertEqual(c.command("USER alice"), ["331 Password required for alice."])
        self.assertEqual(c.command("PASS wonderland"), [named_ok("alice")])

    def test_sequence_errors(self):
        c = self.client()
        self.assertEqual(c.command("PASS wonderland"), [BAD_SEQUENCE])
        self.assertEqual(login(c, "alice", "wonderland"), [named_ok("alice")])
        # Once logged in, USER is refused with the name given and nothing changes.
        self.assertEqual(c.command("USER bob"), ["530 User 'bob' access denied."])
        self.assertEqual(c.command("USER anonymous"), ["530 User 'anonymous' access denied."])
        self.assertEqual(c.command("PASS wonderland"), [ALREADY])
        self.assertEqual(c.command("PASS other"), [ALREADY])
        self.assertEqual(c.command("PWD"), [ROOT_PWD])
        self.assertEqual(c.command("NOOP"), ["200 NOOP command successful."])

    def test_user_system_closes_after_its_421(self):
        c = self.client()
        self.assertEqual(c.command("USER system"),
                         ["421-System access not allowed.", "421 Closing control connection."])
        self.assertEqual(c.wait_eof(5), b"")
        # Any other spelling is an ordinary named login, and the reserved row has no password.
        c2 = self.client()
        self.assertEqual(c2.command("USER System"), ["331 Password required for System."])
        self.assertEqual(c2.command("PASS "), [INCORRECT])
        self.assertEqual(c2.command("NOOP"), ["200 NOOP command successful."])

    # ---- guests --------------------------------------------------------------------

    def test_guest_takes_any_password(self):
        for password in ("guest@example.com", "", "not an address at all"):
            with self.subTest(password=password):
                with self.server.client() as c:
                    c.greeting()
                    self.assertEqual(c.command("USER anonymous"), [GUEST_331])
                    self.assertEqual(c.command(f"PASS {password}"), [GUEST_OK])
                    self.assertEqual(c.command("PWD"), [ROOT_PWD])

    def test_guest_login_message(self):
        self.set_guest(Message="Guests may read.\r\nNothing more.")
        c = self.client()
        self.assertEqual(login(c, "anonymous", "me@example.com"),
                         ["230-Guests may read.", "230-Nothing more.", GUEST_OK])

    def test_locked_guest_row_refuses_and_keeps_the_name(self):
        self.set_guest(Locked=True)
        c = self.client()
        self.assertEqual(c.command("USER anonymous"), [GUEST_331])
        self.assertEqual(c.command("PASS me@example.com"), [NO_GUESTS])
        self.assertEqual(c.command("PASS me@example.com"), [NO_GUESTS])
        self.assertEqual(c.command("PWD"), ["530 Not Logged in."])
        # A failed guest login keeps the name: PASS alone may be repeated.
        self.seed.update("Users", self.guest.id, Locked=False)
        self.assertEqual(c.command("PASS me@example.com"), [GUEST_OK])

    def test_guest_limit(self):
        self.set_guest(**{"Max Users": 1})
        first = self.client()
        self.assertEqual(login(first, "anonymous", "a@example.com"), [GUEST_OK])
        second = self.client()
        self.assertEqual(login(second, "anonymous", "b@example.com"), [TOO_MANY_GUESTS])
        self.assertEqual(first.command("QUIT")[0][:4], "221 ")
        first.wait_eof(5)
        # The slot comes back when the first session ends; the refused one retries PASS alone.
        reply = wait_until(lambda: (r := second.command("PASS b@example.com")) != [TOO_MANY_GUESTS] and r, 5)
        self.assertEqual(reply, [GUEST_OK])

    # ---- account slots -------------------------------------------------------------

    def test_max_users_two(self):
        first, second, third = self.client(), self.client(), self.client()
        self.assertEqual(login(first, "pair", "two"), [named_ok("pair")])
        self.assertEqual(login(second, "pair", "two"), [named_ok("pair")])
        self.assertEqual(login(third, "pair", "two"), [TOO_MANY])
        self.assertEqual(third.command("PWD"), ["530 Not Logged in."])
        first.command("QUIT")
        first.wait_eof(5)

        def retry():
            c = self.client()
            reply = login(c, "pair", "two")
            return reply if reply != [TOO_MANY] else None
        self.assertEqual(wait_until(retry, 5), [named_ok("pair")])

    def test_pass_after_login_takes_no_second_slot(self):
        first = self.client()
        self.assertEqual(login(first, "single", "one"), [named_ok("single")])
        self.assertEqual(first.command("PASS one"), [ALREADY])
        second = self.client()
        self.assertEqual(login(second, "single", "one"), [TOO_MANY])
        first.command("QUIT")
        first.wait_eof(5)
        # Had the repeated PASS taken a slot, one would still be held after the session ended.
        self.assertEqual(wait_until(lambda: (r := login(second, "single", "one")) != [TOO_MANY] and r, 5),
                         [named_ok("single")])

    def test_parallel_logins_never_exceed_the_limit(self):
        """50 clients of one account with Max Users 10: all at once with the winners holding
        on (exactly 10 get in), then logging in and quitting freely (never more than 10 in
        at a time); every slot is back at the end."""
        ok = named_ok("ten")
        lock = threading.Lock()
        state = {"answered": 0, "now": 0, "most": 0}
        all_answered = threading.Event()

        def held(i: int) -> str:
            with self.server.client(timeout=30) as c:
                c.greeting()
                reply = login(c, "ten", "many")[0]
                with lock:
                    state["answered"] += 1
                    if state["answered"] == 50:
                        all_answered.set()
                if reply == ok:
                    all_answered.wait(30)  # nobody leaves before every attempt was answered
                c.command("QUIT")
                c.wait_eof(10)
                return reply

        def churn(i: int) -> str:
            with self.server.client(timeout=30) as c:
                c.greeting()
                reply = login(c, "ten", "many")[0]
                if reply == ok:
                    with lock:
                        state["now"] += 1
                        state["most"] = max(state["most"], state["now"])
                    time.sleep(0.01 * (i % 7))
                    with lock:
                        state["now"] -= 1  # before QUIT, so this count never runs ahead of the server's
                c.command("QUIT")
                c.wait_eof(10)
                return reply

        with concurrent.futures.ThreadPoolExecutor(50) as pool:
            outcomes = list(pool.map(held, range(50)))
        self.assertTrue(all_answered.is_set())
        self.assertEqual((outcomes.count(ok), outcomes.count(TOO_MANY)), (10, 40))

        # Slots come back as sessions end, just after their clients saw the close.
        with concurrent.futures.ThreadPoolExecutor(50) as pool:
            outcomes = list(pool.map(churn, range(50)))
        self.assertEqual(set(outcomes) - {ok, TOO_MANY}, set())
        self.assertIn(ok, outcomes)
        self.assertLessEqual(state["most"], 10)

        # The table is empty again: ten sessions log in together, the eleventh is refused.
        for c in [self.client() for _ in range(10)]:
            self.assertEqual(wait_until(lambda: (r := login(c, "ten", "many")) != [TOO_MANY] and r, 10), [ok])
        self.assertEqual(login(self.client(), "ten", "many"), [TOO_MANY])

    # ---- Last On and real clients --------------------------------------------------

    def test_last_on_is_saved(self):
        for user, password in (("alice", "wonderland"), ("anonymous", "me@example.com")):
            with self.subTest(user=user):
                uid = self.guest.id if user == "anonymous" else self.alice.id
                self.seed.update("Users", uid, **{"Last On": "2001-02-03 04:05:06"})
                c = self.client()
                self.assertEqual(login(c, user, password)[-1][:4], "230 ")
                saved = wait_until(lambda: (v := self.seed.row("Users", uid, "Last On")[0]) != "2001-02-03 04:05:06"
                                   and v, 5)
                self.assertTrue(saved, "Last On not written")
                self.assertLess(abs(seconds_ago(saved)), 60, saved)

    def test_failed_login_leaves_last_on(self):
        self.seed.update("Users", self.alice.id, **{"Last On": "2001-02-03 04:05:06"})
        c = self.client()
        self.assertEqual(login(c, "alice", "wrong"), [INCORRECT])
        self.assertEqual(c.command("NOOP"), ["200 NOOP command successful."])
        self.assertEqual(self.seed.row("Users", self.alice.id, "Last On")[0], "2001-02-03 04:05:06")

    def test_ftplib_login(self):
        ftp = self.server.ftp()
        self.addCleanup(ftp.close)
        self.assertEqual(ftp.login("alice", "Wonderland"), named_ok("alice"))
        self.assertEqual(ftp.pwd(), "/")
        bad = self.server.ftp()
        self.addCleanup(bad.close)
        with self.assertRaises(ftplib.error_perm) as cm:
            bad.login("alice", "nope")
        self.assertEqual(str(cm.exception), INCORRECT)

    def test_curl_logs_in_as_guest_and_as_named_user(self):
        url = f"ftp://127.0.0.1:{self.server.port}/"
        cases = [
            (["-u", "alice:wonderland"], 0, "pub\n"),
            ([], 0, ""),                       # curl's default: anonymous; the guest root is empty
            (["-u", "alice:wrong"], 67, ""),   # login denied
        ]
        for args, code, listing in cases:
            with self.subTest(args=args):
                done = subprocess.run(["curl", "-sS", "--max-time", "20", "--list-only", *args, url],
                                      capture_output=True, text=True, timeout=30)
                self.assertEqual(done.returncode, code, done.stderr)
                self.assertEqual(done.stdout, listing)


class Login(OnSqlite, LoginCases, unittest.TestCase):
    pass


if __name__ == "__main__":
    unittest.main()
