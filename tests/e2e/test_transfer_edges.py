"""Transfer refusals and bad input with their exact replies: ratio, names, overwrite, the
user's root, the space limit, a disk that refuses the write, PORT and passive source
checks, TYPE/MODE/STRU/REST parsing, counters and log rows, and no leaks after many
small transfers."""

from __future__ import annotations

import io
import socket
import time
import unittest

from borvane_server import LOOPBACK, wait_until
from seed import Seed
from transfer_support import (COMPLETE, MIB, OPENING, Case, LimitedServer, active_listener, listing, login,
                              open_files_under, opening_for, passive, read_all, retr, start_server, stor)

LOGS = {"LogUPLOAD": 1, "LogDOWNLOAD": 1}
ACCESS_DENIED = "550 Unable to write file.  Access denied."


class World:
    def __init__(self, test, server=None):
        self.server = server or start_server(test, settings=LOGS)
        self.seed = seed = Seed(self.server.sql)
        self.staff = seed.group("staff")
        self.users = {}

    def user(self, login, **columns):
        """A user with pub/ (readable) and up/ (its own, writable) below its root."""
        seed, tmp = self.seed, self.server.tmp
        u = seed.user(login, "pw-" + login, group=self.staff, **columns)
        u.pub = seed.directory(u.root, "pub", tmp / login / "pub", owner=u)
        u.up = seed.directory(u.root, "up", tmp / login / "up", owner=u, mode="rwx------")
        u.up_dir = tmp / login / "up"
        self.users[login] = u
        return u

    def count(self, sql):
        return self.server.sql(sql)[0][0]


