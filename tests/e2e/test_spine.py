"""End-to-end tests of the server spine: the real binary on a loopback port, driven by
ftplib, curl and raw sockets (when exact bytes or segment boundaries matter)."""

from __future__ import annotations

import concurrent.futures
import fcntl
import ftplib
import random
import select
import re
import shutil
import signal
import socket
import struct
import subprocess
import time
import unittest

from borvane_server import BorvaneServer
from seed import Seed

IAC, SB, SE, WILL, WONT, DO, DONT, IP, DM = 255, 250, 240, 251, 252, 253, 254, 244, 242
NOOP_OK = "200 NOOP command successful."
NOT_LOGGED_IN = "530 Not Logged in."
GREETING = re.compile(r"^220 Borvane Version 4\.00,  "
                      r"(?P<when>(Mon|Tue|Wed|Thu|Fri|Sat|Sun) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                      r"[ 123]\d \d\d:\d\d:\d\d \d{4}) ready on Default\.$")


def b(*parts) -> bytes:
    """Bytes from a mix of str and byte values: b("NO", IAC, DO, 1, "OP\r\n")."""
    out = bytearray()
    for p in parts:
        out += p.encode("latin-1") if isinstance(p, str) else bytes([p])
    return bytes(out)


def unknown(line: str) -> str:
    return f"500 '{line}': Unknown command"


def start_server(test: unittest.TestCase | type, **kwargs) -> BorvaneServer:
    server = BorvaneServer(**kwargs).start()
    if isinstance(test, type):
        test.addClassCleanup(server.close)
    else:
        test.addCleanup(server.close)
    return server


def assert_recent_asctime(test: unittest.TestCase, text: str) -> None:
    """The 24-character local asctime form, within a minute of now."""
    test.assertEqual(len(text), 24, text)
    when = time.mktime(time.strptime(text, "%a %b %d %H:%M:%S %Y"))
    test.assertLess(abs(when - time.time()), 60, text)


