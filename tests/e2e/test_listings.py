"""LIST, NLST and STAT with a path on a fixture directory: exact lines, shared directories in
a user's root, refused and missing paths, and real clients parsing the listings."""

from __future__ import annotations

import time
import unittest

from borvane_server import LOOPBACK
from seed import Seed
from transfer_support import COMPLETE, OPENING, Case, curl, lftp, listing, login, stat_lines, start_server

YEAR = time.localtime().tm_year
THIS_YEAR = f"{YEAR}-03-04 05:06:00"
LAST_YEAR = f"{YEAR - 1}-06-07 08:09:00"
OLD = f"Jun 07 {YEAR - 1} "

# LIST lines of fix/, sorted by name; long owner and group names are cut to 8.
FIX_LIST = [
    "-rw-r--r--   1 alexandr engineer         5 Mar 04 05:06 a.txt",
    "drwxr-xr-x   1 alexandr engineer         0 Mar 04 05:06 lnk",
    "drwxr-x---   1 alexandr operatio         0 Mar 04 05:06 neg",
    f"-rw-------   1 bartholo operatio 123456789 {OLD} old.txt",
    "drwxr-x---   1 alexandr engineer         0 Mar 04 05:06 sub",
]
# STAT differs: "l" for the link, the size as stored.
FIX_STAT = [
    "-rw-r--r--   1 alexandr engineer         5 Mar 04 05:06 a.txt",
    "lrwxr-xr-x   1 alexandr engineer         0 Mar 04 05:06 lnk",
    "drwxr-x---   1 alexandr operatio        -1 Mar 04 05:06 neg",
    f"-rw-------   1 bartholo operatio 123456789 {OLD} old.txt",
    "drwxr-x---   1 alexandr engineer         0 Mar 04 05:06 sub",
]
FIX_NAMES = ["a.txt", "lnk", "neg", "old.txt", "sub"]


def crlf(lines):
    return "".join(line + "\r\n" for line in lines).encode()