class Refusals(Case):
    @classmethod
    def setUpClass(cls):
        cls.w = w = World(cls)
        cls.server = w.server
        cls.alice = w.user("alice")
        w.seed.file(cls.alice.pub, "one.bin", b"1", owner=cls.alice)
        w.seed.directory(cls.alice.root, "ro", w.server.tmp / "alice" / "ro", owner=cls.alice, mode="r-xr-xr-x")
        cls.ratio = w.user("ratio", Ratio=3)
        for size in (1000, 2000):
            w.seed.file(cls.ratio.pub, f"f{size}", b"r" * size, owner=cls.ratio)
        cls.noover = w.user("noover", OverwriteOwnFiles=False)
        w.seed.file(cls.noover.up, "existing.txt", b"old", owner=cls.noover)

    def session(self, login):
        c = login_as(self, self.server, login)
        return c

    def test_ratio_refusal_and_allowance(self):
        c = self.session("ratio")
        self.assertReply(c.command("RETR pub/f1000"),
                         "450-Download:Upload ratio too great.  Try uploading more first.",
                         "450 UL:0  DL:0   Ratio: 1:3  Bytes left: 0")
        self.assertEqual(stor(c, "up/u.bin", b"u" * 1000), ([OPENING], [COMPLETE]))
        # 3 x 1000 uploaded > 2000 + 0 downloaded.
        first, body, last = retr(c, "pub/f2000")
        self.assertEqual((first, body, last), ([opening_for("f2000", 2000)], b"r" * 2000, [COMPLETE]))
        # 3000 > 1000 + 2000 is false: the boundary is refused.
        self.assertReply(c.command("RETR pub/f1000"),
                         "450-Download:Upload ratio too great.  Try uploading more first.",
                         "450 UL:1000  DL:2000   Ratio: 1:3  Bytes left: 1000")

    def test_invalid_names(self):
        c = self.session("alice")
        for name in ("a\\b", "a:b", "a*b", "a?b", 'a"b', "a<b", "a>b", "a|b", ".."):
            with self.subTest(name=name):
                self.assertReply(c.command(f"STOR up/{name}"), f"553 up/{name}: invalid file name.")
        self.assertEqual(sorted(p.name for p in self.alice.up_dir.iterdir()), [])

    def test_overwrite(self):
        c = self.session("noover")
        self.assertReply(c.command("STOR up/existing.txt"), "553 up/existing.txt: Access denied.")
        self.assertEqual((self.noover.up_dir / "existing.txt").read_bytes(), b"old")
        # With the right, the file is replaced; its row takes the new size and time and keeps the
        # rest, and the upload is logged on it.
        c = self.session("alice")
        # The old content is longer than the new: nothing of it may be left at the end.
        old = b"old content, longer than the new"
        fid = self.w.seed.file(self.alice.up, "mine.txt", old, owner=self.alice, modified=time.time() - 400 * 86400,
                               Description="kept", Downloads=7)
        kept = ("Name", "Created", "Description", "Downloads", "UserID", "User Read", "Group Read", "Other Read")
        before = self.w.seed.row("Files", fid, *kept)
        self.assertReply(c.command("STOR up"), "553 up: Access denied.")
        self.assertEqual(stor(c, "up/mine.txt", b"brand new"), ([OPENING], [COMPLETE]))
        self.assertEqual((self.alice.up_dir / "mine.txt").read_bytes(), b"brand new")
        self.assertEqual(self.w.seed.row("Files", fid, "Size")[0], len(b"brand new"))
        self.assertEqual(self.w.seed.row("Files", fid, *kept), before)
        modified = self.w.seed.row("Files", fid, "Modified")[0]
        self.assertLess(abs(seconds_since(modified)), 120, modified)
        # The next download announces the new size.
        self.assertEqual(retr(c, "up/mine.txt"), ([opening_for("mine.txt", 9)], b"brand new", [COMPLETE]))
        self.assertEqual(self.w.count(f'SELECT COUNT(*) FROM "Files" WHERE "Name" = \'mine.txt\''), 1)
        self.assertEqual(self.w.count(f'SELECT COUNT(*) FROM "Log" WHERE "ActionID" = 1 AND "FileID" = {fid}'), 1)
        (self.alice.up_dir / "mine.txt").unlink()
        self.w.seed.query(f'DELETE FROM "Files" WHERE "ID" = {fid}')

    def test_where_uploads_may_go(self):
        c = self.session("alice")
        for path, reply in (("root.bin", ACCESS_DENIED), ("/root.bin", ACCESS_DENIED), ("ro/x.bin", ACCESS_DENIED),
                            ("missing/x.bin", "550 Unable to create file.  Invalid path.")):
            with self.subTest(path=path):
                self.assertReply(c.command(f"STOR {path}"), reply)
        self.assertFalse((self.server.tmp / "alice" / "ro" / "x.bin").exists())

    def test_new_row_of_an_upload(self):
        c = self.session("alice")
        before = self.w.seed.row("Users", self.alice.id, "Uploads")[0]
        self.assertEqual(stor(c, "up/new.bin", b"n" * 1234), ([OPENING], [COMPLETE]))
        rows = self.server.sql('SELECT "ID", "Parent", "UserID", "GroupID", "Directory", "Link", "Path", "Size", '
                               '"Downloads", "User Read", "User Write", "User Execute", "Group Read", "Group Write", '
                               '"Group Execute", "Other Read", "Other Write", "Other Execute" '
                               'FROM "Files" WHERE "Name" = \'new.bin\'')
        self.assertEqual(len(rows), 1, rows)
        fid, *cols = rows[0]
        self.assertEqual(cols, [self.alice.up, self.alice.id, self.w.staff, 0, 0, "", 1234, 0,
                                1, 1, 0, 1, 0, 0, 1, 0, 0])
        self.assertEqual((self.alice.up_dir / "new.bin").read_bytes(), b"n" * 1234)
        self.assertEqual(self.w.seed.row("Users", self.alice.id, "Uploads")[0], before + 1)
        self.assertEqual(self.server.sql(f'SELECT "UserID" FROM "Log" WHERE "ActionID" = 1 AND "FileID" = {fid}'),
                         [(self.alice.id,)])

    def test_download_counters_and_log(self):
        c = self.session("alice")
        fid = self.server.sql('SELECT "ID" FROM "Files" WHERE "Name" = \'one.bin\'')[0][0]
        users = self.w.seed.row("Users", self.alice.id, "Downloads")[0]
        files = self.w.seed.row("Files", fid, "Downloads")[0]
        logs = self.w.count(f'SELECT COUNT(*) FROM "Log" WHERE "ActionID" = 2 AND "FileID" = {fid} '
                            f'AND "UserID" = {self.alice.id}')
        for _ in range(2):
            self.assertEqual(retr(c, "pub/one.bin"), ([opening_for("one.bin", 1)], b"1", [COMPLETE]))

        # The 226 of a download does not wait for them: they follow within moments.
        def stored():
            return (self.w.seed.row("Users", self.alice.id, "Downloads")[0],
                    self.w.seed.row("Files", fid, "Downloads")[0],
                    self.w.count(f'SELECT COUNT(*) FROM "Log" WHERE "ActionID" = 2 AND "FileID" = {fid} '
                                 f'AND "UserID" = {self.alice.id}'))
        wait_until(lambda: stored() == (users + 2, files + 2, logs + 2), timeout=5)
        self.assertEqual(stored(), (users + 2, files + 2, logs + 2))

    def test_retr_refusals(self):
        c = self.session("alice")
        for path, reply in (("pub/none", "550 No such file."), ("pub", "550 pub: Not a file")):
            with self.subTest(path=path):
                self.assertReply(c.command(f"RETR {path}"), reply)


