"""FTPS: TLS on the control and data connections, against real clients (curl, lftp, Python's
ftplib) and raw sockets. FtpsCases runs here on SQLite and in test_ftps_pg on PostgreSQL; the
TlsRequired levels, the unconfigured server, start-up refusals and broken handshakes need no
second database and run here only."""

from __future__ import annotations

import ftplib
import io
import os
import random
import socket
import ssl
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from borvane_server import LOOPBACK, BorvaneServer, free_port
from seed import Seed
from tls_support import ResumingFTP, client_context, data_connection, make_certificate, secure
from transfer_support import sha, sha_file

CLIENT_TIMEOUT = 60
MIB = 1 << 20
UNKNOWN = "500 '{}': Unknown command"
COMPLETE = "226 Transfer Complete.  Data connection closed."
REFUSED_DATA = "425 Can't open data connection."

_cert_dir = Path(tempfile.mkdtemp(prefix="borvane-tls-"))
CERT, KEY = make_certificate(_cert_dir)


def tls_settings(**more) -> dict:
    return {"TlsCertificate": str(CERT), "TlsKey": str(KEY), **more}


def payload(size: int, seed: int) -> bytes:
    return random.Random(seed).randbytes(size)


class FtpsCases:
    """Mixed into a TestCase whose setUpClass starts cls.server with tls_settings() (and
    TlsImplicitPort cls.implicit_port), sets cls.seed and calls cls.build_world()."""

    server: BorvaneServer
    seed: Seed
    implicit_port: int

    @classmethod
    def build_world(cls):
        cls.staff = cls.seed.group("staff")
        cls.seed.grant(cls.staff, "WHO")
        cls.alice = cls.seed.user("alice", "wonder", group=cls.staff)
        cls.home = cls.server.tmp / "home"
        cls.home.mkdir()
        cls.seed.update("Files", cls.alice.root, Path=str(cls.home))
        cls.work = cls.server.tmp / "local"
        cls.work.mkdir()
        cls.url = f"ftp://{LOOPBACK}:{cls.server.port}"

    def folder(self, name: str, files: dict[str, bytes] | None = None) -> Path:
        """A folder of alice's, with files written and recorded."""
        path = self.home / name
        folder_id = self.seed.directory(self.alice.root, name, path, owner=self.alice, mode="rwx------")
        for file_name, content in (files or {}).items():
            self.seed.file(folder_id, file_name, content, owner=self.alice)
        return path

    def run_client(self, args: list[str]) -> subprocess.CompletedProcess:
        done = subprocess.run(args, capture_output=True, text=True, timeout=CLIENT_TIMEOUT, cwd=self.work,
                              env={**os.environ, "HOME": str(self.work)})
        self.assertEqual(done.returncode, 0, f"{args[0]} failed:\n{done.stdout}\n{done.stderr}")
        return done

    def curl(self, *args: str) -> subprocess.CompletedProcess:
        return self.run_client(["curl", "-sS", "--max-time", "30", "--cacert", str(CERT), "--user", "alice:wonder",
                                *args])

    def resuming(self, passive: bool = True) -> ResumingFTP:
        ftp = ResumingFTP(context=client_context(CERT), timeout=10)
        self.addCleanup(ftp.close)
        ftp.connect(LOOPBACK, self.server.port)
        ftp.auth()
        ftp.login("alice", "wonder")
        ftp.prot_p()
        ftp.set_pasv(passive)
        return ftp

    # ---- curl ----------------------------------------------------------------------------

    def test_curl_ssl_reqd_upload_download_list(self):
        folder = self.folder("curl")
        up = self.work / "curl-up.bin"
        up.write_bytes(payload(3 * MIB + 17, 1))
        digest = sha_file(up)
        base = f"{self.url}/curl"
        sent = self.curl("-v", "--ssl-reqd", "-T", str(up), f"{base}/up.bin")
        # Control and data both went through TLS, the data connection resuming the session.
        self.assertIn("< 200 Protection level set to Private.", sent.stderr)
        self.assertIn("SSL re-using session ID", sent.stderr)
        self.assertEqual(sha_file(folder / "up.bin"), digest)
        down = self.work / "curl-down.bin"
        self.curl("--ssl-reqd", "-o", str(down), f"{base}/up.bin")
        self.assertEqual(sha_file(down), digest)
        listing = self.curl("--ssl-reqd", f"{base}/").stdout.splitlines()
        self.assertEqual(len(listing), 1, listing)
        self.assertRegex(listing[0], rf"^-rw-r--r-- +1 +alice +staff +{3 * MIB + 17} .* up\.bin$")
        self.assertEqual(self.curl("--ssl-reqd", "--list-only", f"{base}/").stdout.split(), ["up.bin"])

    def test_curl_port_with_secured_login(self):
        # Debian 12's curl (7.88) speaks no TLS on an active data connection (fixed upstream in
        # 8.0), so PORT is driven with a secured control connection and clear data; ftplib and
        # lftp cover PORT under PROT P.
        folder = self.folder("curl-port")
        up = self.work / "port-up.bin"
        up.write_bytes(payload(700_000, 2))
        base = f"{self.url}/curl-port"
        port = ["--ftp-ssl-control", "--ftp-port", LOOPBACK, "--disable-eprt"]
        sent = self.curl("-v", *port, "-T", str(up), f"{base}/up.bin")
        self.assertIn("< 234 AUTH SSL successful.", sent.stderr)
        self.assertIn("< 200 PORT Command successful.", sent.stderr)
        self.assertEqual(sha_file(folder / "up.bin"), sha_file(up))
        down = self.work / "port-down.bin"
        self.curl(*port, "-o", str(down), f"{base}/up.bin")
        self.assertEqual(sha_file(down), sha_file(up))
        self.assertEqual(self.curl(*port, "--list-only", f"{base}/").stdout.split(), ["up.bin"])

    def test_implicit_tls_with_ftps_urls(self):
        folder = self.folder("implicit")
        up = self.work / "implicit-up.bin"
        up.write_bytes(payload(1 * MIB + 3, 3))
        base = f"ftps://{LOOPBACK}:{self.implicit_port}/implicit"
        sent = self.curl("-v", "-T", str(up), f"{base}/up.bin")
        # The greeting itself came over TLS: no AUTH was asked for.
        self.assertNotIn("> AUTH", sent.stderr)
        self.assertRegex(sent.stderr, r"SSL connection using TLSv1\.[23]")
        self.assertEqual(sha_file(folder / "up.bin"), sha_file(up))
        down = self.work / "implicit-down.bin"
        self.curl("-o", str(down), f"{base}/up.bin")
        self.assertEqual(sha_file(down), sha_file(up))
        self.assertEqual(self.curl("--list-only", f"{base}/").stdout.split(), ["up.bin"])

    # ---- lftp ----------------------------------------------------------------------------

    def test_lftp_mirror_both_ways_passive_and_active(self):
        self.folder("lftp")
        local = self.work / "lftp-up"
        (local / "sub" / "deeper").mkdir(parents=True)
        (local / "a.txt").write_bytes(b"alpha\n")
        (local / "sub" / "b.bin").write_bytes(payload(2 * MIB + 5, 4))
        (local / "sub" / "deeper" / "c.bin").write_bytes(payload(70_001, 5))
        (local / "sub" / "deeper" / "empty.txt").write_bytes(b"")
        expected = {p.relative_to(local).as_posix(): sha_file(p) for p in local.rglob("*") if p.is_file()}
        for passive in ("on", "off"):
            with self.subTest(passive=passive):
                copy = self.work / f"lftp-down-{passive}"
                done = self.run_client(["lftp", "-d", "-c",
                                        "set ftp:ssl-force true; set ftp:ssl-protect-data true; "
                                        f"set ssl:ca-file {CERT}; set ftp:passive-mode {passive}; "
                                        "set net:max-retries 1; set net:timeout 10; set cmd:fail-exit yes; "
                                        f"open -u alice,wonder {self.url}; cd /lftp; "
                                        f"mirror -R {local} tree-{passive}; mirror tree-{passive} {copy}; quit"])
                self.assertIn("<--- 200 Protection level set to Private.", done.stderr)
                self.assertIn("PORT" if passive == "off" else "PASV", done.stderr)
                got = {p.relative_to(copy).as_posix(): sha_file(p) for p in copy.rglob("*") if p.is_file()}
                self.assertEqual(got, expected)
                on_server = self.home / "lftp" / f"tree-{passive}"
                self.assertEqual({p.relative_to(on_server).as_posix(): sha_file(p)
                                  for p in on_server.rglob("*") if p.is_file()}, expected)

    # ---- ftplib --------------------------------------------------------------------------

    def test_ftplib_prot_p_passive_and_active(self):
        self.folder("ftplib")
        data = payload(5 * MIB + 1, 6)
        for passive in (True, False):
            with self.subTest(passive=passive):
                ftp = self.resuming(passive)
                name = f"ftplib/{'pasv' if passive else 'port'}.bin"
                self.assertEqual(ftp.storbinary(f"STOR {name}", io.BytesIO(data)),
                                 "226 Transfer Complete.  Data connection closed.")
                got = io.BytesIO()
                ftp.retrbinary(f"RETR {name}", got.write)
                self.assertEqual(sha(got.getvalue()), sha(data))
                lines = []
                ftp.retrlines("LIST ftplib", lines.append)
                self.assertIn(name.split("/")[1], " ".join(lines))
                ftp.quit()

    def refused_reply(self, ftp: ftplib.FTP, transfer) -> str:
        """Runs a transfer that must fail, and returns the control connection's final reply."""
        with self.assertRaises((OSError, ftplib.Error)) as caught:
            transfer()
        if isinstance(caught.exception, ftplib.Error):
            return str(caught.exception)
        with self.assertRaises(ftplib.Error) as reply:
            ftp.getresp()
        return str(reply.exception)

    def test_data_connection_without_session_reuse_refused(self):
        folder = self.folder("noreuse")
        for passive in (True, False):
            with self.subTest(passive=passive):
                # ftplib as it comes: each data connection starts a session of its own.
                ftp = ftplib.FTP_TLS(context=client_context(CERT), timeout=10)
                self.addCleanup(ftp.close)
                ftp.connect(LOOPBACK, self.server.port)
                ftp.auth()
                ftp.login("alice", "wonder")
                ftp.prot_p()
                ftp.set_pasv(passive)
                target = f"noreuse/new-{passive}.bin"
                reply = self.refused_reply(ftp, lambda: ftp.storbinary(f"STOR {target}", io.BytesIO(b"y" * 300_000)))
                self.assertEqual(reply, REFUSED_DATA)
                written = folder / f"new-{passive}.bin"
                self.assertTrue(not written.exists() or written.stat().st_size == 0)
                # The session goes on.
                self.assertEqual(ftp.voidcmd("NOOP"), "200 NOOP command successful.")

    def test_another_connections_session_refused(self):
        self.folder("foreign", {"secret.txt": b"only alice's own data connection may read this\n"})
        owner = self.resuming()
        got = io.BytesIO()
        owner.retrbinary("RETR foreign/secret.txt", got.write)
        self.assertIn(b"only alice", got.getvalue())

        class Borrowing(ftplib.FTP_TLS):
            # Offers the other control connection's session on its data connections.
            def ntransfercmd(inner, cmd, rest=None):
                conn, size = ftplib.FTP.ntransfercmd(inner, cmd, rest)
                return inner.context.wrap_socket(conn, server_hostname=inner.host, session=owner.sock.session), size

        thief = Borrowing(context=owner.context, timeout=10)
        self.addCleanup(thief.close)
        thief.connect(LOOPBACK, self.server.port)
        thief.auth()
        thief.login("alice", "wonder")
        thief.prot_p()
        stolen = io.BytesIO()
        reply = self.refused_reply(thief, lambda: thief.retrbinary("RETR foreign/secret.txt", stolen.write))
        self.assertEqual(reply, REFUSED_DATA)
        self.assertEqual(stolen.getvalue(), b"")

    def test_secured_downloads_cut_short_leave_nothing_behind(self):
        self.folder("cut", {"big.bin": payload(24 * MIB, 8)})
        start = self.server.open_fds(sockets_only=True)
        for way in ("ABOR", "data closed", "QUIT", "both closed"):
            with self.subTest(way=way):
                ftp = self.resuming()
                conn = ftp.transfercmd("RETR cut/big.bin")
                self.assertGreater(len(conn.recv(65536)), 0)
                if way == "ABOR":
                    ftp.sock.sendall(b"ABOR\r\n")
                    self.assertEqual(ftp.getline(), "226 Data connection closed.")
                    conn.close()
                    self.assertEqual(ftp.voidcmd("NOOP"), "200 NOOP command successful.")
                elif way == "data closed":
                    conn.close()
                    self.assertIn(ftp.getline(), (COMPLETE, "426 Connection closed.  Transfer aborted."))
                elif way == "QUIT":
                    ftp.sock.sendall(b"QUIT\r\n")
                    self.assertEqual(ftp.getline(), "221 Goodbye.")
                    conn.close()
                conn.close()
                ftp.close()
        self.assertLessEqual(self.server.wait_fds(start, 15, sockets_only=True), start)
        self.assertIsNone(self.server.returncode)

    # ---- raw connections -----------------------------------------------------------------

    def secured_login(self):
        c = self.server.client()
        self.addCleanup(c.close)
        c.greeting()
        self.assertEqual(secure(c, client_context(CERT)), ["234 AUTH TLS successful."])
        self.assertTrue(c.command("USER alice")[-1].startswith("331"))
        self.assertTrue(c.command("PASS wonder")[-1].startswith("230"))
        return c

    def test_plain_data_connection_under_prot_p_refused(self):
        folder = self.folder("plain", {"listed.txt": b"z"})
        c = self.secured_login()
        self.assertEqual(c.command("PBSZ 0"), ["200 PBSZ 0 successful."])
        self.assertEqual(c.command("PROT P"), ["200 Protection level set to Private."])
        # An upload that sends its bytes in the clear: they are no ClientHello.
        data = data_connection(c)
        self.assertEqual(c.command("STOR plain/clear.bin"), ["150 File status OK.  Opening data connection."])
        try:
            data.sendall(b"plain bytes, not a handshake\r\n" * 100)
        except OSError:
            pass  # reset already
        data.close()
        self.assertEqual(c.read_reply(), [REFUSED_DATA])
        self.assertTrue(not (folder / "clear.bin").exists() or (folder / "clear.bin").stat().st_size == 0)
        # A listing read in the clear: nothing readable arrives, and the refusal follows the close.
        data = data_connection(c)
        c.send("LIST plain\r\n")
        self.assertEqual(c.read_reply(), ["150 File status OK.  Opening data connection."])
        data.settimeout(1.0)
        try:
            received = data.recv(4096)
        except socket.timeout:
            received = b""
        self.assertNotIn(b"listed.txt", received)
        data.close()
        self.assertEqual(c.read_reply(), [REFUSED_DATA])
        self.assertEqual(c.command("NOOP"), ["200 NOOP command successful."])

    def test_security_command_replies(self):
        c = self.server.client()
        self.addCleanup(c.close)
        c.greeting()
        for line, reply in (("PBSZ 0", "503 PBSZ needs a secured control connection."),
                            ("PROT P", "503 PROT needs a secured control connection."),
                            ("AUTH KERBEROS_V4", "504 AUTH KERBEROS_V4 not supported.")):
            with self.subTest(line=line):
                self.assertEqual(c.command(line), [reply])
        self.assertEqual(secure(c, client_context(CERT), "tls"), ["234 AUTH TLS successful."])
        for line, reply in (("PROT P", "503 PBSZ first."),
                            ("PBSZ 16384", "200 PBSZ=0"),
                            ("PBSZ 0", "200 PBSZ 0 successful."),
                            ("PROT S", "536 Requested PROT level not supported."),
                            ("PROT E", "536 Requested PROT level not supported."),
                            ("PROT X", "504 PROT X not understood."),
                            ("PROT c", "200 Protection level set to Clear."),
                            ("PROT p", "200 Protection level set to Private."),
                            ("CCC", "534 Request denied for policy reasons."),
                            ("AUTH TLS", "503 The control connection is secured already."),
                            ("NOOP", "200 NOOP command successful.")):
            with self.subTest(line=line):
                self.assertEqual(c.command(line), [reply])

    def test_commands_sent_with_auth_in_the_clear_are_dropped(self):
        c = self.server.client()
        self.addCleanup(c.close)
        c.greeting()
        # A line injected behind AUTH, in the same segment, must not run after the switch.
        c.send("AUTH TLS\r\nUSER alice\r\n")
        self.assertEqual(c.read_reply(), ["234 AUTH TLS successful."])
        c.sock = client_context(CERT).wrap_socket(c.sock, server_hostname=LOOPBACK)
        self.assertEqual(c.command("PASS wonder"), ["503 Bad sequence.  Do 'USER' first."])

    def test_site_who_shows_secured_sessions(self):
        plain = self.server.client()
        self.addCleanup(plain.close)
        plain.greeting()
        self.assertTrue(plain.command("USER anonymous")[-1].startswith("331"))
        c = self.secured_login()
        who = c.command("SITE WHO")
        mine = [line for line in who if " alice " in line + " "]
        guest = [line for line in who if "Anonymous" in line or "Unknown" in line]
        self.assertEqual(len(mine), 1, who)
        self.assertTrue(mine[0].endswith(" TLS"), who)
        self.assertTrue(guest and not any(line.endswith(" TLS") for line in guest), who)


