"""MKD, RMD, DELE, RNFR and RNTO end to end: exact replies, the folders on disk, the rows and
the log entries they leave; a directory rename keeps its tree reachable."""

from __future__ import annotations

import ftplib
import itertools
import unittest

from seed import Seed
from transfer_support import COMPLETE, Case, listing, login, opening_for, retr, start_server

ALL_LOGS = {f"Log{name}": 1 for name in ("UPLOAD", "DOWNLOAD", "LOGIN", "LOGOUT", "CHMOD", "CHGRP", "CHOWN",
                                          "KICK", "CONSOLE", "UMSG", "RENAME", "DELETE")}
BITS = '"User Read", "User Write", "User Execute", "Group Read", "Group Write", "Group Execute", ' \
       '"Other Read", "Other Write", "Other Execute"'
_names = itertools.count()


class FileCommands(Case):
    @classmethod
    def setUpClass(cls):
        cls.server = start_server(cls, settings=ALL_LOGS)
        cls.seed = Seed(cls.server.sql)
        cls.staff = cls.seed.group("staff")

    def user(self, **columns):
        """A fresh user with work/ (its own, writable) holding f.txt and ro.txt (read-only)."""
        name = f"u{next(_names)}"
        u = self.seed.user(name, "pw", group=self.staff, **columns)
        u.dir = self.server.tmp / name / "work"
        u.work = self.seed.directory(u.root, "work", u.dir, owner=u, mode="rwx------")
        u.f = self.seed.file(u.work, "f.txt", b"content", owner=u)
        u.ro = self.seed.file(u.work, "ro.txt", b"keep", owner=u, mode="r--r--r--")
        u.rodir = self.seed.directory(u.work, "rodir", u.dir / "rodir", owner=u, mode="r-xr-xr-x")
        c = login(self.server, name, "pw")
        self.addCleanup(c.close)
        return u, c

    def rows(self, where):
        return self.server.sql(f'SELECT "ID" FROM "Files" WHERE {where}')

    def logs(self, user, action):
        return self.server.sql(f'SELECT "FileID", "More" FROM "Log" WHERE "UserID" = {user.id} '
                               f'AND "ActionID" = {action} ORDER BY "ID"')

    def test_mkd(self):
        u, c = self.user()
        log_count = len(self.server.sql(f'SELECT 1 FROM "Log" WHERE "UserID" = {u.id} AND "ActionID" <> 3'))
        self.assertReply(c.command("MKD work/new"), "250 MKD command successful.")
        self.assertTrue((u.dir / "new").is_dir())
        row = self.server.sql(f'SELECT "Path", "Parent", "Directory", "UserID", "GroupID", "Size", "Link", {BITS} '
                              f'FROM "Files" WHERE "Name" = \'new\' AND "Parent" = {u.work}')
        self.assertEqual(row, [(str(u.dir / "new"), u.work, 1, u.id, self.staff, 0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1)])
        self.assertReply(c.command("XMKD work/new2"), "250 MKD command successful.")
        self.assertTrue((u.dir / "new2").is_dir())
        # MKD writes no log entry.
        self.assertEqual(len(self.server.sql(f'SELECT 1 FROM "Log" WHERE "UserID" = {u.id} AND "ActionID" <> 3')), log_count)
        for path, reply in (("work/new", "550 Path already exists"),
                            ("WORK/New", "550 Path already exists"),
                            ("work/f.txt", "550 Path already exists"),
                            ("inroot", "550 Unable to create directory.  Access denied."),
                            ("/inroot", "550 Unable to create directory.  Access denied."),
                            ("work/rodir/x", "550 Unable to create directory.  Access denied."),
                            ("nope/x", "550 Unable to create directory.  Invalid path."),
                            ("work/a:b", "553 work/a:b: invalid directory name."),
                            ("work/a\\b", "553 work/a\\b: invalid directory name."),
                            ("work/a|b", "553 work/a|b: invalid directory name.")):
            with self.subTest(path=path):
                self.assertReply(c.command(f"MKD {path}"), reply)
        self.assertEqual(sorted(p.name for p in u.dir.iterdir()), ["f.txt", "new", "new2", "ro.txt", "rodir"])
        self.assertEqual(self.rows(f'"Parent" = {u.root}'), [(u.work,)])

    def test_mkd_as_guest(self):
        guest = self.seed.anonymous()
        incoming = self.seed.directory(guest.root, "incoming", self.server.tmp / "incoming", owner=guest,
                                       mode="rwxrwxrwx")
        c = self.server.client()
        self.addCleanup(c.close)
        c.greeting()
        c.command("USER anonymous")
        self.assertTrue(c.command("PASS guest@example.org")[-1].startswith("230"))
        self.assertReply(c.command("MKD incoming/x"), "550 Unable to create directory.  Access denied.")
        self.assertFalse((self.server.tmp / "incoming" / "x").exists())
        self.assertEqual(self.rows(f'"Parent" = {incoming}'), [])

    def test_rmd(self):
        u, c = self.user()
        full = self.seed.directory(u.work, "full", u.dir / "full", owner=u)
        self.seed.file(full, "x.txt", b"x", owner=u)
        empty = self.seed.directory(u.work, "empty", u.dir / "empty", owner=u)
        for verb, reply in (("RMD work/full", "450 work/full not empty."),
                            ("DELE work/full", "450 Directory is not empty."),
                            ("RMD work/nope", "550 No such directory."),
                            ("RMD work/f.txt", "553 work/f.txt not a directory."),
                            ("RMD work/rodir", "550 work/rodir not deleted.  Access denied.")):
            with self.subTest(verb=verb):
                self.assertReply(c.command(verb), reply)
        self.assertTrue((u.dir / "full" / "x.txt").exists())
        self.assertTrue((u.dir / "rodir").is_dir())
        self.assertReply(c.command("XRMD work/empty"), "250 RMD command successful.")
        self.assertFalse((u.dir / "empty").exists())
        self.assertEqual(self.rows(f'"ID" = {empty}'), [])
        self.assertEqual(self.logs(u, 12), [(0, str(u.dir / "empty"))])

    def test_dele(self):
        u, c = self.user()
        empty = self.seed.directory(u.work, "empty", u.dir / "empty", owner=u)
        for verb, reply in (("DELE work/nope", "550 No such file or directory."),
                            ("DELE work/ro.txt", "550 work/ro.txt not deleted.  Access denied.")):
            with self.subTest(verb=verb):
                self.assertReply(c.command(verb), reply)
        self.assertTrue((u.dir / "ro.txt").exists())
        self.assertReply(c.command("DELE work/f.txt"), "250 DELE command successful.")
        self.assertFalse((u.dir / "f.txt").exists())
        self.assertEqual(self.rows(f'"ID" = {u.f}'), [])
        # A directory's row goes, its folder stays.
        self.assertReply(c.command("DELE work/empty"), "250 DELE command successful.")
        self.assertTrue((u.dir / "empty").is_dir())
        self.assertEqual(self.rows(f'"ID" = {empty}'), [])
        self.assertEqual(self.logs(u, 12), [(0, str(u.dir / "f.txt")), (0, str(u.dir / "empty"))])

    def test_dele_without_the_right(self):
        u, c = self.user(DeleteOwnFiles=False)
        self.seed.directory(u.work, "empty", u.dir / "empty", owner=u)
        for path in ("work/f.txt", "work/nope", "work/empty"):
            with self.subTest(path=path):
                self.assertReply(c.command(f"DELE {path}"), f"550 {path} not deleted.  Access denied.")
        self.assertTrue((u.dir / "f.txt").exists())
        self.assertEqual(len(self.rows(f'"ID" = {u.f}')), 1)
        # RMD is not governed by the switch.
        self.assertReply(c.command("RMD work/empty"), "250 RMD command successful.")
        self.assertEqual(self.logs(u, 12), [(0, str(u.dir / "empty"))])

    def test_rename_refusals(self):
        u, c = self.user()
        self.assertReply(c.command("RNTO g.txt"), "503 Bad sequence of commands.")
        self.assertReply(c.command("RNFR work/nope"), "550 work/nope: File or directory does not exist.")
        self.assertReply(c.command("RNTO g.txt"), "503 Bad sequence of commands.")
        # A bad new name is refused and forgets the RNFR: the next RNTO needs a new one.
        for bad in ("a\\b", "a:b", "a*b", "a?b", "x/y", "/g.txt", "..", ".", "../f.txt"):
            with self.subTest(bad=bad):
                self.assertReply(c.command("RNFR work/f.txt"), "350 File OK.  Waiting destination name.")
                self.assertReply(c.command(f"RNTO {bad}"), "550 Invalid file name.")
                self.assertReply(c.command("RNTO g.txt"), "503 Bad sequence of commands.")
        self.assertReply(c.command("RNFR work/ro.txt"), "350 File OK.  Waiting destination name.")
        self.assertReply(c.command("RNTO z.txt"), "550 File not renamed.  Access denied.")
        self.assertEqual(sorted(p.name for p in u.dir.iterdir()), ["f.txt", "ro.txt", "rodir"])
        self.assertEqual(self.server.sql(f'SELECT "Name" FROM "Files" WHERE "ID" = {u.f}'), [("f.txt",)])
        self.assertEqual(self.logs(u, 11), [])
        # Without the account's right nothing is renamed.
        v, c2 = self.user(RenameOwnFiles=False)
        self.assertReply(c2.command("RNFR work/f.txt"), "350 File OK.  Waiting destination name.")
        self.assertReply(c2.command("RNTO g.txt"), "550 File not renamed.  Access denied.")
        self.assertTrue((v.dir / "f.txt").exists())

    def test_rename_file_twice(self):
        u, c = self.user()
        self.assertReply(c.command("RNFR work/f.txt"), "350 File OK.  Waiting destination name.")
        self.assertReply(c.command("RNTO g.txt"), "250 RNTO command successful.")
        self.assertEqual(((u.dir / "g.txt").read_bytes(), (u.dir / "f.txt").exists()), (b"content", False))
        # The row stays remembered: a second RNTO renames it again.
        self.assertReply(c.command("RNTO h.txt"), "250 RNTO command successful.")
        self.assertEqual(sorted(p.name for p in u.dir.iterdir()), ["h.txt", "ro.txt", "rodir"])
        self.assertEqual(self.server.sql(f'SELECT "Name" FROM "Files" WHERE "ID" = {u.f}'), [("h.txt",)])
        self.assertEqual(self.logs(u, 11), [(u.f, ""), (u.f, "")])
        self.assertEqual(retr(c, "work/h.txt"), ([opening_for("h.txt", 7)], b"content", [COMPLETE]))

    def test_rename_directory_moves_its_tree(self):
        u, c = self.user()
        tree = self.seed.directory(u.work, "tree", u.dir / "tree", owner=u)
        inner = self.seed.directory(tree, "inner", u.dir / "tree" / "inner", owner=u)
        deep = self.seed.directory(inner, "deep", u.dir / "tree" / "inner" / "deep", owner=u)
        elsewhere = self.seed.directory(tree, "elsewhere", self.server.tmp / "mapped-elsewhere", owner=u)
        self.seed.file(inner, "data.bin", b"inner data", owner=u)
        self.seed.file(deep, "deep.bin", b"deep data", owner=u)
        self.assertReply(c.command("RNFR work/tree"), "350 File OK.  Waiting destination name.")
        self.assertReply(c.command("RNTO forest"), "250 RNTO command successful.")
        self.assertFalse((u.dir / "tree").exists())
        self.assertTrue((u.dir / "forest" / "inner" / "deep" / "deep.bin").exists())
        paths = dict(self.server.sql(f'SELECT "ID", "Path" FROM "Files" WHERE "ID" IN ({tree}, {inner}, {deep}, '
                                     f'{elsewhere})'))
        self.assertEqual(paths, {tree: str(u.dir / "forest"), inner: str(u.dir / "forest" / "inner"),
                                 deep: str(u.dir / "forest" / "inner" / "deep"),
                                 elsewhere: str(self.server.tmp / "mapped-elsewhere")})
        self.assertEqual(self.server.sql(f'SELECT "Name" FROM "Files" WHERE "ID" = {tree}'), [("forest",)])
        # Downloads, listings and uploads inside the renamed tree keep working.
        self.assertEqual(retr(c, "work/forest/inner/data.bin"),
                         ([opening_for("data.bin", 10)], b"inner data", [COMPLETE]))
        self.assertEqual(retr(c, "work/forest/inner/deep/deep.bin"),
                         ([opening_for("deep.bin", 9)], b"deep data", [COMPLETE]))
        self.assertReply(c.command("CWD work/forest/inner"), "250 CWD command successful.")
        self.assertEqual(listing(c, "NLST")[1], b"data.bin\r\ndeep\r\n")
        self.assertReply(c.command("MKD deep/more"), "250 MKD command successful.")
        self.assertTrue((u.dir / "forest" / "inner" / "deep" / "more").is_dir())
        self.assertEqual(self.logs(u, 11), [(tree, "")])

    def test_ftplib_end_to_end(self):
        u, _ = self.user()
        ftp = self.server.ftp()
        self.addCleanup(ftp.close)
        ftp.login(u.login, "pw")
        ftp.cwd("work")
        # The reply is 250, not 257, so ftplib finds no name in it (and raises on anything not 2xx).
        self.assertEqual(ftp.mkd("made"), "")
        self.assertEqual(ftp.lastresp, "250")
        self.assertTrue((u.dir / "made").is_dir())
        self.assertEqual(len(self.rows(f'"Name" = \'made\' AND "Parent" = {u.work} AND "Directory" = 1')), 1)
        self.assertEqual(ftp.nlst(), ["f.txt", "made", "ro.txt", "rodir"])
        lines = []
        ftp.dir("made", lines.append)
        self.assertEqual(lines, [])
        self.assertEqual(ftp.rename("f.txt", "renamed.txt"), "250 RNTO command successful.")
        self.assertEqual(((u.dir / "renamed.txt").exists(), (u.dir / "f.txt").exists()), (True, False))
        self.assertEqual(self.server.sql(f'SELECT "Name" FROM "Files" WHERE "ID" = {u.f}'), [("renamed.txt",)])
        self.assertEqual(ftp.delete("renamed.txt"), "250 DELE command successful.")
        self.assertFalse((u.dir / "renamed.txt").exists())
        self.assertEqual(self.rows(f'"ID" = {u.f}'), [])
        self.assertEqual(ftp.rmd("made"), "250 RMD command successful.")
        self.assertFalse((u.dir / "made").exists())
        self.assertEqual(self.rows(f'"Name" = \'made\''), [])
        with self.assertRaises(ftplib.error_perm) as cm:
            ftp.rmd("made")
        self.assertEqual(str(cm.exception), "550 No such directory.")
        self.assertEqual(ftp.nlst(), ["ro.txt", "rodir"])
        self.assertEqual([m for _, m in self.logs(u, 12)], [str(u.dir / "renamed.txt"), str(u.dir / "made")])


if __name__ == "__main__":
    unittest.main()
