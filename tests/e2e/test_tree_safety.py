"""Hostile uses of the file commands: writes through links and through directories that map no
folder, renames onto other entries and of folders mapped elsewhere, uploads whose names differ
only in letter case or start with "./", overwriting another user's file, a directory row that
cannot be written, and the user's own root. After each, nothing outside the served folders may
have changed on disk: a canary file's time is the mark, and `find -newer` looks for anything
newer outside them (the file system's root included)."""

from __future__ import annotations

import os
import subprocess
import time
import unittest
import uuid
from pathlib import Path

from borvane_server import BorvaneServer
from seed import Seed
from transfer_support import COMPLETE, OPENING, login, opening_for, retr, stor

DENIED_STOR = "550 Unable to write file.  Access denied."
DENIED_MKD = "550 Unable to create directory.  Access denied."
NOT_RENAMED = "550 File not renamed."
LOCAL_ERROR = "451 Requested action aborted: local error in processing."
RNFR_OK = "350 File OK.  Waiting destination name."
RNTO_OK = "250 RNTO command successful."
# Names this module would leave in "/" if a write escaped there; unique to this run.
TAG_PREFIX = "borvane-hostile-"
TAG = f"{TAG_PREFIX}{os.getpid()}-{uuid.uuid4().hex[:8]}"


class OnSqlite:
    """Where the class's server keeps its data; test_tree_safety_pg has the other engine."""

    @classmethod
    def start_server(cls) -> tuple[BorvaneServer, Seed]:
        server = BorvaneServer().start()
        return server, Seed(server.sql)

    @classmethod
    def refuse_rows_named(cls, prefix: str) -> None:
        """Makes every insert of a Files row whose name starts with prefix fail, as a full disk would."""
        cls.seed.query(f'''CREATE TRIGGER full_disk BEFORE INSERT ON "Files" WHEN NEW."Name" LIKE '{prefix}%'
                           BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END''')


