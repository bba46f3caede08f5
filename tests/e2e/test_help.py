"""HELP end to end: the command overview, the SITE overview, one syntax line per topic, the
"Mail" setting in the closing lines, and a pending message riding on the last line only."""

from __future__ import annotations

import time
import unittest

from borvane_server import BorvaneServer
from seed import Seed

OVERVIEW = [
    "214-The following commands are recognized (* unimplemented).",
    "   ABOR    ACCT*   ALLO    APPE*   CDUP    CWD     DELE    HELP ",
    "   LIST    MAIL*   MDTM*   MKD     MLFL*   MODE    MRCP*   MRSQ*",
    "   MSAM*   MSND*   MSOM*   NLST    NOOP    PASS    PASV    PORT ",
    "   PWD     QUIT    REIN*   REST*   RETR    RMD     RNFR    RNTO ",
    "   SIZE*   SITE    STAT    STOU*   SMNT*   STOR    STRU    SYST ",
    "   TYPE    USER    XCUP    XCWD    XMKD    XPWD    XRMD ",
]
SITE_OVERVIEW = [
    "214-The following SITE commands are recognized (* unimplemented).",
    "   ALLOW   ANON    CHGRP   CHMOD   CHOWN   DENY",
    "   HELP    IDLE    KICK    MSG     UMSG    WHO ",
]
DEFAULT_MAIL = "ftp-operator@example.com"
# UMSG posts the text to the target's thread queue; a margin before the target's next command.
DELIVERY = 0.2

# Every topic and its text, in the table's order.
TOPICS = [
    ("USER", "USER <sp> username   (enter login name)"),
    ("PORT", "PORT <sp> h1,h2,h3,h4,p1,p2   (enter data port)"),
    ("STOR", "STOR <sp> file-name   (file to upload)"),
    ("MSAM", "MSAM   (mail send; unimplemented.)"),
    ("RNTO", "RNTO <sp> file-name   (rename to)"),
    ("NLST", "NLST [ <sp> path-name ]  (list of names only)"),
    ("MKD", "MKD <sp> path-name   (make directory)"),
    ("CDUP", "CDUP   (change to parent directory)"),
    ("PASS", "PASS <sp> password"),
    ("PASV", "PASV (set server in passive mode)"),
    ("APPE", "APPE <sp> file-name   (file to append to)"),
    ("MRSQ", "MRSQ   (mail recipient scheme question; unimplemented)"),
    ("ABOR", "ABOR   (abort current operation)"),
    ("XMKD", "XMKD <sp> path-name"),
    ("XCUP", "XCUP   (change to parent directory)"),
    ("ACCT", "ACCT   (specify account; unimplemented.)"),
    ("TYPE", "TYPE <sp> [ A | E | I | L ]  (file transfer type)"),
    ("MLFL", "MLFL   (mail file; unimplemented)"),
    ("MRCP", "MRCP   (mail recipient; unimplemented)"),
    ("DELE", "DELE <sp> file-name  (delete file)"),
    ("SYST", "SYST (get type of operating system)"),
    ("RMD", "RMD <sp> path-name  (remove directory)"),
    ("STOU", "STOU <sp> file-name"),
    ("SMNT", "SMNT   (structure mount; unimplemented)"),
    ("STRU", "STRU   (specify file structure)"),
    ("MAIL", "MAIL   (mail to user; unimplemented)"),
    ("ALLO", "ALLO   (allocate storage)"),
    ("CWD", "CWD [ <sp> directory-name ]  (change working directory)"),
    ("STAT", "STAT [ <sp> path-name ]   (system/connect status or path list)"),
    ("XRMD", "XRMD <sp> path-name"),
    ("SIZE", "SIZE <sp> path-name"),
    ("REIN", "REIN   (reinitialize server state; unimplemented)"),
    ("MODE", "MODE <sp> [S | B | C ] (specify transfer mode)"),
    ("MSND", "MSND   (mail send to terminal; unimplemented)"),
    ("REST", "REST   (restart)"),
    ("XCWD", "XCWD [ <sp> directory-name ]"),
    ("HELP", "HELP [ <sp> <string> ]   (get command help)"),
    ("PWD", "PWD (return current directory)"),
    ("MDTM", "MDTM <sp> path-name"),
    ("QUIT", "QUIT    (terminate connection)"),
    ("RETR", "RETR <sp> file-name  (retrieve file)"),
    ("MSOM", "MSOM   (mail send to terminal or mailbox; unimplemented)"),
    ("RNFR", "RNFR <sp> file-name   (rename from)"),
    ("LIST", "LIST [ <sp> path-name ]   (list files)"),
    ("NOOP", "NOOP  (do nothing)"),
    ("XPWD", "XPWD   (return current directory)"),
    ("SITE ANON", "SITE ANON <sp> [ ALLOW | DENY ]"),
    ("SITE CHMOD", "SITE CHMOD <sp> mode <sp> file-name"),
    ("SITE CHGRP", "SITE CHGRP <sp> group <sp> file-name"),
    ("SITE CHOWN", "SITE CHOWN <sp> user <sp> file-name"),
    ("SITE WHO", "SITE WHO"),
    ("SITE MSG", "SITE MSG <sp> message    (send a message to the console)"),
    ("SITE UMSG", "SITE UMSG user <sp> message   (send message to specific user)"),
    ("SITE KICK", "SITE KICK <sp> user     (disconnect user)"),
    ("SITE HELP", "SITE HELP [ <sp> <string> ]  (help for site commands)"),
    ("SITE DENY", "SITE DENY <sp> [ USER | GROUP ] <sp> name  (deny access to user or group)"),
    ("SITE ALLOW", "SITE ALLOW <sp> [ USER | GROUP ] <sp> name  (allow access to user or group)"),
    ("SITE IDLE", "SITE IDLE [ <sp> secs ]   (set/show idle time before disconnect)"),
]