class GreetingAndCommands(unittest.TestCase):
    """One server; each test opens its own sessions."""

    @classmethod
    def setUpClass(cls):
        cls.server = start_server(cls)

    def test_greeting_exact_form(self):
        with self.server.client() as c:
            greeting = c.read_reply()
        self.assertEqual(len(greeting), 1, greeting)
        m = GREETING.match(greeting[0])
        self.assertIsNotNone(m, greeting[0])
        assert_recent_asctime(self, m.group("when"))

    def test_ftplib_session(self):
        ftp = self.server.ftp()
        self.addCleanup(ftp.close)
        self.assertRegex(ftp.getwelcome(), GREETING)
        self.assertEqual(ftp.voidcmd("NOOP"), NOOP_OK)
        with self.assertRaises(ftplib.error_perm) as cm:
            ftp.sendcmd("SYST")
        self.assertEqual(str(cm.exception), NOT_LOGGED_IN)
        self.assertEqual(ftp.sendcmd("QUIT"), "221 Goodbye.")
        # The server closes after the goodbye.
        self.assertEqual(ftp.file.read(), "")

    def test_command_replies(self):
        cases = [
            ("NOOP", NOOP_OK),
            ("noop", NOOP_OK),
            ("NoOp", NOOP_OK),
            ("NOOP ", unknown("NOOP ")),           # exact verb with a trailing blank
            ("NOOP x", unknown("NOOP x")),
            (" NOOP", unknown(" NOOP")),            # nothing is trimmed
            ("", unknown("")),
            ("FOO", unknown("FOO")),
            ("FOO  bar ", unknown("FOO  bar ")),
            ("USER", unknown("USER")),              # prefix verbs sent bare
            ("PASS", unknown("PASS")),
            ("RETR", unknown("RETR")),
            ("ALLO", unknown("ALLO")),
            ("SIZE x", unknown("SIZE x")),          # exact verbs given an argument
            ("MDTM x", unknown("MDTM x")),
            ("ACCT x", unknown("ACCT x")),
            ("ACCT", "502 ACCT not implemented."),
            ("acct", "502 acct not implemented."),  # the whole line is echoed
            ("SYST", NOT_LOGGED_IN),
            ("syst", NOT_LOGGED_IN),
            ("ALLO 1000", NOT_LOGGED_IN),
            ("ALLO ", NOT_LOGGED_IN),               # prefix verb with an empty argument
            ("ABOR", NOT_LOGGED_IN),
            ("PWD", NOT_LOGGED_IN),
            ("CWD /", NOT_LOGGED_IN),
            ("CDUP", NOT_LOGGED_IN),
            ("LIST", NOT_LOGGED_IN),
            ("NLST x", NOT_LOGGED_IN),
            ("STAT x", NOT_LOGGED_IN),              # STAT with a path needs a login
            ("XPWD", NOT_LOGGED_IN),
        ] + [(verb, f"502 {verb} not implemented.")
             for verb in ("APPE", "MAIL", "MDTM", "MLFL", "MRCP", "MRSQ", "MSAM", "MSND", "MSOM",
                          "REIN", "REST", "SIZE", "STOU", "SMNT")]
        with self.server.client() as c:
            c.greeting()
            for line, expected in cases:
                with self.subTest(line=line):
                    self.assertEqual(c.command(line), [expected])
            self.assertTrue(c.silent_for(0.2), "extra reply after the last command")

    def test_stat_without_argument(self):
        with self.server.client() as c:
            c.greeting()
            reply = c.command("STAT")
        self.assertEqual(len(reply), 7, reply)
        m = re.fullmatch(r"   \(Borvane Version 4\.00, (.{24})\)", reply[1])
        self.assertIsNotNone(m, reply[1])
        assert_recent_asctime(self, m.group(1))
        self.assertEqual(reply[:1] + reply[2:], [
            "211-Server Status:",
            "   Connected to  (127.0.0.1)",          # no lookup: empty host name
            "   USER: Waiting for login",
            "   TYPE: ASCII, FORM: Non-Print;    STRUcture: File;    MODE: Stream",
            "   No data connection.",
            "211 End of status.",
        ])

    def test_quit_says_goodbye_then_closes(self):
        with self.server.client() as c:
            c.greeting()
            c.send("QUIT\r\nNOOP\r\n")  # nothing after QUIT is handled
            self.assertEqual(c.read_reply(), ["221 Goodbye."])
            self.assertEqual(c.wait_eof(5), b"")

    def test_curl_sees_greeting_and_fails_at_login(self):
        curl = shutil.which("curl")
        if not curl:
            self.skipTest("curl not installed")
        run = subprocess.run([curl, "-v", "--max-time", "10", f"ftp://nobody:wrong@127.0.0.1:{self.server.port}/"],
                             capture_output=True, text=True, timeout=20)
        self.assertRegex(run.stderr, r"(?m)^< 220 Borvane Version 4\.00,  .{24} ready on Default\.\r?$")
        self.assertIn("> USER nobody", run.stderr)
        self.assertIn("< 530 Incorrect login", run.stderr)
        self.assertEqual(run.returncode, 67, run.stderr)  # curl: login denied
        self.assertNotIn("> PASV", run.stderr)
        self.assertNotIn("> EPSV", run.stderr)

    def test_replies_wait_for_a_slow_reader(self):
        # Far more output than the socket buffers hold: the server must resume after would-block.
        count = 20000
        with self.server.client(timeout=30) as c:
            c.greeting()
            c.send(b"STAT\r\n" * count + b"NOOP\r\n")
            time.sleep(1)
            for i in range(count):
                reply = c.read_reply()
                self.assertEqual((len(reply), reply[0], reply[-1]), (7, "211-Server Status:", "211 End of status."),
                                 f"reply {i}")
            self.assertEqual(c.read_reply(), [NOOP_OK])