class TreeSafetyCases:
    @classmethod
    def setUpClass(cls):
        server, seed = cls.start_server()
        cls.server, cls.seed = server, seed
        cls.addClassCleanup(server.close)
        cls.addClassCleanup(cls.remove_escapes)
        tmp = server.tmp
        staff, others = seed.group("staff"), seed.group("others")
        cls.mallory = m = seed.user("mallory", "pw", group=staff, **{"Max Users": 100})
        cls.bob = bob = seed.user("bob", "pw", group=staff)
        carol = seed.user("carol", "pw", group=others)
        cls.empty = seed.user("empty", "pw", group=staff)  # a root with nothing in it
        guest = seed.anonymous()

        # Bob's folders: one anybody may write to, one only Bob may.
        cls.open_dir = tmp / "bob" / "open"
        cls.open_id = seed.directory(bob.root, "open", cls.open_dir, owner=bob, mode="rwxrwxrwx")
        closed = seed.directory(bob.root, "closed", tmp / "bob" / "closed", owner=bob, mode="rwxr-xr-x")
        # Mallory's links into them, and to Bob's root; the links' own bits grant everything.
        seed.link(m.root, "toopen", cls.open_id, owner=m, mode="rwxrwxrwx")
        seed.link(m.root, "toclosed", closed, owner=m, mode="rwxrwxrwx")
        seed.link(m.root, "tobobroot", bob.root, owner=m, mode="rwxrwxrwx")
        # Rows an earlier upload through a link left directly under the link row, and a
        # directory that maps no folder: their files would be looked for in "/".
        legacy = seed.link(m.root, "legacy", closed, owner=m, mode="rwxrwxrwx")
        virtual = seed.directory(m.root, "virtual", tmp / "unmapped", owner=m, mode="rwxrwxrwx")
        seed.update("Files", virtual, Path="")
        cls.victims = {}
        for kind in ("dele", "rnfr", "retr", "virtual"):
            victim = Path("/") / f"{TAG}-{kind}"
            victim.write_bytes(b"outside every served folder")
            cls.victims[kind] = victim
            seed.file(virtual if kind == "virtual" else legacy, victim.name, None, owner=m, size=27,
                      mode="rw-rw-rw-")

        # Mallory's own work folder.
        cls.work_dir = tmp / "mallory" / "work"
        cls.work = seed.directory(m.root, "work", cls.work_dir, owner=m, mode="rwx------")
        cls.mine = seed.file(cls.work, "mine.txt", b"mine", owner=m)
        # A directory in work mapped to a folder elsewhere, which the guest maps too; beside
        # that folder an empty one whose name a rename could take.
        cls.elsewhere = tmp / "elsewhere"
        cls.pub = seed.directory(cls.work, "pub", cls.elsewhere / "pub", owner=m)
        seed.file(cls.pub, "inside.txt", b"inside pub", owner=m)
        (cls.elsewhere / "renamed").mkdir()
        guest_pub = seed.directory(guest.root, "pub", cls.elsewhere / "pub", owner=m, mode="r-xr-xr-x")
        seed.file(guest_pub, "inside.txt", None, owner=m, size=10)

        # A folder the group shares, with files of Bob's: one only he may write, one anybody may.
        cls.drop_dir = tmp / "drop"
        cls.drop = seed.directory(m.root, "drop", cls.drop_dir, owner=carol, group=staff, mode="rwxrwxrwx")
        seed.file(cls.drop, "bobs.txt", b"bob's only", owner=bob, mode="rw-r--r--")
        seed.file(cls.drop, "bobsopen.txt", b"bob's, open", owner=bob, mode="rw-rw-rw-")
        seed.file(cls.drop, "own-ro.txt", b"mallory's", owner=m, mode="r--r--r--")

    @classmethod
    def remove_escapes(cls):
        for p in Path("/").glob(f"{TAG}*"):
            if p.is_dir():
                p.rmdir()
            else:
                p.unlink()

    def session(self, user="mallory"):
        c = login(self.server, user, "pw")
        self.addCleanup(c.close)
        return c

    # ---- the disk outside the served folders ---------------------------------------

    def canary(self) -> Path:
        """A fresh mark: anything changed after it is newer."""
        mark = self.server.tmp / f"canary-{uuid.uuid4().hex}"
        mark.write_bytes(b"")
        time.sleep(0.02)
        self.addCleanup(mark.unlink)
        return mark

    def changed_outside(self, mark: Path, served: tuple[Path, ...] = ()) -> list[str]:
        """What changed after the mark outside the served folders: in the file system's root
        (files in it and anything named like this run's writes) and in the server's folder,
        leaving out the server's own files and the given folders. Other runs of this module
        (the other engine's, in parallel) put and remove their own victims in "/" meanwhile,
        so "/" itself and their names do not count."""
        root = subprocess.run(["find", "/", "-mindepth", "1", "-maxdepth", "1", "-newer", str(mark),
                               "(", "(", "!", "-type", "d", "!", "-name", f"{TAG_PREFIX}*", ")",
                               "-o", "-name", f"{TAG}*", ")", "-print"],
                              capture_output=True, text=True, timeout=60).stdout.split()
        own = [self.server.tmp / name for name in ("stderr.txt", "config", "odbc")]
        prune = [str(p) for p in (*own, *served)]
        # The folder itself is left out: its time moves with the server's own database journal.
        args = ["find", str(self.server.tmp), "-mindepth", "1"]
        for p in prune:
            args += ["-path", p, "-prune", "-o"]
        args += ["-newer", str(mark), "!", "-name", "borvane.sqlite*", "!", "-name", "canary-*", "-print"]
        tree = subprocess.run(args, capture_output=True, text=True, timeout=60).stdout.split()
        return root + tree

    def assertNothingChangedOutside(self, mark: Path, served: tuple[Path, ...] = ()):
        self.assertEqual(self.changed_outside(mark, served), [])
        self.assertEqual(sorted(p.name for p in Path("/").glob(f"{TAG}*")), sorted(v.name for v in self.victims.values()))
        for victim in self.victims.values():
            self.assertEqual(victim.read_bytes(), b"outside every served folder")

    # ---- links and directories without a folder ---------------------------------------

    def test_writes_through_links_and_folderless_directories(self):
        c = self.session()
        mark = self.canary()
        v = {k: p.name for k, p in self.victims.items()}
        cases = [
            # The link's target decides: Bob's closed folder is not Mallory's to write.
            (f"STOR toclosed/{TAG}-a", [DENIED_STOR]),
            (f"MKD toclosed/{TAG}-b", [DENIED_MKD]),
            # A root takes nothing, reached through a link or not.
            (f"STOR tobobroot/{TAG}-c", [DENIED_STOR]),
            (f"MKD tobobroot/{TAG}-d", [DENIED_MKD]),
            # A directory that maps no folder takes nothing.
            (f"STOR virtual/{TAG}-e", [DENIED_STOR]),
            (f"MKD virtual/{TAG}-f", [DENIED_MKD]),
            # Rows whose folder would be "/" are never found on disk.
            (f"DELE legacy/{v['dele']}", [f"450 legacy/{v['dele']} not deleted."]),
            (f"DELE virtual/{v['virtual']}", [f"450 virtual/{v['virtual']} not deleted."]),
            (f"RNFR legacy/{v['rnfr']}", [RNFR_OK]),
            (f"RNTO {TAG}-g", [NOT_RENAMED]),
            (f"RETR legacy/{v['retr']}", [f"550 legacy/{v['retr']}: Unable to open."]),
            (f"RETR virtual/{v['virtual']}", [f"550 virtual/{v['virtual']}: Unable to open."]),
        ]
        for command, reply in cases:
            with self.subTest(command):
                self.assertEqual(c.command(command), reply)
        self.assertEqual(self.seed.rows(f'''SELECT "Name" FROM "Files" WHERE "Name" LIKE '{TAG}-_' '''), [])
        self.assertNothingChangedOutside(mark)

    def test_through_a_link_into_its_target(self):
        c = self.session()
        mark = self.canary()
        self.assertEqual(stor(c, "toopen/via-link.txt", b"through the link"), ([OPENING], [COMPLETE]))
        self.assertEqual((self.open_dir / "via-link.txt").read_bytes(), b"through the link")
        self.assertEqual(c.command("MKD toopen/via-link-dir"), ["250 MKD command successful."])
        self.assertTrue((self.open_dir / "via-link-dir").is_dir())
        # The new rows live in the target, where Bob and the link both find them.
        parents = self.seed.rows('SELECT "Name", "Parent" FROM "Files" WHERE "Name" LIKE \'via-link%\' ORDER BY "Name"')
        self.assertEqual(parents, [("via-link-dir", self.open_id), ("via-link.txt", self.open_id)])
        self.assertEqual(retr(c, "toopen/via-link.txt"),
                         ([opening_for("via-link.txt", 16)], b"through the link", [COMPLETE]))
        self.assertEqual(retr(self.session("bob"), "open/via-link.txt")[1], b"through the link")
        self.assertNothingChangedOutside(mark, served=(self.open_dir,))

    # ---- renames ----------------------------------------------------------------------

    def test_rename_onto_an_existing_name(self):
        seed, m = self.seed, self.mallory
        folder = self.server.tmp / "mallory" / "clash"
        clash = seed.directory(m.root, "clash", folder, owner=m, mode="rwxrwxrwx")
        mine = seed.file(clash, "mine.txt", b"mine", owner=m)
        seed.file(clash, "other.txt", b"bob's read-only", owner=self.bob, mode="r--r--r--")
        seed.directory(clash, "adir", folder / "adir", owner=m)
        seed.link(clash, "alink", self.open_id, owner=m)
        (folder / "alink").write_bytes(b"a file where the link's name is")
        (folder / "diskonly.txt").write_bytes(b"no row")
        c = self.session()
        mark = self.canary()
        for target in ("other.txt", "OTHER.TXT", "adir", "alink", "diskonly.txt"):
            with self.subTest(target=target):
                self.assertEqual(c.command("RNFR clash/mine.txt"), [RNFR_OK])
                self.assertEqual(c.command(f"RNTO {target}"), [NOT_RENAMED])
        self.assertEqual({p.name: p.read_bytes() for p in folder.iterdir() if p.is_file()},
                         {"mine.txt": b"mine", "other.txt": b"bob's read-only",
                          "alink": b"a file where the link's name is", "diskonly.txt": b"no row"})
        self.assertEqual(sorted(n for (n,) in seed.rows(f'SELECT "Name" FROM "Files" WHERE "Parent" = {clash}')),
                         ["adir", "alink", "mine.txt", "other.txt"])
        # Only the letter case of its own name: no clash with itself.
        self.assertEqual(c.command("RNFR clash/mine.txt"), [RNFR_OK])
        self.assertEqual(c.command("RNTO Mine.txt"), [RNTO_OK])
        self.assertEqual(seed.row("Files", mine, "Name"), ("Mine.txt",))
        self.assertEqual((folder / "Mine.txt").read_bytes(), b"mine")
        self.assertNothingChangedOutside(mark, served=(folder,))

    def test_rename_of_a_directory_mapped_elsewhere(self):
        c = self.session()
        mark = self.canary()
        self.assertEqual(c.command("RNFR work/pub"), [RNFR_OK])
        self.assertEqual(c.command("RNTO renamed"), [RNTO_OK])
        # The row has its new name; the folder stays where it is, and so does its neighbour.
        self.assertEqual(self.seed.row("Files", self.pub, "Name", "Path"), ("renamed", str(self.elsewhere / "pub")))
        self.assertEqual((self.elsewhere / "pub" / "inside.txt").read_bytes(), b"inside pub")
        self.assertEqual(list((self.elsewhere / "renamed").iterdir()), [])
        self.assertEqual(retr(c, "work/renamed/inside.txt")[1], b"inside pub")
        # The guest's row for the same folder still finds it.
        guest = login(self.server, "anonymous", "me@example.org")
        self.addCleanup(guest.close)
        self.assertEqual(retr(guest, "pub/inside.txt")[1], b"inside pub")
        self.assertNothingChangedOutside(mark)
        self.assertEqual(c.command("RNFR work/renamed"), [RNFR_OK])
        self.assertEqual(c.command("RNTO pub"), [RNTO_OK])

    # ---- uploads ----------------------------------------------------------------------

    def test_upload_whose_name_differs_only_in_case(self):
        c = self.session()
        self.assertEqual(stor(c, "work/Case.txt", b"first"), ([OPENING], [COMPLETE]))
        self.assertEqual(stor(c, "work/CASE.TXT", b"second, longer"), ([OPENING], [COMPLETE]))
        self.assertEqual(sorted(p.name for p in self.work_dir.glob("*.t*") if p.name.lower() == "case.txt"),
                         ["Case.txt"])
        self.assertEqual((self.work_dir / "Case.txt").read_bytes(), b"second, longer")
        self.assertEqual(self.seed.rows(f'''SELECT "Name", "Size" FROM "Files" WHERE "Parent" = {self.work}
                                            AND LOWER("Name") = 'case.txt' '''), [("Case.txt", 14)])
        self.assertEqual(retr(c, "work/case.txt"), ([opening_for("Case.txt", 14)], b"second, longer", [COMPLETE]))

    def test_overwrite_of_another_users_file_needs_its_write_bit(self):
        c = self.session()
        mark = self.canary()
        self.assertEqual(c.command("STOR drop/bobs.txt"), ["553 drop/bobs.txt: Access denied."])
        self.assertEqual((self.drop_dir / "bobs.txt").read_bytes(), b"bob's only")
        # Bob's file that grants write, and Mallory's own read-only one (her right covers it).
        self.assertEqual(stor(c, "drop/bobsopen.txt", b"replaced"), ([OPENING], [COMPLETE]))
        self.assertEqual((self.drop_dir / "bobsopen.txt").read_bytes(), b"replaced")
        self.assertEqual(stor(c, "drop/own-ro.txt", b"mine again"), ([OPENING], [COMPLETE]))
        self.assertEqual((self.drop_dir / "own-ro.txt").read_bytes(), b"mine again")
        self.assertNothingChangedOutside(mark, served=(self.drop_dir,))

    def test_dot_slash_names_nothing(self):
        c = self.session()
        self.assertEqual(c.command("CWD work"), ["250 CWD command successful."])
        for command, reply in (("STOR ./mine.txt", "550 Unable to create file.  Invalid path."),
                               ("STOR ./fresh.txt", "550 Unable to create file.  Invalid path."),
                               ("MKD ./fresh", "550 Unable to create directory.  Invalid path."),
                               ("MKD ../fresh", "550 Unable to create directory.  Invalid path.")):
            with self.subTest(command):
                self.assertEqual(c.command(command), [reply])
        self.assertEqual(self.seed.rows(f'''SELECT COUNT(*) FROM "Files" WHERE "Parent" = {self.work}
                                            AND "Name" IN ('mine.txt', 'fresh.txt', 'fresh')'''), [(1,)])
        self.assertFalse((self.work_dir / "fresh").exists())

    def test_trailing_blanks_are_cut_from_new_names(self):
        c = self.session()
        self.assertEqual(stor(c, "work/trail  ", b"blank"), ([OPENING], [COMPLETE]))
        self.assertEqual(c.command("MKD work/tdir "), ["250 MKD command successful."])
        self.assertEqual(c.command("RNFR work/tdir"), [RNFR_OK])
        self.assertEqual(c.command("RNTO tdir2   "), [RNTO_OK])
        names = [n for (n,) in self.seed.rows(f'''SELECT "Name" FROM "Files" WHERE "Parent" = {self.work}
                                                  AND "Name" LIKE 't%' ORDER BY "Name"''')]
        self.assertEqual(names, ["tdir2", "trail"])
        self.assertEqual(sorted(p.name for p in self.work_dir.iterdir() if p.name.startswith("t")), ["tdir2", "trail"])
        # Each can be addressed again.
        self.assertEqual(retr(c, "work/trail")[1], b"blank")
        self.assertEqual(c.command("RMD work/tdir2"), ["250 RMD command successful."])
        self.assertEqual(c.command("DELE work/trail"), ["250 DELE command successful."])

    # ---- a directory row that cannot be written ------------------------------------------

    def test_mkd_whose_row_cannot_be_written_leaves_no_folder(self):
        self.refuse_rows_named("full")
        c = self.session()
        self.assertEqual(c.command("MKD work/full-one"), [LOCAL_ERROR])
        self.assertFalse((self.work_dir / "full-one").exists())
        self.assertEqual(self.seed.rows('''SELECT COUNT(*) FROM "Files" WHERE "Name" = 'full-one' '''), [(0,)])
        self.assertEqual(c.command("MKD work/fine"), ["250 MKD command successful."])
        self.assertTrue((self.work_dir / "fine").is_dir())

    # ---- roots -------------------------------------------------------------------------

    def test_a_root_is_never_removed_or_renamed(self):
        c = self.session("empty")
        for command, reply in (("DELE /", "550 / not deleted.  Access denied."),
                               ("DELE .", "550 . not deleted.  Access denied."),
                               ("RMD /", "550 / not deleted.  Access denied."),
                               ("XRMD .", "550 . not deleted.  Access denied."),
                               ("RNFR /", "550 File not renamed.  Access denied."),
                               ("RNTO elsewhere", "503 Bad sequence of commands.")):
            with self.subTest(command):
                self.assertEqual(c.command(command), [reply])
        self.assertEqual(self.seed.row("Files", self.empty.root, "Parent", "Directory"), (0, 1))
        self.session("empty")  # and the account still logs in


class TreeSafety(OnSqlite, TreeSafetyCases, unittest.TestCase):
    pass


if __name__ == "__main__":
    unittest.main()
