"""Three servers on one PostgreSQL database, as one cluster: account slots counted over all of
them, SITE WHO, KICK and UMSG across instances, a lock set on one seen by another, the rows of
an instance killed with SIGKILL cleared by the heartbeat; and the start-up refusals."""

from __future__ import annotations

import concurrent.futures
import ftplib
import re
import tempfile
import signal
import threading
import time
import unittest

import json

import pg_world
from admin_shell import run_admin
from borvane_server import BorvaneServer, wait_until
from seed import Seed

UNAVAILABLE = pg_world.available()

CLUSTER = "e2e"
HEARTBEAT_MS = 300
# Three intervals make an instance late; one more beat of another instance clears it.
GONE_WITHIN = 4 * HEARTBEAT_MS / 1000 + 3.0
# As on one server, UMSG is posted to the target's thread; a margin before the target's next command.
DELIVERY = 0.2
TOO_MANY = "530 Too many users for this account or class."
WHO_LINE = re.compile(r"^    ([ \d]{5}) (.{20}) (.{20}) (.*)$")


def login(server: BorvaneServer, name: str, password: str = "pw"):
    c = server.client()
    c.greeting()
    c.command(f"USER {name}")
    return c, c.command(f"PASS {password}")


def answer(server: BorvaneServer, name: str) -> list[str]:
    """The reply to a login on a connection closed at once."""
    c, reply = login(server, name)
    c.close()
    return reply


def who(c) -> list[tuple[int, str, str]]:
    """(connection id, user, instance) of every row SITE WHO lists."""
    reply = c.command("SITE WHO")
    assert reply[:3] == ["200-Users currently connected:",
                         "    ID    IP                   User Login           Instance",
                         "    ----- -------------------- -------------------- --------------------"], reply
    assert reply[-2] == "    ----- --------------- -------------------- --------------------", reply
    rows = []
    for line in reply[3:-2]:
        m = WHO_LINE.match(line)
        assert m, line
        rows.append((int(m.group(1)), m.group(3).strip(), m.group(4)))
    count = int(re.search(r"(\d+) users connected", reply[-1]).group(1))
    assert count == len(rows), reply
    return rows