class Listener(unittest.TestCase):
    def test_port_in_use_is_reported(self):
        # Without a window, or as a service, nobody could set another port: the process ends
        # with status 1 for its supervisor. A window stays, for its settings sheet.
        offscreen = {"QT_QPA_PLATFORM": "offscreen"}
        cases = [([], {}, {}, 1), (["-s"], {}, {}, 1), (["-s"], offscreen, {"ServiceWindow": 1}, 1),
                 ([], offscreen, {}, None)]
        with socket.socket() as holder:
            holder.bind(("127.0.0.1", 0))
            holder.listen(1)
            port = holder.getsockname()[1]
            for args, env, settings, status in cases:
                with self.subTest(args=args, env=env, settings=settings):
                    server = start_server(self, settings={"Port": port, **settings}, args=args, env=env,
                                          wait_listen=False)
                    m = server.wait_stderr(r"^(Failed to create socket for net port|Unable to listen on net port) "
                                           r"(\d+)\.  Error (\d+)", 10)
                    self.assertIsNotNone(m, server.stderr())
                    self.assertEqual(int(m.group(2)), port)
                    self.assertNotEqual(int(m.group(3)), 0)
                    self.assertEqual(server.wait(10 if status is not None else 1), status, server.stderr())
                    self.assertNotIn("BORVANE: service RUNNING", server.stderr())
                    self.assertNotIn("listening on", server.stderr())
                    if status is None:
                        self.assertFalse(server.listens())
                        self.assertEqual(server.stop(), 0, server.stderr())


class HostLookup(unittest.TestCase):
    def test_stat_shows_looked_up_name(self):
        try:
            name = socket.gethostbyaddr("127.0.0.1")[0]
        except OSError:
            self.skipTest("127.0.0.1 has no reverse name here")
        # Key names are case-insensitive; the connection threads read this one in lower case.
        for key in ("Lookup", "lookup", "LOOKUP"):
            with self.subTest(key=key):
                server = start_server(self, settings={key: 1})
                with server.client() as c:
                    c.greeting()
                    reply = c.command("STAT")
                self.assertEqual(reply[2], f"   Connected to {name} (127.0.0.1)")
                server.close()


