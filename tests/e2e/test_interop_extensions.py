"""Real clients against the server with "Extensions" on (and "PassiveAddress" 127.0.0.2): lftp
mirrors both ways keeping times and permissions over MLSD, curl over EPSV with -R, -C -, -a and -I
and over PASV to the named address, ftplib's mlsd(), size() and MDTM, tnftp without a 500 reply,
ncftp's put into the current directory, and rclone over a tree of UTF-8 names.

ExtensionInteropCases holds the cases; this module runs them on SQLite, test_interop_extensions_pg
on PostgreSQL."""

from __future__ import annotations

import calendar
import email.utils
import ftplib
import io
import os
import re
import shutil
import subprocess
import time
import unittest
from pathlib import Path

from borvane_server import LOOPBACK, BorvaneServer
from seed import Seed
from test_interop import LFTP_SETTINGS, disk_tree, payload

CLIENT_TIMEOUT = 120
PASSIVE_ADDRESS = "127.0.0.2"
SETTINGS = {"Extensions": 1, "PassiveAddress": PASSIVE_ADDRESS}
OLD = 1500000000  # 2017-07-14 02:40:00 UTC


def times_and_modes(folder: Path, files_only: bool = False) -> dict[str, tuple]:
    """{relative path: (whole seconds of %T@, %m)} as find prints them."""
    out = subprocess.run(["find", str(folder), "-mindepth", "1", "-printf", "%P\t%T@\t%m\t%y\n"],
                         capture_output=True, text=True, check=True).stdout
    result = {}
    for line in out.splitlines():
        rel, stamp, mode, kind = line.split("\t")
        if files_only and kind != "f":
            result[rel] = ("dir", mode)
        else:
            result[rel] = (int(float(stamp)), mode)
    return result


