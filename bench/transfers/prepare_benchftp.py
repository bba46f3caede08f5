#!/usr/bin/env python3
"""Serves the peers' benchmark data set from a Borvane instance and runs the peers'
run-bench against it (never part of ctest; run by hand, as root, after the peers' setup).

Starts the given binary (a Release build) headless on a free loopback port with a fresh
database (SQLite, or a throwaway PostgreSQL with --db postgresql), then seeds the account
the harness expects:
  user "benchftp" / "benchftp-pw"; below its root
    data  -> /srv/benchftp/data, with a row for every directory and file below it
    up    -> /srv/benchftp/up, writable by the user
    scale -> /srv/benchftp/scale when it exists (the listing scaling folders), read-only
and the anonymous guest (no password hash at all), and runs
  run-bench --name ours --pid <server pid> 127.0.0.1:<port>
from the peers' folder, then its report over the peers' newest results and ours. The server
(and the PostgreSQL server) are stopped afterwards, also on SIGTERM or Ctrl+C.

Logins. A password seeded as plain text is stored hashed at its first login, as every legacy
password is, so no named login of ours stays cheap. The session tests (sess1, sess32) therefore
run twice: as the anonymous guest under the label NAME (the plain run: no hash, the nearest to
the peers' MD5-crypt default), and as benchftp with its Argon2id hash under NAME-argon2id (the
real-hash run, to set beside the peers' PEER-yescrypt rows of ./session-variants). The hash is
the one the server makes itself, by a login before the run; --stored-password seeds another
stored value instead (an older hash, say).

    sudo /work/shared/bench/peers/setup          # once; idempotent
    python3 bench/transfers/prepare_benchftp.py --bin build-release/borvane
    python3 bench/transfers/prepare_benchftp.py --bin build-release/borvane --tests list,nlst --runs 3
    python3 bench/transfers/prepare_benchftp.py --db postgresql --tests list,nlst,load
    python3 bench/transfers/prepare_benchftp.py --serve 600   # just serve it, print the port
    python3 bench/transfers/prepare_benchftp.py --tests load --setting DBConnections=16
"""

from __future__ import annotations

import argparse
import ftplib
import os
import signal
import sqlite3
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))

PEERS = Path("/work/shared/bench/peers")
USER, PASSWORD = "benchftp", "benchftp-pw"
GUEST, GUEST_PASSWORD = "anonymous", "bench@example.com"
SCALE = Path("/srv/benchftp/scale")
BITS = ("User Read", "User Write", "User Execute", "Group Read", "Group Write", "Group Execute",
        "Other Read", "Other Write", "Other Execute")
FILE_COLUMNS = ("ID", "Directory", "Name", "Path", "Parent", "Size", "UserID", "GroupID", "Domain", "Link",
                "Downloads", "Title", "Description", "Created", "Modified", "Last Read", *BITS)
SESSION_TESTS = ("sess1", "sess32")


def stamp(when: float) -> str:
    return time.strftime("%Y-%m-%d %H:%M:%S", time.localtime(when))


def bits(mode: str) -> dict[str, int]:
    return {name: int(ch != "-") for name, ch in zip(BITS, mode)}


def stop_on_sigterm() -> None:
    """SIGTERM ends the run as Ctrl+C does: through the finally blocks that stop the servers
    and remove their temporary folders."""
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))