class Framing(unittest.TestCase):
    """Line splitting and Telnet handling, seen through real TCP segments."""

    @classmethod
    def setUpClass(cls):
        cls.server = start_server(cls)

    def run_case(self, segments, expected, gap=0.05):
        with self.server.client() as c:
            c.greeting()
            c.send_segments(segments, gap)
            got = [c.read_reply() for _ in expected]
            # The next reply must be the marker's: nothing extra (e.g. a Telnet answer) came first.
            c.send(b"\r\nNOOP\r\n")
            marker = c.read_reply() + c.read_reply()
            return got, marker

    def test_cases(self):
        long300 = "A" * 300
        cases = [
            ("split over segments", [b"NO", b"O", b"P", b"\r\n"], [[NOOP_OK]]),
            ("CR in its own segment", [b"NOOP", b"\r", b"\n"], [[NOOP_OK]]),
            ("two lines in one segment", [b"NOOP\r\nSYST\r\n"], [[NOOP_OK], [NOT_LOGGED_IN]]),
            ("three lines across segment ends", [b"NOOP\r\nSY", b"ST\r\nAC", b"CT\r\n"],
             [[NOOP_OK], [NOT_LOGGED_IN], ["502 ACCT not implemented."]]),
            ("CR alone ends a line", [b"NOOP\rSYST\r"], [[NOOP_OK], [NOT_LOGGED_IN]]),
            ("LF does not end a line", [b"NOOP\nNOOP\n\r\n"], [[unknown("NOOPNOOP")]]),
            ("controls, tab, NUL and DEL dropped", [b"N\x00O\tO\x01P\x7f\r\n"], [[NOOP_OK]]),
            ("high bytes kept", [b"NOOP\x80\xfe\r\n"], [[unknown("NOOP\x80\xfe")]]),
            ("UTF-8 kept", ["NOOP Grüße".encode() + b"\r\n"], [[unknown("NOOP Grüße".encode().decode("latin-1"))]]),
            ("255 bytes of UTF-8 fit", [("B" + "ä" * 127 + "\r\n").encode()],
             [[unknown(("B" + "ä" * 127).encode().decode("latin-1"))]]),
            ("256 bytes of UTF-8 overflow", [("ä" * 128 + "\r\n").encode()], [["500 Buffer overflow"]]),
            ("255 characters fit", ["B" * 255 + "\r\n"], [[unknown("B" * 255)]]),
            ("256 characters overflow", ["B" * 256 + "\r\n"], [["500 Buffer overflow"]]),
            ("300 characters then a line", [long300 + "\r\nNOOP\r\n"], [["500 Buffer overflow"], [NOOP_OK]]),
            ("300 characters over segments", [long300[:100], long300[100:], b"\r\n", b"NOOP\r\n"],
             [["500 Buffer overflow"], [NOOP_OK]]),
            ("interrupt and data mark before ABOR", [b(IAC, IP, IAC, DM, "ABOR\r\n")], [[NOT_LOGGED_IN]]),
            ("option requests never answered", [b(IAC, WILL, 1, IAC, DO, 3, IAC, WONT, 5, IAC, DONT, 24, "NOOP\r\n")],
             [[NOOP_OK]]),
            ("IAC last byte of a segment", [b("NO", IAC), b(DO, 1, "OP\r\n")], [[NOOP_OK]]),
            ("IAC WILL at a segment end", [b("NO", IAC, WILL), b(1, "OP\r\n")], [[NOOP_OK]]),
            ("IAC IP split", [b("NO", IAC), b(IP, "OP\r\n")], [[NOOP_OK]]),
            ("IAC IAC is one byte 255", [b("NO", IAC, IAC, "OP\r\n")], [[unknown("NO\xffOP")]]),
            ("IAC IAC split over segments", [b("NO", IAC), b(IAC, "OP\r\n")], [[unknown("NO\xffOP")]]),
            ("subnegotiation swallows its bytes", [b(IAC, SB, 24, "SYST\r\n", IAC, SE, "NOOP\r\n")], [[NOOP_OK]]),
            ("Telnet bytes do not count toward 255", [b(*([IAC, DO, 1] * 100), "C" * 255, "\r\n")],
             [[unknown("C" * 255)]]),
        ]
        for name, segments, expected in cases:
            with self.subTest(name):
                got, marker = self.run_case(segments, expected)
                self.assertEqual(got, expected)
                self.assertEqual(marker, [unknown(""), NOOP_OK])

    def test_nothing_handled_before_carriage_return(self):
        with self.server.client() as c:
            c.greeting()
            c.send(b"NOOP")
            self.assertTrue(c.silent_for(0.3))
            c.send(b"\n")
            self.assertTrue(c.silent_for(0.3))
            c.send(b"\r")
            self.assertEqual(c.read_reply(), [NOOP_OK])

    def test_lines_before_a_half_close_are_answered(self):
        with self.server.client() as c:
            c.greeting()
            c.send(b"NOOP\r\nSYST\r\nFOO\r\nNOO")
            c.sock.shutdown(socket.SHUT_WR)
            rest = c.wait_eof(10)
        self.assertEqual(rest, f"{NOOP_OK}\r\n{NOT_LOGGED_IN}\r\n{unknown('FOO')}\r\n".encode())


class IdleTimeout(unittest.TestCase):
    LIMIT = 1
    # The check runs on a 5-second tick and compares whole seconds: limit + 1 + tick + slack.
    BOUND = LIMIT + 1 + 5 + 4

    def setUp(self):
        self.server = start_server(self, settings={"Timeout": self.LIMIT})

    TIMEOUT_REPLY = f"421 Timeout ({LIMIT} seconds): closing connection."

    def test_idle_session_is_closed(self):
        with self.server.client() as idle, self.server.client() as active:
            idle.greeting()
            start = time.monotonic()
            active.greeting()
            # The active session sends a command every 0.3 s for longer than one tick and must
            # survive; meanwhile note when the idle session's reply arrives.
            arrived = None
            while time.monotonic() < start + 8:
                self.assertEqual(active.command("NOOP"), [NOOP_OK])
                if select.select([idle.sock], [], [], 0.3)[0] and arrived is None:
                    arrived = time.monotonic()
            self.assertIsNotNone(arrived, "no reply to the idle session within 8 s")
            self.assertGreater(arrived - start, self.LIMIT - 0.25)  # not before the limit
            self.assertEqual(idle.read_reply(), [self.TIMEOUT_REPLY])
            self.assertEqual(idle.wait_eof(5), b"")

            self.assertEqual(active.command("NOOP"), [NOOP_OK])
            since = time.monotonic()
            self.assertEqual(active.read_reply(timeout=self.BOUND), [self.TIMEOUT_REPLY])
            self.assertLess(time.monotonic() - since, self.BOUND)
            self.assertEqual(active.wait_eof(5), b"")