def seconds_since(stored: str) -> float:
    """How long ago a stored local time ('YYYY-MM-DD HH:MM:SS') was."""
    return time.time() - time.mktime(time.strptime(str(stored)[:19], "%Y-%m-%d %H:%M:%S"))


def login_as(test, server, name):
    c = login(server, name, "pw-" + name)
    test.addCleanup(c.close)
    return c


class UploadSequences(Case):
    """ABOR during an upload, REST before STOR, and data that arrives before the STOR."""

    @classmethod
    def setUpClass(cls):
        cls.w = w = World(cls)
        cls.server = w.server
        cls.alice = w.user("alice")

    def test_abor_during_upload_adds_no_row(self):
        c = login_as(self, self.server, "alice")
        uploads = self.w.seed.row("Users", self.alice.id, "Uploads")[0]
        data = passive(c)
        self.assertReply(c.command("STOR up/cut.bin"), OPENING)
        data.sendall(b"c" * 100000)
        self.assertReply(c.command("ABOR"), "226 Data connection closed.")
        self.assertTrue(c.silent_for(0.5))
        data.close()
        self.assertEqual(self.w.count('SELECT COUNT(*) FROM "Files" WHERE "Name" = \'cut.bin\''), 0)
        self.assertEqual(self.w.seed.row("Users", self.alice.id, "Uploads")[0], uploads)
        self.assertEqual(wait_until(lambda: open_files_under(self.server, self.alice.up_dir) == 0, 5), True)
        self.assertReply(c.command("NOOP"), "200 NOOP command successful.")

    def test_rest_is_kept_for_the_next_download(self):
        c = login_as(self, self.server, "alice")
        self.assertReply(c.command("REST 3"), "350 Ready to resume file transfer at byte offset 3")
        # Uploads always write from the start and leave the offset to the next download.
        self.assertEqual(stor(c, "up/rest.bin", b"abcdef"), ([OPENING], [COMPLETE]))
        self.assertEqual((self.alice.up_dir / "rest.bin").read_bytes(), b"abcdef")
        self.assertEqual(retr(c, "up/rest.bin"), ([opening_for("rest.bin", 6)], b"def", [COMPLETE]))
        self.assertEqual(retr(c, "up/rest.bin"), ([opening_for("rest.bin", 6)], b"abcdef", [COMPLETE]))

    def test_data_sent_before_stor(self):
        c = login_as(self, self.server, "alice")
        content = bytes(range(256)) * 4096
        data = passive(c)
        data.sendall(content)
        data.close()
        time.sleep(0.2)
        self.assertReply(c.command("STOR up/early.bin"), OPENING)
        self.assertReply(c.read_reply(timeout=10), COMPLETE)
        self.assertEqual((self.alice.up_dir / "early.bin").read_bytes(), content)
        self.assertEqual(self.w.count('SELECT "Size" FROM "Files" WHERE "Name" = \'early.bin\''), len(content))