class BenchDb:
    """The server's database as the seeding sees it: SQLite through the sqlite3 module, or
    PostgreSQL through psql. Values go in as literals of test data the tool makes itself."""

    def __init__(self, sqlite_path: Path | None = None, pg=None):
        self.sqlite_path, self.pg = sqlite_path, pg

    @staticmethod
    def literal(value, pg: bool) -> str:
        if value is None:
            return "NULL"
        if isinstance(value, bool):
            return ("TRUE" if value else "FALSE") if pg else str(int(value))
        if isinstance(value, (int, float)):
            return str(value)
        return "'" + str(value).replace("'", "''") + "'"

    def one(self, statement: str, values: tuple = ()):
        """Runs one statement (its ? marks filled with the values); the first column of its first row."""
        if self.pg is None:
            with sqlite3.connect(self.sqlite_path, timeout=30) as db:
                row = db.execute(statement, values).fetchone()
            return row[0] if row else None
        parts = statement.split("?")
        text = parts[0] + "".join(self.literal(v, True) + p for v, p in zip(values, parts[1:]))
        rows = self.pg.sql(text)
        return rows[0][0] if rows else None

    def add_files(self, rows: list[dict]) -> None:
        """Inserts Files rows that carry their own IDs, in one transaction (SQLite) or one COPY."""
        names = ", ".join(f'"{c}"' for c in FILE_COLUMNS)
        if self.pg is None:
            marks = ", ".join("?" for _ in FILE_COLUMNS)
            with sqlite3.connect(self.sqlite_path, timeout=30) as db:
                db.executemany(f'INSERT INTO "Files" ({names}) VALUES ({marks})',
                               [tuple(r[c] for c in FILE_COLUMNS) for r in rows])
            return
        boolean = {"Directory", *BITS}

        def cell(column, value) -> str:
            if column in boolean:
                return "t" if value else "f"
            text = str(value)
            return '"' + text.replace('"', '""') + '"' if any(ch in text for ch in ',"\n\r') or text == "" else text

        data = "".join(",".join(cell(c, r[c]) for c in FILE_COLUMNS) + "\n" for r in rows)
        done = subprocess.run(
            ["psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", "127.0.0.1", "-p", str(self.pg.port),
             "-U", self.pg_role(), "-d", self.pg_database(),
             "-c", f"COPY \"Files\" ({names}) FROM STDIN WITH (FORMAT csv)"],
            input=data, capture_output=True, text=True, timeout=600, env={**os.environ, "PGPASSWORD": self.pg_password()})
        if done.returncode != 0:
            raise RuntimeError(f"COPY failed: {done.stderr}")
        self.pg.sql("""SELECT setval(pg_get_serial_sequence('"Files"', 'ID'), (SELECT MAX("ID") FROM "Files"))""")

    @staticmethod
    def pg_role() -> str:
        import pg_world
        return pg_world.ROLE

    @staticmethod
    def pg_password() -> str:
        import pg_world
        return pg_world.PASSWORD

    @staticmethod
    def pg_database() -> str:
        import pg_world
        return pg_world.DATABASE


