"""The "Extensions" setting end to end: with it off every new verb answers as before (unknown, or
not implemented), and with it on FEAT, OPTS, SIZE, MDTM, MFMT, MLST, MLSD, EPSV, EPRT, APPE, MKD's
257, dot paths and RNTO with a path answer as the tables below say. Also "PassiveAddress" and
"PassivePorts" under a crowd of clients."""

from __future__ import annotations

import os
import random
import re
import socket
import threading
import time
import unittest
from pathlib import Path

from borvane_server import LOOPBACK, BorvaneServer
from seed import Seed, sqlite_executor
from transfer_support import active_listener, login, read_all

MODIFIED = 1700000000          # 2023-11-14 22:13:20 UTC
MODIFIED_TEXT = "20231114221320"
BIG = 5_000_000_000            # a Size beyond 32 bits

FEAT = ["211-Extensions supported:", " EPRT", " EPSV", " MDTM", " MFMT",
        " MLST type*;size*;modify*;perm*;unique*;UNIX.mode*;UNIX.owner*;UNIX.group*;",
        " REST STREAM", " SIZE", " TVFS", " UTF8", "211 End"]
CLASSIC_HELP = [
    "   ABOR    ACCT*   ALLO    APPE*   CDUP    CWD     DELE    HELP ",
    "   LIST    MAIL*   MDTM*   MKD     MLFL*   MODE    MRCP*   MRSQ*",
    "   MSAM*   MSND*   MSOM*   NLST    NOOP    PASS    PASV    PORT ",
    "   PWD     QUIT    REIN*   REST*   RETR    RMD     RNFR    RNTO ",
    "   SIZE*   SITE    STAT    STOU*   SMNT*   STOR    STRU    SYST ",
    "   TYPE    USER    XCUP    XCWD    XMKD    XPWD    XRMD ",
]
EXTENDED_HELP = [
    "   ABOR    ACCT*   ALLO    APPE    CDUP    CWD     DELE    EPRT ",
    "   EPSV    FEAT    HELP    LIST    MAIL*   MDTM    MFMT    MKD ",
    "   MLFL*   MLSD    MLST    MODE    MRCP*   MRSQ*   MSAM*   MSND*",
    "   MSOM*   NLST    NOOP    OPTS    PASS    PASV    PORT    PWD ",
    "   QUIT    REIN*   REST*   RETR    RMD     RNFR    RNTO    SIZE ",
    "   SITE    STAT    STOU*   SMNT*   STOR    STRU    SYST    TYPE ",
    "   USER    XCUP    XCWD    XMKD    XPWD    XRMD ",
]


def epsv(c, timeout: float = 10.0) -> socket.socket:
    reply = c.command("EPSV")
    m = re.fullmatch(r"229 Entering Extended Passive Mode \(\|\|\|(\d+)\|\)", reply[-1])
    assert m, reply
    return socket.create_connection((LOOPBACK, int(m.group(1))), timeout=timeout)


def parse_facts(line: str) -> tuple[str, dict[str, str]]:
    facts, name = line.split(" ", 1)
    return name, dict(f.split("=", 1) for f in facts.split(";") if f)


