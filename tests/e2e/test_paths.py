"""End-to-end tests of the virtual tree: CWD, CDUP, PWD and their X-forms, descriptions,
group-shared directories, links, the depth limit, the permission clauses, and names that
could leave their folder on disk. One fixture tree, real sessions on loopback."""

from __future__ import annotations

import ftplib
import io
import unittest

from borvane_server import BorvaneServer
from seed import Seed

CWD_OK = ["250 CWD command successful."]
CDUP_OK = ["250 CDUP command successful."]
NOT_LOGGED_IN = ["530 Not Logged in."]
DOCS_SHOWN = ["250-Alice's documents.", "250-Read them well.", "250 CWD command successful."]
DOCS_SHOWN_CDUP = ["250-Alice's documents.", "250-Read them well.", "250 CUP command successful."]
DEEP = [f"n{k}" for k in range(1, 51)]


def pwd(path: str) -> list[str]:
    return [f'257 "{path}" is the current directory.']


def no_dir(path: str) -> list[str]:
    return [f"550 {path}: No such directory"]


def denied(path: str) -> list[str]:
    return [f"550 {path}:  Access denied."]


PASSWORDS = {"alice": "alicepw", "bob": "bobpw", "starter": "startpw", "shut": "shutpw", "anonymous": "me@x.org",
             "sysop": "sysoppw"}


class OnSqlite:
    """Where the class's server keeps its data; test_paths_pg has the other engine."""

    @classmethod
    def start_server(cls) -> tuple[BorvaneServer, Seed]:
        server = BorvaneServer().start()
        return server, Seed(server.sql)