def seed(db: BenchDb | Path, data: Path, up: Path, password: str = PASSWORD,
         maps: dict[str, Path] | None = None) -> int:
    """Adds the account, the guest and their tree; returns the number of Files rows added.
    `maps`: further read-only folders below the account's root, by name (default: scale, when
    it exists)."""
    if isinstance(db, Path):
        db = BenchDb(sqlite_path=db)
    pg = db.pg is not None
    if maps is None:
        maps = {"scale": SCALE} if SCALE.is_dir() else {}
    domain = db.one("""SELECT "ID" FROM "Home" WHERE "Name" = 'Default'""")
    group = db.one("""INSERT INTO "Groups" ("Name", "Domain", "Comment") VALUES ('bench', ?, '') RETURNING "ID" """,
                   (domain,))
    now = stamp(time.time())
    yes = True if pg else 1

    def account(login: str, secret: str) -> int:
        return db.one("""INSERT INTO "Users" ("Login", "Password", "Group", "Domain", "Max Users",
                         "Start Directory", "DeleteOwnFiles", "OverwriteOwnFiles", "RenameOwnFiles", "Last On")
                         VALUES (?, ?, ?, ?, 1000, '/', ?, ?, ?, ?) RETURNING "ID" """,
                      (login, secret, group, domain, yes, yes, yes, now))

    user = account(USER, password)
    guest = account(GUEST, "")
    next_id = (db.one("""SELECT MAX("ID") FROM "Files" """) or 0) + 1
    rows: list[dict] = []

    def add(parent: int, name: str, path: str, directory: bool, size: int, mtime: float, mode: str,
            owner: int = user) -> int:
        nonlocal next_id
        row = {"ID": next_id, "Directory": bool(directory), "Name": name, "Path": path, "Parent": parent,
               "Size": size, "UserID": owner, "GroupID": group, "Domain": domain, "Link": 0, "Downloads": 0,
               "Title": "", "Description": "", "Created": stamp(mtime), "Modified": stamp(mtime),
               "Last Read": stamp(mtime), **{k: bool(v) for k, v in bits(mode).items()}}
        if not pg:
            row = {k: int(v) if isinstance(v, bool) else v for k, v in row.items()}
        rows.append(row)
        next_id += 1
        return row["ID"]

    root = add(0, "", "", True, 0, time.time(), "rwx------")
    guest_root = add(0, "", "", True, 0, time.time(), "r-xr-xr-x", owner=guest)
    up.mkdir(parents=True, exist_ok=True)
    add(root, "up", str(up), True, 0, up.stat().st_mtime, "rwx------")

    def walk(name: str, top: Path) -> None:
        ids = {top: add(root, name, str(top), True, 0, top.stat().st_mtime, "r-xr-xr-x")}
        for folder, dirs, files in os.walk(top):
            here = ids[Path(folder)]
            for d in sorted(dirs):
                p = Path(folder) / d
                ids[p] = add(here, d, str(p), True, 0, p.stat().st_mtime, "r-xr-xr-x")
            for f in sorted(files):
                st = (Path(folder) / f).stat()
                add(here, f, "", False, st.st_size, st.st_mtime, "r--r--r--")

    walk("data", data)
    for name, top in maps.items():
        walk(name, top)
    db.add_files(rows)
    db.one("""UPDATE "Users" SET "Root Directory" = ? WHERE "ID" = ? RETURNING "ID" """, (root, user))
    db.one("""UPDATE "Users" SET "Root Directory" = ? WHERE "ID" = ? RETURNING "ID" """, (guest_root, guest))
    return len(rows)


class Ours:
    """A Borvane server on its own database with the benchmark account; close() stops both."""

    def __init__(self, binary: str, settings: dict[str, object], engine: str = "sqlite",
                 data: Path = Path("/srv/benchftp/data"), up: Path = Path("/srv/benchftp/up"),
                 password: str = PASSWORD, maps: dict[str, Path] | None = None):
        os.environ["BORVANE_BIN"] = os.path.abspath(binary)
        from borvane_server import BorvaneServer  # after BORVANE_BIN is set

        self.pg = None
        self.server = None
        try:
            if engine == "postgresql":
                from pg_world import PgDatabase
                reason = __import__("pg_world").available()
                if reason:
                    raise RuntimeError(f"PostgreSQL cannot run here: {reason}")
                self.pg = PgDatabase().start()
                self.server = self.pg.borvane(settings=settings, own_session=True).start()
                db = BenchDb(pg=self.pg)
            elif engine == "sqlite":
                self.server = BorvaneServer(settings=settings, own_session=True).start()
                db = BenchDb(sqlite_path=self.server.sqlite_path)
            else:
                raise ValueError(f"unknown database {engine!r}")
            self.rows = seed(db, data, up, password, maps)
        except BaseException:
            self.close()
            raise
        self.engine = engine

    @property
    def port(self) -> int:
        return self.server.port

    @property
    def pid(self) -> int:
        return self.server.pid

    def store_hash(self) -> None:
        """One login as benchftp, after which the server keeps the password as its own hash."""
        with ftplib.FTP() as ftp:
            ftp.connect("127.0.0.1", self.port, timeout=30)
            ftp.login(USER, PASSWORD)
            ftp.quit()

    def close(self) -> None:
        if self.server is not None:
            self.server.close()
            self.server = None
        if self.pg is not None:
            self.pg.stop()
            self.pg = None


