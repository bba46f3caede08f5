"""The borvane-admin cases of test_admin_shell on PostgreSQL: one throwaway database server for
this module."""

from __future__ import annotations

import unittest

import pg_world
from test_admin_shell import AdminShellCases

UNAVAILABLE = pg_world.available()


@unittest.skipIf(UNAVAILABLE, UNAVAILABLE or "")
class AdminShellPostgres(AdminShellCases, unittest.TestCase):
    engine = "postgresql"

    @classmethod
    def start_server(cls, settings: dict):
        cls.pg = pg_world.PgDatabase().start()
        cls.addClassCleanup(cls.pg.stop)
        server = cls.pg.borvane(settings=settings)
        try:
            server.start()
        except Exception:
            server.close()
            raise
        return server, cls.pg.sql


if __name__ == "__main__":
    unittest.main()