class Listings(Case):
    @classmethod
    def setUpClass(cls):
        cls.server = server = start_server(cls)
        seed = Seed(server.sql)
        tmp = server.tmp
        eng = seed.group("engineering")
        ops = seed.group("operations")
        cls.user = u = seed.user("alexandria", "pw", group=eng)
        bart = seed.user("bartholomew", "pw", group=ops)
        when = {"Modified": THIS_YEAR}
        fix = seed.directory(u.root, "fix", tmp / "fix", owner=u, **when)
        seed.file(fix, "a.txt", b"hello", owner=u, **when)
        seed.file(fix, "old.txt", None, owner=bart, mode="rw-------", size=123456789, Modified=LAST_YEAR)
        sub = seed.directory(fix, "sub", tmp / "fix" / "sub", owner=u, mode="rwxr-x---", **when)
        seed.file(sub, "inner.txt", b"inner", owner=u, **when)
        seed.directory(fix, "neg", tmp / "fix" / "neg", owner=u, mode="rwxr-x---", Size=-1,
                       group=ops, **when)
        lnk = seed.link(fix, "lnk", sub, owner=u)
        seed.update("Files", lnk, Modified=THIS_YEAR)
        secret = seed.directory(u.root, "secret", tmp / "secret", owner=u, mode="-wx-wx-wx", **when)
        seed.file(secret, "hidden.txt", b"x", owner=u, **when)
        seed.update("Files", seed.shared(eng, "team", tmp / "team", owner=bart, mode="r-xr-x---"), Modified=THIS_YEAR)
        seed.shared(ops, "opsonly", tmp / "opsonly", owner=bart)
        seed.update("Files", u.root, Modified=THIS_YEAR)

    def session(self):
        c = login(self.server, "alexandria", "pw")
        self.addCleanup(c.close)
        return c

    def test_list_and_nlst_lines(self):
        c = self.session()
        self.assertEqual(listing(c, "LIST fix"), ([OPENING], crlf(FIX_LIST), [COMPLETE]))
        self.assertEqual(listing(c, "NLST fix"), ([OPENING], crlf(FIX_NAMES), [COMPLETE]))
        # A single file: its own line, or just its name.
        self.assertEqual(listing(c, "LIST fix/a.txt"), ([OPENING], crlf(FIX_LIST[:1]), [COMPLETE]))
        self.assertEqual(listing(c, "NLST fix/a.txt"), ([OPENING], b"a.txt\r\n", [COMPLETE]))
        self.assertEqual(listing(c, "NLST /fix/old.txt"), ([OPENING], b"old.txt\r\n", [COMPLETE]))
        # Bare: the current directory.
        self.assertReply(c.command("CWD fix"), "250 CWD command successful.")
        self.assertEqual(listing(c, "LIST"), ([OPENING], crlf(FIX_LIST), [COMPLETE]))
        self.assertEqual(listing(c, "NLST"), ([OPENING], crlf(FIX_NAMES), [COMPLETE]))
        # A path ending at a link names the link row, which has no children; a path through it
        # reaches the target's entries.
        self.assertEqual(listing(c, "NLST lnk"), ([OPENING], b"", [COMPLETE]))
        self.assertEqual(listing(c, "NLST lnk/inner.txt"), ([OPENING], b"inner.txt\r\n", [COMPLETE]))

    def test_root_shows_shared_directories_of_its_group(self):
        c = self.session()
        team = "dr-xr-x---   1 bartholo engineer         0 Mar 04 05:06 team"
        names = ["fix", "secret", "team"]
        self.assertEqual(listing(c, "NLST"), ([OPENING], crlf(names), [COMPLETE]))
        first, body, last = listing(c, "LIST /")
        self.assertEqual((first, last), ([OPENING], [COMPLETE]))
        lines = body.decode().split("\r\n")
        self.assertEqual([line.rsplit(" ", 1)[-1] for line in lines[:-1]], names)
        self.assertEqual(lines[2], team)
        # The shared directory is found by a path's first component, and lists its (empty) contents.
        self.assertEqual(listing(c, "NLST team"), ([OPENING], b"", [COMPLETE]))

    def test_refused_or_missing_path_lists_nothing(self):
        c = self.session()
        for verb in ("LIST secret", "NLST secret", "LIST nope", "NLST nope", "NLST fix/nope", "LIST .."):
            with self.subTest(verb=verb):
                self.assertEqual(listing(c, verb), ([OPENING], b"", [COMPLETE]))

    def test_not_logged_in(self):
        with self.server.client() as c:
            c.greeting()
            for verb in ("LIST", "NLST fix", "STAT fix"):
                with self.subTest(verb=verb):
                    self.assertReply(c.command(verb), "530 Not Logged in.")

    def test_stat_lines(self):
        c = self.session()
        raw = stat_lines(c, "fix")
        # The first and last lines end in a line feed only; entries are long lines (CRLF).
        self.assertTrue(raw.startswith(b"211-status of fix:\n"), raw)
        self.assertTrue(raw.endswith(b"\r\n211 End of Status\n"), raw)
        entries = raw[len(b"211-status of fix:\n"):-len(b"211 End of Status\n")]
        # STAT does not sort: compare the set of lines.
        self.assertEqual(sorted(entries.decode().split("\r\n")[:-1]), sorted(FIX_STAT))
        self.assertEqual(stat_lines(c, "fix/old.txt"),
                         f"211-status of fix/old.txt:\n{FIX_STAT[3]}\r\n211 End of Status\n".encode())
        self.assertEqual(stat_lines(c, "nope"), b"211-status of nope:\nnope: No such file or directory\n"
                                                b"211 End of Status\n")
        # No permission is checked, and the control connection goes on with CRLF replies.
        self.assertEqual(stat_lines(c, "secret"), b"211-status of secret:\n"
                         b"-rw-r--r--   1 alexandr engineer         1 Mar 04 05:06 hidden.txt\r\n"
                         b"211 End of Status\n")
        self.assertReply(c.command("NOOP"), "200 NOOP command successful.")