class SecondCopy(unittest.TestCase):
    def setUp(self):
        self.first = start_server(self)

    def second(self, args) -> BorvaneServer:
        copy = BorvaneServer(args=args, config_home=self.first.config_home, wait_listen=False).start()
        self.addCleanup(copy.close)
        return copy

    def test_second_copy_exits_and_first_keeps_serving(self):
        session = self.first.ftp()
        self.addCleanup(session.close)
        for args in ([], ["-s"], ["-S"]):
            with self.subTest(args=args):
                copy = self.second(args)
                self.assertEqual(copy.wait(10), 0, copy.stderr())
                self.assertEqual(copy.stderr(), "Borvane is already running; its window was asked to show.\n")
                self.assertIsNone(self.first.returncode, self.first.stderr())
                self.assertEqual(session.voidcmd("NOOP"), NOOP_OK)
                with self.first.ftp() as fresh:
                    self.assertEqual(fresh.voidcmd("NOOP"), NOOP_OK)
        self.assertTrue(self.first.listens())

    def test_copy_after_a_killed_first_copy_serves(self):
        # A killed copy leaves its socket file behind; the lock goes with the process.
        self.first.proc.kill()
        self.first.wait(10)
        self.assertTrue(list(self.first.settings_dir.glob("*.sock")))
        again = BorvaneServer(config_home=self.first.config_home).start()
        self.addCleanup(again.close)
        self.assertEqual(again.port, self.first.port)
        with again.ftp() as ftp:
            self.assertEqual(ftp.voidcmd("NOOP"), NOOP_OK)
        copy = self.second([])
        self.assertEqual(copy.wait(10), 0, copy.stderr())
        self.assertIsNone(again.returncode)

    def test_second_copy_sends_show_window_message(self):
        # Learn where the first copy keeps its lock and socket, then play the first copy ourselves.
        sockets = list(self.first.settings_dir.glob("*.sock"))
        locks = list(self.first.settings_dir.glob("*.lock"))
        self.assertEqual((len(sockets), len(locks)), (1, 1), list(self.first.settings_dir.iterdir()))
        self.assertEqual(self.first.stop(), 0)
        with open(locks[0], "r+") as lock, socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as listener:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            sockets[0].unlink(missing_ok=True)
            listener.bind(str(sockets[0]))
            listener.listen(1)
            listener.settimeout(10)
            copy = self.second([])
            peer, _ = listener.accept()
            with peer:
                peer.settimeout(10)
                data = b""
                while not data.endswith(b"\n"):
                    chunk = peer.recv(64)
                    if not chunk:
                        break
                    data += chunk
            self.assertEqual(data, b"1041\n")
            self.assertEqual(copy.wait(10), 0, copy.stderr())
            self.assertFalse(copy.listens())


SHUTTING_DOWN = b"421 Server shutting down.\r\n"