class SpaceLimit(Case):
    """"Space Limit" counts 1000-byte units of the files a user owns; it is checked before each upload."""

    def test_space_limit(self):
        w = World(self)
        quota = w.user("quota", **{"Space Limit": 1})
        w.seed.file(quota.pub, "owned.bin", b"q" * 1000, owner=quota)
        c = login_as(self, w.server, "quota")
        # 1000 bytes used: 1 unit is not more than the limit of 1.
        self.assertEqual(stor(c, "up/a.bin", b"a"), ([OPENING], [COMPLETE]))
        self.assertEqual(stor(c, "up/b.bin", b"b" * 1000), ([OPENING], [COMPLETE]))
        # 2001 bytes: 2 units.
        self.assertReply(c.command("STOR up/c.bin"), "550 Unable to write file.  Space exceeded.")
        # A new session finds the same from the rows.
        c2 = login_as(self, w.server, "quota")
        self.assertReply(c2.command("STOR up/c.bin"), "550 Unable to write file.  Space exceeded.")
        self.assertFalse((quota.up_dir / "c.bin").exists())


class DiskRefusesWrite(Case):
    def test_allocation_exceeded(self):
        limit = 4 * MIB
        server = LimitedServer(limit, settings=LOGS).start()
        self.addCleanup(server.close)
        w = World(self, server)
        alice = w.user("alice")
        uploads = w.seed.row("Users", alice.id, "Uploads")[0]
        c = login_as(self, server, "alice")
        data = passive(c)
        self.assertReply(c.command("STOR up/huge.bin"), OPENING)
        try:
            data.sendall(b"h" * (2 * limit))
        except (BrokenPipeError, ConnectionResetError):
            pass
        data.close()
        self.assertReply(c.read_reply(timeout=15), "553 Transfer aborted.  Allocation exceeded.")
        # The partial file stays; no row, no upload counted.
        self.assertEqual((alice.up_dir / "huge.bin").stat().st_size, limit)
        self.assertEqual(w.count('SELECT COUNT(*) FROM "Files" WHERE "Name" = \'huge.bin\''), 0)
        self.assertEqual(w.seed.row("Users", alice.id, "Uploads")[0], uploads)
        self.assertEqual(w.count('SELECT COUNT(*) FROM "Log" WHERE "ActionID" = 1'), 0)
        self.assertReply(c.command("NOOP"), "200 NOOP command successful.")
        self.assertEqual(stor(c, "up/small.bin", b"s" * 10), ([OPENING], [COMPLETE]))

    def test_failed_overwrite_leaves_the_row(self):
        limit = 1 * MIB
        server = LimitedServer(limit, settings=LOGS).start()
        self.addCleanup(server.close)
        w = World(self, server)
        alice = w.user("alice")
        fid = w.seed.file(alice.up, "old.bin", b"o" * 100, owner=alice, modified=time.time() - 400 * 86400)
        before = w.seed.row("Files", fid, "Size", "Modified", "Name")
        c = login_as(self, server, "alice")
        data = passive(c)
        self.assertReply(c.command("STOR up/old.bin"), OPENING)
        try:
            data.sendall(b"n" * (2 * limit))
        except (BrokenPipeError, ConnectionResetError):
            pass
        data.close()
        self.assertReply(c.read_reply(timeout=15), "553 Transfer aborted.  Allocation exceeded.")
        self.assertEqual(w.seed.row("Files", fid, "Size", "Modified", "Name"), before)
        # Cut by ABOR, the same.
        data = passive(c)
        self.assertReply(c.command("STOR up/old.bin"), OPENING)
        data.sendall(b"a" * 1000)
        self.assertReply(c.command("ABOR"), "226 Data connection closed.")
        data.close()
        self.assertTrue(c.silent_for(0.3))
        self.assertEqual(w.seed.row("Files", fid, "Size", "Modified", "Name"), before)


