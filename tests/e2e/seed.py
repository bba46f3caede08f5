"""Builds fixture worlds in a server's database: groups, users with their roots, directories
mapped to real folders, files with real content, links, shared directories and SITE rights.

A Seed runs plain SQL text through one callable, so the same builder serves SQLite
(BorvaneServer.sql) and PostgreSQL (psql). Seed after the server has started: start-up
makes sure of the Default domain and its reserved records.

    seed = Seed(server.sql)
    staff = seed.group("staff")
    alice = seed.user("alice", "secret", group=staff)
    pub = seed.directory(alice.root, "pub", server.tmp / "pub", owner=alice, mode="rwxr-xr-x")
    seed.file(pub, "hello.txt", b"hello", owner=alice)
"""

from __future__ import annotations

import os
import time
from dataclasses import dataclass
from pathlib import Path
from typing import Callable, Iterable

BITS = ("User Read", "User Write", "User Execute", "Group Read", "Group Write", "Group Execute",
        "Other Read", "Other Write", "Other Execute")

SITE = {"ALLOW": 1, "ANON": 2, "CHGRP": 3, "CHMOD": 4, "CHOWN": 5, "DENY": 6, "IDLE": 7, "KICK": 8,
        "MSG": 9, "UMSG": 10, "WHO": 11}


def literal(value) -> str:
    """A SQL literal for test data: numbers as they are, bools as 1/0, text quoted."""
    if value is None:
        return "NULL"
    if isinstance(value, bool):
        return "1" if value else "0"
    if isinstance(value, (int, float)):
        return str(value)
    return "'" + str(value).replace("'", "''") + "'"


def stamp(when: float | None = None) -> str:
    """The stored form of a time: local 'YYYY-MM-DD HH:MM:SS'."""
    return time.strftime("%Y-%m-%d %H:%M:%S", time.localtime(time.time() if when is None else when))


def mode_columns(mode: str) -> dict[str, bool]:
    assert len(mode) == 9, mode
    return {name: ch != "-" for name, ch in zip(BITS, mode)}


@dataclass
class User:
    id: int
    login: str
    group: int
    root: int