class StopSignal(unittest.TestCase):
    QUESTION = "There are still users connected.  Really exit?"

    def run_case(self, args, sig, sessions, repeat_until_exit=False):
        server = start_server(self, args=args)
        clients = []
        for _ in range(sessions):
            c = server.client()
            self.addCleanup(c.close)
            c.greeting()
            self.assertEqual(c.command("NOOP"), [NOOP_OK])
            clients.append(c)
        server.send_signal(sig)
        # Further stop requests while the exit is pending must be ignored, up to the very end.
        deadline = time.monotonic() + 10
        while repeat_until_exit and server.returncode is None and time.monotonic() < deadline:
            time.sleep(0.0005)
            server.send_signal(sig)
        # Each client is told before its connection closes.
        for c in clients:
            self.assertEqual(c.wait_eof(10), SHUTTING_DOWN)
        self.assertEqual(server.wait(15), 0, server.stderr())
        return server.stderr()

    def test_service_with_live_sessions(self):
        for sig in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(sig=sig.name):
                err = self.run_case(["-s"], sig, sessions=3)
                pos = [err.find(t) for t in ("BORVANE: service RUNNING", "BORVANE: service STOP_PENDING",
                                             self.QUESTION, "BORVANE: service STOPPED")]
                self.assertTrue(all(p >= 0 for p in pos) and pos == sorted(pos), err)
                self.assertIn("STOP_PENDING (exit code 0, wait hint 10000 ms)", err)

    def test_service_without_sessions(self):
        err = self.run_case(["-s"], signal.SIGTERM, sessions=0)
        self.assertNotIn(self.QUESTION, err)
        self.assertLess(err.find("STOP_PENDING"), err.find("STOPPED"), err)
        self.assertNotEqual(err.find("STOP_PENDING"), -1, err)

    def test_stop_requested_again_while_stopping(self):
        err = self.run_case(["-s"], signal.SIGTERM, sessions=2, repeat_until_exit=True)
        self.assertEqual(err.count("BORVANE: service STOPPED"), 1, err)
        self.assertEqual(err.count(self.QUESTION), 1, err)

    def test_real_clients_are_told_even_mid_download(self):
        server = start_server(self)
        seed = Seed(server.sql)
        alice = seed.user("alice", "pw")
        pub = seed.directory(alice.root, "pub", server.tmp / "pub", owner=alice)
        size = 1 << 30  # sparse: far more than the sockets' buffers hold
        with open(server.tmp / "pub" / "big.bin", "wb") as f:
            f.truncate(size)
        seed.file(pub, "big.bin", None, owner=alice, size=size)
        idle, busy = server.ftp(), server.ftp()
        for ftp in (idle, busy):
            self.addCleanup(ftp.close)
            ftp.login("alice", "pw")
        data = busy.transfercmd("RETR pub/big.bin")
        self.addCleanup(data.close)
        data.settimeout(10)
        received = len(data.recv(65536))
        self.assertGreater(received, 0)  # the download runs, and waits for us to read on

        server.send_signal(signal.SIGTERM)
        # The idle client hears it without asking.
        with self.assertRaises(ftplib.error_temp) as told:
            idle.getresp()
        self.assertEqual(str(told.exception), SHUTTING_DOWN.decode().strip())
        # The download is cut short, and its client hears why.
        while chunk := data.recv(1 << 20):
            received += len(chunk)
        self.assertLess(received, size)
        with self.assertRaises(ftplib.error_temp) as told:
            busy.voidresp()
        self.assertEqual(str(told.exception), SHUTTING_DOWN.decode().strip())
        self.assertEqual(server.wait(15), 0, server.stderr())

    def test_interactive_headless_with_live_sessions(self):
        # Only exactly "-s" selects service mode.
        for args, sig in (([], signal.SIGTERM), ([], signal.SIGINT), (["-S"], signal.SIGTERM),
                          (["-s", "x"], signal.SIGTERM), (["x", "-s"], signal.SIGTERM)):
            with self.subTest(args=args, sig=sig.name):
                err = self.run_case(args, sig, sessions=2)
                self.assertIn(self.QUESTION, err)
                self.assertNotIn("BORVANE: service", err)


# ---- bad input -------------------------------------------------------------------------

EXACT = {"ABOR", "ACCT", "APPE", "CDUP", "HELP", "LIST", "MAIL", "MDTM", "MLFL", "MRCP", "MRSQ", "MSAM",
         "MSND", "MSOM", "NLST", "NOOP", "PASV", "PWD", "QUIT", "REIN", "REST", "SIZE", "STAT", "STOU",
         "SMNT", "SYST", "XCUP", "XPWD"}
PREFIX = {"ALLO", "CWD", "DELE", "HELP", "LIST", "MKD", "MODE", "NLST", "PASS", "PORT", "RETR", "RMD",
          "RNFR", "RNTO", "SITE", "STAT", "STOR", "STRU", "TYPE", "USER", "XCWD", "XMKD", "XRMD", "REST"}


