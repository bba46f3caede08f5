"""SITE commands end to end: the real binary, raw control connections, rows read back from
the database. Each entry is driven in table order: IDLE, ANON, CHMOD, CHGRP, CHOWN, WHO, MSG,
UMSG, KICK, DENY, ALLOW, then the rights check and bad input."""

from __future__ import annotations

import concurrent.futures
import re
import threading
import time
import unittest

from borvane_server import BorvaneServer, ControlClient, wait_until
from seed import Seed

NOT_LOGGED_IN = "530 Not Logged in."
NOT_AVAILABLE = "500 Command not available"
NOOP_OK = "200 NOOP command successful."
# UMSG posts the text to the target's thread queue; a margin before the target's next command.
DELIVERY = 0.2
ANON_ALLOWED = "200 Anonymous logins allowed."
ANON_NOT_ALLOWED = "200 Anonymous logins not allowed."
IDLE_RANGE = "501 Idle time must be between 30 and 7200 seconds."
BAD_MODE = "500 Invalid file mode.  Must be three octal digits."
NO_PATH = "550 No such file or path."
NO_GROUP = "550 No such group."
NO_USER = "550 No such user."
ACCESS_UPDATED = "200 User access updated."
KICKED = "200 User kicked."
CANNOT_KICK = "550 Unable to kick user."
MSG_SENT = "200 Console message sent."
UMSG_SENT = "200 Message sent."
UMSG_NONE = "550 No such connection."
UMSG_SYNTAX = "500 'UMSG' Syntax error."
WHO_HEAD = ["200-Users currently connected:",
            "    ID    IP                   User Login",
            "    ----- -------------------- --------------------"]
WHO_CLOSE = "    ----- --------------- --------------------"
CHECKED = ("ALLOW", "ANON", "CHGRP", "CHMOD", "CHOWN", "DENY", "KICK", "MSG", "UMSG", "WHO")
LOG_SWITCHES = {f"Log{name}": 1 for name in ("CHMOD", "CHGRP", "CHOWN", "KICK", "CONSOLE", "UMSG")}
OTHER_DOMAIN_ADDRESS = "127.0.0.77"  # a loopback address of its own picks the second domain
LOG_CHMOD, LOG_CHGRP, LOG_CHOWN, LOG_KICK, LOG_CONSOLE, LOG_UMSG = 5, 6, 7, 8, 9, 10


def unknown_site(argument: str) -> str:
    return f"500 Unknown command: 'SITE {argument}'"


def who_line(conn_id: int, address: str, name: str) -> str:
    return f"    {conn_id:5d} {address:<20} {name:<20}"


def mode_of(row: tuple) -> str:
    return "".join(ch if bit else "-" for ch, bit in zip("rwxrwxrwx", row))


BITS = ('"User Read"', '"User Write"', '"User Execute"', '"Group Read"', '"Group Write"', '"Group Execute"',
        '"Other Read"', '"Other Write"', '"Other Execute"')


