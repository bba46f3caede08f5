"""The login cases of test_login on PostgreSQL, whose text columns compare without regard
to case as SQLite's do here: one throwaway database server for this module."""

from __future__ import annotations

import unittest

import pg_world
from seed import Seed
from test_login import LoginCases

UNAVAILABLE = pg_world.available()


@unittest.skipIf(UNAVAILABLE, UNAVAILABLE or "")
class LoginPostgres(LoginCases, unittest.TestCase):
    @classmethod
    def start_server(cls, env: dict):
        cls.pg = pg_world.PgDatabase().start()
        cls.addClassCleanup(cls.pg.stop)
        server = cls.pg.borvane()
        server.extra_env.update(env)
        try:
            server.start()
        except Exception:
            server.close()
            raise
        return server, Seed(cls.pg.sql, booleans="bool")


if __name__ == "__main__":
    unittest.main()
