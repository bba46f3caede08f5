"""Downloads and uploads with real clients (ftplib, curl, lftp) in passive and active mode,
compared by SHA-256; REST, ABOR, early close and a second RETR during a transfer."""

from __future__ import annotations

import ftplib
import hashlib
import socket
import struct
import unittest

from borvane_server import LOOPBACK, BorvaneServer, wait_until
from seed import Seed
from transfer_support import (ABORTED, BUSY, COMPLETE, MIB, OPENING, Case, curl, lftp, login, open_files_under,
                              opening_for, passive, read_all, retr, sha, sha_file, stor,
                              write_random)

SIZES = {"empty.bin": 0, "one.bin": 1, "mib.bin": MIB, "big.bin": 200 * MIB}


class World:
    """One server for the module (the 200 MiB file is made once): alice with pub/ (the sized
    files) and up/ (writable)."""

    def __init__(self):
        self.server = BorvaneServer().start()
        unittest.addModuleCleanup(self.server.close)
        seed = Seed(self.server.sql)
        staff = seed.group("staff")
        self.alice = seed.user("alice", "secret", group=staff)
        tmp = self.server.tmp
        self.pub_dir = tmp / "pub"
        self.up_dir = tmp / "up"
        self.pub = seed.directory(self.alice.root, "pub", self.pub_dir, owner=self.alice)
        self.up = seed.directory(self.alice.root, "up", self.up_dir, owner=self.alice, mode="rwx------")
        self.sums = {}
        for name, size in SIZES.items():
            self.sums[name] = write_random(self.pub_dir / name, size)
            seed.file(self.pub, name, None, owner=self.alice, size=size)
        self.seed = seed


WORLD: World | None = None


def setUpModule():
    global WORLD
    WORLD = World()


class Clients(Case):
    """Every size with every client, both ways, passive and active."""

    @classmethod
    def setUpClass(cls):
        cls.w = WORLD
        cls.server = WORLD.server

    def ftp(self, pasv: bool) -> ftplib.FTP:
        ftp = self.server.ftp(timeout=60)
        self.addCleanup(ftp.close)
        ftp.login("alice", "secret")
        ftp.set_pasv(pasv)
        return ftp

    def check_upload(self, name: str, source: str):
        self.assertEqual(sha_file(self.w.up_dir / name), self.w.sums[source], name)

    def test_ftplib(self):
        for pasv in (True, False):
            ftp = self.ftp(pasv)
            for name in SIZES:
                with self.subTest(pasv=pasv, name=name):
                    h = hashlib.sha256()
                    self.assertEqual(ftp.retrbinary(f"RETR pub/{name}", h.update, blocksize=MIB), COMPLETE)
                    self.assertEqual(h.hexdigest(), self.w.sums[name])
                    target = f"ftplib-{int(pasv)}-{name}"
                    with open(self.w.pub_dir / name, "rb") as f:
                        self.assertEqual(ftp.storbinary(f"STOR up/{target}", f, blocksize=MIB), COMPLETE)
                    self.check_upload(target, name)

    def test_curl(self):
        url = f"ftp://alice:secret@{LOOPBACK}:{self.server.port}"
        for mode in ([], ["-P", LOOPBACK]):
            for name in SIZES:
                with self.subTest(active=bool(mode), name=name):
                    out = self.server.tmp / f"curl-{name}"
                    done = curl(*mode, "-o", str(out), f"{url}/pub/{name}")
                    self.assertEqual(done.returncode, 0, done.stderr)
                    self.assertEqual(sha_file(out), self.w.sums[name])
                    out.unlink()
                    target = f"curl-{len(mode)}-{name}"
                    done = curl(*mode, "-T", str(self.w.pub_dir / name), f"{url}/up/{target}")
                    self.assertEqual(done.returncode, 0, done.stderr)
                    self.check_upload(target, name)

    def test_lftp(self):
        for pasv in (True, False):
            with self.subTest(pasv=pasv):
                local = self.server.tmp / f"lftp-{int(pasv)}"
                local.mkdir()
                gets = "; ".join(f"get pub/{n} -o {local / n}" for n in SIZES)
                puts = "; ".join(f"put {self.w.pub_dir / n} -o up/lftp-{int(pasv)}-{n}" for n in SIZES)
                done = lftp(self.server, "alice", "secret", f"{gets}; {puts}", passive_mode=pasv)
                self.assertEqual(done.returncode, 0, done.stderr)
                for n in SIZES:
                    self.assertEqual(sha_file(local / n), self.w.sums[n], n)
                    self.check_upload(f"lftp-{int(pasv)}-{n}", n)