class DataAddresses(Case):
    """PORT parsing and the peer check; passive connections from another address."""

    @classmethod
    def setUpClass(cls):
        cls.w = w = World(cls)
        cls.server = w.server
        cls.alice = w.user("alice")
        w.seed.file(cls.alice.pub, "one.bin", b"1", owner=cls.alice)

    def session(self):
        return login_as(self, self.server, "alice")

    def active_retr(self, c, listener):
        """RETR pub/one.bin once the server connects to listener."""
        c.send("RETR pub/one.bin\r\n")
        conn, peer = listener.accept()
        self.assertEqual(c.read_reply(), [opening_for("one.bin", 1)])
        self.assertEqual(read_all(conn), b"1")
        self.assertReply(c.read_reply(), COMPLETE)
        listener.close()

    def test_port_refusals_change_nothing(self):
        c = self.session()
        listener, arg = active_listener()
        self.assertReply(c.command(f"PORT {arg}"), "200 PORT Command successful.")
        port = listener.getsockname()[1]
        hi, lo = port >> 8, port & 255
        for bad in ("10,0,0,1,4,1", "127,0,0,2,4,1", "garbage", f"127,0,0,1,{hi},{lo},", f"127;0;0;1;{hi};{lo}",
                    f"127.0.0.1.{hi}.{lo}", f"127,0,0,1,{hi},{lo} x", f"127,0,0,1,{hi},{lo}x", "1,2,3,4,5,6,7"):
            with self.subTest(bad=bad):
                self.assertReply(c.command(f"PORT {bad}"), f"500 'PORT {bad}': Unknown command")
        self.active_retr(c, listener)

    def listener_on(self, port):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        try:
            s.bind((LOOPBACK, port))
        except OSError:
            s.close()
            return None
        s.listen(1)
        s.settimeout(10)
        return s

    def test_five_numbers_and_wrapping(self):
        c = self.session()
        # Five numbers: the sixth is 0, the port 256 times the fifth.
        for high in range(150, 250):
            listener = self.listener_on(high * 256)
            if listener:
                break
        self.assertIsNotNone(listener)
        self.assertReply(c.command(f"PORT 127,0,0,1,{high}"), "200 PORT Command successful.")
        self.active_retr(c, listener)
        # Each number is taken modulo 256.
        listener, _ = active_listener()
        port = listener.getsockname()[1]
        arg = f"383,256,512,257,{(port >> 8) + 256},{(port & 255) + 768}"
        self.assertReply(c.command(f"PORT {arg}"), "200 PORT Command successful.")
        self.active_retr(c, listener)

    def test_passive_keeps_waiting_for_the_client(self):
        c = self.session()
        c.send("PASV\r\n")
        reply = c.read_reply()[-1]
        nums = [int(x) for x in reply[reply.index("(") + 1:-1].split(",")]
        address = (".".join(map(str, nums[:4])), nums[4] * 256 + nums[5])
        stranger = socket.socket()
        stranger.bind(("127.0.0.2", 0))
        stranger.settimeout(5)
        stranger.connect(address)
        c.send("RETR pub/one.bin\r\n")
        try:
            self.assertEqual(stranger.recv(1), b"")
        except ConnectionResetError:
            pass
        stranger.close()
        self.assertTrue(c.silent_for(0.5))
        own = socket.create_connection(address, timeout=5)
        self.assertReply(c.read_reply(), opening_for("one.bin", 1))
        self.assertEqual(read_all(own), b"1")
        self.assertReply(c.read_reply(), COMPLETE)

    def test_active_connection_refused(self):
        c = self.session()
        listener, arg = active_listener()
        listener.close()  # nobody listens there any more
        for verb, first in (("RETR pub/one.bin", opening_for("one.bin", 1)), ("LIST pub", OPENING)):
            with self.subTest(verb=verb):
                self.assertReply(c.command(f"PORT {arg}"), "200 PORT Command successful.")
                self.assertReply(c.command(verb), first)
                self.assertReply(c.read_reply(), "425 Can't open data connection.")
        self.assertEqual(retr(c, "pub/one.bin"), ([opening_for("one.bin", 1)], b"1", [COMPLETE]))
        self.assertEqual(wait_until(lambda: open_files_under(self.server, self.server.tmp / "alice") == 0, 5), True)

    def test_second_pasv_closes_the_first(self):
        c = self.session()
        first = c.command("PASV")[-1]
        nums = [int(x) for x in first[first.index("(") + 1:-1].split(",")]
        data = passive(c)
        old = socket.socket()
        old.settimeout(5)
        with self.assertRaises(ConnectionRefusedError):
            old.connect((LOOPBACK, nums[4] * 256 + nums[5]))
        old.close()
        self.assertReply(c.command("RETR pub/one.bin"), opening_for("one.bin", 1))
        self.assertEqual(read_all(data), b"1")
        self.assertReply(c.read_reply(), COMPLETE)

    def test_passive_port_takes_one_connection(self):
        c = self.session()
        reply = c.command("PASV")[-1]
        nums = [int(x) for x in reply[reply.index("(") + 1:-1].split(",")]
        address = (LOOPBACK, nums[4] * 256 + nums[5])
        own = socket.create_connection(address, timeout=5)
        time.sleep(0.2)
        # Once the client's connection is taken the port listens no more; a second one gets nothing.
        try:
            late = socket.create_connection(address, timeout=5)
        except ConnectionRefusedError:
            late = None
        self.assertReply(c.command("RETR pub/one.bin"), opening_for("one.bin", 1))
        self.assertEqual(read_all(own), b"1")
        self.assertReply(c.read_reply(), COMPLETE)
        if late is not None:
            try:
                self.assertEqual(late.recv(1), b"")
            except ConnectionResetError:
                pass
            late.close()

    def test_port_replaces_a_pending_passive_socket(self):
        c = self.session()
        reply = c.command("PASV")[-1]
        nums = [int(x) for x in reply[reply.index("(") + 1:-1].split(",")]
        self.assertReply(c.command("RETR pub/missing.bin"), "550 No such file.")
        listener, arg = active_listener()
        self.addCleanup(listener.close)
        self.assertReply(c.command(f"PORT {arg}"), "200 PORT Command successful.")
        # The listing goes to the PORT, not to the passive port left over from the failed RETR,
        # which listens no more.
        c.send("NLST pub\r\n")
        conn, _ = listener.accept()
        self.assertReply(c.read_reply(), OPENING)
        self.assertEqual(read_all(conn), b"one.bin\r\n")
        self.assertReply(c.read_reply(), COMPLETE)
        old = socket.socket()
        old.settimeout(5)
        with self.assertRaises(ConnectionRefusedError):
            old.connect((LOOPBACK, nums[4] * 256 + nums[5]))
        old.close()

    def test_pasv_replaces_an_earlier_port(self):
        # A control connection from port P, with a listener of ours on P - 1: the default data port.
        for _ in range(50):
            default, _ = active_listener()
            try:
                c = self.server.client(source_port=default.getsockname()[1] + 1)
                break
            except OSError:
                default.close()
        else:
            self.skipTest("no pair of free neighbouring ports")
        self.addCleanup(default.close)
        self.addCleanup(c.close)
        c.greeting()
        self.assertReply(c.command("USER alice"), "331 Password required for alice.")
        self.assertEqual(c.command("PASS pw-alice")[-1][:3], "230")
        ported, arg = active_listener()
        self.addCleanup(ported.close)
        self.assertReply(c.command(f"PORT {arg}"), "200 PORT Command successful.")
        first, body, last = listing(c, "NLST pub")  # PASV, then the listing over it
        self.assertEqual((first, body, last), ([OPENING], b"one.bin\r\n", [COMPLETE]))
        # The PORT was replaced: with no new set-up, the next listing goes to the default port.
        c.send("NLST pub\r\n")
        conn, _ = default.accept()
        self.assertReply(c.read_reply(), OPENING)
        self.assertEqual(read_all(conn), b"one.bin\r\n")
        self.assertReply(c.read_reply(), COMPLETE)
        ported.setblocking(False)
        with self.assertRaises(BlockingIOError):
            ported.accept()  # never connected to

    def test_type_mode_stru_rest(self):
        cases = [
            ("TYPE A", "200 TYPE set to 'A'."), ("TYPE a n", "200 TYPE set to 'A'."),
            ("TYPE I", "200 TYPE set to 'I'."), ("TYPE i", "200 TYPE set to 'I'."),
            ("TYPE L", "200 TYPE set to 'L'."), ("TYPE L 7", "504 Byte size for 'L' must be 8."),
            ("TYPE A T", "504 Type form must be 'N'"), ("TYPE A C", "504 Type form must be 'N'"),
            ("TYPE E N", "504 Type EBCDIC not implemented."), ("TYPE e c", "504 Type EBCDIC not implemented."),
            ("TYPE X", "500 'TYPE X': Unknown command"), ("TYPE II", "500 'TYPE II': Unknown command"),
            ("TYPE A  N", "500 'TYPE A  N': Unknown command"),
            ("MODE S", "200 MODE 'S' ok."), ("MODE b", "200 MODE 'b' ok."), ("MODE C", "200 MODE 'C' ok."),
            ("MODE Z", "500 'MODE Z': Unknown command"), ("MODE SS", "500 'MODE SS': Unknown command"),
            ("STRU F", "200 STRU 'F' ok."), ("STRU f", "200 STRU 'f' ok."),
            ("STRU R", "504 Unimplemented Structure type."), ("STRU p", "504 Unimplemented Structure type."),
            ("STRU FF", "500 'STRU FF': Unknown command"),
            ("REST 42x", "350 Ready to resume file transfer at byte offset 42"),
            ("REST abc", "350 Ready to resume file transfer at byte offset 0"),
            ("REST   +7", "350 Ready to resume file transfer at byte offset 7"),
            ("REST 5000000000", "350 Ready to resume file transfer at byte offset 5000000000"),
        ]
        with self.server.client() as c:
            c.greeting()
            for line, reply in cases:
                with self.subTest(line=line):
                    self.assertReply(c.command(line), reply)
        # After all that junk a logged-in transfer still moves the bytes as they are.
        c = self.session()
        self.assertEqual(retr(c, "pub/one.bin"), ([opening_for("one.bin", 1)], b"1", [COMPLETE]))
        self.assertIsNone(self.server.returncode)