def settings_from(items: list[str]) -> dict[str, object]:
    settings: dict[str, object] = {"Timeout": 900}
    for item in items:
        key, _, value = item.partition("=")
        settings[key] = int(value) if value.lstrip("-").isdigit() else value
    return settings


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", default=str(ROOT / "build-release" / "borvane"), help="the server binary (Release)")
    ap.add_argument("--db", choices=("sqlite", "postgresql"), default="sqlite", help="the server's database")
    ap.add_argument("--data", default="/srv/benchftp/data")
    ap.add_argument("--up", default="/srv/benchftp/up")
    ap.add_argument("--name", default="ours", help="label of the results")
    ap.add_argument("--runs", type=int, help="passed to run-bench")
    ap.add_argument("--tests", help="passed to run-bench, e.g. retr,stor,list,nlst,sess1,sess32,load")
    ap.add_argument("--stored-password", help="the stored value of benchftp's password (default: the server's "
                    "own hash of benchftp-pw, made by a first login)")
    ap.add_argument("--serve", type=float, metavar="SECONDS", help="only serve for this long (at most 3600 s)")
    ap.add_argument("--setting", action="append", default=[], metavar="KEY=VALUE",
                    help="a server setting for the run, e.g. DBConnections=16 (repeatable)")
    args = ap.parse_args()
    stop_on_sigterm()

    data, up = Path(args.data), Path(args.up)
    if not data.is_dir():
        print(f"{data} is missing: run {PEERS}/setup first (as root)", file=sys.stderr)
        return 2
    ours = Ours(args.bin, settings_from(args.setting), args.db, data, up, args.stored_password or PASSWORD)
    try:
        if not args.stored_password:
            ours.store_hash()
        print(f"borvane pid {ours.pid} on 127.0.0.1:{ours.port} ({args.db}); {ours.rows} rows; "
              f"{os.cpu_count()} cores; load {os.getloadavg()[0]:.1f}", flush=True)
        if args.serve:
            time.sleep(min(args.serve, 3600))
            return 0
        tests = [t.strip() for t in (args.tests or "retr,stor,list,nlst,sess1,sess32,load").split(",") if t.strip()]
        other = [t for t in tests if t not in SESSION_TESTS]
        sessions = [t for t in tests if t in SESSION_TESTS]
        base = [str(PEERS / "run-bench"), "--pid", str(ours.pid)] + (["--runs", str(args.runs)] if args.runs else [])
        target = f"127.0.0.1:{ours.port}"
        runs = []
        if other:
            runs.append(base + ["--name", args.name, "--tests", ",".join(other), target])
        if sessions:
            # The plain run: the guest, no hash. The real-hash run: benchftp and its Argon2id hash.
            runs.append(base + ["--name", args.name, "--tests", ",".join(sessions),
                                "--user", GUEST, "--password", GUEST_PASSWORD, target])
            runs.append(base + ["--name", args.name + "-argon2id", "--tests", ",".join(sessions), target])
        code = 0
        for cmd in runs:
            code = subprocess.run(cmd, cwd=PEERS, timeout=3600).returncode or code
        results = Path("/tmp/peers/results")
        labels = [p for p in ("vsftpd", "pure-ftpd", "proftpd") if any(results.glob(f"{p}-2*.json"))]
        labels.append(args.name)
        if sessions:
            labels += [p for p in ("vsftpd-yescrypt", "pure-ftpd-yescrypt", "proftpd-yescrypt")
                       if any(results.glob(f"{p}-2*.json"))]
            labels.append(args.name + "-argon2id")
        subprocess.run([str(PEERS / "report"), *labels], cwd=PEERS, timeout=120)
        if ours.server.returncode is not None:
            print(f"the server exited during the run ({ours.server.returncode}):\n{ours.server.stderr()}",
                  file=sys.stderr)
            return 1
        return code
    finally:
        ours.close()


if __name__ == "__main__":
    sys.exit(main())
