"""borvane-admin end to end: the real shell binary on the real server's database (SQLite here,
PostgreSQL in test_admin_shell_pg), checked by real FTP clients on loopback: accounts made from
the shell log in and fetch the folders mapped from it, the live commands reach the running
sessions, refusals change no row, and hostile names find exactly their own rows."""

from __future__ import annotations

import ftplib
import io
import json
import os
import pwd
import re
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

from admin_shell import admin_binary, admin_env, dump, run_admin
from borvane_server import BorvaneServer, binary as server_binary, wait_until
from seed import Seed

ROOT = Path(__file__).resolve().parents[2]
SETTINGS = {"LoginFailDelay": 0, "LogLOGIN": 1, "LogLOGOUT": 1}


class AdminShellCases:
    """One server per class; each test works in a domain of its own, served on its own loopback
    address, so the tests share the server without meeting."""

    engine = "sqlite"

    @classmethod
    def start_server(cls, settings: dict):
        server = BorvaneServer(settings=settings).start()
        return server, server.sql

    @classmethod
    def setUpClass(cls):
        cls.server, cls.execute = cls.start_server(SETTINGS)
        cls.addClassCleanup(cls.server.close)
        cls.seed = Seed(cls.execute, booleans="int" if cls.engine == "sqlite" else "bool")

    def admin(self, *args: str, stdin: str | None = None, ok: bool = True) -> subprocess.CompletedProcess:
        done = run_admin(self.server, *args, stdin=stdin)
        if ok:
            self.assertEqual(done.returncode, 0, f"{args}: {done.stderr}")
        return done

    def ftp(self, address: str, user: str, password: str) -> ftplib.FTP:
        c = ftplib.FTP(timeout=10)
        self.addCleanup(_quietly_close, c)
        c.connect(address, self.server.port)
        c.login(user, password)
        return c

    def world(self, domain: str, address: str) -> None:
        """A domain on `address` with a group "staff" and a user "alice" whose password is "S3cret"."""
        self.admin("domain", "add", domain, "--ip", address, "--motd", "Hello from " + domain)
        self.admin("group", "add", "staff", "--domain", domain, "--comment", "The staff")
        self.admin("user", "add", "alice", "--domain", domain, "--group", "staff", "--password-stdin",
                   "--max-users", "5", stdin="S3cret\n")

    # ---- the main path --------------------------------------------------------------------

    def test_accounts_and_folders_made_here_serve_a_real_client(self):
        self.world("Serve", "127.0.0.21")
        folder = self.server.tmp / "serve" / "pub"
        folder.mkdir(parents=True)
        (folder / "hello.txt").write_bytes(b"hello, world\n")
        (folder / "docs").mkdir()
        (folder / "docs" / "manual.txt").write_bytes(b"read me\n" * 100)
        self.admin("tree", "add", str(folder), "--domain", "Serve", "--user", "alice", "--create", "--refresh")
        # A folder that is not there yet: --create makes it.
        missing = self.server.tmp / "serve" / "new" / "incoming"
        self.admin("tree", "add", str(missing), "--domain", "Serve", "--user", "alice", "--create")
        self.assertTrue(missing.is_dir())

        listed = json.loads(self.admin("tree", "ls", "/pub", "--domain", "Serve", "--user", "alice",
                                       "--json").stdout)
        self.assertEqual({(r["Name"], r["Type"]) for r in listed}, {("hello.txt", "file"), ("docs", "directory")})
        self.assertEqual(next(r["Size"] for r in listed if r["Name"] == "hello.txt"), 13)

        c = self.ftp("127.0.0.21", "alice", "S3cret")
        self.assertIn("Hello from Serve", c.welcome)
        self.assertEqual(sorted(c.nlst("/")), ["incoming", "pub"])
        self.assertEqual(sorted(c.nlst("/pub")), ["docs", "hello.txt"])
        got = io.BytesIO()
        c.retrbinary("RETR /pub/docs/manual.txt", got.write)
        self.assertEqual(got.getvalue(), b"read me\n" * 100)
        c.quit()

        # passwd: the old password fails, the new one works.
        self.admin("user", "passwd", "alice", "--domain", "Serve", "--password-stdin", stdin="N3w-pass\n")
        with self.assertRaisesRegex(ftplib.error_perm, "530 Incorrect login"):
            self.ftp("127.0.0.21", "alice", "S3cret")
        self.ftp("127.0.0.21", "alice", "N3w-pass").quit()
        stored = self.execute("SELECT \"Password\" FROM \"Users\" u JOIN \"Home\" h ON u.\"Domain\" = h.\"ID\" "
                              "WHERE h.\"Name\" = 'Serve' AND u.\"Login\" = 'alice'")[0][0]
        self.assertNotIn("N3w", stored)

        # lock refuses the next login; unlock admits it again.
        self.admin("user", "lock", "alice", "--domain", "Serve")
        with self.assertRaisesRegex(ftplib.error_perm, "530 Account locked"):
            self.ftp("127.0.0.21", "alice", "N3w-pass")
        self.admin("user", "unlock", "alice", "--domain", "Serve")
        self.ftp("127.0.0.21", "alice", "N3w-pass").quit()

        users = json.loads(self.admin("user", "list", "--domain", "Serve", "--json").stdout)
        self.assertEqual(sorted(u["Name"] for u in users), ["alice", "anonymous", "system"])
        self.assertEqual(set(users[0]), {"Name", "Domain", "Last On"})

    def test_who_kick_msg_and_broadcast_reach_the_sessions(self):
        self.world("Live", "127.0.0.22")
        first = self.ftp("127.0.0.22", "alice", "S3cret")
        second = self.ftp("127.0.0.22", "anonymous", "guest@example.org")

        # A named user's login is done once its address is no longer shown.
        self.assertTrue(wait_until(lambda: any(r["User Login"] == "alice" and r["IP"] == "" for r in
                                               json.loads(self.admin("who", "--json").stdout)), 10))
        text = self.admin("who").stdout
        self.assertRegex(text, r"(?m)^200-Users currently connected:$")
        self.assertRegex(text, r"(?m)^\s+\d+\s+alice\s*$")
        self.assertRegex(text, r"(?m)^\s+\d+ 127\.0\.0\.1\s+Anonymous \(guest@example\.org\)$")
        rows = json.loads(self.admin("who", "--json").stdout)
        ids = {r["User Login"]: r["ID"] for r in rows}
        self.assertIn("alice", ids)
        self.assertEqual(set(rows[0]), {"ID", "IP", "User Login"})
        self.assertIn(f"End of user list.  {len(rows)} users connected.", text)

        sent = self.admin("broadcast", "Restart at noon.").stdout
        self.assertRegex(sent, r"^Sent to \d+ connections\.\n$")
        for c in (first, second):
            self.assertEqual(texts_within_two_replies(c, "Restart at noon."), 1)
        self.assertEqual(self.admin("msg", str(ids["Anonymous (guest@example.org)"]), "Only for you.").stdout,
                         "Sent to 1 connection.\n")
        self.assertEqual(texts_within_two_replies(second, "Only for you."), 1)
        self.assertEqual(texts_within_two_replies(first, "Only for you."), 0)

        # kick asks the window's question first: without --yes the session stays.
        refused = self.admin("kick", str(ids["alice"]), ok=False)
        self.assertEqual(refused.returncode, 1)
        self.assertIn("Really disconnect user(s)?", refused.stderr)
        self.assertIn("--yes", refused.stderr)
        self.assertTrue(first.sendcmd("NOOP").startswith("200"))

        alice = self.seed.rows("SELECT u.\"ID\" FROM \"Users\" u JOIN \"Home\" h ON u.\"Domain\" = h.\"ID\" "
                               "WHERE h.\"Name\" = 'Live' AND u.\"Login\" = 'alice'")[0][0]
        logouts = f'SELECT COUNT(*) FROM "Log" WHERE "UserID" = {alice} AND "ActionID" = 4'
        before = self.execute(logouts)[0][0]
        self.admin("kick", str(ids["alice"]), "--yes")
        self.assertTrue(wait_until(lambda: str(ids["alice"]) not in
                                   [str(r["ID"]) for r in json.loads(self.admin("who", "--json").stdout)], 10))
        with self.assertRaises((EOFError, OSError, ftplib.Error)):
            first.sendcmd("NOOP")
        # The session's end writes its row, as after the window's Kill.
        self.assertTrue(wait_until(lambda: self.execute(logouts)[0][0] == before + 1, 10))
        self.assertTrue(second.sendcmd("NOOP").startswith("200"))

        gone = self.admin("kick", "65000", "--yes", ok=False)
        self.assertEqual((gone.returncode, gone.stderr.strip()), (1, "No such connection."))
        long_text = self.admin("broadcast", "x" * 101, ok=False)
        self.assertEqual(long_text.returncode, 1)
        self.assertIn("100 characters", long_text.stderr)

    def test_share_link_move_and_the_upkeep_runs(self):
        self.world("Keep", "127.0.0.24")
        self.admin("user", "add", "bob", "--domain", "Keep", "--group", "staff", "--password-stdin", stdin="B0b\n")
        base = self.server.tmp / "keep"
        pub = base / "pub"
        (pub / "sub").mkdir(parents=True)
        (pub / "a.txt").write_text("plain text\n")
        (pub / "c.bin").write_bytes(b"\1" * 5)
        (pub / "c.txt").write_text("The C title\nand its body\n")
        (pub / "descript.ion").write_text("b.bin From the list\r\n")
        (pub / "b.bin").write_bytes(b"\0" * 10)
        (pub / "sub" / "d.txt").write_text("d\n")
        (pub / "sub" / "a.txt").write_text("another a\n")
        self.admin("tree", "add", str(pub), "--domain", "Keep", "--user", "alice", "--refresh")
        self.assertEqual(sorted(r["Name"] for r in json.loads(self.admin(
            "tree", "ls", "/pub/sub", "--domain", "Keep", "--user", "alice", "--json").stdout)), ["a.txt", "d.txt"])

        # A shared directory shows in every root of the group.
        shared = base / "team"
        self.admin("tree", "share", str(shared), "--domain", "Keep", "--group", "staff", "--name", "team",
                   "--create")
        self.assertTrue(shared.is_dir())
        for login in ("alice", "bob"):
            names = [r["Name"] for r in json.loads(self.admin("tree", "ls", "/", "--domain", "Keep", "--user", login,
                                                              "--json").stdout)]
            self.assertIn("team", names)

        # A link to /pub/sub in the shared directory, then /pub/sub/d.txt moved up into /pub.
        self.admin("tree", "link", "/pub/sub", "--to", "/team", "--domain", "Keep", "--user", "alice")
        listed = json.loads(self.admin("tree", "ls", "/team", "--domain", "Keep", "--user", "bob", "--json").stdout)
        self.assertEqual([(r["Name"], r["Type"]) for r in listed], [("sub", "link")])
        self.admin("tree", "move", "/pub/sub/d.txt", "--to", "/pub", "--domain", "Keep", "--user", "alice")
        self.assertIn("d.txt", [r["Name"] for r in json.loads(self.admin(
            "tree", "ls", "/pub", "--domain", "Keep", "--user", "alice", "--json").stdout)])
        taken = run_admin(self.server, "tree", "move", "/pub/a.txt", "--to", "/pub/sub", "--domain", "Keep",
                          "--user", "alice")
        self.assertEqual((taken.returncode, taken.stderr.strip()), (1, "Entry already exists."))
        into_itself = run_admin(self.server, "tree", "move", "/pub", "--to", "/pub/sub", "--domain", "Keep",
                                "--user", "alice")
        self.assertEqual(into_itself.returncode, 1)
        self.assertIn("nothing was done", into_itself.stderr)

        # Descriptions: a source is needed; then descript.ion and first lines give titles.
        none = run_admin(self.server, "descriptions", "/pub", "--domain", "Keep", "--user", "alice")
        self.assertEqual((none.returncode, none.stderr.strip()), (1, "You need to select something to search."))
        self.admin("descriptions", "/pub", "--domain", "Keep", "--user", "alice", "--descript-ion", "--txt",
                   "--first-line")
        titles = dict(self.execute('SELECT f."Name", f."Title" FROM "Files" f JOIN "Files" d ON f."Parent" = d."ID" '
                                   f"WHERE d.\"Path\" = '{pub}' AND f.\"Name\" IN ('a.txt', 'b.bin', 'c.bin')"))
        self.assertEqual(titles, {"a.txt": "plain text", "b.bin": "From the list", "c.bin": "The C title"})

        # The index lands in the folder; reports keep to the node given.
        self.admin("index", "/pub", "--domain", "Keep", "--user", "alice")
        self.assertIn("From the list", (pub / "index.txt").read_text(errors="replace"))
        for kind in ("users", "files", "tree", "log"):
            with self.subTest(report=kind):
                out = base / f"{kind}.txt"
                self.admin("report", kind, "--out", str(out), "--domain", "Keep", "--user", "alice")
                self.assertGreater(out.stat().st_size, 0)
        self.assertIn("bob", (base / "users.txt").read_text())
        tree = (base / "tree.txt").read_text()
        self.assertNotIn("bob", tree)
        everything = base / "all-users.txt"
        self.admin("report", "users", "--out", str(everything))
        self.assertIn("Default", everything.read_text())
        self.assertEqual(run_admin(self.server, "report", "users", "--out", str(base / "no" / "such" / "x.txt"))
                         .returncode, 1)

        # SITE rights by name; the listings as JSON with their column names.
        self.admin("group", "set", "staff", "--domain", "Keep", "--site", "WHO=on", "--site", "MSG=off")
        granted = sorted(r[0] for r in self.execute(
            'SELECT s."Name" FROM "Site List" l JOIN "Site Commands" s ON s."ID" = l."Site ID" '
            'JOIN "Groups" g ON g."ID" = l."Group ID" JOIN "Home" h ON h."ID" = g."Domain" '
            "WHERE h.\"Name\" = 'Keep' AND g.\"Name\" = 'staff'"))
        self.assertEqual(granted, ["WHO"])
        groups = json.loads(self.admin("group", "list", "--domain", "Keep", "--json").stdout)
        self.assertIn({"Name": "staff", "Domain": "Keep", "Comment": "The staff"}, groups)
        domains = json.loads(self.admin("domain", "list", "--json").stdout)
        self.assertIn({"Name": "Keep", "IP": "127.0.0.24", "MOTD": "Hello from Keep"}, domains)
        self.ftp("127.0.0.24", "bob", "B0b").quit()
        log = json.loads(self.admin("log", "--domain", "Keep", "--user", "bob", "--json").stdout)
        self.assertEqual(set(log[0]), {"ID", "When", "User", "IP", "Action", "File", "More"})
        self.assertTrue(all(r["User"] == "bob" for r in log))
        self.assertIn("LogLOGIN", [r["Action"] for r in log])
        self.assertEqual(len(json.loads(self.admin("log", "--domain", "Keep", "--last", "1", "--json").stdout)), 1)

        # A shared directory is a root: not deleted. A link goes alone; a directory with its
        # records, its files on disk with --remove-files, and the links into it.
        root = run_admin(self.server, "tree", "rm", "/team", "--domain", "Keep", "--user", "alice", "--yes")
        self.assertEqual((root.returncode, root.stderr.strip()), (1, "Cannot delete the root directory of the domain."))
        self.admin("tree", "rm", "/team/sub", "--domain", "Keep", "--user", "bob", "--yes")
        self.assertTrue((pub / "sub" / "a.txt").exists())
        self.assertEqual(json.loads(self.admin("tree", "ls", "/team", "--domain", "Keep", "--user", "bob",
                                               "--json").stdout), [])
        self.admin("tree", "link", "/pub/sub", "--to", "/team", "--domain", "Keep", "--user", "alice")
        self.admin("tree", "rm", "/pub/sub", "--domain", "Keep", "--user", "alice", "--remove-files", "--yes")
        self.assertFalse((pub / "sub" / "a.txt").exists())
        self.assertEqual(json.loads(self.admin("tree", "ls", "/team", "--domain", "Keep", "--user", "bob",
                                               "--json").stdout), [])
        self.assertNotIn("sub", [r["Name"] for r in json.loads(self.admin(
            "tree", "ls", "/pub", "--domain", "Keep", "--user", "alice", "--json").stdout)])

    # ---- refusals ---------------------------------------------------------------------------

    def test_refusals_exit_1_with_their_message_and_change_no_row(self):
        self.world("Refuse", "127.0.0.23")
        self.admin("user", "add", "bob", "--domain", "Refuse", "--group", "staff")
        folder = self.server.tmp / "refuse" / "pub"
        folder.mkdir(parents=True)
        (folder / "keep.txt").write_text("keep")
        self.admin("tree", "add", str(folder), "--domain", "Refuse", "--user", "alice", "--refresh")
        where = ["--domain", "Refuse", "--user", "alice"]
        cases = [
            (["domain", "add", "Refuse"], None, "A domain by the name 'Refuse' already exists."),
            (["group", "add", "staff", "--domain", "Refuse"], None, "Group already exists."),
            (["user", "add", "alice", "--domain", "Refuse", "--group", "staff"], None,
             "A user by this name already exists."),
            (["user", "list", "--domain", "Nowhere"], None, 'No domain named "Nowhere".'),
            (["user", "add", "carol", "--domain", "Refuse", "--group", "nobody"], None,
             'No group named "nobody" in the domain "Refuse".'),
            (["user", "lock", "zed", "--domain", "Refuse"], None, 'No user named "zed" in the domain "Refuse".'),
            (["tree", "ls", "/../..", *where], None, "No such file or path"),
            (["tree", "ls", "/nothing/here", *where], None, "No such file or path"),
            (["tree", "add", str(folder), "--domain", "Refuse", "--user", "bob"], None,
             "Directory already in use in the database."),
            (["tree", "add", str(folder), *where, "--name", "pub"], None, "Entry already exists."),
            (["tree", "add", str(self.server.tmp / "refuse" / "absent"), *where], None,
             "Path does not exist.  Create?\nNot done: give --create to answer Yes."),
            (["user", "delete", "alice", "--domain", "Refuse"], None, "Not done: give --yes to answer Yes."),
            (["group", "delete", "staff", "--domain", "Refuse"], None, "Not done: give --yes to answer Yes."),
            (["domain", "delete", "Refuse"], None, "Not done: give --yes to answer Yes."),
            (["tree", "rm", "/pub", *where, "--remove-files"], None, "Not done: give --yes to answer Yes."),
            (["user", "delete", "system", "--domain", "Refuse", "--yes"], None,
             "Cannot delete the 'anonymous' or 'system' user."),
            (["user", "add", "carol", "--domain", "Refuse", "--group", "staff", "--password", "pw"], None,
             "Passwords are read from standard input only"),
            (["user", "add", "carol", "--domain", "Refuse", "--group", "staff", "--password=pw"], None,
             "Passwords are read from standard input only"),
            (["user", "passwd", "alice", "--domain", "Refuse", "--password-stdin"], "", "No password on standard input."),
            (["user", "add", "Carol'; --", "--domain", "Refuse", "--group", "staff"], None, "cannot be a login"),
            (["user", "set", "alice", "--domain", "Refuse", "--max-users", "999"], None, "--max-users"),
            (["domain", "delete", "Default", "--yes"], None, "Cannot delete the default domain."),
        ]
        before = dump(self.execute, self.engine)
        for args, stdin, message in cases:
            with self.subTest(args=args):
                done = run_admin(self.server, *args, stdin=stdin)
                self.assertEqual(done.returncode, 1, done.stderr)
                self.assertIn(message, done.stderr)
                self.assertEqual(done.stdout, "")
                self.assertEqual(dump(self.execute, self.engine), before)
        self.assertEqual((folder / "keep.txt").read_text(), "keep")

    def test_usage_errors_exit_2_and_help_exits_0(self):
        for args in (["frobnicate"], ["user"], ["user", "rename"], ["user", "list", "--colour"],
                     ["user", "lock"], ["group", "list", "--domain"], ["refresh", "/", "--owner", "nobody",
                                                                       "--domain", "Default", "--user", "anonymous"]):
            with self.subTest(args=args):
                done = run_admin(self.server, *args)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn("--help", done.stderr)
        for args in (["--help"], ["user", "--help"], ["user", "add", "--help"], ["who", "--help"]):
            with self.subTest(args=args):
                done = run_admin(self.server, *args)
                self.assertEqual(done.returncode, 0)
                self.assertTrue(done.stdout.startswith("usage: borvane-admin"), done.stdout)
        self.assertIn("user add LOGIN --domain D --group G", run_admin(self.server, "user", "--help").stdout)

    # ---- hostile names --------------------------------------------------------------------

    def test_hostile_names_find_exactly_their_own_rows(self):
        names = ["O'Brien", "100%", "a_b", "semi;colon", "dash--dash", "Grüße 日本"]
        decoys = ["OXBrien", "100x", "axb", "semi", "dash", "Grusse"]
        for name in names + decoys:
            self.admin("domain", "add", name)
        for name in names:
            with self.subTest(domain=name):
                self.admin("domain", "set", name, "--motd", "mine: " + name)
        motds = dict(self.execute('SELECT "Name", "MOTD" FROM "Home"'))
        for name in names:
            self.assertEqual(motds[name], "mine: " + name)
        for decoy in decoys:
            self.assertEqual(motds[decoy], "")

        # Logins and group names with such characters only come from elsewhere (the shell
        # refuses to make them): they are still found exactly.
        domain = self.seed.domain("a_b")
        staff = self.seed.group("g%", domain=domain)
        other = self.seed.group("gx", domain=domain)
        hostile = ["o'neil", "x%", "y_z", "q;", "r--", "ünï"]
        plain = ["oxneil", "xx", "yaz", "q", "r", "uni"]
        for login in hostile + plain:
            self.seed.user(login, "", group=staff, domain=domain)
        for login in hostile:
            with self.subTest(login=login):
                self.admin("user", "lock", login, "--domain", "a_b")
                self.admin("user", "set", login, "--domain", "a_b", "--group", "gx", "--email", login + "@example.org")
        rows = {r[0]: r[1:] for r in self.execute(
            f'SELECT "Login", "Locked", "Group", "Email" FROM "Users" WHERE "Domain" = {domain}')}
        for login in hostile:
            self.assertEqual((bool(rows[login][0]), rows[login][1], rows[login][2]),
                             (True, other, login + "@example.org"))
        for login in plain:
            self.assertEqual((bool(rows[login][0]), rows[login][1]), (False, staff))
        self.admin("group", "set", "g%", "--domain", "a_b", "--comment", "percent")
        comments = dict(self.execute(f'SELECT "Name", "Comment" FROM "Groups" WHERE "Domain" = {domain}'))
        self.assertEqual((comments["g%"], comments["gx"]), ("percent", ""))
        listed = json.loads(self.admin("user", "list", "--domain", "a_b", "--json").stdout)
        self.assertEqual(sorted(r["Name"] for r in listed), sorted(hostile + plain + ["anonymous", "system"]))

        # Path components travel the same way.
        owner = self.seed.user("walker", "", group=staff, domain=domain)
        folder = self.server.tmp / "hostile"
        for name in ("it's", "50%", "a_c", "x;y", "m--n", "Ünï"):
            self.seed.directory(owner.root, name, folder / name.replace("/", ""), owner=owner)
        self.seed.directory(owner.root, "abc", folder / "abc", owner=owner)
        for name in ("it's", "50%", "a_c", "x;y", "m--n", "Ünï"):
            with self.subTest(path=name):
                (folder / name / "inside.txt").write_text(name)
                self.admin("refresh", "/" + name, "--domain", "a_b", "--user", "walker")
                listed = json.loads(self.admin("tree", "ls", "/" + name, "--domain", "a_b", "--user", "walker",
                                               "--json").stdout)
                self.assertEqual([r["Name"] for r in listed], ["inside.txt"])
        self.assertEqual(json.loads(self.admin("tree", "ls", "/abc", "--domain", "a_b", "--user", "walker",
                                               "--json").stdout), [])


