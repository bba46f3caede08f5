"""The virtual-path cases of test_paths on PostgreSQL: the same fixture tree in a throwaway
database, seeded with psql."""

from __future__ import annotations

import unittest

import pg_world
from seed import Seed
from test_paths import PathCases

UNAVAILABLE = pg_world.available()


@unittest.skipIf(UNAVAILABLE, UNAVAILABLE or "")
class PathsPostgres(PathCases, unittest.TestCase):
    @classmethod
    def start_server(cls):
        cls.pg = pg_world.PgDatabase().start()
        cls.addClassCleanup(cls.pg.stop)
        server = cls.pg.borvane()
        try:
            server.start()
        except Exception:
            server.close()
            raise
        return server, Seed(cls.pg.sql, booleans="bool")


if __name__ == "__main__":
    unittest.main()