def model_lines(data: bytes) -> list[tuple[bool, str]]:
    """The line splitting rules applied to a whole stream: (overflowed, line) per carriage return."""
    out, line, overflow, sub, i, n = [], [], False, False, 0, len(data)
    while i < n:
        c = data[i]
        if c == IAC:
            if i + 1 >= n:
                break
            cmd = data[i + 1]
            if cmd == IAC:  # one data byte 255
                i += 2
                if not sub:
                    if len(line) < 255:
                        line.append(chr(IAC))
                    else:
                        overflow = True
                continue
            if cmd == SB:
                sub = True
            elif cmd == SE:
                sub = False
            if WILL <= cmd <= DONT:
                if n - i == 2:
                    break
                i += 3
            else:
                i += 2
            continue
        i += 1
        if sub:
            continue
        if 0x20 <= c <= 0x7E or c >= 0x80:
            if len(line) < 255:
                line.append(chr(c))
            else:
                overflow = True
        elif c == 0x0D:
            out.append((overflow, "".join(line)))
            line, overflow = [], False
    return out


def ascii_upper(line: str) -> str:
    """Upper case as the server compares verbs: ASCII letters only ("ß" stays itself)."""
    return line.encode("latin-1").upper().decode("latin-1")


def is_table_verb(line: str) -> bool:
    up = ascii_upper(line)
    return up in EXACT or any(up.startswith(v + " ") for v in PREFIX)


def random_stream(rng: random.Random, size: int, cr_weight: float) -> bytes:
    """Bytes weighted toward what exercises the reader: letters, line ends, IAC and high bytes.
    A small cr_weight makes long lines, so some overflow."""
    pools = [(range(256), 5), (b"NOPQSTUVWXYZ ", 3), (b"\r", cr_weight), (b"\n", 1), (bytes([IAC]), 1),
             (bytes([SB, SE, WILL, DO, IP, DM]), 1)]
    choices = rng.choices([p for p, _ in pools], [w for _, w in pools], k=size)
    return bytes(rng.choice(p) for p in choices)


# Clients in flight at once in the bad-input tests.
PARALLEL = 16

# Ends any Telnet command cut at the end of a stream and any subnegotiation, then ends the line.
RESYNC = bytes([IAC, SE, IAC, SE]) + b"\r"