class RunningTransfers(Case):
    """REST, ABOR, a client that hangs up early, and RETR during a transfer (raw sockets)."""

    @classmethod
    def setUpClass(cls):
        cls.w = WORLD
        cls.server = WORLD.server

    def session(self):
        c = login(self.server, "alice", "secret")
        self.addCleanup(c.close)
        return c

    def test_rest_then_plain_retr(self):
        c = self.session()
        content = (self.w.pub_dir / "mib.bin").read_bytes()
        self.assertReply(c.command("REST 100"), "350 Ready to resume file transfer at byte offset 100")
        first, body, last = retr(c, "pub/mib.bin")
        # The 150 reply names the whole size even when the transfer starts later.
        self.assertReply(first, opening_for("mib.bin", MIB))
        self.assertEqual(body, content[100:])
        self.assertReply(last, COMPLETE)
        first, body, last = retr(c, "pub/mib.bin")
        self.assertReply(first, opening_for("mib.bin", MIB))
        self.assertEqual(sha(body), self.w.sums["mib.bin"])
        self.assertReply(last, COMPLETE)

    def start_big(self, c):
        data = passive(c)
        self.assertReply(c.command("RETR pub/big.bin"), opening_for("big.bin", 200 * MIB))
        data.settimeout(10)
        prefix = b""
        while len(prefix) < 256 * 1024:
            prefix += data.recv(65536)
        return data, prefix

    def after_cut(self, c):
        """The session goes on and the file was closed."""
        self.assertReply(c.command("NOOP"), "200 NOOP command successful.")
        self.assertEqual(wait_until(lambda: open_files_under(self.server, self.w.pub_dir) == 0, 5), True)
        first, body, last = retr(c, "pub/one.bin")
        self.assertEqual((first, sha(body), last),
                         ([opening_for("one.bin", 1)], self.w.sums["one.bin"], [COMPLETE]))

    def test_abor_mid_download(self):
        c = self.session()
        data, prefix = self.start_big(c)
        self.assertReply(c.command("ABOR"), "226 Data connection closed.")
        # No 426 follows for the cut transfer, and the data connection ends.
        self.assertTrue(c.silent_for(0.5))
        data.settimeout(10)
        got = 0
        try:
            while chunk := data.recv(4 * MIB):
                got += len(chunk)
        except ConnectionResetError:
            pass
        data.close()
        self.assertLess(got, 200 * MIB)
        self.after_cut(c)

    def test_abor_without_transfer(self):
        c = self.session()
        self.assertReply(c.command("ABOR"), "226 Data connection closed.")

    def test_client_closes_data_early(self):
        c = self.session()
        data, prefix = self.start_big(c)
        data.close()
        # Whether the hang-up is seen as a close or as a send error, exactly one of these ends it.
        self.assertIn(c.read_reply(timeout=15), ([COMPLETE], [ABORTED]))
        self.after_cut(c)

    def test_client_resets_data_while_the_server_sends(self):
        c = self.session()
        for _ in range(5):
            data = passive(c)
            self.assertReply(c.command("RETR pub/big.bin"), opening_for("big.bin", 200 * MIB))
            # Keep reading so the server is busy sending when the reset arrives.
            got = 0
            while got < 8 * MIB:
                got += len(data.recv(MIB))
            data.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            data.close()
            self.assertIn(c.read_reply(timeout=15), ([COMPLETE], [ABORTED]))
        self.assertIsNone(self.server.returncode)
        self.after_cut(c)

    def test_second_retr_while_one_runs(self):
        c = self.session()
        data, prefix = self.start_big(c)
        for verb in ("RETR pub/one.bin", "STOR up/x.bin", "LIST", "NLST"):
            self.assertReply(c.command(verb), BUSY)
        # The running download is untouched by the refused commands.
        self.assertEqual(sha(prefix + read_all(data, timeout=60)), self.w.sums["big.bin"])
        self.assertReply(c.read_reply(timeout=30), COMPLETE)
        self.assertFalse((self.w.up_dir / "x.bin").exists())

    def test_empty_file_and_empty_upload(self):
        c = self.session()
        self.assertEqual(retr(c, "pub/empty.bin"), ([opening_for("empty.bin", 0)], b"", [COMPLETE]))
        self.assertEqual(stor(c, "up/nothing.bin", b""), ([OPENING], [COMPLETE]))
        self.assertEqual((self.w.up_dir / "nothing.bin").stat().st_size, 0)


class RowAndDiskDisagree(Case):
    """The row's size is what the 150 reply names; the data is the file on disk, to its end,
    whether the disk holds less than the row says (the sender must not wait for more) or
    more (it must not stop at the row's size), from the start or after REST."""

    CASES = [  # name, size on disk, size in the row, REST offset
        ("shorter.bin", MIB, 200 * MIB, 0),
        ("shorter-rest.bin", MIB, 200 * MIB, 4096),
        ("longer.bin", 3 * MIB + 17, 1, 0),
        ("longer-rest.bin", 3 * MIB, MIB, 1000),
        ("gone.bin", 0, MIB, 0),
    ]

    @classmethod
    def setUpClass(cls):
        cls.w = WORLD
        cls.server = WORLD.server
        for name, disk, row, _ in cls.CASES:
            write_random(WORLD.pub_dir / name, disk)
            WORLD.seed.file(WORLD.pub, name, None, owner=WORLD.alice, size=row)

    def test_the_disk_decides_the_data(self):
        c = login(self.server, "alice", "secret")
        self.addCleanup(c.close)
        for name, disk, row, offset in self.CASES:
            with self.subTest(name):
                if offset:
                    c.command(f"REST {offset}")
                first, body, last = retr(c, f"pub/{name}")
                self.assertReply(first, opening_for(name, row))
                self.assertEqual(body, (self.w.pub_dir / name).read_bytes()[offset:])
                self.assertReply(last, COMPLETE)


if __name__ == "__main__":
    unittest.main()