class FtpsSqlite(FtpsCases, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.implicit_port = free_port()
        cls.server = BorvaneServer(settings=tls_settings(TlsImplicitPort=cls.implicit_port)).start()
        cls.addClassCleanup(cls.server.close)
        cls.seed = Seed(cls.server.sql)
        cls.build_world()



class TlsRequiredLevels(unittest.TestCase):
    """Which logins and which data connections each level lets through."""

    # (level, secured, user, reply to USER, reply to a listing with PROT C, with PROT P)
    CASES = (
        (1, False, "alice", "530 TLS required.", None, None),
        (1, False, "anonymous", "331", "226", None),
        (1, True, "alice", "331", "226", "226"),
        (1, True, "anonymous", "331", "226", "226"),
        (2, False, "alice", "530 TLS required.", None, None),
        (2, False, "anonymous", "530 TLS required.", None, None),
        (2, True, "alice", "331", "521 Data connection cannot be opened with this PROT setting.", "226"),
        (2, True, "anonymous", "331", "521 Data connection cannot be opened with this PROT setting.", "226"),
    )

    @classmethod
    def setUpClass(cls):
        cls.servers = {}
        for level in (1, 2):
            server = BorvaneServer(settings=tls_settings(TlsRequired=level)).start()
            cls.addClassCleanup(server.close)
            seed = Seed(server.sql)
            alice = seed.user("alice", "wonder", group=seed.group("staff"))
            home = server.tmp / "home"
            seed.update("Files", alice.root, Path=str(home))
            seed.file(seed.directory(alice.root, "pub", home / "pub", owner=alice, mode="rwxr-xr-x"), "a.txt",
                      b"a", owner=alice, mode="rw-r--r--")
            guest = seed.anonymous()
            guest_home = server.tmp / "guest"
            seed.update("Files", guest.root, Path=str(guest_home))
            seed.file(seed.directory(guest.root, "pub", guest_home / "pub", owner=guest, mode="rwxr-xr-x"),
                      "a.txt", b"a", owner=guest, mode="rw-r--r--")
            cls.servers[level] = server

    def listing(self, c, prot: str | None) -> str:
        if prot:
            self.assertEqual(c.command(f"PROT {prot}")[-1][:3], "200")
        data = data_connection(c)
        self.addCleanup(data.close)
        first = c.command("LIST pub")[-1]
        if not first.startswith("150"):
            return first
        if prot == "P":
            data = c.sock.context.wrap_socket(data, server_hostname=LOOPBACK, session=c.sock.session)
        received = b""
        while chunk := data.recv(65536):
            received += chunk
        data.close()
        self.assertIn(b"a.txt", received)
        return c.read_reply()[-1][:3]

    def test_levels(self):
        for level, secured, user, user_reply, clear, private in self.CASES:
            with self.subTest(level=level, secured=secured, user=user):
                c = self.servers[level].client()
                self.addCleanup(c.close)
                c.greeting()
                if secured:
                    secure(c, client_context(CERT))
                reply = c.command(f"USER {user}")
                self.assertEqual(reply[0][:len(user_reply)], user_reply, reply)
                if user_reply.startswith("530"):
                    # Only that line, and the session goes on: nothing counted as a failed login.
                    self.assertEqual(reply, [user_reply])
                    self.assertTrue(c.silent_for(0.3))
                    self.assertEqual(c.command("PASS wonder"), ["503 Bad sequence.  Do 'USER' first."])
                    self.assertEqual(c.command("NOOP"), ["200 NOOP command successful."])
                    continue
                password = "wonder" if user == "alice" else "guest@example.com"
                self.assertTrue(c.command(f"PASS {password}")[-1].startswith("230"))
                if secured:
                    self.assertEqual(c.command("PBSZ 0"), ["200 PBSZ 0 successful."])
                self.assertEqual(self.listing(c, None), clear)
                if private:
                    self.assertEqual(self.listing(c, "P"), private)
                if level == 2 and secured:
                    self.assertEqual(c.command("PROT C"), ["534 Request denied for policy reasons."])


class WithoutTls(unittest.TestCase):
    def test_nothing_changes_until_configured(self):
        server = BorvaneServer().start()
        self.addCleanup(server.close)
        with server.client() as c:
            c.greeting()
            for line in ("AUTH TLS", "AUTH SSL", "PBSZ 0", "PROT P", "CCC"):
                with self.subTest(line=line):
                    self.assertEqual(c.command(line), [UNKNOWN.format(line)])
            self.assertEqual(c.command("auth tls"), [UNKNOWN.format("auth tls")])
            self.assertEqual(c.command("USER anonymous")[-1][:3], "331")


class WithExtensions(unittest.TestCase):
    def test_feat_lists_the_security_commands_only_with_tls(self):
        for tls, expected in ((True, [" AUTH TLS", " PBSZ", " PROT"]), (False, [])):
            with self.subTest(tls=tls):
                server = BorvaneServer(settings=tls_settings(Extensions=1) if tls else {"Extensions": 1}).start()
                self.addCleanup(server.close)
                with server.client() as c:
                    c.greeting()
                    feat = c.command("FEAT")
                    self.assertEqual(feat[0], "211-Extensions supported:")
                    self.assertEqual([line for line in feat if line.strip().split()[0] in ("AUTH", "PBSZ", "PROT")],
                                     expected)
                    self.assertIn(" EPSV", feat)

    def test_epsv_data_connection_under_prot_p(self):
        server = BorvaneServer(settings=tls_settings(Extensions=1)).start()
        self.addCleanup(server.close)
        seed = Seed(server.sql)
        alice = seed.user("alice", "wonder", group=seed.group("staff"))
        home = server.tmp / "home"
        seed.update("Files", alice.root, Path=str(home))
        data = payload(2 * MIB + 9, 7)
        seed.file(seed.directory(alice.root, "pub", home / "pub", owner=alice, mode="rwxr-xr-x"), "e.bin", data,
                  owner=alice)
        down = server.tmp / "e-down.bin"
        done = subprocess.run(["curl", "-sS", "-v", "--ssl-reqd", "--cacert", str(CERT), "--max-time", "30",
                               "--user", "alice:wonder", "-o", str(down), f"ftp://{LOOPBACK}:{server.port}/pub/e.bin"],
                              capture_output=True, text=True, timeout=CLIENT_TIMEOUT)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("> EPSV", done.stderr)
        self.assertIn("< 200 Protection level set to Private.", done.stderr)
        self.assertEqual(sha_file(down), sha(data))


class RefusedStart(unittest.TestCase):
    def test_bad_files_and_settings_stop_start_up(self):
        folder = Path(tempfile.mkdtemp(prefix="borvane-badtls-"))
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", str(folder)]))
        other_cert, other_key = make_certificate(folder, "other")
        (folder / "garbage.pem").write_text("not a certificate\n")
        missing = folder / "missing.pem"
        cases = (
            ({"TlsCertificate": str(missing), "TlsKey": str(KEY)},
             f'The TLS certificate file "{missing}" cannot be read.'),
            ({"TlsCertificate": str(CERT), "TlsKey": str(missing)}, f'The TLS key file "{missing}" cannot be read.'),
            ({"TlsCertificate": str(folder / "garbage.pem"), "TlsKey": str(KEY)},
             f'The TLS certificate file "{folder / "garbage.pem"}" holds no usable PEM certificate'),
            ({"TlsCertificate": str(CERT), "TlsKey": str(folder / "garbage.pem")},
             f'The TLS key file "{folder / "garbage.pem"}" holds no usable PEM private key'),
            ({"TlsCertificate": str(CERT), "TlsKey": str(other_key)},
             f'The TLS key file "{other_key}" does not match the certificate in "{CERT}".'),
            ({"TlsCertificate": str(CERT)},
             'The "TlsKey" setting is empty: TLS needs both "TlsCertificate" and "TlsKey".'),
            ({"TlsRequired": 1}, 'The "TlsRequired" setting needs "TlsCertificate" and "TlsKey".'),
            ({**tls_settings(), "TlsRequired": 3}, 'The "TlsRequired" setting (3) must be 0, 1 or 2.'),
            ({**tls_settings(), "TlsImplicitPort": 70000},
             'The "TlsImplicitPort" setting (70000) must be 0 or a port from 1 to 65535.'),
        )
        for settings, message in cases:
            with self.subTest(settings=settings):
                server = BorvaneServer(settings=settings, wait_listen=False).start()
                self.addCleanup(server.close)
                self.assertEqual(server.wait(10), 1, server.stderr())
                self.assertTrue(server.stderr().startswith(message), server.stderr())
                self.assertNotIn("listening", server.stderr())


class BrokenHandshakes(unittest.TestCase):
    """Clients that break the handshake: the server stays up and gives back every descriptor."""

    @classmethod
    def setUpClass(cls):
        cls.implicit_port = free_port()
        cls.server = BorvaneServer(settings=tls_settings(TlsImplicitPort=cls.implicit_port)).start()
        cls.addClassCleanup(cls.server.close)
        cls.hello = cls.client_hello()

    @staticmethod
    def client_hello() -> bytes:
        """The first flight of a real client, as bytes."""
        incoming, outgoing = ssl.MemoryBIO(), ssl.MemoryBIO()
        tls = client_context(CERT).wrap_bio(incoming, outgoing, server_hostname=LOOPBACK)
        try:
            tls.do_handshake()
        except ssl.SSLWantReadError:
            pass
        return outgoing.read()

    def explicit(self) -> socket.socket:
        c = self.server.client()
        c.greeting()
        self.assertEqual(c.command("AUTH TLS"), ["234 AUTH TLS successful."])
        return c.sock

    def implicit(self) -> socket.socket:
        return socket.create_connection((LOOPBACK, self.implicit_port), timeout=10)

    def assert_serving(self):
        with self.server.client() as c:
            c.greeting()
            secure(c, client_context(CERT))
            self.assertEqual(c.command("NOOP"), ["200 NOOP command successful."])

    def assert_closed_by_server(self, sock: socket.socket):
        sock.settimeout(10)
        try:
            while sock.recv(65536):
                pass
        except ConnectionResetError:
            pass
        sock.close()

    def test_garbage_and_half_handshakes(self):
        self.assertGreater(len(self.hello), 100)
        start = self.server.open_fds(sockets_only=True)
        for way in ("explicit", "implicit"):
            with self.subTest(way=way, case="garbage"):
                sock = getattr(self, way)()
                sock.sendall(b"GET / HTTP/1.0\r\n\r\n" + os.urandom(300))
                self.assert_closed_by_server(sock)
            with self.subTest(way=way, case="half, then gone"):
                sock = getattr(self, way)()
                sock.sendall(self.hello[:len(self.hello) // 2])
                time.sleep(0.1)
                sock.close()
            with self.subTest(way=way, case="half, then waiting"):
                sock = getattr(self, way)()
                sock.sendall(self.hello[:len(self.hello) // 2])
                # While it waits, others are served.
                self.assert_serving()
                sock.close()
        self.assertLessEqual(self.server.wait_fds(start, 15, sockets_only=True), start)
        self.assert_serving()
        self.assertIsNone(self.server.returncode)

    def test_two_hundred_clients_open_tls_and_drop(self):
        start = self.server.open_fds(sockets_only=True)
        threads = self.server.threads(ignore_pooled=True)
        for i in range(200):
            sock = self.implicit() if i % 2 else self.explicit()
            if i % 4 < 2:
                # Completes the handshake, then drops without a word.
                tls = client_context(CERT).wrap_socket(sock, server_hostname=LOOPBACK)
                tls.close()
            else:
                # Drops right after its ClientHello.
                sock.sendall(self.hello)
                sock.close()
        self.assertLessEqual(self.server.wait_fds(start, 30, sockets_only=True), start)
        self.assertLessEqual(self.server.wait_threads(threads, 30, ignore_pooled=True), threads)
        self.assert_serving()
        self.assertIsNone(self.server.returncode)


if __name__ == "__main__":
    unittest.main()