class PathCases:
    @classmethod
    def setUpClass(cls):
        server, seed = cls.start_server()
        cls.server, cls.seed = server, seed
        cls.addClassCleanup(server.close)
        tmp = server.tmp
        staff, others = seed.group("staff"), seed.group("others")
        alice = cls.alice = seed.user("alice", PASSWORDS["alice"], group=staff, **{"Max Users": 100})
        bob = seed.user("bob", PASSWORDS["bob"], group=staff)
        carol = seed.user("carol", "carolpw", group=others)
        guest = seed.anonymous()
        # In the reserved users' group, whose roots are open to others.
        seed.user("sysop", PASSWORDS["sysop"], group=seed.system_group(), root_mode="rwxr-xr-x")

        # Alice's tree.
        A = tmp / "alice"
        docs = seed.directory(alice.root, "docs", A / "docs", owner=alice,
                              Description="Alice's documents.\r\nRead them well.")
        reports = seed.directory(docs, "reports", A / "docs" / "reports", owner=alice)
        seed.directory(reports, "y2026", A / "docs" / "reports" / "y2026", owner=alice)
        seed.file(docs, "notes.txt", b"notes", owner=alice)
        quoted = seed.directory(alice.root, "it's", A / "its", owner=alice)
        seed.file(quoted, "o'clock.txt", b"quoted", owner=alice)
        # Who may enter: owner, group and other clauses (carol is not in staff).
        seed.directory(alice.root, "locked", A / "locked", owner=carol, group=others, mode="rwxrw-rw-")
        seed.directory(alice.root, "ownnoexec", A / "ownnoexec", owner=alice, group=others, mode="rw-rw-rw-")
        cls.viagroup = seed.directory(alice.root, "viagroup", A / "viagroup", owner=carol, group=staff,
                                      mode="rw-rwx---")
        seed.directory(cls.viagroup, "inner", A / "viagroup" / "inner", owner=alice)
        seed.directory(alice.root, "viaother", A / "viaother", owner=carol, group=others, mode="------r-x")
        # Fifty levels straight below the root.
        parent = alice.root
        for k, name in enumerate(DEEP, 1):
            parent = seed.directory(parent, name, A.joinpath(*DEEP[:k]), owner=alice)

        # Bob's tree, and Alice's link into it.
        B = tmp / "bob"
        projects = seed.directory(bob.root, "projects", B / "projects", owner=bob)
        seed.directory(projects, "alpha", B / "projects" / "alpha", owner=bob)
        seed.file(projects, "readme.txt", b"bob's readme", owner=bob)
        seed.link(alice.root, "tobob", projects, owner=alice)
        seed.link(alice.root, "dangling", 999999, owner=alice)
        shut_in = seed.directory(bob.root, "shutin", B / "shutin", owner=bob, mode="rwx------")
        seed.link(alice.root, "toshut", shut_in, owner=alice)  # the link's own bits do not count

        # Top-level directories shared with staff, and with another group.
        team = seed.shared(staff, "team", tmp / "team", owner=bob)
        seed.file(team, "agenda.txt", b"the agenda", owner=bob, mode="rw-r-----")
        seed.shared(others, "elsewhere", tmp / "elsewhere", owner=carol)

        # The guest's tree: a row the guest owns without other bits, and one it does not own.
        G = tmp / "guest"
        seed.directory(guest.root, "incoming", G / "incoming", owner=guest, mode="rwx------")
        pub = seed.directory(guest.root, "pub", G / "pub", owner=alice, mode="------r-x")
        seed.file(pub, "mine.txt", b"guest's own", owner=guest, mode="rw-------")
        seed.file(pub, "open.txt", b"for everyone", owner=alice, mode="------r--")

        # Start directories: one with a description, one the user may not enter.
        cls.starter = seed.user("starter", PASSWORDS["starter"], group=staff, **{"Start Directory": "/welcome"})
        seed.directory(cls.starter.root, "welcome", tmp / "starter" / "welcome", owner=cls.starter,
                       Description="Hello, starter.")
        shut = seed.user("shut", PASSWORDS["shut"], group=staff, **{"Start Directory": "/closed"})
        seed.directory(shut.root, "closed", tmp / "shut" / "closed", owner=carol, group=others, mode="rw-rw-rw-")

        # Rows whose names would leave their folder; real files sit where they would lead.
        vault = seed.directory(alice.root, "vault", A / "vault", owner=alice)
        (A / "secret.txt").write_bytes(b"outside the vault")
        (A / "vault" / "sub").mkdir()
        (A / "vault" / "sub" / "secret.txt").write_bytes(b"below the vault")
        for name in ("..", ".", "../secret.txt", "sub/secret.txt"):
            seed.file(vault, name, None, owner=alice, size=17)
        seed.file(vault, "ok.txt", b"fine", owner=alice)

    def session(self, user: str | None):
        c = self.server.client()
        self.addCleanup(c.close)
        c.greeting()
        if user is not None:
            c.command(f"USER {user}")
            self.assertEqual(c.command(f"PASS {PASSWORDS[user]}")[-1][:4], "230 ")
        return c

    def ftp(self, user: str) -> ftplib.FTP:
        ftp = self.server.ftp()
        self.addCleanup(ftp.close)
        ftp.login(user, PASSWORDS[user])
        return ftp

    @staticmethod
    def stat(c, path: str) -> list[str]:
        """STAT of a path: its lines end in a bare line feed, the entries' in CRLF."""
        c.send(f"STAT {path}\r\n")
        c.sock.settimeout(c.timeout)
        while b"211 End of Status\n" not in c._buf:
            chunk = c.sock.recv(65536)
            if not chunk:
                raise EOFError(c._buf)
            c._buf += chunk
        text, c._buf = c._buf.split(b"211 End of Status\n", 1)
        return [line.rstrip("\r") for line in text.decode("latin-1").split("\n")[:-1]] + ["211 End of Status"]

    def run_steps(self, user, steps):
        c = self.session(user)
        try:
            for command, expected in steps:
                self.assertEqual(c.command(command), expected, command)
        finally:
            c.close()  # gives the account slot back

    # ---- CWD, CDUP, PWD --------------------------------------------------------------

    def test_walks(self):
        deep49 = "/".join(DEEP[:49])
        cases = [
            ("PWD at the root", "alice", [("PWD", pwd("/")), ("XPWD", pwd("/"))]),
            ("one level, then back", "alice", [
                ("CWD /tobob", CWD_OK), ("PWD", pwd("/tobob/")), ("CDUP", CDUP_OK), ("PWD", pwd("/"))]),
            ("the description once per session", "alice", [
                ("CWD docs", DOCS_SHOWN), ("PWD", pwd("/docs/")), ("CDUP", CDUP_OK),
                ("CWD docs", CWD_OK), ("CWD /docs", CWD_OK)]),
            ("two levels in one step, CDUP shows the first level's description", "alice", [
                ("CWD docs/reports", CWD_OK), ("PWD", pwd("/docs/reports/")),
                ("CDUP", DOCS_SHOWN_CDUP), ("PWD", pwd("/docs/")), ("CWD /docs", CWD_OK)]),
            ("absolute path from below, relative from there", "alice", [
                ("CWD docs", DOCS_SHOWN), ("CWD /docs/reports/y2026", CWD_OK),
                ("PWD", pwd("/docs/reports/y2026/")), ("CDUP", CDUP_OK), ("CWD y2026", CWD_OK),
                ("PWD", pwd("/docs/reports/y2026/"))]),
            ("CDUP at the root stays", "alice", [("CDUP", CDUP_OK), ("XCUP", CDUP_OK), ("PWD", pwd("/"))]),
            ("X-forms", "alice", [
                ("XCWD docs", DOCS_SHOWN), ("XPWD", pwd("/docs/")), ("XCUP", CDUP_OK), ("XPWD", pwd("/"))]),
            ("dot and dot-dot", "alice", [
                ("CWD .", CWD_OK), ("CWD ..", CDUP_OK), ("CWD docs/reports", CWD_OK), ("CWD .", CWD_OK),
                ("CWD ..", DOCS_SHOWN_CDUP), ("PWD", pwd("/docs/"))]),
            ("a missing level leaves the stacks", "alice", [
                ("CWD docs/nothere", no_dir("docs/nothere")), ("PWD", pwd("/")),
                ("CWD /docs/reports/none", no_dir("docs/reports/none")), ("PWD", pwd("/")),
                ("CWD docs/notes.txt", no_dir("docs/notes.txt")), ("PWD", pwd("/"))]),
            ("a trailing slash", "alice", [
                ("CWD docs/reports/", CWD_OK), ("PWD", pwd("/docs/reports/"))]),
            ("quotes are part of the name", "alice", [
                ("CWD it's", CWD_OK), ("PWD", pwd("/it's/")), ("CWD /x' or '1'='1", no_dir("x' or '1'='1")),
                ("PWD", pwd("/it's/"))]),
            ("an empty component names no root", "sysop", [
                ("CWD //", no_dir("/")), ("CWD //pub", no_dir("/pub")), ("PWD", pwd("/")),
                ("RETR ///pub/open.txt", ["550 No such file."]), ("RETR /\\/pub/open.txt", ["550 No such file."]),
                ("CWD /", CWD_OK), ("PWD", pwd("/"))]),
            ("dot-dot inside a path is a name", "alice", [
                ("CWD docs/../docs", no_dir("docs/../docs")), ("PWD", pwd("/"))]),
            ("no execute: refused, stacks unchanged", "alice", [
                ("CWD docs/reports", CWD_OK), ("CWD /locked", denied("locked")),
                ("PWD", pwd("/docs/reports/")), ("CDUP", DOCS_SHOWN_CDUP), ("CDUP", CDUP_OK),
                ("CWD locked", denied("locked")), ("CWD ownnoexec", denied("ownnoexec")), ("PWD", pwd("/"))]),
            ("group and other clauses grant without ownership", "alice", [
                ("CWD viagroup", CWD_OK), ("CWD /viaother", CWD_OK), ("PWD", pwd("/viaother/"))]),
            ("shared directory from the root, not from below", "alice", [
                ("CWD team", CWD_OK), ("PWD", pwd("/team/")), ("CDUP", CDUP_OK),
                ("CWD viagroup", CWD_OK), ("CWD team", no_dir("team")), ("PWD", pwd("/viagroup/")),
                ("CWD /team", CWD_OK), ("PWD", pwd("/team/"))]),
            ("another group's shared directory", "alice", [("CWD elsewhere", no_dir("elsewhere"))]),
            ("another user's shared directory view", "bob", [
                ("CWD team", CWD_OK), ("CWD /docs", no_dir("docs"))]),
            ("through a link and back", "alice", [
                ("CWD tobob", CWD_OK), ("PWD", pwd("/tobob/")), ("CWD alpha", CWD_OK),
                ("PWD", pwd("/tobob/alpha/")), ("CDUP", CDUP_OK), ("PWD", pwd("/tobob/")),
                ("CDUP", CDUP_OK), ("PWD", pwd("/")), ("CWD tobob/alpha", CWD_OK), ("PWD", pwd("/tobob/alpha/"))]),
            ("links to nothing, and to what may not be entered", "alice", [
                ("CWD dangling", no_dir("dangling")), ("CWD toshut", denied("toshut")), ("PWD", pwd("/"))]),
            ("49 levels enter, 50 are not found", "alice", [
                (f"CWD {deep49}", CWD_OK), ("PWD", pwd("/" + deep49 + "/")),
                ("CWD n50", no_dir("n50")), ("PWD", pwd("/" + deep49 + "/")),
                ("CWD /" + "/".join(DEEP), no_dir("/".join(DEEP))), ("CDUP", CDUP_OK),
                ("CWD n49", CWD_OK), ("PWD", pwd("/" + deep49 + "/"))]),
            ("the guest owns a row but is judged by its other bits", "anonymous", [
                ("CWD incoming", denied("incoming")), ("PWD", pwd("/")), ("CWD pub", CWD_OK),
                ("RETR mine.txt", ["550 mine.txt: Access denied."]), ("PWD", pwd("/pub/"))]),
            ("not logged in", None, [
                ("CWD docs", NOT_LOGGED_IN), ("PWD", NOT_LOGGED_IN), ("CDUP", NOT_LOGGED_IN),
                ("XCWD docs", NOT_LOGGED_IN), ("XPWD", NOT_LOGGED_IN), ("XCUP", NOT_LOGGED_IN)]),
        ]
        for name, user, steps in cases:
            with self.subTest(name):
                self.run_steps(user, steps)

    def test_description_again_in_a_new_session(self):
        for _ in range(2):
            self.run_steps("alice", [("CWD docs", DOCS_SHOWN), ("CWD /docs", CWD_OK)])

    def test_cdup_needs_execute_on_the_directory_above(self):
        c = self.session("alice")
        self.assertEqual(c.command("CWD viagroup/inner"), CWD_OK)
        self.seed.update("Files", self.viagroup, **{"Group Execute": False})
        self.addCleanup(self.seed.update, "Files", self.viagroup, **{"Group Execute": True})
        self.assertEqual(c.command("CDUP"), ["550 CDUP unsuccessful.  Access denied."])
        self.assertEqual(c.command("PWD"), pwd("/viagroup/inner/"))
        self.assertEqual(c.command("CWD .."), ["550 CDUP unsuccessful.  Access denied."])
        self.assertEqual(c.command("CWD /docs"), DOCS_SHOWN)

    def test_start_directory(self):
        c = self.session("starter")
        self.assertEqual(c.command("PWD"), pwd("/welcome/"))
        # Entered quietly at login, its description counts as shown.
        self.assertEqual(c.command("CDUP"), CDUP_OK)
        self.assertEqual(c.command("CWD welcome"), CWD_OK)
        # Without the start directory, the same CWD shows it.
        self.seed.update("Users", self.starter.id, **{"Start Directory": "/"})
        self.addCleanup(self.seed.update, "Users", self.starter.id, **{"Start Directory": "/welcome"})
        c2 = self.session("starter")
        self.assertEqual(c2.command("PWD"), pwd("/"))
        self.assertEqual(c2.command("CWD welcome"), ["250-Hello, starter.", "250 CWD command successful."])

    def test_start_directory_that_cannot_be_entered(self):
        c = self.server.client()
        self.addCleanup(c.close)
        c.greeting()
        c.command("USER shut")
        # The quiet walk sends nothing: the login reply is the one line.
        self.assertEqual(c.command(f"PASS {PASSWORDS['shut']}"), ["230 User 'shut' logged in"])
        self.assertEqual(c.command("PWD"), pwd("/"))
        self.assertEqual(c.command("CWD closed"), denied("closed"))

    # ---- ResolvePath ---------------------------------------------------------------

    def test_dot_dot_names_the_parent_or_nothing(self):
        c = self.session("alice")
        missing = ["211-status of ..:", "..: No such file or directory", "211 End of Status"]
        self.assertEqual(self.stat(c, ".."), missing)
        self.assertEqual(c.command("RETR .."), ["550 No such file."])
        self.assertEqual(c.command("CWD team"), CWD_OK)
        self.assertEqual(self.stat(c, ".."), missing)  # a shared directory is top-level too
        self.assertEqual(c.command("CWD /docs"), DOCS_SHOWN)
        # Below the root it names the parent: the root, a directory.
        self.assertEqual(c.command("RETR .."), ["550 ..: Not a file"])
        names = [line.rsplit(" ", 1)[-1] for line in self.stat(c, "..")[1:-1]]
        self.assertIn("docs", names)
        self.assertIn("tobob", names)
        self.assertEqual(c.command("CWD /tobob"), CWD_OK)
        # Entered through a link, the parent is that of the link's target: Bob's root.
        # STAT lists in the database's order.
        self.assertEqual(sorted(line.rsplit(" ", 1)[-1] for line in self.stat(c, "..")[1:-1]), ["projects", "shutin"])

    def test_resolve_through_shared_and_linked_directories(self):
        ftp = self.ftp("alice")
        cases = [
            # (directory to stand in, path to fetch, content)
            ("/", "team/agenda.txt", b"the agenda"),
            ("/docs", "team/agenda.txt", b"the agenda"),   # first component: shared rows from anywhere
            ("/docs", "/team/agenda.txt", b"the agenda"),
            ("/", "tobob/readme.txt", b"bob's readme"),    # under the link's target
            ("/", "TOBOB/README.TXT  ", b"bob's readme"),  # lower-cased, trailing blanks cut
            ("/docs", "notes.txt", b"notes"),
            ("/docs/reports", "/docs/notes.txt", b"notes"),
            ("/docs/reports", "\\docs\\notes.txt", b"notes"),
            ("/", "vault/ok.txt", b"fine"),
            ("/", "it's/o'clock.txt", b"quoted"),
            ("/docs", "//docs/notes.txt", b"notes"),  # one leading separator is skipped after the root's
        ]
        for where, path, content in cases:
            with self.subTest(where=where, path=path):
                ftp.cwd(where)
                got = io.BytesIO()
                ftp.retrbinary(f"RETR {path}", got.write)
                self.assertEqual(got.getvalue(), content)

    def test_names_that_would_leave_their_folder(self):
        """Rows named "..", "." or with a slash never reach the disk, though files lie
        where those names lead."""
        c = self.session("alice")
        cases = [
            ("RETR vault/..", ["550 vault/..: Unable to open."]),
            ("RETR vault/.", ["550 vault/.: Unable to open."]),
            ("RETR vault/../secret.txt", ["550 No such file."]),
            ("RETR vault/sub/secret.txt", ["550 No such file."]),
            ("CWD vault", CWD_OK),
            ("RETR ../secret.txt", ["550 No such file."]),
            ("RETR sub/secret.txt", ["550 No such file."]),
            ("RETR ./..", ["550 No such file."]),
        ]
        for command, expected in cases:
            with self.subTest(command):
                self.assertEqual(c.command(command), expected)
        self.assertEqual(c.command("NOOP"), ["200 NOOP command successful."])

    def test_guest_reads_by_other_bits(self):
        ftp = self.server.ftp()
        self.addCleanup(ftp.close)
        ftp.login("anonymous", "me@x.org")
        got = io.BytesIO()
        ftp.retrbinary("RETR pub/open.txt", got.write)
        self.assertEqual(got.getvalue(), b"for everyone")
        with self.assertRaises(ftplib.error_perm) as cm:
            ftp.retrbinary("RETR pub/mine.txt", got.write)
        self.assertEqual(str(cm.exception), "550 pub/mine.txt: Access denied.")


class Paths(OnSqlite, PathCases, unittest.TestCase):
    pass


if __name__ == "__main__":
    unittest.main()
