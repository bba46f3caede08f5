"""Runs the real borvane-admin against a BorvaneServer's settings and database, and dumps every
table of that database so a test can tell that a refused command changed no row."""

from __future__ import annotations

import os
import subprocess
from pathlib import Path

from borvane_server import binary


def admin_binary() -> str:
    return str(Path(binary()).parent / "borvane-admin")


def admin_env(server, **extra: str) -> dict[str, str]:
    """The environment the server runs in: its settings folder and its ODBC files."""
    env = server.environment()
    env.update(extra)
    return env


def run_admin(server, *args: str, stdin: str | None = None, env: dict | None = None,
              prefix: list[str] | None = None, timeout: float = 60) -> subprocess.CompletedProcess:
    return subprocess.run([*(prefix or []), admin_binary(), *args], input=stdin if stdin is not None else "",
                          capture_output=True, text=True, timeout=timeout, env=env or admin_env(server))


def table_names(execute, engine: str) -> list[str]:
    if engine == "sqlite":
        rows = execute("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")
    else:
        rows = execute("SELECT table_name FROM information_schema.tables "
                       "WHERE table_schema = 'public' AND table_type = 'BASE TABLE'")
    return sorted(r[0] for r in rows)


def dump(execute, engine: str) -> dict[str, list[str]]:
    """Every row of every table, each as text, in a fixed order."""
    return {t: sorted(repr(tuple(r)) for r in execute(f'SELECT * FROM "{t}"')) for t in table_names(execute, engine)}