class World:
    """alice (staff) with /pub holding a.txt, big.bin, sub/, tree/deep/, a link and bob's private file;
    bob (crew) with a directory alice may not write."""

    @classmethod
    def build(cls, server: BorvaneServer):
        cls.server = server
        cls.seed = seed = Seed(sqlite_executor(server))
        cls.staff = seed.group("staff")
        cls.crew = seed.group("crew")
        cls.alice = seed.user("alice", "wonder", group=cls.staff)
        cls.bob = seed.user("bob", "builder", group=cls.crew)
        cls.carol = seed.user("carol", "keeper", group=cls.staff, OverwriteOwnFiles=False, RenameOwnFiles=False,
                              DeleteOwnFiles=False)
        cls.home = server.tmp / "home"
        cls.home.mkdir()
        seed.update("Files", cls.alice.root, Path=str(cls.home))
        cls.pub = seed.directory(cls.alice.root, "pub", cls.home / "pub", owner=cls.alice, mode="rwxrwxr-x")
        cls.a = seed.file(cls.pub, "a.txt", b"hello\n", owner=cls.alice, modified=MODIFIED)
        cls.big = seed.file(cls.pub, "big.bin", None, owner=cls.alice, size=BIG, modified=MODIFIED)
        cls.private = seed.file(cls.pub, "private.txt", b"bob's\n", owner=cls.bob, group=cls.crew, mode="rw-------")
        cls.sub = seed.directory(cls.pub, "sub", cls.home / "pub" / "sub", owner=cls.alice)
        seed.directory(cls.pub, 'q"d', cls.home / "pub" / "quoted", owner=cls.alice)
        cls.locked = seed.directory(cls.pub, "locked", cls.home / "pub" / "locked", owner=cls.bob, group=cls.crew,
                                    mode="rwxr-xr-x")
        seed.link(cls.pub, "lnk", cls.sub, owner=cls.alice)
        cls.team = seed.shared(cls.staff, "team", cls.home / "team", owner=cls.bob, mode="---r-x---")
        # carol reaches alice's pub through a link in her own root.
        seed.link(cls.carol.root, "pub", cls.pub, owner=cls.carol)

    def rows_named(self, name: str) -> list[tuple]:
        return self.seed.rows(f'SELECT "ID", "Parent", "Size", "Path" FROM "Files" WHERE "Name" = \'{name}\'')