class NoLeaks(Case):
    """1000 small transfers of every kind leave no socket and no open file behind."""

    ROUNDS = 1000

    @classmethod
    def setUpClass(cls):
        cls.w = w = World(cls)
        cls.server = w.server
        alice = w.user("alice")
        w.seed.file(alice.pub, "one.bin", b"1", owner=alice)

    def test_many_small_transfers(self):
        server = self.server
        baseline_sockets = server.open_fds(sockets_only=True)
        ftp = server.ftp(timeout=30)
        self.addCleanup(ftp.close)
        ftp.login("alice", "pw-alice")
        payload = b"x" * 100
        deadline = time.monotonic() + 120
        for i in range(self.ROUNDS):
            self.assertLess(time.monotonic(), deadline, f"round {i}")
            ftp.set_pasv(i % 4 != 1)
            kind = i % 4
            if kind in (0, 1):
                got = bytearray()
                ftp.retrbinary("RETR pub/one.bin", got.extend)
                self.assertEqual(len(got), 1)
            elif kind == 2:
                ftp.storbinary(f"STOR up/s{i % 10}.bin", io.BytesIO(payload))
            else:
                self.assertEqual(ftp.nlst("pub"), ["one.bin"])
        ftp.quit()
        self.assertEqual(server.wait_fds(baseline_sockets, 10, sockets_only=True), baseline_sockets)
        self.assertEqual(wait_until(lambda: open_files_under(server, server.tmp / "alice") == 0, 5), True)
        self.assertIsNone(server.returncode)



if __name__ == "__main__":
    unittest.main()
