"""The whole FTP service against real clients: curl, lftp, Python's ftplib and tnftp, each
through login, CWD, LIST, STOR, RETR, RNFR/RNTO, DELE, MKD, RMD and QUIT in a folder of its
own; the resulting tree is then checked on disk and in the rows.

InteropCases holds the cases; this module runs them on SQLite, test_interop_pg on PostgreSQL."""

from __future__ import annotations

import ftplib
import io
import os
import random
import re
import shutil
import subprocess
import unittest
from pathlib import Path

from borvane_server import LOOPBACK, BorvaneServer
from seed import Seed

CLIENT_TIMEOUT = 60
README = b"Read me first.\r\nThen the rest.\r\n"
LFTP_SETTINGS = ("set ftp:ssl-allow no; set ftp:passive-mode on; set net:max-retries 1; set net:timeout 10; "
                 "set net:reconnect-interval-base 1; set cmd:fail-exit yes")


def payload(size: int, seed: int) -> bytes:
    return random.Random(seed).randbytes(size)


def disk_tree(folder: Path) -> dict[str, object]:
    """{relative path: "dir" or file bytes} of a real folder."""
    tree = {}
    for path in sorted(folder.rglob("*")):
        rel = path.relative_to(folder).as_posix()
        tree[rel] = "dir" if path.is_dir() else path.read_bytes()
    return tree