class ExtensionsOff(World, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        server = BorvaneServer().start()
        cls.addClassCleanup(server.close)
        cls.build(server)

    def test_every_new_verb_answers_as_before(self):
        cases = [
            ("FEAT", "500 'FEAT': Unknown command"),
            ("OPTS UTF8 ON", "500 'OPTS UTF8 ON': Unknown command"),
            ("SIZE", "502 SIZE not implemented."),
            ("SIZE pub/a.txt", "500 'SIZE pub/a.txt': Unknown command"),
            ("MDTM", "502 MDTM not implemented."),
            ("MDTM pub/a.txt", "500 'MDTM pub/a.txt': Unknown command"),
            ("APPE", "502 APPE not implemented."),
            ("APPE pub/a.txt", "500 'APPE pub/a.txt': Unknown command"),
            ("MFMT 20200101000000 pub/a.txt", "500 'MFMT 20200101000000 pub/a.txt': Unknown command"),
            ("MLSD", "500 'MLSD': Unknown command"),
            ("MLST pub", "500 'MLST pub': Unknown command"),
            ("EPSV", "500 'EPSV': Unknown command"),
            ("EPSV ALL", "500 'EPSV ALL': Unknown command"),
            ("EPRT |1|127.0.0.1|5000|", "500 'EPRT |1|127.0.0.1|5000|': Unknown command"),
            ("HELP FEAT", "502 Unknown command 'FEAT'."),
            ("HELP MLSD", "502 Unknown command 'MLSD'."),
            ("HELP SIZE", "214 Syntax: SIZE <sp> path-name"),
            ("CWD pub/./sub", "550 pub/./sub: No such directory"),
            ("CWD pub/sub/..", "550 pub/sub/..: No such directory"),
            ("MKD pub/made-off", "250 MKD command successful."),
            ("RNFR pub/a.txt", "350 File OK.  Waiting destination name."),
            ("RNTO sub/a.txt", "550 Invalid file name."),
            ("PASV", None),  # still answered, with the local address
        ]
        with login(self.server, "alice", "wonder") as c:
            for command, expected in cases:
                with self.subTest(command=command):
                    reply = c.command(command)
                    if expected is None:
                        self.assertRegex(reply[-1], r"^227 Entering Passive mode \(127,0,0,1,\d+,\d+\)$")
                    else:
                        self.assertEqual(reply, [expected])
            self.assertEqual(c.command("HELP")[1:-1], CLASSIC_HELP)
        self.assertEqual(self.rows_named("a.txt")[0][1], self.pub)


class ExtensionsOn(World, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        server = BorvaneServer(settings={"Extensions": 1}).start()
        cls.addClassCleanup(server.close)
        cls.build(server)

    def test_before_login(self):
        cases = [
            ("FEAT", FEAT),
            ("feat", FEAT),
            ("FEAT x", ["500 'FEAT x': Unknown command"]),
            ("OPTS UTF8 ON", ["200 UTF8 set to on"]),
            ("OPTS utf8 on", ["200 UTF8 set to on"]),
            ("OPTS UTF8 OFF", ["501 UTF8 cannot be switched off"]),
            ("OPTS MODE Z", ["501 Option not understood."]),
            ("OPTS", ["501 Syntax error in parameters or arguments."]),
            ("SIZE pub/a.txt", ["530 Not Logged in."]),
            ("MLSD", ["530 Not Logged in."]),
            ("APPE x", ["530 Not Logged in."]),
            ("HELP FEAT", ["214 Syntax: FEAT   (list the extensions in use)"]),
            ("HELP EPSV", ["214 Syntax: EPSV [ <sp> 1 | ALL ]   (extended passive mode)"]),
        ]
        with self.server.client() as c:
            c.greeting()
            for command, expected in cases:
                with self.subTest(command=command):
                    self.assertEqual(c.command(command), expected)
            help_reply = c.command("HELP")
            self.assertEqual(help_reply[0], "214-The following commands are recognized (* unimplemented).")
            self.assertEqual(help_reply[1:-1], EXTENDED_HELP)

    def test_facts_of_single_entries(self):
        cases = [
            ("SIZE pub/a.txt", ["213 6"]),
            ("SIZE /pub/big.bin", [f"213 {BIG}"]),
            ("SIZE pub", ["550 pub: Not a file"]),
            ("SIZE pub/lnk", ["550 pub/lnk: Not a file"]),
            ("SIZE pub/none", ["550 No such file."]),
            ("SIZE pub/private.txt", ["550 pub/private.txt: Access denied."]),
            ("SIZE", ["501 Syntax error in parameters or arguments."]),
            ("MDTM pub/a.txt", [f"213 {MODIFIED_TEXT}"]),
            ("MDTM pub/private.txt", ["550 pub/private.txt: Access denied."]),
            ("MDTM pub/none", ["550 No such file."]),
            ("MLST pub/a.txt", ["250-Listing pub/a.txt",
                                f" type=file;size=6;modify={MODIFIED_TEXT};perm=adfrw;unique={self.a};UNIX.mode=0644;"
                                "UNIX.owner=alice;UNIX.group=staff; pub/a.txt", "250 End"]),
            ("MLST pub/none", ["550 pub/none: No such file or directory."]),
            ("MFMT 2020010203040 pub/a.txt", ["501 Syntax error in parameters or arguments."]),
            ("MFMT 20200102030405 pub/private.txt", ["550 pub/private.txt: Access denied."]),
        ]
        with login(self.server, "alice", "wonder") as c:
            for command, expected in cases:
                with self.subTest(command=command):
                    self.assertEqual(c.command(command), expected)
            # The user's root: a directory that takes nothing new.
            root = c.command("MLST")
            self.assertEqual(root[0], "250-Listing /")
            self.assertEqual(parse_facts(root[1].lstrip()), ("/", {
                "type": "dir", "modify": parse_facts(root[1].lstrip())[1]["modify"], "perm": "el",
                "unique": str(self.alice.root), "UNIX.mode": "0700", "UNIX.owner": "alice", "UNIX.group": "staff"}))
        # MFMT sets the row and the file on disk.
        with login(self.server, "alice", "wonder") as c:
            self.assertEqual(c.command("MFMT 20200102030405 pub/sub/../a.txt"),
                             ["213 Modify=20200102030405; pub/sub/../a.txt"])
            self.assertEqual(c.command("MDTM pub/a.txt"), ["213 20200102030405"])
            self.assertEqual(int(os.stat(self.home / "pub" / "a.txt").st_mtime), 1577934245)
            self.assertEqual(c.command(f"MFMT {MODIFIED_TEXT} pub/a.txt"), [f"213 Modify={MODIFIED_TEXT}; pub/a.txt"])

    def test_mlsd_facts_follow_the_rows_and_the_sessions_rights(self):
        with login(self.server, "alice", "wonder") as c:
            self.assertEqual(c.command("CWD pub"), ["250 CWD command successful."])
            data = epsv(c)
            self.assertEqual(c.command("MLSD"), ["150 File status OK.  Opening data connection."])
            body = read_all(data).decode("utf-8")
            self.assertEqual(c.read_reply(), ["226 Transfer Complete.  Data connection closed."])
            for path, reply in (("a.txt", "501 a.txt: Not a directory."), ("none", "550 none: No such file or directory."),
                                ("locked/../private.txt", "501 locked/../private.txt: Not a directory.")):
                self.assertEqual(c.command(f"MLSD {path}"), [reply])
        self.assertTrue(body.endswith("\r\n"))
        entries = dict(parse_facts(line) for line in body.split("\r\n") if line)
        self.assertEqual(entries["."]["type"], "cdir")
        self.assertEqual(entries[".."]["type"], "pdir")
        self.assertEqual(entries[".."]["unique"], str(self.alice.root))
        # Other tests add entries of their own to pub: these are the world's.
        self.assertLessEqual({".", "..", "a.txt", "big.bin", "lnk", "locked", "private.txt", "sub", 'q"d'}, set(entries))
        self.assertEqual(list(entries)[:2], [".", ".."])
        expected = {  # name: type, size, perm, mode, owner, group
            "a.txt": ("file", "6", "adfrw", "0644", "alice", "staff"),
            "big.bin": ("file", str(BIG), "adfrw", "0644", "alice", "staff"),
            "private.txt": ("file", "6", "", "0600", "bob", "crew"),
            "sub": ("dir", None, "cmdefl", "0755", "alice", "staff"),
            "locked": ("dir", None, "el", "0755", "bob", "crew"),
            "lnk": ("dir", None, "cmdefl", "0755", "alice", "staff"),
        }
        for name, (kind, size, perm, mode, owner, group) in expected.items():
            with self.subTest(name=name):
                facts = entries[name]
                self.assertEqual(facts["type"], kind)
                self.assertEqual(facts.get("size"), size)
                self.assertEqual(facts["perm"], perm)
                self.assertEqual(facts["UNIX.mode"], mode)
                self.assertEqual((facts["UNIX.owner"], facts["UNIX.group"]), (owner, group))
        self.assertEqual(entries["a.txt"]["modify"], MODIFIED_TEXT)
        self.assertEqual(entries["a.txt"]["unique"], str(self.a))
        # Without the account's own-file switches, carol may read but neither replace nor rename.
        with login(self.server, "carol", "keeper") as c:
            reply = c.command("MLST pub/a.txt")
            self.assertEqual(parse_facts(reply[1].lstrip())[1]["perm"], "r")
            # Her MLSD of the same directory judges her, not the session that listed it before.
            data = epsv(c)
            self.assertEqual(c.command("MLSD pub")[-1][:3], "150")
            hers = dict(parse_facts(line) for line in read_all(data).decode("utf-8").split("\r\n") if line)
            self.assertEqual(c.read_reply()[-1][:3], "226")
        self.assertEqual((hers["a.txt"]["perm"], hers["sub"]["perm"], hers["private.txt"]["perm"]), ("r", "el", ""))

    def test_mlsd_of_a_root_shows_the_groups_shared_directories(self):
        with login(self.server, "alice", "wonder") as c:
            data = epsv(c)
            self.assertEqual(c.command("MLSD /")[-1][:3], "150")
            body = read_all(data).decode("utf-8")
            self.assertEqual(c.read_reply()[-1][:3], "226")
        entries = dict(parse_facts(line) for line in body.split("\r\n") if line)
        self.assertEqual(sorted(entries), [".", "pub", "team"])  # no pdir above the root
        self.assertEqual((entries["team"]["type"], entries["team"]["perm"], entries["team"]["UNIX.mode"]),
                         ("dir", "el", "0050"))
        self.assertEqual(entries["team"]["unique"], str(self.team))

    def test_opts_mlst_chooses_the_facts(self):
        with login(self.server, "alice", "wonder") as c:
            self.assertEqual(c.command("OPTS MLST size;Type;nonsense;"), ["200 MLST OPTS type;size;"])
            self.assertIn(" MLST type*;size*;modify;perm;unique;UNIX.mode;UNIX.owner;UNIX.group;", c.command("FEAT"))
            self.assertEqual(c.command("MLST pub/a.txt")[1], " type=file;size=6; pub/a.txt")
            self.assertEqual(c.command("OPTS MLST"), ["200 MLST OPTS "])
            self.assertEqual(c.command("MLST pub/a.txt")[1], "  pub/a.txt")

    def test_epsv_eprt_and_epsv_all(self):
        with login(self.server, "alice", "wonder") as c:
            cases = [
                ("EPSV 2", "522 Network protocol not supported, use (1)"),
                ("EPSV x", "501 Syntax error in parameters or arguments."),
                ("EPRT |2|::1|5000|", "522 Network protocol not supported, use (1)"),
                ("EPRT |1|10.1.2.3|5000|", "500 'EPRT |1|10.1.2.3|5000|': Unknown command"),
                ("EPRT 1,2,3", "501 Syntax error in parameters or arguments."),
                ("EPRT", "501 Syntax error in parameters or arguments."),
            ]
            for command, expected in cases:
                with self.subTest(command=command):
                    self.assertEqual(c.command(command), [expected])
            # EPRT to the client's own listener carries a download.
            listener, _ = active_listener()
            port = listener.getsockname()[1]
            self.assertEqual(c.command(f"EPRT |1|127.0.0.1|{port}|"), ["200 EPRT command successful."])
            self.assertEqual(c.command("RETR pub/a.txt"),
                             ["150 File status OK.  Opening data connection for a.txt (6 bytes)."])
            conn, _ = listener.accept()
            self.assertEqual(read_all(conn), b"hello\n")
            listener.close()
            self.assertEqual(c.read_reply(), ["226 Transfer Complete.  Data connection closed."])
            # A connection to the EPSV port from another address is dropped; the client's own is taken.
            reply = c.command("EPSV")[-1]
            port = int(re.search(r"\|\|\|(\d+)\|", reply).group(1))
            stranger = socket.create_connection((LOOPBACK, port), timeout=10, source_address=("127.0.0.2", 0))
            own = socket.create_connection((LOOPBACK, port), timeout=10)
            self.assertEqual(c.command("RETR pub/a.txt")[-1][:3], "150")
            self.assertEqual(read_all(own), b"hello\n")
            self.assertEqual(c.read_reply()[-1][:3], "226")
            stranger.settimeout(5)
            self.assertEqual(stranger.recv(10), b"")
            stranger.close()
            # EPSV 1 is EPSV; after EPSV ALL only EPSV sets up a connection.
            self.assertRegex(c.command("EPSV 1")[-1], r"^229 Entering Extended Passive Mode \(\|\|\|\d+\|\)$")
            self.assertEqual(c.command("EPSV ALL"), ["200 EPSV ALL command successful."])
            for verb, command in (("PASV", "PASV"), ("PORT", "PORT 127,0,0,1,4,1"), ("EPRT", f"EPRT |1|127.0.0.1|{port}|")):
                self.assertEqual(c.command(command), [f"503 {verb} not allowed after EPSV ALL."])
            data = epsv(c)
            self.assertEqual(c.command("RETR pub/a.txt")[-1][:3], "150")
            self.assertEqual(read_all(data), b"hello\n")
            self.assertEqual(c.read_reply()[-1][:3], "226")

    def test_dot_paths_climb_and_stop_at_the_root(self):
        cases = [
            ("CWD pub/./sub/..", "250 CWD command successful."),
            ("PWD", '257 "/pub/" is the current directory.'),
            ("SIZE ./a.txt", "213 6"),
            ("CWD sub", "250 CWD command successful."),
            ("SIZE ../a.txt", "213 6"),
            ("SIZE ../../../../pub/a.txt", "213 6"),
            ("CWD ../../..", "250 CWD command successful."),
            ("PWD", '257 "/" is the current directory.'),
            ("CWD pub/lnk", "250 CWD command successful."),   # through the link to sub
            ("SIZE ../a.txt", "213 6"),                       # ".." climbs back where the link was
            ("CWD ..", "250 CDUP command successful."),
            ("PWD", '257 "/pub/" is the current directory.'),
            ("CWD nothere/..", "250 CWD command successful."),  # the dots go before the walk
            ("MKD ./sub/../made-dots", '257 "/pub/made-dots" created.'),
            ("MKD made-dots", "550 Path already exists"),
            ("RMD sub/../made-dots", "250 RMD command successful."),
        ]
        with login(self.server, "alice", "wonder") as c:
            for command, expected in cases:
                with self.subTest(command=command):
                    self.assertEqual(c.command(command), [expected])

    def test_mkd_names_the_new_directory(self):
        with login(self.server, "alice", "wonder") as c:
            self.assertEqual(c.command("MKD pub/made with blanks"), ['257 "/pub/made with blanks" created.'])
            self.assertEqual(c.command("CWD pub"), ["250 CWD command successful."])
            self.assertEqual(c.command("MKD made-rel"), ['257 "/pub/made-rel" created.'])
            self.assertEqual(c.command("MKD /pub/made-abs"), ['257 "/pub/made-abs" created.'])
            self.assertEqual(c.command("MKD /made-in-root"), ["550 Unable to create directory.  Access denied."])
            # A quote in the path is doubled (RFC 959).
            self.assertEqual(c.command('MKD q"d/made-below'), ['257 "/pub/q""d/made-below" created.'])
        for name in ("made with blanks", "made-rel", "made-abs"):
            self.assertTrue((self.home / "pub" / name).is_dir(), name)

    def test_rnto_moves_within_what_the_session_sees(self):
        seed = self.seed
        movers = seed.directory(self.pub, "movers", self.home / "pub" / "movers", owner=self.alice)
        seed.file(movers, "m.txt", b"move me\n", owner=self.alice)
        tree = seed.directory(movers, "tree", self.home / "pub" / "movers" / "tree", owner=self.alice)
        deep = seed.directory(tree, "deep", self.home / "pub" / "movers" / "tree" / "deep", owner=self.alice)
        seed.file(deep, "d.txt", b"deep\n", owner=self.alice)
        target = seed.directory(movers, "target", self.home / "pub" / "movers" / "target", owner=self.alice)
        shm = Path("/dev/shm") / f"borvane-e2e-{os.getpid()}-{self.server.port}"
        self.addCleanup(lambda: __import__("shutil").rmtree(shm, ignore_errors=True))
        elsewhere = seed.directory(movers, "elsewhere", shm, owner=self.alice)
        cross_fs = os.stat(shm).st_dev != os.stat(self.home).st_dev
        with login(self.server, "alice", "wonder") as c:
            c.command("CWD pub/movers")
            steps = [
                ("RNFR m.txt", "350 File OK.  Waiting destination name."),
                ("RNTO target/moved.txt", "250 RNTO command successful."),
                ("RNTO ../locked/x.txt", "550 File not renamed.  Access denied."),   # bob's, not writable
                ("RNTO /x.txt", "550 File not renamed.  Access denied."),            # the user's root
                ("RNTO nothere/x.txt", "550 File not renamed.  Invalid path."),
                ("RNTO target/bad:name", "550 Invalid file name."),
                ("RNFR tree", "350 File OK.  Waiting destination name."),
                ("RNTO tree/deep/tree", "550 File not renamed."),                    # into itself
                ("RNTO ./target/tree", "250 RNTO command successful."),
            ]
            if cross_fs:
                steps += [("RNFR target/moved.txt", "350 File OK.  Waiting destination name."),
                          ("RNTO elsewhere/moved.txt", "553 File not renamed.  Cannot move across file systems.")]
            for command, expected in steps:
                with self.subTest(command=command):
                    self.assertEqual(c.command(command), [expected])
            self.assertEqual(c.command("SIZE target/tree/deep/d.txt"), ["213 5"])
        base = self.home / "pub" / "movers"
        self.assertEqual((base / "target" / "moved.txt").read_bytes(), b"move me\n")
        self.assertFalse((base / "m.txt").exists())
        self.assertEqual((base / "target" / "tree" / "deep" / "d.txt").read_bytes(), b"deep\n")
        self.assertFalse((base / "tree").exists())
        # The rows moved with the disk: parents, and the folders of the moved subtree.
        self.assertEqual(seed.row("Files", tree, "Parent", "Path"), (target, str(base / "target" / "tree")))
        self.assertEqual(seed.row("Files", deep, "Parent", "Path"), (tree, str(base / "target" / "tree" / "deep")))
        moved = seed.rows(f'SELECT "Parent" FROM "Files" WHERE "Name" = \'moved.txt\'')
        self.assertEqual(moved, [(target,)])
        if cross_fs:
            self.assertEqual(list(shm.iterdir()), [])
            self.assertEqual(seed.rows(f'SELECT "ID" FROM "Files" WHERE "Parent" = {elsewhere}'), [])

    def test_appe_appends_under_the_checks_of_stor(self):
        seed = self.seed
        box = seed.directory(self.pub, "appe", self.home / "pub" / "appe", owner=self.alice)
        log_id = seed.file(box, "log.txt", b"one\n", owner=self.alice, modified=MODIFIED)

        def appe(c, path, content):
            data = epsv(c)
            first = c.command(f"APPE {path}")
            if not first[-1].startswith("150"):
                data.close()
                return first
            data.sendall(content)
            data.close()
            return first + c.read_reply()

        done = ["150 File status OK.  Opening data connection.", "226 Transfer Complete.  Data connection closed."]
        with login(self.server, "alice", "wonder") as c:
            self.assertEqual(appe(c, "pub/appe/log.txt", b"two\n"), done)
            self.assertEqual(appe(c, "pub/appe/new.txt", b"fresh\n"), done)
            self.assertEqual(appe(c, "pub/appe/new.txt", b"again\n"), done)
            self.assertEqual(appe(c, "pub/appe", b"x"), ["553 pub/appe: Access denied."])
            self.assertEqual(appe(c, "pub/locked/x.txt", b"x"), ["550 Unable to write file.  Access denied."])
            self.assertEqual(c.command("SIZE pub/appe/log.txt"), ["213 8"])
        with login(self.server, "carol", "keeper") as c:  # no OverwriteOwnFiles
            self.assertEqual(appe(c, "pub/appe/log.txt", b"three\n"), ["553 pub/appe/log.txt: Access denied."])
        self.assertEqual((self.home / "pub" / "appe" / "log.txt").read_bytes(), b"one\ntwo\n")
        self.assertEqual((self.home / "pub" / "appe" / "new.txt").read_bytes(), b"fresh\nagain\n")
        size, modified = seed.row("Files", log_id, "Size", "Modified")
        self.assertEqual(size, 8)
        self.assertNotEqual(str(modified)[:4], "2023")
        self.assertEqual(seed.rows(f'SELECT "Size" FROM "Files" WHERE "Parent" = {box} AND "Name" = \'new.txt\''), [(12,)])


class SpaceLimitedAppend(unittest.TestCase):
    def test_appe_is_refused_once_the_space_is_used(self):
        server = BorvaneServer(settings={"Extensions": 1}).start()
        self.addCleanup(server.close)
        seed = Seed(sqlite_executor(server))
        dana = seed.user("dana", "pw", **{"Space Limit": 1})
        home = server.tmp / "home"
        home.mkdir()
        box = seed.directory(dana.root, "box", home / "box", owner=dana)
        seed.file(box, "full.bin", b"x" * 2000, owner=dana)
        with login(server, "dana", "pw") as c:
            self.assertEqual(c.command("APPE box/full.bin"), ["550 Unable to write file.  Space exceeded."])


class PassiveAddress(unittest.TestCase):
    def test_the_227_reply_names_the_setting_and_the_socket_listens_where_it_can(self):
        for address, reachable in (("127.0.0.2", "127.0.0.2"), ("203.0.113.9", LOOPBACK)):
            with self.subTest(address=address):
                server = BorvaneServer(settings={"PassiveAddress": address, "Extensions": 1}).start()
                self.addCleanup(server.close)
                seed = Seed(sqlite_executor(server))
                u = seed.user("erin", "pw")
                home = server.tmp / "home"
                home.mkdir()
                seed.update("Files", u.root, Path=str(home))
                d = seed.directory(u.root, "d", home / "d", owner=u)
                seed.file(d, "f.txt", b"passive\n", owner=u)
                with login(server, "erin", "pw") as c:
                    reply = c.command("PASV")[-1]
                    m = re.fullmatch(r"227 Entering Passive mode \((\d+),(\d+),(\d+),(\d+),(\d+),(\d+)\)", reply)
                    self.assertTrue(m, reply)
                    n = [int(x) for x in m.groups()]
                    self.assertEqual(".".join(map(str, n[:4])), address)
                    data = socket.create_connection((reachable, n[4] * 256 + n[5]), timeout=10)
                    self.assertEqual(c.command("RETR d/f.txt")[-1][:3], "150")
                    self.assertEqual(read_all(data), b"passive\n")
                    self.assertEqual(c.read_reply()[-1][:3], "226")
                    # EPSV names no address, and still reaches the same socket.
                    data = epsv(c)
                    self.assertEqual(c.command("RETR d/f.txt")[-1][:3], "150")
                    self.assertEqual(read_all(data), b"passive\n")
                    self.assertEqual(c.read_reply()[-1][:3], "226")


def free_range(count: int) -> int:
    """The first of `count` consecutive loopback ports nobody holds right now, below the kernel's
    ephemeral ports (so that no outgoing connection takes one meanwhile) and below the peers'
    passive ranges (20000 and up)."""
    rng = random.Random()
    for _ in range(200):
        first = rng.randrange(12000, 19990)
        held = []
        try:
            for p in range(first, first + count):
                s = socket.socket()
                s.bind((LOOPBACK, p))
                held.append(s)
            return first
        except OSError:
            continue
        finally:
            for s in held:
                s.close()
    raise RuntimeError("no free port range")


class PassivePortsUnderACrowd(unittest.TestCase):
    CLIENTS = 20
    PORTS = 5

    def test_twenty_clients_on_five_ports_succeed_or_get_425_and_leak_nothing(self):
        first = free_range(self.PORTS)
        server = BorvaneServer(settings={"Extensions": 1, "PassivePorts": f"{first}-{first + self.PORTS - 1}"}).start()
        self.addCleanup(server.close)
        seed = Seed(sqlite_executor(server))
        u = seed.user("crowd", "pw", **{"Max Users": 100})
        home = server.tmp / "home"
        home.mkdir()
        seed.update("Files", u.root, Path=str(home))
        d = seed.directory(u.root, "d", home / "d", owner=u)
        seed.file(d, "f.txt", b"crowd\n", owner=u)
        # Settle the server's own descriptors (database connections, helpers) first.
        with login(server, "crowd", "pw") as c:
            self.assertEqual(c.command("SIZE d/f.txt"), ["213 6"])
        time.sleep(0.5)
        before = server.open_fds(sockets_only=True)

        clients = [login(server, "crowd", "pw") for _ in range(self.CLIENTS)]
        outcomes: list[str] = [""] * self.CLIENTS
        ports: set[int] = set()
        start = threading.Barrier(self.CLIENTS)
        lock = threading.Lock()
        asked = [0]
        all_asked = threading.Event()

        def run(i: int) -> None:
            c = clients[i]
            start.wait(20)
            reply = c.command("EPSV" if i % 2 else "PASV")[-1]
            with lock:
                asked[0] += 1
                if asked[0] == self.CLIENTS:
                    all_asked.set()
            if reply.startswith("425"):
                outcomes[i] = "425"
                return
            if reply.startswith("229"):
                port = int(re.search(r"\|\|\|(\d+)\|", reply).group(1))
            else:
                n = [int(x) for x in re.search(r"\(([\d,]+)\)", reply).group(1).split(",")]
                port = n[4] * 256 + n[5]
            with lock:
                ports.add(port)
            data = socket.create_connection((LOOPBACK, port), timeout=10)
            # Each port stays held until every client has asked for one.
            all_asked.wait(20)
            first_reply = c.command("RETR d/f.txt")[-1]
            body = read_all(data)
            final = c.read_reply()[-1] if first_reply[:3] == "150" else ""
            outcomes[i] = "ok" if body == b"crowd\n" and final[:3] == "226" else f"bad {first_reply} {final}"

        threads = [threading.Thread(target=run, args=(i,)) for i in range(self.CLIENTS)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(60)
        self.assertTrue(set(outcomes) <= {"ok", "425"}, outcomes)
        self.assertTrue(ports <= set(range(first, first + self.PORTS)), ports)
        self.assertEqual(outcomes.count("ok"), self.PORTS, outcomes)
        for c in clients:
            c.command("QUIT")
            c.close()
        # Every port came back: one client after another gets each of them again.
        with login(server, "crowd", "pw") as c:
            for _ in range(self.PORTS * 2):
                data = epsv(c)
                self.assertEqual(c.command("RETR d/f.txt")[-1][:3], "150")
                self.assertEqual(read_all(data), b"crowd\n")
                self.assertEqual(c.read_reply()[-1][:3], "226")
        self.assertEqual(server.wait_fds(before, timeout=10, sockets_only=True), before)


if __name__ == "__main__":
    unittest.main()