class BadInput(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = start_server(cls, settings={"Timeout": 600})
        before = cls.server.threads(ignore_pooled=True)
        with cls.server.client() as c:  # warm-up: anything started lazily by a first session
            c.greeting()
            c.command("NOOP")
        cls.baseline = cls.server.wait_threads(before, 5, ignore_pooled=True)
        cls.baseline_sockets = cls.server.open_fds(sockets_only=True)

    def tearDown(self):
        self.assertIsNone(self.server.returncode, self.server.stderr())
        self.assertEqual(self.server.wait_threads(self.baseline, 10, ignore_pooled=True), self.baseline,
                         f"leaked threads: {sorted(self.server.thread_names())}")
        self.assertEqual(self.server.wait_fds(self.baseline_sockets, 5, sockets_only=True), self.baseline_sockets,
                         "leaked sockets")
        with self.server.client() as c:
            c.greeting()
            self.assertEqual(c.command("NOOP"), [NOOP_OK])

    def random_session(self, seed: int) -> None:
        data = random_stream(random.Random(seed), 16384, 1 if seed % 2 else 0.01) + RESYNC + b"NOOP\r\n"
        expected = model_lines(data)
        with self.server.client(timeout=15) as c:
            c.greeting()
            for pos in range(0, len(data), 1000):  # segments of many sizes end up at the server
                c.send(data[pos:pos + 1000])
            for overflow, line in expected:
                reply = c.read_reply()
                if overflow:
                    self.assertEqual(reply, ["500 Buffer overflow"], f"seed {seed}")
                elif ascii_upper(line) == "QUIT":
                    self.assertEqual(reply, ["221 Goodbye."])
                    return
                elif is_table_verb(line):
                    self.assertRegex(reply[-1], r"^\d{3} ", f"seed {seed}: {line!r}")
                else:
                    self.assertEqual(reply, [unknown(line)], f"seed {seed}")
            self.assertEqual(expected[-1], (False, "NOOP"))
            self.assertTrue(c.silent_for(0.2))

    def test_random_bytes_match_the_line_rules(self):
        with concurrent.futures.ThreadPoolExecutor(PARALLEL) as pool:
            for f in [pool.submit(self.random_session, seed) for seed in range(1, 17)]:
                f.result()

    def test_floods(self):
        cases = [
            ("NULs", b"\x00" * 65536 + b"\r\n", [unknown("")]),
            ("high bytes", bytes(range(128, 255)) * 400 + b"\r\nNOOP\r\n", ["500 Buffer overflow", NOOP_OK]),
            ("LF-only lines", b"NOOP\n" * 1000 + b"\r\n", ["500 Buffer overflow"]),
            ("many short lines", b"NOOP\r\n" * 2000, [NOOP_OK] * 2000),
            ("endless option requests", bytes([IAC, DO, 1]) * 20000 + b"NOOP\r\n", [NOOP_OK]),
            ("unclosed subnegotiation", bytes([IAC, SB]) + b"NOOP\r\n" * 1000 + bytes([IAC, SE]) + b"NOOP\r\n",
             [NOOP_OK]),
        ]
        for name, data, expected in cases:
            with self.subTest(name), self.server.client(timeout=15) as c:
                c.greeting()
                c.send(data)
                for want in expected:
                    self.assertEqual(c.read_reply(), [want])
                self.assertTrue(c.silent_for(0.2))

    def test_quit_behind_a_full_output_queue(self):
        # What is still queued when the session ends is dropped; the end must not wait for it.
        with self.server.client() as c:
            c.greeting()
            c.send(b"STAT\r\n" * 20000 + b"QUIT\r\nNOOP\r\n")
            time.sleep(1)
            data = c.wait_eof(15)
        lines = data.split(b"\r\n")[:-1]  # the last piece may be cut short
        self.assertGreater(len(lines), 0)
        stat_line = re.compile(rb"211-Server Status:|   .*|211 End of status\.|221 Goodbye\.")
        bad = [line for line in lines if not stat_line.fullmatch(line)]
        self.assertEqual(bad, [])
        self.assertNotIn(NOOP_OK.encode(), data)

    def test_one_thread_per_session(self):
        count = 60
        clients = []
        try:
            for _ in range(count):
                c = self.server.client()
                clients.append(c)
                c.greeting()
            self.assertEqual(self.server.threads(ignore_pooled=True), self.baseline + count)
            for c in clients:
                self.assertEqual(c.command("NOOP"), [NOOP_OK])
            for c in clients:
                self.assertEqual(c.command("QUIT"), ["221 Goodbye."])
        finally:
            for c in clients:
                c.close()

    def test_clients_dropping_mid_line(self):
        def linger_reset(s: socket.socket) -> None:
            s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))

        cases = [
            ("close before greeting", False, b"", None),
            ("half a command", True, b"NOOP", None),
            ("line without CR", True, b"X" * 200, None),
            ("overflowing line", True, b"Y" * 400, None),
            ("IAC cut", True, bytes([IAC]), None),
            ("IAC WILL cut", True, bytes([IAC, WILL]), None),
            ("inside subnegotiation", True, bytes([IAC, SB, 1, 2]), None),
            ("reset mid-line", True, b"NOOP\r\nNO", linger_reset),
            # Replies the client never reads: the server's sends fail after the reset.
            ("unread replies then reset", True, b"NOOP\r\n" * 5000, linger_reset),
            ("unread replies then close", False, b"STAT\r\n" * 2000, None),
        ]

        def drop(case):
            _, read_greeting, data, before_close = case
            with self.server.client() as c:
                if read_greeting:
                    c.greeting()
                if data:
                    c.send(data)
                if before_close:
                    before_close(c.sock)

        with concurrent.futures.ThreadPoolExecutor(PARALLEL) as pool:
            list(pool.map(drop, cases * 5))
        # Every dropped session ends: no thread stays behind (tearDown checks the count).


if __name__ == "__main__":
    unittest.main()