def texts_within_two_replies(c: ftplib.FTP, text: str) -> int:
    """How often the text comes with the next two replies. It comes with the next one, unless the
    session's thread woke only once the command had arrived too: it then handles the command
    first, and the text comes with the reply after."""
    return sum(c.sendcmd("NOOP").count("200 " + text) for _ in range(2))


def _quietly_close(c: ftplib.FTP) -> None:
    try:
        c.close()
    except OSError:
        pass


class AdminShellSqlite(AdminShellCases, unittest.TestCase):
    pass


class LiveSocketGuards(unittest.TestCase):
    """The local socket's guards: nobody listening, and a peer of another user."""

    def test_without_a_server_the_live_commands_say_so(self):
        server = BorvaneServer()  # settings and database, never started
        self.addCleanup(server.close)
        server._prepare()
        for args in (["who"], ["kick", "1", "--yes"], ["msg", "1", "hi"], ["broadcast", "hi"]):
            with self.subTest(args=args):
                done = run_admin(server, *args)
                self.assertEqual((done.returncode, done.stderr.strip()), (1, "Borvane is not running."))

    def test_a_folder_others_may_write_to_is_refused(self):
        server = BorvaneServer(settings=SETTINGS).start()
        self.addCleanup(server.close)
        os.chmod(server.settings_dir, 0o777)
        self.addCleanup(os.chmod, server.settings_dir, 0o700)
        done = run_admin(server, "who")
        self.assertEqual(done.returncode, 1)
        self.assertIn("is writable by others", done.stderr)

    def test_a_line_without_end_is_cut_off_and_the_server_goes_on(self):
        import socket
        server = BorvaneServer(settings=SETTINGS).start()
        self.addCleanup(server.close)
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as peer:
            peer.settimeout(10)
            peer.connect(str(server.settings_dir / "Prevent2ndInst_BORVANE.sock"))
            try:
                for _ in range(40):
                    peer.sendall(b"x" * 4096)
                closed = peer.recv(1) == b""
            except (BrokenPipeError, ConnectionResetError):
                closed = True
            self.assertTrue(closed)
        self.assertIn("0 users connected.", run_admin(server, "who").stdout)

    def test_admin_commands_0_leaves_the_socket_as_it_was(self):
        server = BorvaneServer(settings={**SETTINGS, "AdminCommands": 0}).start()
        self.addCleanup(server.close)
        done = run_admin(server, "who")
        self.assertEqual((done.returncode, done.stderr.strip()), (1, "Borvane did not answer."))
        self.assertEqual(done.stdout, "")
        # The second copy's request still reaches the first.
        copy = subprocess.run([server_binary()], capture_output=True, text=True, timeout=30,
                              env=server.environment())
        self.assertEqual(copy.returncode, 0, copy.stderr)
        self.assertIn("Borvane is already running; its window was asked to show.", copy.stderr)

    @unittest.skipUnless(os.geteuid() == 0, "needs root: runs the client as nobody through runuser")
    @unittest.skipUnless(shutil.which("runuser"), "runuser is not installed")
    def test_a_peer_of_another_user_is_refused(self):
        server = BorvaneServer(settings=SETTINGS).start()
        self.addCleanup(server.close)
        c = ftplib.FTP(timeout=10)
        c.connect("127.0.0.1", server.port)
        c.login("anonymous", "guest@example.org")
        self.addCleanup(_quietly_close, c)
        # nobody must reach the binary and the socket: a copy it may run, folders it may pass.
        tools = Path(tempfile.mkdtemp(prefix="borvane-admin-"))
        self.addCleanup(shutil.rmtree, tools, True)
        os.chmod(tools, 0o755)
        shutil.copy(admin_binary(), tools / "borvane-admin")
        for folder in (server.tmp, server.config_home, server.settings_dir):
            os.chmod(folder, 0o755)
        nobody = pwd.getpwnam("nobody")
        env = admin_env(server, HOME="/nonexistent")
        command = ["runuser", "-u", "nobody", "--", str(tools / "borvane-admin"), "kick", "1", "--yes"]

        # The socket file is its owner's alone: connect() itself fails.
        done = subprocess.run(command, capture_output=True, text=True, timeout=30, env=env)
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertIn("Permission denied", done.stderr)

        # Opened up, the server itself refuses the peer by its credentials.
        socket_path = server.settings_dir / "Prevent2ndInst_BORVANE.sock"
        os.chmod(socket_path, 0o777)
        done = subprocess.run(command, capture_output=True, text=True, timeout=30, env=env)
        self.assertEqual((done.returncode, done.stderr.strip()), (1, "Permission denied."))
        self.assertTrue(server.wait_stderr(rf"Refused a command on .* from peer uid {nobody.pw_uid}\.", 5))
        self.assertTrue(c.sendcmd("NOOP").startswith("200"))
        # Root and the server's own user are served.
        self.assertIn("users connected", run_admin(server, "who").stdout)