def overview(mail: str) -> list[str]:
    return OVERVIEW + [f"214 Direct bug reports and comments to {mail}."]


def site_overview(mail: str) -> list[str]:
    return SITE_OVERVIEW + [f"214 bug reports and comments to {mail}."]


class HelpDefaultMail(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = BorvaneServer().start()
        cls.addClassCleanup(cls.server.close)

    def test_overviews_before_login_carry_the_default_address(self):
        with self.server.client() as c:
            c.greeting()
            self.assertEqual(c.command("HELP"), overview(DEFAULT_MAIL))
            self.assertEqual(c.command("help"), overview(DEFAULT_MAIL))
            self.assertEqual(c.command("HELP SITE"), site_overview(DEFAULT_MAIL))
            self.assertEqual(c.command("HELP site"), site_overview(DEFAULT_MAIL))

    def test_every_topic_answers_its_syntax_line(self):
        self.assertEqual(len(TOPICS), 58)
        with self.server.client() as c:
            c.greeting()
            for topic, text in TOPICS:
                for asked in (topic, topic.lower()):
                    with self.subTest(topic=asked):
                        self.assertEqual(c.command(f"HELP {asked}"), [f"214 Syntax: {text}"])

    def test_topics_that_are_not_in_the_table(self):
        cases = [("HELP retr", "214 Syntax: RETR <sp> file-name  (retrieve file)"),
                 ("HELP SITE WHO", "214 Syntax: SITE WHO"),
                 ("HELP site idle", "214 Syntax: SITE IDLE [ <sp> secs ]   (set/show idle time before disconnect)"),
                 ("HELP frobnicate", "502 Unknown command 'FROBNICATE'."),
                 ("HELP Site Frob", "502 Unknown command 'SITE FROB'."),
                 ("HELP SITE  WHO", "502 Unknown command 'SITE  WHO'."),   # matched exactly, blanks included
                 ("HELP RETR ", "502 Unknown command 'RETR '."),
                 ("HELP SITE IDLE 60", "502 Unknown command 'SITE IDLE 60'."),
                 ("HELP SMNT*", "502 Unknown command 'SMNT*'."),
                 ("HELP ", "502 Unknown command ''."),
                 ("HELP " + "q" * 240, f"502 Unknown command '{'Q' * 240}'."),
                 ("HELP SITE HELP", "214 Syntax: SITE HELP [ <sp> <string> ]  (help for site commands)"),
                 ("SITE HELP", "500 Unknown command: 'SITE HELP'"),          # not a SITE command
                 ("SITE HELP WHO", "500 Unknown command: 'SITE HELP WHO'")]
        with self.server.client() as c:
            c.greeting()
            for line, expected in cases:
                with self.subTest(line=line):
                    self.assertEqual(c.command(line), [expected])
            self.assertEqual(c.command("NOOP"), ["200 NOOP command successful."])


class HelpMailSetting(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = BorvaneServer(settings={"Mail": "ftp-desk@test.example"}).start()
        cls.addClassCleanup(cls.server.close)
        seed = Seed(cls.server.sql)
        ops = seed.group("ops")
        seed.grant(ops, "UMSG", "WHO")
        seed.user("oper", "opsecret", group=ops)

    def login(self):
        c = self.server.client()
        self.addCleanup(c.close)
        c.greeting()
        c.command("USER oper")
        self.assertEqual(c.command("PASS opsecret"), ["230 User 'oper' logged in"])
        return c

    def test_overviews_name_the_mail_setting(self):
        c = self.login()
        self.assertEqual(c.command("HELP"), overview("ftp-desk@test.example"))
        self.assertEqual(c.command("HELP SITE"), site_overview("ftp-desk@test.example"))

    def test_pending_message_rides_on_the_last_line_only(self):
        target = self.server.client()
        self.addCleanup(target.close)
        target.greeting()
        c = self.login()
        target_id = int(c.command("SITE WHO")[4].split()[0])  # newest first: the asker, then the target
        mail = "ftp-desk@test.example"
        for line, expected in [
                ("HELP", OVERVIEW + [f"214-Direct bug reports and comments to {mail}.", "214 read me"]),
                ("HELP SITE", SITE_OVERVIEW + [f"214-bug reports and comments to {mail}.", "214 read me"]),
                ("HELP pwd", ["214-Syntax: PWD (return current directory)", "214 read me"]),
                ("HELP nothing", ["502-Unknown command 'NOTHING'.", "502 read me"])]:
            with self.subTest(line=line):
                self.assertEqual(c.command(f"SITE UMSG {target_id} read me"), ["200 Message sent."])
                time.sleep(DELIVERY)
                self.assertEqual(target.command(line), expected)
                self.assertEqual(target.command("HELP USER"), ["214 Syntax: USER <sp> username   (enter login name)"])


if __name__ == "__main__":
    unittest.main()