class SiteWorld:
    """One server with an operator group holding every right, a group holding none, and a
    second domain whose names must stay out of reach."""

    def __init__(self, test_class):
        self.server = BorvaneServer(settings=LOG_SWITCHES).start()
        test_class.addClassCleanup(self.server.close)
        seed = self.seed = Seed(self.server.sql)
        self.ops = seed.group("ops")
        seed.grant(self.ops, *CHECKED)
        self.plain = seed.group("plain")
        self.team = seed.group("team")
        self.eam = seed.group("eam")
        self.oper = seed.user("oper", "opsecret", group=self.ops)
        # The operator's root is a real folder, so seeded files land in the server's temp folder.
        (self.server.tmp / "oper").mkdir()
        seed.update("Files", self.oper.root, Path=str(self.server.tmp / "oper"))
        self.pleb = seed.user("pleb", "plebpw", group=self.plain)
        self.bob = seed.user("bob", "bobpw", group=self.plain)
        self.victim = seed.user("victim", "victimpw", group=self.plain)
        self.longname = seed.user("u" * 39, "longpw", group=self.plain)
        other = seed.add_domain("Elsewhere", OTHER_DOMAIN_ADDRESS)
        self.outsiders = seed.group("outsiders", domain=other)
        self.stranger = seed.user("stranger", "strangerpw", group=self.outsiders, domain=other)

    def file(self, name: str, mode: str = "rw-r--r--") -> int:
        return self.seed.file(self.oper.root, name, b"content of " + name.encode(), owner=self.oper, mode=mode)

    def session(self, test, login: str | None = None, password: str | None = None):
        c = self.server.client()
        test.addCleanup(c.close)
        c.greeting()
        if login == "anonymous":
            c.command("USER anonymous")
            test.assertEqual(c.command(f"PASS {password}")[-1], "230 Anonymous login ok.  Access restrictions apply.")
        elif login:
            c.command(f"USER {login}")
            test.assertEqual(c.command(f"PASS {password}")[-1], f"230 User '{login}' logged in")
        return c

    def operator(self, test):
        return self.session(test, "oper", "opsecret")

    def ids(self, asker) -> list[int]:
        """The connection ids WHO lists, newest first."""
        return [int(line.split()[0]) for line in asker.command("SITE WHO")[3:-2]]

    def last_log_id(self) -> int:
        return self.server.sql('SELECT COALESCE(MAX("ID"), 0) FROM "Log"')[0][0]

    def log_since(self, log_id: int, action: int | None = None) -> list[tuple]:
        where = f' AND "ActionID" = {action}' if action else ""
        return self.server.sql(f'SELECT "ActionID", "UserID", "IP", "FileID", "More" FROM "Log" '
                               f'WHERE "ID" > {log_id}{where} ORDER BY "ID"')

    def mode(self, file_id: int) -> str:
        return mode_of(self.server.sql(f'SELECT {", ".join(BITS)} FROM "Files" WHERE "ID" = {file_id}')[0])

    def locked(self, user_id: int) -> int:
        return self.server.sql(f'SELECT "Locked" FROM "Users" WHERE "ID" = {user_id}')[0][0]