class ReadmeExamples(unittest.TestCase):
    """The README's examples run as written, in order, on a fresh database."""

    def examples(self) -> list[str]:
        text = (ROOT / "README.md").read_text()
        section = text.split("## borvane-admin", 1)[1].split("### Examples", 1)[1].split("\n## ", 1)[0]
        return [line[4:] for line in section.splitlines() if line.startswith("    ")]

    def test_each_example_runs(self):
        examples = self.examples()
        self.assertGreater(len(examples), 10)
        server = BorvaneServer(settings=SETTINGS).start()
        self.addCleanup(server.close)
        home = Path(tempfile.mkdtemp(prefix="borvane-readme-"))
        self.addCleanup(shutil.rmtree, home, True)
        tools = home / "bin"
        tools.mkdir()
        (tools / "borvane-admin").symlink_to(admin_binary())
        env = admin_env(server, HOME=str(home), PATH=f"{tools}:{os.environ.get('PATH', '')}")
        # Connection 1 for msg and kick.
        c = ftplib.FTP(timeout=10)
        c.connect("127.0.0.1", server.port)
        c.login("anonymous", "guest@example.org")
        self.addCleanup(_quietly_close, c)
        for line in examples:
            with self.subTest(example=line):
                done = subprocess.run(["bash", "-c", line], capture_output=True, text=True, timeout=60, env=env)
                self.assertEqual(done.returncode, 0, f"{line}\n{done.stdout}{done.stderr}")
        self.assertTrue((home / "users.txt").is_file())
        self.assertFalse((home / "ftp" / "incoming").exists())


if __name__ == "__main__":
    unittest.main()