class InteropCases:
    """Mixed into a TestCase whose setUpClass sets cls.server and cls.seed, then calls
    cls.build_world()."""

    server: BorvaneServer
    seed: Seed
    ENGINE: str  # "sqlite" or "postgresql"

    @classmethod
    def build_world(cls):
        seed = cls.seed
        cls.staff = seed.group("staff")
        seed.grant(cls.staff, "ALLOW", "ANON", "CHGRP", "CHMOD", "CHOWN", "DENY", "MSG", "WHO")
        cls.crew = seed.group("crew")
        cls.alice = seed.user("alice", "wonder", group=cls.staff)
        cls.bob = seed.user("bob", "builder", group=cls.crew)
        cls.home = cls.server.tmp / "home"
        cls.home.mkdir()
        seed.update("Files", cls.alice.root, Path=str(cls.home))
        cls.work = cls.server.tmp / "local"
        cls.work.mkdir()
        cls.url = f"ftp://{LOOPBACK}:{cls.server.port}"

    # ---- world -------------------------------------------------------------------------

    def folder(self, name: str) -> tuple[int, Path]:
        """A client's own folder under alice's root, with a file to read and one to delete."""
        path = self.home / name
        folder_id = self.seed.directory(self.alice.root, name, path, owner=self.alice, mode="rwx------")
        self.seed.file(folder_id, "readme.txt", README, owner=self.alice)
        self.seed.file(folder_id, "delete-me.txt", b"short-lived\n", owner=self.alice)
        return folder_id, path

    def row_tree(self, folder_id: int, prefix: str = "") -> dict[str, tuple]:
        """{relative path: (directory, size, physical path)} from the Files rows below a folder."""
        tree = {}
        rows = self.seed.rows(f'SELECT "ID", "Name", "Directory", "Size", "Path" FROM "Files" '
                              f'WHERE "Parent" = {folder_id}')
        for row_id, name, directory, size, path in rows:
            rel = prefix + name
            tree[rel] = (bool(directory), size, path if directory else "")
            if directory:
                tree.update(self.row_tree(row_id, rel + "/"))
        return tree

    def assert_tree(self, folder_id: int, folder: Path, expected: dict[str, object]) -> None:
        """The folder holds exactly the expected entries on disk, and the rows say the same."""
        self.assertEqual(disk_tree(folder), expected)
        rows = {rel: (True, 0, str(folder / rel)) if content == "dir" else (False, len(content), "")
                for rel, content in expected.items()}
        self.assertEqual(self.row_tree(folder_id), rows)

    def mode(self, folder_id: int, name: str) -> str:
        bits = self.seed.rows(
            'SELECT "User Read", "User Write", "User Execute", "Group Read", "Group Write", "Group Execute", '
            f'"Other Read", "Other Write", "Other Execute" FROM "Files" WHERE "Parent" = {folder_id} '
            f"AND \"Name\" = '{name}'")[0]
        return "".join(ch if bit else "-" for ch, bit in zip("rwxrwxrwx", bits))

    def run_client(self, args: list[str], stdin: str | None = None) -> subprocess.CompletedProcess:
        done = subprocess.run(args, input=stdin, capture_output=True, text=True, timeout=CLIENT_TIMEOUT,
                              cwd=self.work, env={**os.environ, "HOME": str(self.work)})
        self.assertEqual(done.returncode, 0, f"{args[0]} failed:\n{done.stdout}\n{done.stderr}")
        return done

    # ---- curl ----------------------------------------------------------------------------

    def curl(self, *args: str) -> subprocess.CompletedProcess:
        return self.run_client(["curl", "-sS", "--max-time", "30", "--user", "alice:wonder", *args])

    def test_curl(self):
        folder_id, folder = self.folder("curl")
        up = payload(300_000, 1)
        (self.work / "up.bin").write_bytes(up)
        base = f"{self.url}/curl"

        self.curl("-T", str(self.work / "up.bin"), f"{base}/up.bin")
        self.curl("-o", str(self.work / "down.bin"), f"{base}/up.bin")
        self.assertEqual((self.work / "down.bin").read_bytes(), up)
        self.curl("-o", str(self.work / "readme.txt"), f"{base}/readme.txt")
        self.assertEqual((self.work / "readme.txt").read_bytes(), README)

        listing = self.curl(f"{base}/").stdout.splitlines()
        self.assertEqual(sorted(line.split()[-1] for line in listing), ["delete-me.txt", "readme.txt", "up.bin"])
        up_line = next(line for line in listing if line.endswith(" up.bin"))
        self.assertRegex(up_line, r"^-rw-r--r-- +1 +alice +staff +300000 ")
        self.assertEqual(sorted(self.curl("--list-only", f"{base}/").stdout.split()),
                         ["delete-me.txt", "readme.txt", "up.bin"])

        # Quote commands run in the entry directory, before curl changes to the URL's folder.
        # RNTO takes a new name, not a path: the entry stays in its directory.
        quoted = self.curl("-v", "--list-only", f"{base}/",
                           "-Q", "RNFR /curl/up.bin", "-Q", "RNTO renamed.bin",
                           "-Q", "MKD /curl/kept", "-Q", "MKD /curl/gone", "-Q", "RMD /curl/gone",
                           "-Q", "DELE /curl/delete-me.txt", "-Q", "SITE CHMOD 640 /curl/renamed.bin",
                           "-Q", "-SITE IDLE 120", "-Q", "-QUIT")
        self.assertEqual(sorted(quoted.stdout.split()), ["kept", "readme.txt", "renamed.bin"])
        for exchange in ("< 350 File OK.  Waiting destination name.", "< 250 RNTO command successful.",
                         "< 250 MKD command successful.", "< 250 RMD command successful.",
                         "< 250 DELE command successful.", "< 250 File security changed.",
                         "< 200 Idle time set to 120 seconds.", "< 221 Goodbye."):
            self.assertIn(exchange, quoted.stderr.splitlines())

        # A refused quote command fails the run with its reply code.
        refused = subprocess.run(["curl", "-sS", "--max-time", "30", "--user", "alice:wonder", f"{base}/",
                                  "-Q", "RMD /curl/no-such-dir"], capture_output=True, text=True,
                                 timeout=CLIENT_TIMEOUT)
        self.assertEqual(refused.returncode, 21, refused.stderr)

        self.assert_tree(folder_id, folder, {"kept": "dir", "readme.txt": README, "renamed.bin": up})
        self.assertEqual(self.mode(folder_id, "renamed.bin"), "rw-r-----")
        self.assertEqual(self.mode(folder_id, "kept"), "rw-rw-rwx")

    # ---- lftp ----------------------------------------------------------------------------

    def lftp(self, script: str) -> subprocess.CompletedProcess:
        return self.run_client(["lftp", "-d", "-c", f"{LFTP_SETTINGS}; open -u alice,wonder {self.url}; {script}"])

    def test_lftp_mirror_up_and_down(self):
        folder_id, folder = self.folder("lftp")
        local = self.work / "lftp-up"
        (local / "sub" / "deeper").mkdir(parents=True)
        (local / "sub" / "empty").mkdir()
        (local / "a.txt").write_bytes(b"alpha\n")
        (local / "sub" / "b.bin").write_bytes(payload(70_000, 2))
        (local / "sub" / "deeper" / "c.txt").write_bytes(b"")
        (local / "sub" / "deeper" / "d.bin").write_bytes(payload(262_145, 3))  # one byte past an upload block
        copy = self.work / "lftp-down"

        done = self.lftp(f"cd /lftp; mirror -R {local} tree; mirror tree {copy}; "
                         "cd tree; mv a.txt a-renamed.txt; cd ..; rm tree/sub/deeper/c.txt; rm delete-me.txt; "
                         "mkdir extra; mkdir gone; rmdir gone; cls -1 tree; quit")
        self.assertEqual(disk_tree(copy), disk_tree(local))
        uploaded = {f"tree/{rel}": content for rel, content in disk_tree(local).items()}
        self.assertEqual(done.stdout.split(), ["tree/a-renamed.txt", "tree/sub/"])
        self.assertIn("<--- 221 Goodbye.", done.stderr)

        expected = {"readme.txt": README, "extra": "dir", "tree": "dir", **uploaded}
        expected["tree/a-renamed.txt"] = expected.pop("tree/a.txt")
        del expected["tree/sub/deeper/c.txt"]
        self.assert_tree(folder_id, folder, expected)

    # ---- ftplib --------------------------------------------------------------------------

    def test_ftplib_session_with_site_commands(self):
        folder_id, folder = self.folder("ftplib")
        anonymous = self.seed.anonymous()
        self.addCleanup(self.seed.update, "Users", anonymous.id, Locked=False)
        self.addCleanup(self.seed.update, "Users", self.bob.id, Locked=False)
        ftp = ftplib.FTP(timeout=10)
        self.addCleanup(ftp.close)
        ftp.connect(LOOPBACK, self.server.port)
        self.assertEqual(ftp.login("alice", "wonder"), "230 User 'alice' logged in")
        self.assertEqual(ftp.cwd("ftplib"), "250 CWD command successful.")
        self.assertEqual(ftp.pwd(), "/ftplib/")
        names = []
        ftp.retrlines("LIST", lambda line: names.append(line.split()[-1]))
        self.assertEqual(sorted(names), ["delete-me.txt", "readme.txt"])

        up = payload(600_000, 4)
        self.assertEqual(ftp.storbinary("STOR up.bin", io.BytesIO(up)), "226 Transfer Complete.  Data connection closed.")
        got = io.BytesIO()
        ftp.set_pasv(False)  # one download on an active (PORT) data connection
        ftp.retrbinary("RETR up.bin", got.write)
        ftp.set_pasv(True)
        self.assertEqual(got.getvalue(), up)
        text = []
        ftp.retrlines("RETR readme.txt", text.append)
        self.assertEqual(text, ["Read me first.", "Then the rest."])

        self.assertEqual(ftp.rename("up.bin", "moved.bin"), "250 RNTO command successful.")
        self.assertEqual(ftp.delete("delete-me.txt"), "250 DELE command successful.")
        self.assertEqual(ftp.mkd("made"), "")  # ftplib takes a name from a 257 reply only; MKD answers 250
        ftp.mkd("gone")
        self.assertEqual(ftp.rmd("gone"), "250 RMD command successful.")
        self.assertEqual(sorted(ftp.nlst()), ["made", "moved.bin", "readme.txt"])

        site = [("SITE IDLE 300", "200 Idle time set to 300 seconds."),
                ("SITE CHMOD 604 moved.bin", "250 File security changed."),
                ("SITE CHGRP crew moved.bin", "250 File group changed."),
                ("SITE CHOWN bob made", "250 File ownership changed."),
                ("SITE MSG interop run", "200 Console message sent."),
                ("SITE ANON DENY", "200 Anonymous logins not allowed."),
                ("SITE ANON", "200 Anonymous logins not allowed.")]
        for line, expected in site:
            with self.subTest(line=line):
                self.assertEqual(ftp.sendcmd(line), expected)
        who = ftp.sendcmd("SITE WHO").split("\n")
        self.assertEqual(who[0], "200-Users currently connected:")
        self.assertIn(f"{'alice':<20}", [line[-20:] for line in who])
        self.assertRegex(who[-1], r"^200 End of user list\.  \d+ users connected\.$")
        with self.assertRaises(ftplib.error_perm) as refused:
            with ftplib.FTP(timeout=10) as guest:
                guest.connect(LOOPBACK, self.server.port)
                guest.login("anonymous", "guest@example.org")
        self.assertEqual(str(refused.exception), "530 Anonymous logins not permitted")
        self.assertEqual(ftp.sendcmd("SITE ANON ALLOW"), "200 Anonymous logins allowed.")
        with ftplib.FTP(timeout=10) as guest:
            guest.connect(LOOPBACK, self.server.port)
            self.assertEqual(guest.login("anonymous", "guest@example.org"),
                             "230 Anonymous login ok.  Access restrictions apply.")

        self.assertEqual(ftp.sendcmd("SITE DENY bob"), "200 User access updated.")
        with self.assertRaises(ftplib.error_perm) as locked:
            with ftplib.FTP(timeout=10) as other:
                other.connect(LOOPBACK, self.server.port)
                other.login("bob", "builder")
        self.assertEqual(str(locked.exception), "530 Account locked. Cannot login.")
        self.assertEqual(ftp.sendcmd("SITE ALLOW bob"), "200 User access updated.")
        with ftplib.FTP(timeout=10) as other:
            other.connect(LOOPBACK, self.server.port)
            self.assertEqual(other.login("bob", "builder"), "230 User 'bob' logged in")
        with self.assertRaises(ftplib.error_perm) as unknown:
            ftp.sendcmd("SITE HELP")
        self.assertEqual(str(unknown.exception), "500 Unknown command: 'SITE HELP'")
        self.assertEqual(ftp.quit(), "221 Goodbye.")

        self.assert_tree(folder_id, folder, {"made": "dir", "moved.bin": up, "readme.txt": README})
        moved = self.seed.rows(f'SELECT "UserID", "GroupID" FROM "Files" WHERE "Parent" = {folder_id} '
                               "AND \"Name\" = 'moved.bin'")
        made = self.seed.rows(f'SELECT "UserID", "GroupID" FROM "Files" WHERE "Parent" = {folder_id} '
                              "AND \"Name\" = 'made'")
        self.assertEqual(moved, [(self.alice.id, self.crew)])
        self.assertEqual(made, [(self.bob.id, self.staff)])
        self.assertEqual(self.mode(folder_id, "moved.bin"), "rw----r--")
        locked_now = self.seed.rows('SELECT "Login", "Locked" FROM "Users" WHERE "Login" IN (\'anonymous\', \'bob\') '
                                    'ORDER BY "Login"')
        self.assertEqual(locked_now, [("anonymous", 0), ("bob", 0)])

    # ---- names beyond ASCII --------------------------------------------------------------
    # Names travel as the bytes the client sends (UTF-8 here): "ä.txt" and "ö.txt" are two files.

    UTF8 = {"Grüße.txt": b"Gruesse\n", "日本語.txt": payload(70_000, 6), "ä.txt": b"a umlaut\n",
            "ö.txt": b"o umlaut\n"}

    def test_utf8_names_ftplib(self):
        folder_id, folder = self.folder("ftplib-Ordner-ü")
        ftp = ftplib.FTP(timeout=10, encoding="utf-8")
        self.addCleanup(ftp.close)
        ftp.connect(LOOPBACK, self.server.port)
        ftp.login("alice", "wonder")
        self.assertEqual(ftp.cwd("ftplib-Ordner-ü"), "250 CWD command successful.")
        self.assertEqual(ftp.pwd(), "/ftplib-Ordner-ü/")
        for name, content in self.UTF8.items():
            with self.subTest(name=name):
                self.assertEqual(ftp.storbinary(f"STOR {name}", io.BytesIO(content)),
                                 "226 Transfer Complete.  Data connection closed.")
        self.assertEqual(sorted(ftp.nlst()), sorted(["delete-me.txt", "readme.txt", *self.UTF8]))
        lines = []
        ftp.dir(lines.append)
        self.assertEqual(sorted(line.split(" ", 8)[-1].split()[-1] for line in lines),
                         sorted(["delete-me.txt", "readme.txt", *self.UTF8]))
        self.assertIn(f"{len(self.UTF8['日本語.txt'])} ", next(line for line in lines if line.endswith(" 日本語.txt")))
        for name, content in self.UTF8.items():
            with self.subTest(name=name):
                got = io.BytesIO()
                ftp.retrbinary(f"RETR {name}", got.write)
                self.assertEqual(got.getvalue(), content)
        self.assertEqual(ftp.rename("Grüße.txt", "Straße.txt"), "250 RNTO command successful.")
        self.assertEqual(ftp.delete("日本語.txt"), "250 DELE command successful.")
        ftp.mkd("Ünterordner")
        self.assertEqual(ftp.cwd("Ünterordner"), "250 CWD command successful.")
        self.assertEqual(ftp.pwd(), "/ftplib-Ordner-ü/Ünterordner/")
        ftp.storbinary("STOR ß.bin", io.BytesIO(b"eszett"))
        self.assertEqual(ftp.quit(), "221 Goodbye.")
        self.assert_tree(folder_id, folder, {"readme.txt": README, "delete-me.txt": b"short-lived\n",
                                             "Straße.txt": self.UTF8["Grüße.txt"], "ä.txt": self.UTF8["ä.txt"],
                                             "ö.txt": self.UTF8["ö.txt"], "Ünterordner": "dir",
                                             "Ünterordner/ß.bin": b"eszett"})

    def test_utf8_names_curl(self):
        from urllib.parse import quote
        folder_id, folder = self.folder("curl-ü")
        base = f"{self.url}/{quote('curl-ü')}"
        for name, content in self.UTF8.items():
            (self.work / name).write_bytes(content)
            self.curl("-T", str(self.work / name), f"{base}/{quote(name)}")
        for name, content in self.UTF8.items():
            with self.subTest(name=name):
                out = self.work / f"back-{name}"
                self.curl("-o", str(out), f"{base}/{quote(name)}")
                self.assertEqual(out.read_bytes(), content)
        self.assertEqual(sorted(self.curl("--list-only", f"{base}/").stdout.split()),
                         sorted(["delete-me.txt", "readme.txt", *self.UTF8]))
        quoted = self.curl("-v", "--list-only", f"{base}/", "-Q", "RNFR /curl-ü/ä.txt", "-Q", "RNTO Ä-neu.txt",
                           "-Q", "DELE /curl-ü/ö.txt", "-Q", "MKD /curl-ü/Verzeichnis-é")
        self.assertEqual(sorted(quoted.stdout.split()),
                         sorted(["Verzeichnis-é", "delete-me.txt", "readme.txt", "Grüße.txt", "日本語.txt",
                                 "Ä-neu.txt"]))
        self.assert_tree(folder_id, folder, {"readme.txt": README, "delete-me.txt": b"short-lived\n",
                                             "Grüße.txt": self.UTF8["Grüße.txt"], "日本語.txt": self.UTF8["日本語.txt"],
                                             "Ä-neu.txt": self.UTF8["ä.txt"], "Verzeichnis-é": "dir"})

    def test_utf8_names_lftp(self):
        folder_id, folder = self.folder("lftp-ü")
        local = self.work / "lftp-utf8-up"
        (local / "Ordner-ö").mkdir(parents=True)
        for name, content in self.UTF8.items():
            (local / name).write_bytes(content)
        (local / "Ordner-ö" / "tief-ß.txt").write_bytes(b"deep\n")
        copy = self.work / "lftp-utf8-down"
        done = self.lftp(f"cd /lftp-ü; mirror -R {local} baum; mirror baum {copy}; "
                         "cd baum; mv Grüße.txt Straße.txt; rm ä.txt; cd ..; cls -1 baum; quit")
        self.assertEqual(disk_tree(copy), disk_tree(local))
        self.assertEqual(sorted(done.stdout.split()),
                         sorted(["baum/Ordner-ö/", "baum/Straße.txt", "baum/ö.txt", "baum/日本語.txt"]))
        expected = {"readme.txt": README, "delete-me.txt": b"short-lived\n", "baum": "dir",
                    **{f"baum/{rel}": content for rel, content in disk_tree(local).items()}}
        expected["baum/Straße.txt"] = expected.pop("baum/Grüße.txt")
        del expected["baum/ä.txt"]
        self.assert_tree(folder_id, folder, expected)

    def test_name_that_is_not_utf8(self):
        """A legacy client's Latin-1 "café.txt": SQLite keeps its bytes like any name; PostgreSQL's
        database holds UTF-8 only, so every command naming it is refused before it reaches the
        database or the disk, and the session goes on."""
        folder_id, folder = self.folder("latin1")
        ftp = ftplib.FTP(timeout=10, encoding="latin-1")
        self.addCleanup(ftp.close)
        ftp.connect(LOOPBACK, self.server.port)
        ftp.login("alice", "wonder")
        ftp.cwd("latin1")
        rows_before = self.seed.rows(f'SELECT COUNT(*) FROM "Files" WHERE "Parent" = {folder_id}')
        name, raw = "café.txt", "café.txt".encode("latin-1")
        if self.ENGINE == "sqlite":
            ftp.storbinary(f"STOR {name}", io.BytesIO(b"latin-1 name"))
            self.assertIn(raw, os.listdir(bytes(folder)))
            self.assertEqual(self.seed.rows(f'SELECT hex("Name") FROM "Files" WHERE "Parent" = {folder_id} '
                                            "AND \"Name\" LIKE 'caf%'"), [(raw.hex().upper(),)])
            self.assertIn(name, ftp.nlst())
            got = io.BytesIO()
            ftp.retrbinary(f"RETR {name}", got.write)
            self.assertEqual(got.getvalue(), b"latin-1 name")
            self.assertEqual(ftp.delete(name), "250 DELE command successful.")
        else:
            refused = "501 Syntax error in parameters or arguments."
            for call in (lambda: ftp.storbinary(f"STOR {name}", io.BytesIO(b"x")), lambda: ftp.mkd(name),
                         lambda: ftp.sendcmd(f"RETR {name}"), lambda: ftp.delete(name), lambda: ftp.cwd(name),
                         lambda: ftp.sendcmd(f"RNFR {name}"), lambda: ftp.sendcmd(f"USER {name}")):
                with self.assertRaises(ftplib.error_perm) as caught:
                    call()
                self.assertEqual(str(caught.exception), refused)
            self.assertEqual(ftp.sendcmd("NOOP"), "200 NOOP command successful.")
            self.assertNotIn("invalid byte sequence", self.server.stderr())
        self.assertNotIn(raw, os.listdir(bytes(folder)))
        self.assertEqual(self.seed.rows(f'SELECT COUNT(*) FROM "Files" WHERE "Parent" = {folder_id}'), rows_before)

    # ---- tnftp ---------------------------------------------------------------------------

    def test_tnftp_batch(self):
        if shutil.which("tnftp") is None:
            self.skipTest("tnftp not installed")
        folder_id, folder = self.folder("tnftp")
        up = payload(100_000, 5)
        (self.work / "t.bin").write_bytes(up)
        script = "\n".join(["user alice wonder", "cd tnftp", "ls", "put t.bin t.bin", "get t.bin t-back.bin",
                            "rename t.bin t2.bin", "mkdir tdir", "mkdir gone", "rmdir gone", "delete delete-me.txt",
                            "get readme.txt readme-back.txt", "quit", ""])
        done = self.run_client(["tnftp", "-n", "-v", LOOPBACK, str(self.server.port)], script)
        out = done.stdout.splitlines()
        for reply in ("230 User 'alice' logged in", "350 File OK.  Waiting destination name.",
                      "250 RNTO command successful.", "250 MKD command successful.", "250 RMD command successful.",
                      "250 DELE command successful.", "221 Goodbye."):
            self.assertIn(reply, out)
        self.assertTrue(any(re.search(r" readme\.txt$", line) for line in out), done.stdout)
        self.assertEqual((self.work / "t-back.bin").read_bytes(), up)
        self.assertEqual((self.work / "readme-back.txt").read_bytes(), README)
        self.assert_tree(folder_id, folder, {"readme.txt": README, "t2.bin": up, "tdir": "dir"})


class InteropSqlite(InteropCases, unittest.TestCase):
    ENGINE = "sqlite"

    @classmethod
    def setUpClass(cls):
        cls.server = BorvaneServer().start()
        cls.addClassCleanup(cls.server.close)
        cls.seed = Seed(cls.server.sql)
        cls.build_world()


if __name__ == "__main__":
    unittest.main()