class SiteCommands(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.w = SiteWorld(cls)

    def test_before_login_only_the_show_entries_answer(self):
        c = self.w.session(self)
        cases = [
            ("SITE idle", "200 Current idle time limit is 600 seconds.  Maximum 7200."),
            ("SITE IDLE", "200 Current idle time limit is 600 seconds.  Maximum 7200."),
            ("SITE ANON", ANON_ALLOWED),
            ("SITE anonymous", ANON_ALLOWED),  # the show entry matches the first four characters
            ("SITE IDLE 60", NOT_LOGGED_IN),
            ("SITE ANON DENY", NOT_LOGGED_IN),
            ("SITE CHMOD 640 a", NOT_LOGGED_IN),
            ("SITE CHGRP team a", NOT_LOGGED_IN),
            ("SITE CHOWN bob a", NOT_LOGGED_IN),
            ("SITE WHO", NOT_LOGGED_IN),
            ("SITE MSG hi", NOT_LOGGED_IN),
            ("SITE UMSG 1 hi", NOT_LOGGED_IN),
            ("SITE KICK 1", NOT_LOGGED_IN),
            ("SITE DENY victim", NOT_LOGGED_IN),
            ("SITE ALLOW victim", NOT_LOGGED_IN),
            ("SITE HELP", unknown_site("HELP")),
            ("SITE frobnicate now", unknown_site("frobnicate now")),
        ]
        for line, expected in cases:
            with self.subTest(line=line):
                self.assertEqual(c.command(line), [expected])
        self.assertEqual(self.w.locked(self.w.victim.id), 0)

    def test_group_without_rights(self):
        c = self.w.session(self, "pleb", "plebpw")
        f = self.w.file("pleb-target.txt")
        cases = [("SITE ANON ALLOW", NOT_AVAILABLE), ("SITE ANON DENY", NOT_AVAILABLE),
                 ("SITE CHMOD 777 pleb-target.txt", NOT_AVAILABLE), ("SITE CHGRP plain pleb-target.txt", NOT_AVAILABLE),
                 ("SITE CHOWN pleb pleb-target.txt", NOT_AVAILABLE), ("SITE WHO", NOT_AVAILABLE),
                 ("SITE who", NOT_AVAILABLE), ("SITE MSG hi", NOT_AVAILABLE), ("SITE UMSG 1 hi", NOT_AVAILABLE),
                 ("SITE KICK 1", NOT_AVAILABLE), ("SITE DENY victim", NOT_AVAILABLE),
                 ("SITE ALLOW victim", NOT_AVAILABLE),
                 # IDLE needs no right, the show entries no login
                 ("SITE IDLE 45", "200 Idle time set to 45 seconds."),
                 ("SITE IDLE", "200 Current idle time limit is 45 seconds.  Maximum 7200."),
                 ("SITE ANON", ANON_ALLOWED),
                 ("SITE HELP", unknown_site("HELP"))]
        before = self.w.last_log_id()
        for line, expected in cases:
            with self.subTest(line=line):
                self.assertEqual(c.command(line), [expected])
        self.assertEqual(self.w.mode(f), "rw-r--r--")
        self.assertEqual(self.w.locked(self.w.victim.id), 0)
        self.assertEqual(self.w.log_since(before), [])

    def test_idle_set_per_session(self):
        c = self.w.session(self, "pleb", "plebpw")
        cases = [("SITE IDLE 29", IDLE_RANGE), ("SITE IDLE 7201", IDLE_RANGE), ("SITE IDLE 0", IDLE_RANGE),
                 ("SITE IDLE", "200 Current idle time limit is 600 seconds.  Maximum 7200."),
                 ("SITE IDLE 30", "200 Idle time set to 30 seconds."),
                 ("SITE IDLE", "200 Current idle time limit is 30 seconds.  Maximum 7200."),
                 ("SITE idle 7200", "200 Idle time set to 7200 seconds."),
                 ("SITE IDLE 120s", "200 Idle time set to 120 seconds."),  # the number stops at a non-digit
                 ("SITE IDLE abc", unknown_site("IDLE abc")),
                 ("SITE IDLE  60", unknown_site("IDLE  60")),
                 ("SITE IDLE -60", unknown_site("IDLE -60")),
                 ("SITE IDLE", "200 Current idle time limit is 120 seconds.  Maximum 7200.")]
        for line, expected in cases:
            with self.subTest(line=line):
                self.assertEqual(c.command(line), [expected])
        # Another session keeps the setting's limit.
        other = self.w.session(self, "bob", "bobpw")
        self.assertEqual(other.command("SITE IDLE"), ["200 Current idle time limit is 600 seconds.  Maximum 7200."])

    def test_anon_deny_and_allow_rule_the_next_guest_login(self):
        anon = self.w.seed.anonymous()
        guest = self.w.session(self, "anonymous", "early@example.org")
        c = self.w.operator(self)
        self.addCleanup(self.w.seed.update, "Users", anon.id, Locked=False)
        for line, expected in [("SITE ANON maybe", unknown_site("ANON maybe")),
                               ("SITE ANON ALLOWED", unknown_site("ANON ALLOWED")),
                               ("SITE ANON", ANON_ALLOWED)]:
            with self.subTest(line=line):
                self.assertEqual(c.command(line), [expected])

        self.assertEqual(c.command("SITE anon deny"), [ANON_NOT_ALLOWED])
        self.assertEqual(self.w.locked(anon.id), 1)
        self.assertEqual(c.command("SITE ANON"), [ANON_NOT_ALLOWED])
        late = self.w.session(self)
        self.assertEqual(late.command("USER anonymous"),
                         ["331 Guest login OK.  Send your complete e-mail address as password."])
        self.assertEqual(late.command("PASS late@example.org"), ["530 Anonymous logins not permitted"])
        self.assertEqual(guest.command("NOOP"), [NOOP_OK])  # a guest already in goes on

        self.assertEqual(c.command("SITE ANON Allow"), [ANON_ALLOWED])
        self.assertEqual(self.w.locked(anon.id), 0)
        self.assertEqual(c.command("SITE ANON"), [ANON_ALLOWED])
        # A failed guest login keeps the name: PASS alone is repeated.
        self.assertEqual(late.command("PASS late@example.org"), ["230 Anonymous login ok.  Access restrictions apply."])

    def test_chmod(self):
        c = self.w.operator(self)
        f = self.w.file("chmod-me.txt", mode="rwxrwxrwx")
        before = self.w.last_log_id()
        cases = [("SITE CHMOD 640 chmod-me.txt", "250 File security changed.", "rw-r-----"),
                 ("SITE CHMOD 64 chmod-me.txt", BAD_MODE, "rw-r-----"),
                 ("SITE CHMOD 648 chmod-me.txt", BAD_MODE, "rw-r-----"),
                 ("SITE CHMOD rwx chmod-me.txt", BAD_MODE, "rw-r-----"),
                 ("SITE CHMOD 640 missing.txt", NO_PATH, "rw-r-----"),
                 ("SITE chmod 751 /chmod-me.txt", "250 File security changed.", "rwxr-x--x"),
                 ("SITE CHMOD 000 chmod-me.txt", "250 File security changed.", "---------"),
                 ("SITE CHMOD 777 chmod-me.txt", "250 File security changed.", "rwxrwxrwx")]
        for line, expected, mode in cases:
            with self.subTest(line=line):
                self.assertEqual(c.command(line), [expected])
                self.assertEqual(self.w.mode(f), mode)
        oper = self.w.oper.id
        # A named user's rows after login carry no address.
        self.assertEqual(self.w.log_since(before), [(LOG_CHMOD, oper, "", f, "")] * 4)

    def test_chmod_shows_in_listing(self):
        f = self.w.file("listed.txt")
        ftp = self.w.server.ftp()
        self.addCleanup(ftp.close)
        ftp.login("oper", "opsecret")
        self.assertEqual(ftp.sendcmd("SITE CHMOD 640 listed.txt"), "250 File security changed.")
        lines = []
        ftp.retrlines("LIST", lines.append)
        mine = [line for line in lines if line.endswith(" listed.txt")]
        self.assertEqual(len(mine), 1, lines)
        self.assertTrue(mine[0].startswith("-rw-r----- "), mine[0])
        self.assertEqual(self.w.mode(f), "rw-r-----")

    def test_chgrp_and_chown(self):
        c = self.w.operator(self)
        f = self.w.file("owned.txt")
        w = self.w
        before = w.last_log_id()
        # (line, reply, GroupID, UserID afterwards)
        cases = [
            ("SITE CHGRP team owned.txt", "250 File group changed.", w.team, w.oper.id),
            ("SITE CHGRP TEAM owned.txt", NO_GROUP, w.team, w.oper.id),         # every letter dropped
            ("SITE CHGRP Team owned.txt", "250 File group changed.", w.eam, w.oper.id),  # "T" dropped: eam
            ("SITE CHGRP outsiders owned.txt", NO_GROUP, w.eam, w.oper.id),     # another domain's group
            ("SITE CHGRP team missing.txt", NO_PATH, w.eam, w.oper.id),
            ("SITE CHGRP   plain    owned.txt", "250 File group changed.", w.plain, w.oper.id),
            ("SITE CHGRP pl-ain owned.txt", "250 File group changed.", w.plain, w.oper.id),
            ("SITE CHOWN bob owned.txt", "250 File ownership changed.", w.plain, w.bob.id),
            ("SITE CHOWN stranger owned.txt", NO_USER, w.plain, w.bob.id),     # another domain's login
            ("SITE CHOWN Bob owned.txt", NO_USER, w.plain, w.bob.id),          # "ob"
            ("SITE CHOWN nobody owned.txt", NO_USER, w.plain, w.bob.id),
            ("SITE CHOWN pleb missing.txt", NO_PATH, w.plain, w.bob.id),
            # at most 39 characters are kept: a longer name finds the 39-character login
            ("SITE CHOWN " + "u" * 60 + " owned.txt", "250 File ownership changed.", w.plain, w.longname.id),
            ("SITE chown oper owned.txt", "250 File ownership changed.", w.plain, w.oper.id),
        ]
        for line, expected, group, user in cases:
            with self.subTest(line=line):
                self.assertEqual(c.command(line), [expected])
                self.assertEqual(w.seed.row("Files", f, "GroupID", "UserID"), (group, user))
        oper = w.oper.id
        self.assertEqual(w.log_since(before), [(LOG_CHGRP, oper, "", f, "")] * 4 + [(LOG_CHOWN, oper, "", f, "")] * 3)

    def test_msg_to_console_is_logged(self):
        c = self.w.operator(self)
        before = self.w.last_log_id()
        self.assertEqual(c.command("SITE MSG disk two is nearly full"), [MSG_SENT])
        self.assertEqual(c.command("SITE msg "), [MSG_SENT])
        # The reply can come before the log row is written.
        wait_until(lambda: len(self.w.log_since(before)) >= 2, 5)
        self.assertEqual(self.w.log_since(before),
                         [(LOG_CONSOLE, self.w.oper.id, "", 0, "disk two is nearly full"),
                          (LOG_CONSOLE, self.w.oper.id, "", 0, "")])
        self.assertEqual(c.command("NOOP"), [NOOP_OK])

    def test_umsg_rides_on_the_targets_next_reply(self):
        target = self.w.session(self)  # not even logged in: any reply carries it
        c = self.w.operator(self)
        target_id = self.w.ids(c)[1]
        before = self.w.last_log_id()
        self.assertEqual(c.command(f"SITE UMSG {target_id} please log off by noon"), [UMSG_SENT])
        time.sleep(DELIVERY)
        self.assertEqual(target.command("NOOP"), ["200-NOOP command successful.", "200 please log off by noon"])
        self.assertEqual(target.command("NOOP"), [NOOP_OK])

        # Two messages queue up and ride together; a multi-line reply carries them on its last line.
        self.assertEqual(c.command(f"SITE UMSG {target_id} first"), [UMSG_SENT])
        self.assertEqual(c.command(f"SITE umsg   {target_id} second"), [UMSG_SENT])
        time.sleep(DELIVERY)
        help_reply = target.command("HELP")
        self.assertEqual(help_reply[0], "214-The following commands are recognized (* unimplemented).")
        self.assertEqual(help_reply[-3:], ["214-Direct bug reports and comments to ftp-operator@example.com.",
                                           "214-first", "214 second"])
        self.assertEqual(len(help_reply), 10, help_reply)

        # An empty text still rides: the reply's last line becomes a continuation line.
        self.assertEqual(c.command(f"SITE UMSG {target_id} "), [UMSG_SENT])
        time.sleep(DELIVERY)
        self.assertEqual(target.command("NOOP"), ["200-NOOP command successful.", "200 "])

        for line, expected in [("SITE UMSG 65000 anyone there", UMSG_NONE),
                               ("SITE UMSG 99999999999999 hi", UMSG_NONE),
                               (f"SITE UMSG {target_id}", UMSG_SYNTAX),
                               (f"SITE UMSG {target_id}x hi", UMSG_SYNTAX),
                               ("SITE UMSG hi there", UMSG_SYNTAX)]:
            with self.subTest(line=line):
                self.assertEqual(c.command(line), [expected])
        time.sleep(DELIVERY)
        self.assertEqual(target.command("NOOP"), [NOOP_OK])
        self.assertEqual(self.w.log_since(before), [])  # UMSG writes no log row

    def test_kick_another_session_then_oneself(self):
        victim = self.w.session(self, "pleb", "plebpw")
        c = self.w.operator(self)
        own_id, victim_id = self.w.ids(c)[:2]
        before = self.w.last_log_id()
        self.assertEqual(c.command("SITE KICK 65000"), [CANNOT_KICK])
        self.assertEqual(c.command("SITE KICK nobody"), [CANNOT_KICK])
        self.assertEqual(c.command(f"SITE KICK {victim_id}"), [KICKED])
        self.assertEqual(victim.wait_eof(10), b"")
        self.assertEqual(c.command("NOOP"), [NOOP_OK])
        self.assertTrue(wait_until(lambda: victim_id not in self.w.ids(c), 5))
        self.assertEqual(c.command(f"SITE KICK {victim_id}"), [CANNOT_KICK])
        rows = wait_until(lambda: self.w.log_since(before, LOG_KICK), 5)
        self.assertEqual(rows, [(LOG_KICK, self.w.oper.id, "", self.w.pleb.id, "")])

        self.assertEqual(c.command(f"SITE KICK  {own_id}"), [KICKED])
        self.assertEqual(c.wait_eof(10), b"")
        rows = wait_until(lambda: self.w.log_since(before, LOG_KICK)[1:], 5)
        self.assertEqual(rows, [(LOG_KICK, self.w.oper.id, "", self.w.oper.id, "")])

    def test_kick_by_a_guest_logs_its_address(self):
        anon = self.w.seed.anonymous()
        victim = self.w.session(self, "bob", "bobpw")
        c = self.w.operator(self)
        victim_id = self.w.ids(c)[1]
        # The guest's group gets the right for this test only; rights are read at login.
        self.w.seed.grant(anon.group, "KICK")
        self.addCleanup(self.w.server.sql,
                        f'DELETE FROM "Site List" WHERE "Group ID" = {anon.group} AND "Site ID" = 8')
        guest = self.w.session(self, "anonymous", "kicker@example.org")
        before = self.w.last_log_id()
        self.assertEqual(guest.command(f"SITE KICK {victim_id}"), [KICKED])
        self.assertEqual(victim.wait_eof(10), b"")
        rows = wait_until(lambda: self.w.log_since(before, LOG_KICK), 5)
        self.assertEqual(rows, [(LOG_KICK, anon.id, "127.0.0.1", self.w.bob.id, "")])
        self.assertEqual(guest.command("NOOP"), [NOOP_OK])

    def test_deny_and_allow_rule_the_next_login(self):
        w = self.w
        self.addCleanup(w.seed.update, "Users", w.victim.id, Locked=False)
        live = w.session(self, "victim", "victimpw")
        c = w.operator(self)
        cases = [("SITE DENY nobody", "530 User nobody not found."),
                 ("SITE DENY o'brien", "530 User o'brien not found."),  # a literal, not SQL
                 ("SITE DENY victim' OR '1'='1", "530 User victim' OR '1'='1 not found."),
                 ("SITE DENY stranger", "530 User stranger not found."),  # another domain's login
                 ("SITE ALLOW stranger", "530 User stranger not found."),
                 ("SITE DENY  victim", "530 User  victim not found."),
                 ("SITE deny Victim", ACCESS_UPDATED)]  # logins compare without case, as stored
        for line, expected in cases:
            with self.subTest(line=line):
                self.assertEqual(c.command(line), [expected])
        self.assertEqual(w.locked(w.victim.id), 1)
        self.assertEqual(w.locked(w.stranger.id), 0)
        self.assertEqual(w.locked(w.bob.id), 0)

        late = w.session(self)
        late.command("USER victim")
        self.assertEqual(late.command("PASS victimpw"), ["530 Account locked. Cannot login."])
        self.assertEqual(live.command("NOOP"), [NOOP_OK])  # the live session goes on

        self.assertEqual(c.command("SITE ALLOW victim"), [ACCESS_UPDATED])
        self.assertEqual(w.locked(w.victim.id), 0)
        late.command("USER victim")
        self.assertEqual(late.command("PASS victimpw"), ["230 User 'victim' logged in"])

    def test_another_domain_reaches_only_its_own_names(self):
        w = self.w
        w.seed.grant(w.outsiders, *CHECKED)
        away = w.seed.file(w.stranger.root, "away.txt", None, owner=w.stranger)
        c = ControlClient(OTHER_DOMAIN_ADDRESS, w.server.port)
        self.addCleanup(c.close)
        self.assertTrue(c.read_reply()[0].endswith(" ready on Elsewhere."))
        c.command("USER stranger")
        self.assertEqual(c.command("PASS strangerpw"), ["230 User 'stranger' logged in"])
        anon = w.seed.anonymous()
        cases = [("SITE ANON", ANON_NOT_ALLOWED),  # this domain has no guest account
                 ("SITE ANON DENY", ANON_NOT_ALLOWED),
                 ("SITE DENY oper", "530 User oper not found."),
                 ("SITE ALLOW oper", "530 User oper not found."),
                 ("SITE CHGRP team away.txt", NO_GROUP),
                 ("SITE CHOWN oper away.txt", NO_USER),
                 ("SITE CHGRP outsiders away.txt", "250 File group changed."),
                 ("SITE CHOWN stranger away.txt", "250 File ownership changed.")]
        for line, expected in cases:
            with self.subTest(line=line):
                self.assertEqual(c.command(line), [expected])
        self.assertEqual(w.locked(anon.id), 0)  # the Default domain's guests are untouched
        self.assertEqual(w.locked(w.oper.id), 0)
        self.assertEqual(w.seed.row("Files", away, "GroupID", "UserID"), (w.outsiders, w.stranger.id))

    def test_bad_input_gets_its_reply_and_the_session_goes_on(self):
        w = self.w
        c = w.operator(self)
        f = w.file("bad.txt")
        self.addCleanup(w.seed.update, "Users", w.victim.id, Locked=False)
        long_text = "m" * 240
        cases = [
            # missing arguments
            (b"SITE IDLE ", unknown_site("IDLE ")),
            (b"SITE ANON ", unknown_site("ANON ")),
            (b"SITE CHMOD ", BAD_MODE),
            (b"SITE CHGRP ", NO_GROUP),
            (b"SITE CHOWN ", NO_USER),
            (b"SITE UMSG ", UMSG_SYNTAX),
            (b"SITE KICK ", CANNOT_KICK),
            (b"SITE DENY ", "530 User  not found."),
            (b"SITE ALLOW ", "530 User  not found."),
            (b"SITE CHMOD", unknown_site("CHMOD")),
            (b"SITE MSG", unknown_site("MSG")),
            # overlong arguments (within the 255-character line)
            (b"SITE IDLE " + b"9" * 240, IDLE_RANGE),
            (b"SITE ANON " + b"ALLOW" * 40, unknown_site("ANON " + "ALLOW" * 40)),
            (b"SITE CHMOD 640 " + b"x" * 230, NO_PATH),
            (b"SITE CHGRP " + b"g" * 200 + b" bad.txt", NO_GROUP),
            (b"SITE CHOWN " + b"o" * 200 + b" bad.txt", NO_USER),
            (b"SITE WHO " + b"w" * 240, None),
            (b"SITE UMSG " + b"9" * 200 + b" hi", UMSG_NONE),
            (b"SITE KICK " + b"9" * 240, CANNOT_KICK),
            (b"SITE DENY " + b"d" * 240, f"530 User {'d' * 240} not found."),
            (b"SITE ALLOW " + b"a" * 240, f"530 User {'a' * 240} not found."),
            (b"SITE MSG " + long_text.encode(), MSG_SENT),
            (b"SITE MSG " + b"m" * 300, "500 Buffer overflow"),
            (b"SITE " + b"Z" * 240, unknown_site("Z" * 240)),
            # control bytes are dropped before the line is read
            (b"SITE ID\x01LE", "200 Current idle time limit is 600 seconds.  Maximum 7200."),
            (b"SITE IDLE\t60", unknown_site("IDLE60")),
            (b"SITE IDLE 4\x075", "200 Idle time set to 45 seconds."),
            (b"SITE AN\x00ON", ANON_ALLOWED),
            (b"SITE CHMOD 6\x7f40 bad.txt", "250 File security changed."),
            (b"SITE CHGRP te\x02am bad.txt", "250 File group changed."),
            (b"SITE CHOWN b\x1bob bad.txt", "250 File ownership changed."),
            (b"SITE MSG hel\x00l\to", MSG_SENT),
            (b"SITE W\x01H\x00O", None),
            (b"SITE W\x80HO", unknown_site("W\x80HO")),  # a byte past ASCII is kept, not dropped
            (b"SITE UMSG\t5 hi", unknown_site("UMSG5 hi")),
            (b"SITE KICK\n", unknown_site("KICK")),
            (b"SITE DENY no\x01body", "530 User nobody not found."),
            (b"SITE ALLOW no\x85body", "530 User no\x85body not found."),
        ]
        before = w.last_log_id()
        for line, expected in cases:
            with self.subTest(line=line[:40]):
                reply = c.command(line)
                if expected is None:  # a WHO list
                    self.assertEqual(reply[:3], WHO_HEAD)
                    self.assertEqual(reply[-2], WHO_CLOSE)
                    self.assertRegex(reply[-1], r"^200 End of user list\.  \d+ users connected\.$")
                else:
                    self.assertEqual(reply, [expected])
                self.assertEqual(c.command("NOOP"), [NOOP_OK])
        self.assertEqual(w.mode(f), "rw-r-----")
        self.assertEqual(w.seed.row("Files", f, "GroupID", "UserID"), (w.team, w.bob.id))
        self.assertEqual([r[0] for r in w.log_since(before)],
                         [LOG_CONSOLE, LOG_CHMOD, LOG_CHGRP, LOG_CHOWN, LOG_CONSOLE])
        self.assertEqual([r[4] for r in w.log_since(before, LOG_CONSOLE)], [long_text, "hello"])


class SiteWho(unittest.TestCase):
    """A server of its own, so the list holds exactly the sessions made here."""

    @classmethod
    def setUpClass(cls):
        cls.w = SiteWorld(cls)

    def test_who_lists_every_session_newest_first(self):
        w = self.w
        c = w.operator(self)
        alone = c.command("SITE WHO")
        own = int(alone[3].split()[0])
        self.assertEqual(alone, WHO_HEAD + [who_line(own, "", "oper"), WHO_CLOSE,
                                            "200 End of user list.  1 users connected."])
        guest = w.session(self, "anonymous", "guest@example.org")
        named = w.session(self, "pleb", "plebpw")
        waiting = w.session(self)
        ids = w.ids(c)  # newest first: waiting, named, guest, the asker
        self.assertEqual(len(set(ids)), 4, ids)
        self.assertEqual(ids[3], own)
        expected = WHO_HEAD + [who_line(ids[0], "", "Unknown"),
                               who_line(ids[1], "", "pleb"),
                               f"    {ids[2]:5d} {'127.0.0.1':<20} Anonymous (guest@example.org)",
                               who_line(own, "", "oper"),
                               WHO_CLOSE, "200 End of user list.  4 users connected."]
        self.assertEqual(c.command("SITE who"), expected)
        self.assertEqual(c.command("SITE WHOEVER"), expected)  # matches on the first three characters
        self.assertEqual(len(WHO_CLOSE.split()[1]), 15)

        # A pending message rides on the closing line only.
        self.assertEqual(c.command(f"SITE UMSG {own} note to self"), [UMSG_SENT])
        time.sleep(DELIVERY)
        riding = c.command("SITE WHO")
        self.assertEqual(riding[:-1], expected[:-1] + ["200-End of user list.  4 users connected."])
        self.assertEqual(riding[-1], "200 note to self")

        named.close()
        guest.close()
        gone = wait_until(lambda: len(c.command("SITE WHO")) == 7 or None, 5)
        self.assertTrue(gone)
        self.assertEqual(c.command("SITE WHO"), WHO_HEAD + [who_line(ids[0], "", "Unknown"), who_line(own, "", "oper"),
                                                            WHO_CLOSE, "200 End of user list.  2 users connected."])
        self.assertEqual(waiting.command("NOOP"), [NOOP_OK])

    def test_who_stays_whole_while_sessions_come_and_go(self):
        w = self.w
        c = w.operator(self)
        stop = threading.Event()
        deadline = time.monotonic() + 15

        def churn():
            for _ in range(60):  # bounded in count and time
                if stop.is_set() or time.monotonic() > deadline:
                    return
                with w.server.client() as other:
                    other.greeting()
                    other.command("USER pleb")
                    other.command("PASS plebpw")
                    other.command("QUIT")

        body = re.compile(r"^    [ \d]{4}\d (?:                     (?:pleb|oper|Unknown) +"
                          r"|127\.0\.0\.1            Anonymous \(.*\))$")
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            workers = [pool.submit(churn) for _ in range(4)]
            try:
                for _ in range(40):
                    reply = c.command("SITE WHO")
                    self.assertEqual(reply[:3], WHO_HEAD)
                    self.assertEqual(reply[-2], WHO_CLOSE)
                    self.assertEqual(reply[-1], f"200 End of user list.  {len(reply) - 5} users connected.")
                    for line in reply[3:-2]:
                        self.assertRegex(line, body)
            finally:
                stop.set()
            for f in workers:
                f.result(timeout=30)
        self.assertEqual(c.command("NOOP"), [NOOP_OK])


if __name__ == "__main__":
    unittest.main()
