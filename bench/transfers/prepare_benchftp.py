#!/usr/bin/env python3
"""Serves the peers' benchmark data set from a Borvane instance and runs the peers'
run-bench against it (never part of ctest; run by hand, as root, after the peers' setup).

Starts the given binary (a Release build) headless on a free loopback port with a fresh
SQLite database, then seeds the account the harness expects:
  user "benchftp" / "benchftp-pw"; below its root
    data -> /srv/benchftp/data, with a row for every directory and file below it
    up   -> /srv/benchftp/up, writable by the user
and runs  run-bench --name ours --pid <server pid> 127.0.0.1:<port>  from the peers' folder,
then its report over the peers' newest results and ours. The server is stopped afterwards.

    sudo /work/shared/bench/peers/setup          # once; idempotent
    python3 bench/transfers/prepare_benchftp.py --bin build-release/borvane
    python3 bench/transfers/prepare_benchftp.py --bin build-release/borvane --tests list,nlst --runs 3
    python3 bench/transfers/prepare_benchftp.py --serve 600   # just serve it, print the port
    python3 bench/transfers/prepare_benchftp.py --tests load --setting DBConnections=16
"""

from __future__ import annotations

import argparse
import os
import sqlite3
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))

PEERS = Path("/work/shared/bench/peers")
USER, PASSWORD = "benchftp", "benchftp-pw"
BITS = ("User Read", "User Write", "User Execute", "Group Read", "Group Write", "Group Execute",
        "Other Read", "Other Write", "Other Execute")


def stamp(when: float) -> str:
    return time.strftime("%Y-%m-%d %H:%M:%S", time.localtime(when))


def bits(mode: str) -> dict[str, int]:
    return {name: int(ch != "-") for name, ch in zip(BITS, mode)}


def seed(db_path: Path, data: Path, up: Path) -> int:
    """Adds the account and its tree in one transaction; returns the number of rows added."""
    with sqlite3.connect(db_path, timeout=30) as db:
        domain = db.execute("""SELECT "ID" FROM "Home" WHERE "Name" = 'Default'""").fetchone()[0]
        group = db.execute("""INSERT INTO "Groups" ("Name", "Domain", "Comment") VALUES ('bench', ?, '')
                              RETURNING "ID" """, (domain,)).fetchone()[0]
        now = stamp(time.time())
        user = db.execute("""INSERT INTO "Users" ("Login", "Password", "Group", "Domain", "Max Users",
                             "Start Directory", "DeleteOwnFiles", "OverwriteOwnFiles", "RenameOwnFiles", "Last On")
                             VALUES (?, ?, ?, ?, 1000, '/', 1, 1, 1, ?) RETURNING "ID" """,
                          (USER, PASSWORD, group, domain, now)).fetchone()[0]

        def add(parent: int, name: str, path: str, directory: bool, size: int, mtime: float, mode: str) -> int:
            cols = {"Directory": int(directory), "Name": name, "Path": path, "Parent": parent, "Size": size,
                    "UserID": user, "GroupID": group, "Domain": domain, "Link": 0, "Downloads": 0,
                    "Title": "", "Description": "", "Created": stamp(mtime), "Modified": stamp(mtime),
                    "Last Read": stamp(mtime), **bits(mode)}
            names = ", ".join(f'"{c}"' for c in cols)
            marks = ", ".join("?" for _ in cols)
            return db.execute(f'INSERT INTO "Files" ({names}) VALUES ({marks}) RETURNING "ID"',
                              tuple(cols.values())).fetchone()[0]

        root = add(0, "", "", True, 0, time.time(), "rwx------")
        db.execute("""UPDATE "Users" SET "Root Directory" = ? WHERE "ID" = ?""", (root, user))
        count = 1
        up.mkdir(parents=True, exist_ok=True)
        add(root, "up", str(up), True, 0, up.stat().st_mtime, "rwx------")
        count += 1
        ids = {data: add(root, "data", str(data), True, 0, data.stat().st_mtime, "r-xr-xr-x")}
        count += 1
        for folder, dirs, files in os.walk(data):
            here = ids[Path(folder)]
            for d in sorted(dirs):
                p = Path(folder) / d
                ids[p] = add(here, d, str(p), True, 0, p.stat().st_mtime, "r-xr-xr-x")
                count += 1
            for f in sorted(files):
                st = (Path(folder) / f).stat()
                add(here, f, "", False, st.st_size, st.st_mtime, "r--r--r--")
                count += 1
    return count


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", default=str(ROOT / "build-release" / "borvane"), help="the server binary (Release)")
    ap.add_argument("--data", default="/srv/benchftp/data")
    ap.add_argument("--up", default="/srv/benchftp/up")
    ap.add_argument("--name", default="ours", help="label of the results")
    ap.add_argument("--runs", type=int, help="passed to run-bench")
    ap.add_argument("--tests", help="passed to run-bench, e.g. retr,stor,list,nlst,sess1,sess32,load")
    ap.add_argument("--serve", type=float, metavar="SECONDS", help="only serve for this long (at most 3600 s)")
    ap.add_argument("--setting", action="append", default=[], metavar="KEY=VALUE",
                    help="a server setting for the run, e.g. DBConnections=16 (repeatable)")
    args = ap.parse_args()

    os.environ["BORVANE_BIN"] = os.path.abspath(args.bin)
    from borvane_server import BorvaneServer  # after BORVANE_BIN is set

    data, up = Path(args.data), Path(args.up)
    if not data.is_dir():
        print(f"{data} is missing: run {PEERS}/setup first (as root)", file=sys.stderr)
        return 2
    settings: dict[str, object] = {"Timeout": 900}
    for item in args.setting:
        key, _, value = item.partition("=")
        settings[key] = int(value) if value.lstrip("-").isdigit() else value
    server = BorvaneServer(settings=settings).start()
    try:
        rows = seed(server.sqlite_path, data, up)
        print(f"borvane pid {server.pid} on 127.0.0.1:{server.port}; {rows} rows; {os.cpu_count()} cores", flush=True)
        if args.serve:
            time.sleep(min(args.serve, 3600))
            return 0
        cmd = [str(PEERS / "run-bench"), "--name", args.name, "--pid", str(server.pid)]
        if args.runs:
            cmd += ["--runs", str(args.runs)]
        if args.tests:
            cmd += ["--tests", args.tests]
        done = subprocess.run(cmd + [f"127.0.0.1:{server.port}"], cwd=PEERS, timeout=3600)
        results = Path("/tmp/peers/results")
        peers = [p for p in ("vsftpd", "pure-ftpd", "proftpd") if any(results.glob(f"{p}-*.json"))]
        subprocess.run([str(PEERS / "report"), *peers, args.name], cwd=PEERS, timeout=120)
        if server.returncode is not None:
            print(f"the server exited during the run ({server.returncode}):\n{server.stderr()}", file=sys.stderr)
            return 1
        return done.returncode
    finally:
        server.close()


if __name__ == "__main__":
    sys.exit(main())