class Seed:
    def __init__(self, execute: Callable[[str], list[tuple]], booleans: str = "int"):
        """execute runs one SQL text and returns its rows. booleans: "int" (SQLite) or "bool" (PostgreSQL)."""
        self._execute = execute
        self._bool = booleans

    # ---- plumbing ---------------------------------------------------------------------

    def _value(self, v):
        if isinstance(v, bool) and self._bool == "bool":
            return "TRUE" if v else "FALSE"
        return literal(v)

    def insert(self, table: str, columns: dict) -> int:
        names = ", ".join(f'"{c}"' for c in columns)
        values = ", ".join(self._value(v) for v in columns.values())
        rows = self._execute(f'INSERT INTO "{table}" ({names}) VALUES ({values}) RETURNING "ID"')
        return int(rows[0][0])

    def insert_keyless(self, table: str, columns: dict) -> None:
        names = ", ".join(f'"{c}"' for c in columns)
        values = ", ".join(self._value(v) for v in columns.values())
        self._execute(f'INSERT INTO "{table}" ({names}) VALUES ({values})')

    def update(self, table: str, row_id: int, **columns) -> None:
        sets = ", ".join(f'"{c}" = {self._value(v)}' for c, v in columns.items())
        self._execute(f'UPDATE "{table}" SET {sets} WHERE "ID" = {int(row_id)}')

    def query(self, sql: str) -> list[tuple]:
        return self._execute(sql)

    # ---- the world --------------------------------------------------------------------

    def domain(self, name: str = "Default") -> int:
        return int(self._execute(f'SELECT "ID" FROM "Home" WHERE "Name" = {literal(name)}')[0][0])

    def add_domain(self, name: str, ip: str = "", motd: str = "") -> int:
        return self.insert("Home", {"Name": name, "IP": ip, "MOTD": motd})

    def group(self, name: str, domain: int | None = None) -> int:
        return self.insert("Groups", {"Name": name, "Domain": domain or self.domain(), "Comment": ""})

    def system_group(self, domain: int | None = None) -> int:
        d = domain or self.domain()
        return int(self._execute(f"""SELECT "ID" FROM "Groups" WHERE "Name" = 'system' AND "Domain" = {d}""")[0][0])

    def user(self, login: str, password: str, group: int | None = None, domain: int | None = None,
             root_mode: str = "rwx------", **columns) -> User:
        """A user with a root directory of its own (ordinary users: no access for others)."""
        d = domain or self.domain()
        g = group or self.system_group(d)
        values = {"Login": login, "Password": password, "Group": g, "Domain": d, "Max Users": 10,
                  "Start Directory": "/", "DeleteOwnFiles": True, "OverwriteOwnFiles": True,
                  "RenameOwnFiles": True, "Last On": stamp()}
        values.update(columns)
        uid = self.insert("Users", values)
        root = self.insert("Files", {"Directory": True, "Name": "", "Path": "", "Parent": 0,
                                     "Title": "Root Directory", "UserID": uid, "GroupID": g, "Domain": d,
                                     "Created": stamp(), "Modified": stamp(), "Last Read": stamp(),
                                     **mode_columns(root_mode)})
        self.update("Users", uid, **{"Root Directory": root})
        return User(uid, login, g, root)

    def anonymous(self, domain: int | None = None) -> User:
        d = domain or self.domain()
        uid, g, root = self._execute(
            f"""SELECT "ID", "Group", "Root Directory" FROM "Users" WHERE "Login" = 'anonymous' AND "Domain" = {d}""")[0]
        return User(int(uid), "anonymous", int(g), int(root))

    def directory(self, parent: int, name: str, path: str | os.PathLike, owner: User,
                  mode: str = "rwxr-xr-x", group: int | None = None, **columns) -> int:
        """A directory row mapped to a real folder (made when missing)."""
        Path(path).mkdir(parents=True, exist_ok=True)
        values = {"Directory": True, "Name": name, "Path": str(path), "Parent": parent, "Size": 0,
                  "UserID": owner.id, "GroupID": group or owner.group, "Domain": self._domain_of(parent),
                  "Created": stamp(), "Modified": stamp(), "Last Read": stamp(), **mode_columns(mode)}
        values.update(columns)
        return self.insert("Files", values)

    def shared(self, group: int, name: str, path: str | os.PathLike, owner: User, mode: str = "---r-x---") -> int:
        """A group-shared directory: a top-level row with Size -1."""
        Path(path).mkdir(parents=True, exist_ok=True)
        return self.insert("Files", {"Directory": True, "Name": name, "Path": str(path), "Parent": 0, "Size": -1,
                                     "UserID": owner.id, "GroupID": group, "Domain": self._user_domain(owner),
                                     "Created": stamp(), "Modified": stamp(), "Last Read": stamp(),
                                     **mode_columns(mode)})

    def file(self, parent: int, name: str, content: bytes | None, owner: User, mode: str = "rw-r--r--",
             group: int | None = None, modified: float | None = None, size: int | None = None, **columns) -> int:
        """A file row; with content, the real file is written into the parent's folder."""
        folder = self.folder(parent)
        if content is not None and not folder:
            raise ValueError(f"entry {parent} maps no folder: give it a Path before putting files in it")
        if content is not None:
            target = Path(folder) / name
            target.write_bytes(content)
            if modified is not None:
                os.utime(target, (modified, modified))
        values = {"Directory": False, "Name": name, "Parent": parent,
                  "Size": size if size is not None else len(content or b""),
                  "UserID": owner.id, "GroupID": group or owner.group, "Domain": self._domain_of(parent),
                  "Created": stamp(modified), "Modified": stamp(modified), "Last Read": stamp(),
                  **mode_columns(mode)}
        values.update(columns)
        return self.insert("Files", values)

    def link(self, parent: int, name: str, target: int, owner: User, mode: str = "rwxr-xr-x") -> int:
        return self.insert("Files", {"Directory": True, "Name": name, "Path": "", "Parent": parent, "Link": target,
                                     "UserID": owner.id, "GroupID": owner.group, "Domain": self._domain_of(parent),
                                     "Created": stamp(), "Modified": stamp(), "Last Read": stamp(),
                                     **mode_columns(mode)})

    def grant(self, group: int, *commands: str) -> None:
        d = int(self._execute(f'SELECT "Domain" FROM "Groups" WHERE "ID" = {int(group)}')[0][0])
        for c in commands:
            self.insert_keyless("Site List", {"Group ID": group, "Site ID": SITE[c], "Domain ID": d})

    # ---- reading back -----------------------------------------------------------------

    def folder(self, file_id: int) -> str:
        return self._execute(f'SELECT "Path" FROM "Files" WHERE "ID" = {int(file_id)}')[0][0]

    def row(self, table: str, row_id: int, *columns: str) -> tuple:
        names = ", ".join(f'"{c}"' for c in columns)
        return tuple(self._execute(f'SELECT {names} FROM "{table}" WHERE "ID" = {int(row_id)}')[0])

    def rows(self, sql: str) -> list[tuple]:
        return self._execute(sql)

    def _user_domain(self, user: User) -> int:
        return int(self._execute(f'SELECT "Domain" FROM "Users" WHERE "ID" = {user.id}')[0][0])

    def _domain_of(self, file_id: int) -> int:
        return int(self._execute(f'SELECT "Domain" FROM "Files" WHERE "ID" = {int(file_id)}')[0][0])


def sqlite_executor(server) -> Callable[[str], list[tuple]]:
    """Runs SQL text on a BorvaneServer's SQLite database."""
    return lambda sql: server.sql(sql)