class ExtensionInteropCases:
    server: BorvaneServer
    seed: Seed
    ENGINE: str

    @classmethod
    def build_world(cls):
        seed = cls.seed
        cls.staff = seed.group("staff")
        seed.grant(cls.staff, "CHMOD")
        cls.alice = seed.user("alice", "wonder", group=cls.staff)
        cls.home = cls.server.tmp / "home"
        cls.home.mkdir()
        seed.update("Files", cls.alice.root, Path=str(cls.home))
        cls.work = cls.server.tmp / "local"
        cls.work.mkdir()
        cls.url = f"ftp://{LOOPBACK}:{cls.server.port}"

    def folder(self, name: str) -> tuple[int, Path]:
        path = self.home / name
        return self.seed.directory(self.alice.root, name, path, owner=self.alice, mode="rwx------"), path

    def run_client(self, args: list[str], stdin: str | None = None, check: bool = True,
                   env: dict | None = None) -> subprocess.CompletedProcess:
        done = subprocess.run(args, input=stdin, capture_output=True, text=True, timeout=CLIENT_TIMEOUT,
                              cwd=self.work, env={**os.environ, "HOME": str(self.work), **(env or {})})
        if check:
            self.assertEqual(done.returncode, 0, f"{args[0]} failed:\n{done.stdout}\n{done.stderr}")
        return done

    # ---- lftp ----------------------------------------------------------------------------

    def test_lftp_mirror_keeps_times_and_permissions_both_ways(self):
        folder_id, folder = self.folder("lftp")
        local = self.work / "lftp-up"
        (local / "sub" / "deeper").mkdir(parents=True)
        files = {"a.txt": (b"alpha\n", 0o640, OLD), "sub/b.bin": (payload(70_000, 2), 0o600, OLD + 86_400),
                 "sub/deeper/c.txt": (b"", 0o644, OLD + 3_600), "sub/deeper/Grüße.txt": (b"utf-8\n", 0o604, OLD + 60)}
        for rel, (content, mode, when) in files.items():
            (local / rel).write_bytes(content)
            os.chmod(local / rel, mode)
            os.utime(local / rel, (when, when))
        os.chmod(local / "sub", 0o750)
        down = self.work / "lftp-down"
        done = self.run_client(["lftp", "-d", "-c", f"{LFTP_SETTINGS}; open -u alice,wonder {self.url}; cd /lftp; "
                                f"mirror -R --verbose {local} tree; mirror --verbose tree {down}; quit"])
        self.assertIn("---> MFMT 20170714024000 a.txt", done.stderr)
        # Up: the server's files carry the local times; the rows carry the modes (SITE CHMOD sets
        # the virtual bits, not the disk's).
        up = times_and_modes(folder / "tree")
        self.assertEqual({rel: up[rel][0] for rel in files}, {rel: when for rel, (_, _, when) in files.items()})
        tree_id = self.seed.rows(f'SELECT "ID" FROM "Files" WHERE "Parent" = {folder_id} AND "Name" = \'tree\'')[0][0]
        self.assertEqual({rel: self.row_mode(tree_id, rel) for rel in files},
                         {rel: f"{mode:o}" for rel, (_, mode, _) in files.items()})
        self.assertEqual(self.row_mode(tree_id, "sub"), "750")
        # Down: what lftp made locally matches the source: file times, file and folder modes.
        source, copy = times_and_modes(local, files_only=True), times_and_modes(down, files_only=True)
        self.assertEqual(copy, source)
        self.assertEqual(disk_tree(down), disk_tree(local))

    def row_mode(self, top: int, rel: str) -> str:
        """The octal mode of the row at a relative path below a directory row."""
        at = top
        for name in rel.split("/"):
            at = self.seed.rows(f'SELECT "ID" FROM "Files" WHERE "Parent" = {at} AND "Name" = \'{name}\'')[0][0]
        bits = self.seed.row("Files", at, "User Read", "User Write", "User Execute", "Group Read", "Group Write",
                             "Group Execute", "Other Read", "Other Write", "Other Execute")
        value = sum(1 << (8 - i) for i, bit in enumerate(bits) if bit)
        return f"{value:o}"

    # ---- curl ----------------------------------------------------------------------------

    def curl(self, *args: str, check: bool = True) -> subprocess.CompletedProcess:
        return self.run_client(["curl", "-sS", "-v", "--max-time", "30", "--user", "alice:wonder", *args], check=check)

    def test_curl_epsv_times_resume_append_and_head(self):
        folder_id, folder = self.folder("curl")
        content = payload(200_000, 7)
        file_id = self.seed.file(folder_id, "data.bin", content, owner=self.alice, modified=OLD)
        base = f"{self.url}/curl"

        # EPSV by default, and -R takes the time MDTM gives.
        got = self.work / "data.bin"
        done = self.curl("-R", "-o", str(got), f"{base}/data.bin")
        self.assertIn("> EPSV", done.stderr)
        self.assertRegex(done.stderr, r"< 229 Entering Extended Passive Mode \(\|\|\|\d+\|\)")
        self.assertIn(f"< 213 {time.strftime('%Y%m%d%H%M%S', time.gmtime(OLD))}", done.stderr)
        self.assertEqual(got.read_bytes(), content)
        self.assertEqual(int(os.stat(got).st_mtime), OLD)

        # -C - continues a partial download from where the local file ends.
        part = self.work / "part.bin"
        part.write_bytes(content[:123_456])
        done = self.curl("-C", "-", "-o", str(part), f"{base}/data.bin")
        self.assertIn("> REST 123456", done.stderr)
        self.assertEqual(part.read_bytes(), content)

        # -I: size and date, without a transfer.
        head = self.curl("-I", f"{base}/data.bin").stdout
        self.assertIn(f"Content-Length: {len(content)}", head)
        stamp = re.search(r"Last-Modified: (.+)", head).group(1).strip()
        self.assertEqual(calendar.timegm(email.utils.parsedate(stamp)), OLD)

        # -a appends with APPE; the row's size follows.
        more = payload(5_000, 8)
        (self.work / "more.bin").write_bytes(more)
        done = self.curl("-a", "-T", str(self.work / "more.bin"), f"{base}/data.bin")
        self.assertIn("> APPE data.bin", done.stderr)
        self.assertEqual((folder / "data.bin").read_bytes(), content + more)
        self.assertEqual(self.seed.row("Files", file_id, "Size"), (len(content) + len(more),))

        # PASV names "PassiveAddress", and curl (told to believe it) connects there.
        done = self.curl("--disable-epsv", "--no-ftp-skip-pasv-ip", "-o", str(self.work / "pasv.bin"),
                         f"{base}/data.bin")
        self.assertRegex(done.stderr, r"< 227 Entering Passive mode \(127,0,0,2,\d+,\d+\)")
        self.assertRegex(done.stderr, r"Connect(ing|ed) to 127\.0\.0\.2")
        self.assertEqual((self.work / "pasv.bin").read_bytes(), content + more)

    # ---- ftplib --------------------------------------------------------------------------

    def test_ftplib_mlsd_size_mdtm_mkd(self):
        folder_id, folder = self.folder("ftplib")
        readme = self.seed.file(folder_id, "readme.txt", b"read me\n", owner=self.alice, modified=OLD)
        big = self.seed.file(folder_id, "big.iso", None, owner=self.alice, size=6_000_000_000, modified=OLD + 1)
        sub = self.seed.directory(folder_id, "sub", folder / "sub", owner=self.alice, mode="rwxr-x---")
        ftp = ftplib.FTP(timeout=10)
        self.addCleanup(ftp.close)
        ftp.connect(LOOPBACK, self.server.port)
        ftp.login("alice", "wonder")
        self.assertEqual(ftp.sendcmd("OPTS UTF8 ON"), "200 UTF8 set to on")
        ftp.cwd("ftplib")
        entries = dict(ftp.mlsd())
        self.assertEqual(sorted(entries), [".", "..", "big.iso", "readme.txt", "sub"])
        rows = {name: (row_id, directory, size) for row_id, name, directory, size in self.seed.rows(
            f'SELECT "ID", "Name", "Directory", "Size" FROM "Files" WHERE "Parent" = {folder_id}')}
        for name, (row_id, directory, size) in rows.items():
            with self.subTest(name=name):
                facts = entries[name]
                self.assertEqual(facts["type"], "dir" if directory else "file")
                self.assertEqual(facts["unique"], str(row_id))
                self.assertEqual(facts.get("size"), None if directory else str(size))
                self.assertEqual(facts["unix.owner"], "alice")
        self.assertEqual(entries["readme.txt"]["modify"], time.strftime("%Y%m%d%H%M%S", time.gmtime(OLD)))
        self.assertEqual(entries["sub"]["unix.mode"], "0750")
        self.assertEqual(entries["sub"]["perm"], "cmdefl")
        self.assertEqual(entries["."]["unique"], str(folder_id))
        self.assertEqual((big, sub, readme), (int(entries["big.iso"]["unique"]), int(entries["sub"]["unique"]),
                                              int(entries["readme.txt"]["unique"])))
        self.assertEqual(ftp.size("readme.txt"), 8)
        self.assertEqual(ftp.size("big.iso"), 6_000_000_000)
        self.assertEqual(ftp.voidcmd("MDTM readme.txt"), f"213 {time.strftime('%Y%m%d%H%M%S', time.gmtime(OLD))}")
        self.assertEqual(ftp.mkd("made"), "/ftplib/made")
        self.assertEqual(ftp.mkd("sub/../made2"), "/ftplib/made2")
        # Names beyond ASCII, end to end with the extensions: up, list, down, rename.
        for name, content in (("Grüße.txt", b"Gruesse\n"), ("日本語.txt", payload(30_000, 9))):
            ftp.storbinary(f"STOR {name}", io.BytesIO(content))
            self.assertIn(name, dict(ftp.mlsd()))
            self.assertEqual(ftp.size(name), len(content))
            got = io.BytesIO()
            ftp.retrbinary(f"RETR {name}", got.write)
            self.assertEqual(got.getvalue(), content)
        self.assertEqual(ftp.rename("Grüße.txt", "sub/Straße.txt"), "250 RNTO command successful.")
        self.assertEqual(dict(ftp.mlsd("sub"))["Straße.txt"]["size"], "8")
        self.assertEqual((folder / "sub" / "Straße.txt").read_bytes(), b"Gruesse\n")
        self.assertEqual(ftp.quit(), "221 Goodbye.")

    # ---- tnftp ---------------------------------------------------------------------------

    def test_tnftp_meets_no_500(self):
        if shutil.which("tnftp") is None:
            self.skipTest("tnftp not installed")
        folder_id, folder = self.folder("tnftp")
        self.seed.file(folder_id, "readme.txt", b"read me\n", owner=self.alice, modified=OLD)
        up = payload(50_000, 10)
        (self.work / "t.bin").write_bytes(up)
        script = "\n".join(["debug", "user alice wonder", "cd tnftp", "ls", "dir", "put t.bin", "get t.bin t-back.bin",
                            "modtime readme.txt", "size t.bin", "rename t.bin t2.bin", "mkdir tdir", "cd tdir",
                            "cd ..", "rmdir tdir", "get readme.txt readme-back.txt", "quit", ""])
        done = self.run_client(["tnftp", "-n", "-v", LOOPBACK, str(self.server.port)], script)
        out = done.stdout.splitlines()
        self.assertEqual([line for line in out if re.match(r"^500[ -]", line)], [])
        self.assertIn("---> FEAT", out)
        self.assertIn("---> MDTM readme.txt", out)
        self.assertTrue(any(line.startswith("---> EPSV") or line.startswith("---> MLSD") for line in out), done.stdout)
        self.assertEqual((self.work / "t-back.bin").read_bytes(), up)
        self.assertEqual((folder / "t2.bin").read_bytes(), up)
        self.assertEqual(int(os.stat(self.work / "readme-back.txt").st_mtime), OLD)

    # ---- ncftp ---------------------------------------------------------------------------

    def test_ncftp_put_lands_in_the_current_directory(self):
        if shutil.which("ncftp") is None:
            self.skipTest("ncftp not installed")
        folder_id, folder = self.folder("ncftp")
        self.seed.directory(folder_id, "inner", folder / "inner", owner=self.alice)
        (self.work / "n.bin").write_bytes(b"ncftp put")
        script = "\n".join(["cd /ncftp/inner", "put n.bin", "ls", "quit", ""])
        done = self.run_client(["ncftp", "-u", "alice", "-p", "wonder", "-P", str(self.server.port), LOOPBACK],
                               script)
        self.assertEqual((folder / "inner" / "n.bin").read_bytes(), b"ncftp put", done.stdout + done.stderr)
        self.assertFalse((folder / "n.bin").exists())

    # ---- rclone --------------------------------------------------------------------------

    def test_rclone_copy_list_and_check_a_tree_of_utf8_names(self):
        if shutil.which("rclone") is None:
            self.skipTest("rclone not installed")
        folder_id, folder = self.folder("rclone")
        source = self.work / "rclone-src"
        names = ["Grüße", "日本語", "Straße", "çà", "plain"]
        count = 0
        for d in range(6):
            sub = source / f"{names[d % len(names)]}-{d}"
            sub.mkdir(parents=True)
            for f in range(50):
                (sub / f"{names[f % len(names)]}-{f}.txt").write_bytes(f"{d}/{f}\n".encode() * (f + 1))
                count += 1
        obscured = self.run_client(["rclone", "obscure", "wonder"]).stdout.strip()
        remote = f":ftp,host={LOOPBACK},port={self.server.port},user=alice,pass={obscured}:rclone/tree"
        flags = ["--config", str(self.work / "rclone.conf"), "--contimeout", "10s", "--timeout", "30s",
                 "--low-level-retries", "1", "--retries", "1", "--ftp-concurrency", "4"]
        self.run_client(["rclone", *flags, "copy", str(source), remote])
        listed = self.run_client(["rclone", *flags, "lsf", "-R", "--files-only", remote]).stdout.split()
        self.assertEqual(len(listed), count)
        self.assertEqual(sorted(listed), sorted(p.relative_to(source).as_posix() for p in source.rglob("*.txt")))
        self.run_client(["rclone", *flags, "check", str(source), remote])
        self.assertEqual(disk_tree(folder / "tree"), disk_tree(source))
        moved = self.run_client(["rclone", *flags, "moveto", f"{remote}/plain-4/plain-4.txt",
                                 f"{remote}/Grüße-0/moved.txt"])
        self.assertEqual(moved.returncode, 0)
        self.assertTrue((folder / "tree" / "Grüße-0" / "moved.txt").exists())


class InteropExtensionsSqlite(ExtensionInteropCases, unittest.TestCase):
    ENGINE = "sqlite"

    @classmethod
    def setUpClass(cls):
        cls.server = BorvaneServer(settings=SETTINGS).start()
        cls.addClassCleanup(cls.server.close)
        cls.seed = Seed(cls.server.sql)
        cls.build_world()


if __name__ == "__main__":
    unittest.main()