@unittest.skipIf(UNAVAILABLE, UNAVAILABLE or "")
class ClusterOfThree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pg = pg_world.PgDatabase().start()
        cls.addClassCleanup(cls.pg.stop)
        cls.servers = {}
        for n, name in enumerate(("a", "b", "c")):
            cls.servers[name] = cls.start_instance(name, install=n == 0)
        cls.seed = Seed(cls.pg.sql, booleans="bool")
        ops = cls.seed.group("ops")
        cls.seed.grant(ops, "WHO", "KICK", "UMSG", "DENY", "ALLOW")
        op = cls.seed.user("op", "pw", group=ops)
        cls.shared_dir = tempfile.mkdtemp(prefix="borvane-cluster-")
        pub = cls.seed.directory(op.root, "pub", cls.shared_dir, op)
        cls.file_id = cls.seed.file(pub, "f.txt", b"shared storage\n", op)
        cls.seed.user("alice", "pw", **{"Max Users": 2})
        for name in ("bob", "carol", "dave", "erin", "frank", "gina", "hank", "ivy"):
            cls.seed.user(name, "pw", **{"Max Users": 1})

    @classmethod
    def start_instance(cls, name: str, install: bool = False, **settings) -> BorvaneServer:
        server = cls.pg.borvane(settings={"ClusterName": CLUSTER, "InstanceName": name,
                                          "ClusterHeartbeat": HEARTBEAT_MS, "LoginFailDelay": 0, **settings},
                                install=install)
        cls.addClassCleanup(server.close)
        server.start()
        return server

    def connect(self, instance: str, user: str):
        c, reply = login(self.servers[instance], user)
        self.addCleanup(c.close)
        self.assertEqual(reply[-1][:4], "230 ", reply)
        return c

    def session_rows(self, login: str) -> int:
        return self.pg.sql(f"""SELECT count(*) FROM "Cluster Sessions" WHERE "Cluster" = '{CLUSTER}'
                               AND "Login" = '{login}'""")[0][0]

    def test_max_users_holds_over_the_cluster_under_parallel_logins(self):
        ready, tried = threading.Barrier(50, timeout=60), threading.Barrier(50, timeout=60)
        names = ("a", "b", "c")

        def attempt(i: int) -> str:
            c = self.servers[names[i % 3]].client()
            try:
                c.greeting()
                c.command("USER alice")
                ready.wait()  # the passwords go at once
                reply = c.command("PASS pw")
                tried.wait()  # every session stays until all have tried
                return reply[-1]
            finally:
                c.close()

        with concurrent.futures.ThreadPoolExecutor(50) as pool:
            answers = list(pool.map(attempt, range(50)))
        admitted = [a for a in answers if a.startswith("230 ")]
        self.assertEqual(len(admitted), 2, answers)
        self.assertEqual(answers.count(TOO_MANY), 48, answers)
        # Their slots come back as the sessions end.
        self.assertEqual(wait_until(lambda: self.session_rows("alice") == 0, 10), True)
        c = self.connect("c", "alice")
        c2 = self.connect("a", "alice")
        self.assertEqual(answer(self.servers["b"], "alice")[-1], TOO_MANY)
        c.close(), c2.close()

    def test_who_lists_every_instance_and_kick_and_umsg_reach_another(self):
        op = self.connect("a", "op")
        bob = self.connect("b", "bob")
        carol = self.connect("c", "carol")
        rows = who(op)
        by_user = {user: (conn_id, instance) for conn_id, user, instance in rows if user in ("bob", "carol")}
        self.assertIn("a", [instance for _, user, instance in rows if user == "op"])
        self.assertEqual(by_user["bob"][1], "b")
        self.assertEqual(by_user["carol"][1], "c")
        # WHO shows no address for a named user; the row keeps the client's own.
        self.assertEqual([address for conn_id, address in self.pg.sql(
            f"""SELECT "Connection ID", "Peer" FROM "Cluster Sessions" WHERE "Login" = 'bob'""")], ["127.0.0.1"])
        self.assertEqual(len({conn_id for conn_id, _, _ in rows}), len(rows), "connection ids repeat")
        # Every instance lists the same sessions.
        # Another instance lists the same sessions, and its own new one.
        seen_from_b = who(self.connect("b", "op"))
        self.assertLessEqual(set(rows), set(seen_from_b))
        self.assertIn("b", [instance for conn_id, user, instance in set(seen_from_b) - set(rows) if user == "op"])

        self.assertEqual(op.command(f"SITE UMSG {by_user['bob'][0]} lunch at noon"), ["200 Message sent."])
        time.sleep(DELIVERY)
        self.assertEqual(bob.command("NOOP"), ["200-NOOP command successful.", "200 lunch at noon"])

        self.assertEqual(op.command(f"SITE KICK {by_user['carol'][0]}"), ["200 User kicked."])
        carol.wait_eof(5)
        self.assertEqual(wait_until(lambda: self.session_rows("carol") == 0, 5), True)
        # Gone now: the local answers.
        self.assertEqual(op.command(f"SITE KICK {by_user['carol'][0]}"), ["550 Unable to kick user."])
        self.assertEqual(op.command(f"SITE UMSG {by_user['carol'][0]} hello"), ["550 No such connection."])

    def test_the_admin_shell_lists_and_reaches_every_instance(self):
        hank = self.connect("b", "hank")
        ivy = self.connect("c", "ivy")

        def admin(*args: str) -> str:
            done = run_admin(self.servers["a"], *args)
            self.assertEqual(done.returncode, 0, done.stderr)
            return done.stdout

        rows = json.loads(admin("who", "--json"))
        self.assertEqual(set(rows[0]), {"ID", "IP", "User Login", "Instance"})
        where = {r["User Login"]: (r["ID"], r["Instance"]) for r in rows}
        self.assertEqual(where["hank"][1], "b")
        self.assertEqual(where["ivy"][1], "c")
        text = admin("who")
        self.assertRegex(text, rf"(?m)^\s+{where['hank'][0]}\s+hank\s+b$")
        self.assertIn(f"End of user list.  {len(rows)} users connected.", text)
        self.assertIn("    ID    IP                   User Login           Instance\n", text)

        self.assertEqual(admin("msg", str(where["hank"][0]), "From the shell."), "Sent to 1 connection.\n")
        self.assertTrue(wait_until(lambda: hank.command("NOOP")[-1] == "200 From the shell.", 5))
        self.assertEqual(admin("kick", str(where["ivy"][0]), "--yes"), "Sent to 1 connection.\n")
        ivy.wait_eof(5)
        self.assertEqual(wait_until(lambda: self.session_rows("ivy") == 0, 5), True)

    def test_a_lock_set_on_one_instance_refuses_the_next_login_on_another(self):
        op = self.connect("a", "op")
        self.assertEqual(op.command("SITE DENY erin"), ["200 User access updated."])
        try:
            self.assertEqual(answer(self.servers["c"], "erin"), ["530 Account locked. Cannot login."])
        finally:
            self.assertEqual(op.command("SITE ALLOW erin"), ["200 User access updated."])
        self.connect("b", "erin")

    def test_an_instance_killed_loses_its_rows_and_slots_within_the_heartbeat_timeout(self):
        d = self.start_instance("d")
        c, reply = login(d, "dave")
        self.addCleanup(c.close)
        self.assertEqual(reply[-1][:4], "230 ")
        self.assertEqual(answer(self.servers["a"], "dave")[-1], TOO_MANY)
        d.stop(signal.SIGKILL)
        gone = wait_until(lambda: self.pg.sql(f"""SELECT count(*) FROM "Cluster Instances"
                                                  WHERE "Instance" = 'd'""")[0][0] == 0
                          and self.session_rows("dave") == 0, GONE_WITHIN)
        self.assertTrue(gone, self.pg.sql('SELECT * FROM "Cluster Sessions"'))
        self.connect("a", "dave")

    def test_an_instance_with_a_slower_heartbeat_is_not_taken_for_gone(self):
        slow = self.start_instance("slow", ClusterHeartbeat=3000)
        c, reply = login(slow, "gina")
        self.addCleanup(c.close)
        self.assertEqual(reply[-1][:4], "230 ")
        # Longer than three of the others' intervals, shorter than one of its own.
        time.sleep(6 * HEARTBEAT_MS / 1000)
        self.assertEqual(self.session_rows("gina"), 1)
        self.assertIn(("gina", "slow"), [(user, instance) for _, user, instance in who(self.connect("a", "op"))])
        self.assertEqual(answer(self.servers["b"], "gina")[-1], TOO_MANY)

    def test_a_request_to_an_instance_that_does_not_answer_ends_in_a_bounded_wait(self):
        d = self.start_instance("d2")
        c, reply = login(d, "frank")
        self.addCleanup(c.close)
        target = [conn_id for conn_id, _, instance in who(self.connect("b", "op")) if instance == "d2"]
        self.assertEqual(len(target), 1)
        op = self.connect("a", "op")
        d.send_signal(signal.SIGSTOP)
        try:
            started = time.monotonic()
            self.assertEqual(op.command(f"SITE KICK {target[0]}", ), ["550 No such connection."])
            self.assertLess(time.monotonic() - started, 3 * HEARTBEAT_MS / 1000 + 5)
        finally:
            d.send_signal(signal.SIGCONT)

    def test_a_name_in_use_is_refused_at_start(self):
        twin = self.pg.borvane(settings={"ClusterName": CLUSTER, "InstanceName": "b"}, install=False,
                               wait_listen=False)
        self.addCleanup(twin.close)
        twin.start()
        self.assertEqual(twin.wait(20), 1, twin.stderr())
        self.assertIn('InstanceName "b" is already in use in cluster "e2e"', twin.stderr())
        # The live one goes on.
        self.connect("b", "op")


    def ftp(self, instance: str) -> ftplib.FTP:
        f = self.servers[instance].ftp()
        self.addCleanup(f.close)
        f.login("op", "pw")
        return f

    def test_a_rename_on_one_instance_reaches_the_lookups_kept_on_another(self):
        a, b = self.ftp("a"), self.ftp("b")
        got = []
        b.retrbinary("RETR pub/f.txt", got.append)  # b keeps the lookups of that path now
        self.assertEqual(b"".join(got), b"shared storage\n")
        a.sendcmd("RNFR pub")
        a.sendcmd("RNTO pub2")
        self.addCleanup(lambda: (a.sendcmd("RNFR pub2"), a.sendcmd("RNTO pub")))
        # Kept rows live 200 ms: b must have forgotten them well before that.
        renamed = time.monotonic()
        while True:
            try:
                b.retrbinary("RETR pub/f.txt", lambda _: None)
            except ftplib.error_perm as e:
                self.assertTrue(str(e).startswith("550"), e)
                break
            self.assertLess(time.monotonic() - renamed, 0.15, "b still finds the old name")
        got.clear()
        b.retrbinary("RETR pub2/f.txt", got.append)
        self.assertEqual(b"".join(got), b"shared storage\n")

    def test_download_counters_from_every_instance_add_up(self):
        before = self.seed.row("Files", self.file_id, "Downloads")[0]

        def fetch(instance: str) -> None:
            f = self.servers[instance].ftp()
            try:
                f.login("op", "pw")
                for _ in range(10):
                    f.retrbinary("RETR pub/f.txt", lambda _: None)
            finally:
                f.close()

        with concurrent.futures.ThreadPoolExecutor(6) as pool:
            list(pool.map(fetch, ["a", "b", "c"] * 2))
        self.assertTrue(wait_until(lambda: self.seed.row("Files", self.file_id, "Downloads")[0] == before + 60, 10),
                        self.seed.row("Files", self.file_id, "Downloads"))


class ClusterNeedsPostgres(unittest.TestCase):
    def test_sqlite_with_a_cluster_name_is_refused_at_start(self):
        server = BorvaneServer(settings={"ClusterName": CLUSTER}, wait_listen=False)
        self.addCleanup(server.close)
        server.start()
        self.assertEqual(server.wait(20), 1, server.stderr())
        self.assertIn("ClusterName is set, but the database is SQLite: a cluster needs PostgreSQL.", server.stderr())
        self.assertFalse(server.listens())


if __name__ == "__main__":
    unittest.main()