class ListOptions(Case):
    """ls options in front of the path, as clients send them: dropped before the path is walked."""

    @classmethod
    def setUpClass(cls):
        Listings.setUpClass.__func__(cls)

    def test_leading_options_are_dropped(self):
        c = login(self.server, "alexandria", "pw")
        self.addCleanup(c.close)
        self.assertReply(c.command("CWD fix"), "250 CWD command successful.")
        inner = "-rw-r--r--   1 alexandr engineer         5 Mar 04 05:06 inner.txt"
        cases = [("LIST -a", crlf(FIX_LIST)), ("LIST -la", crlf(FIX_LIST)), ("NLST -a", crlf(FIX_NAMES)),
                 ("LIST -la sub", crlf([inner])), ("NLST -a -l  sub", b"inner.txt\r\n"),
                 ("LIST -l /fix/a.txt", crlf(FIX_LIST[:1])), ("NLST -la nope", b""),
                 ("LIST -", crlf(FIX_LIST))]
        for verb, body in cases:
            with self.subTest(verb=verb):
                self.assertEqual(listing(c, verb), ([OPENING], body, [COMPLETE]))
        # Options alone: the current directory ("."), unsorted as STAT is.
        head, tail = b"211-status of .:\n", b"211 End of Status\n"
        raw = stat_lines(c, "-la")
        self.assertTrue(raw.startswith(head) and raw.endswith(tail), raw)
        self.assertEqual(sorted(raw[len(head):-len(tail)].decode().split("\r\n")[:-1]), sorted(FIX_STAT))
        self.assertEqual(stat_lines(c, "-l a.txt"),
                         f"211-status of a.txt:\n{FIX_STAT[0]}\r\n211 End of Status\n".encode())

    def test_real_clients_ls_with_options(self):
        done = lftp(self.server, "alexandria", "pw", "ls -la fix")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout.decode().splitlines(), FIX_LIST)
        ftp = self.server.ftp()
        self.addCleanup(ftp.close)
        ftp.login("alexandria", "pw")
        lines = []
        ftp.dir("-la", "fix", lines.append)
        self.assertEqual(lines, FIX_LIST)
        self.assertEqual(ftp.nlst("-a", "fix"), FIX_NAMES)


class RealClients(Case):
    """lftp, curl and ftplib read our listings."""

    @classmethod
    def setUpClass(cls):
        Listings.setUpClass.__func__(cls)

    def test_ftplib(self):
        ftp = self.server.ftp()
        self.addCleanup(ftp.close)
        ftp.login("alexandria", "pw")
        lines = []
        ftp.dir("fix", lines.append)
        self.assertEqual(ftp.lastresp, "226")
        self.assertEqual(lines, FIX_LIST)
        self.assertEqual(ftp.nlst("fix"), FIX_NAMES)
        self.assertEqual(ftp.nlst("fix/a.txt"), ["a.txt"])

    def test_curl_list_only(self):
        url = f"ftp://alexandria:pw@{LOOPBACK}:{self.server.port}/fix/"
        done = curl("--list-only", url)
        self.assertEqual(done.returncode, 0, done.stderr)
        # curl turns listing line ends into the local form.
        self.assertEqual(done.stdout.decode().splitlines(), FIX_NAMES)
        done = curl(url)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout.decode().splitlines(), FIX_LIST)

    def test_lftp(self):
        done = lftp(self.server, "alexandria", "pw", "ls fix")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout.decode().splitlines(), FIX_LIST)
        done = lftp(self.server, "alexandria", "pw", "cls -1 fix/; cls -l fix/")
        self.assertEqual(done.returncode, 0, done.stderr)
        out = done.stdout.decode().splitlines()
        self.assertEqual(out[:5], ["fix/" + n + ("/" if n in ("lnk", "neg", "sub") else "") for n in FIX_NAMES])
        # The long form as lftp parsed it: mode, owner, group, size and the year of the old file.
        parsed = {line.split()[-1]: line.split()[:5] + line.split()[-2:-1] for line in out[5:]}
        # A line without a year is dated by lftp in the past year while that day is still to come.
        guessed = {str(YEAR)} if time.time() > time.mktime((YEAR, 3, 5, 5, 6, 0, 0, 0, -1)) else \
            {str(YEAR - 1)} if time.time() < time.mktime((YEAR, 3, 3, 5, 6, 0, 0, 0, -1)) else {str(YEAR), str(YEAR - 1)}
        a = parsed.get("fix/a.txt", [])
        self.assertEqual(a[:5], ["-rw-r--r--", "1", "alexandr", "engineer", "5"], out)
        self.assertIn(a[5] if len(a) > 5 else None, guessed, out)
        self.assertEqual(parsed.get("fix/old.txt"), ["-rw-------", "1", "bartholo", "operatio", "123456789",
                                                     str(YEAR - 1)], out)


if __name__ == "__main__":
    unittest.main()
