"""A borvane server on a throwaway PostgreSQL database, for end-to-end suites that run on both
engines.

    pg = PgDatabase().start()            # one PostgreSQL server; pg.stop() removes it
    server = pg.borvane(settings={...})  # a BorvaneServer whose data source is that database
    server.start()
    seed = Seed(pg.sql, booleans="bool")

The schema is installed with `borvane-db init`, the server reaches it through a user DSN in
ODBC files of its own temp folder, and psql runs the fixture SQL over loopback TCP as the
database's role. The throwaway server is also stopped by its watcher when this process ends.
"""

from __future__ import annotations

import csv
import io
import os
import re
import shutil
import subprocess
import tempfile
from pathlib import Path

from borvane_server import BorvaneServer, ServerError, binary
from seed import Seed

ROOT = Path(__file__).resolve().parents[2]
THROWAWAY = ROOT / "tests" / "db" / "pg-throwaway"
ROLE, PASSWORD, DATABASE = "borvane_e2e", "e2e-Secret", "borvane_e2e"


def available() -> str | None:
    """Why PostgreSQL suites cannot run here, or None when they can."""
    if not list(Path("/usr/lib/postgresql").glob("*/bin/initdb")):
        return "PostgreSQL server binaries not installed"
    if shutil.which("psql") is None:
        return "psql not installed"
    if _driver_path("psqlodbcw.so") is None:
        return "psqlODBC driver not installed"
    return None


def _driver_path(name: str) -> str | None:
    for d in [*Path("/usr/lib").glob("*/odbc"), Path("/usr/lib/odbc"), Path("/usr/lib64/odbc")]:
        if (d / name).is_file():
            return str(d / name)
    return None


def _value(text: str):
    """psql's unaligned text back to the shapes SQLite rows have: ints, 1/0 for booleans."""
    if re.fullmatch(r"-?\d+", text):
        return int(text)
    if text in ("t", "f"):
        return 1 if text == "t" else 0
    return text


class PgDatabase:
    def __init__(self):
        self.base = Path(tempfile.mkdtemp(prefix="borvane-e2e-pg-"))
        os.chmod(self.base, 0o755)  # the postgres account must reach its folder when we are root
        self.dir = self.base / "pg"
        self.port: int | None = None

    def start(self) -> "PgDatabase":
        done = subprocess.run([str(THROWAWAY), "start", str(self.dir), ROLE, PASSWORD, DATABASE, str(os.getpid())],
                              capture_output=True, text=True, timeout=120)
        if done.returncode != 0:
            shutil.rmtree(self.base, ignore_errors=True)
            raise ServerError(f"pg-throwaway failed:\n{done.stdout}{done.stderr}")
        self.port = int(done.stdout.split()[-1])
        return self

    def stop(self) -> None:
        if self.dir.exists():
            subprocess.run([str(THROWAWAY), "stop", str(self.dir)], capture_output=True, timeout=60)
        shutil.rmtree(self.base, ignore_errors=True)

    def halt(self) -> None:
        """Stops the database server, keeping its data: clients find it gone."""
        self._control("halt")

    def resume(self) -> None:
        """Starts the halted server again on the same port; its old connections are gone."""
        self._control("resume")

    def _control(self, command: str) -> None:
        done = subprocess.run([str(THROWAWAY), command, str(self.dir)], capture_output=True, text=True, timeout=60)
        if done.returncode != 0:
            raise ServerError(f"pg-throwaway {command} failed:\n{done.stdout}{done.stderr}")

    def connect_string(self) -> str:
        return (f"Driver={{PostgreSQL Unicode}};Server=127.0.0.1;Port={self.port};"
                f"Database={DATABASE};Uid={ROLE};Pwd={PASSWORD}")

    def sql(self, statement: str) -> list[tuple]:
        """Runs one SQL text; returns its rows (numbers as ints, booleans as 1/0, NULL as '')."""
        done = subprocess.run(
            ["psql", "-X", "-q", "-t", "--csv", "-v", "ON_ERROR_STOP=1",
             "-h", "127.0.0.1", "-p", str(self.port), "-U", ROLE, "-d", DATABASE, "-c", statement],
            capture_output=True, text=True, timeout=30, env={**os.environ, "PGPASSWORD": PASSWORD})
        if done.returncode != 0:
            raise ServerError(f"psql failed on {statement!r}:\n{done.stderr}")
        # One line a row; a lone empty value comes as an empty line.
        return [tuple(_value(v) for v in (row or [""])) for row in csv.reader(io.StringIO(done.stdout))]

    def borvane(self, settings: dict | None = None, install: bool = True, **kwargs) -> BorvaneServer:
        """A server (not yet started) whose settings name a user DSN for this database, with
        the schema installed (install=False: a further server on a database already prepared)."""
        server = BorvaneServer(settings={**(settings or {}), "Database": "Borvane", "DBLogin": ROLE,
                                         "DBPassword": PASSWORD},
                               database=None, env={"ODBCSYSINI": "{tmp}/odbc", "ODBCINI": "{tmp}/odbc/odbc.ini"},
                               **kwargs)
        odbc = server.tmp / "odbc"
        odbc.mkdir()
        (odbc / "odbcinst.ini").write_text(
            "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=" + (_driver_path("libsqlite3odbc.so") or "") + "\n\n"
            "[PostgreSQL Unicode]\nDescription=PostgreSQL ODBC driver (Unicode version)\n"
            "Driver=" + (_driver_path("psqlodbcw.so") or "") + "\n")
        (odbc / "odbc.ini").write_text("")
        env = {**os.environ, "ODBCSYSINI": str(odbc), "ODBCINI": str(odbc / "odbc.ini")}
        tool = str(Path(binary()).parent / "borvane-db")
        steps = [["init", "--force", "--connect", self.connect_string()]] if install else []
        for args in (*steps,
                     ["register-dsn", "Borvane", "PostgreSQL Unicode", "Servername=127.0.0.1", f"Port={self.port}",
                      f"Database={DATABASE}"]):
            done = subprocess.run([tool, *args], capture_output=True, text=True, timeout=60, env=env)
            if done.returncode != 0:
                server.close()
                raise ServerError(f"borvane-db {args[0]} failed:\n{done.stdout}{done.stderr}")
        return server


def start_on_own_database(case, env: dict | None = None):
    """For a test class: a throwaway database of its own (stopped with the class) and a started
    server on it; returns the server and a Seed for that database."""
    case.pg = PgDatabase().start()
    case.addClassCleanup(case.pg.stop)
    server = case.pg.borvane()
    server.extra_env.update(env or {})
    try:
        server.start()
    except Exception:
        server.close()
        raise
    return server, Seed(case.pg.sql, booleans="bool")
