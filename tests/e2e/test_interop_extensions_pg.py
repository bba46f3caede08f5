"""The cases of test_interop_extensions on PostgreSQL: a throwaway database server for this
module, the borvane server reaching it through a user DSN, fixtures seeded with psql."""

from __future__ import annotations

import unittest

import pg_world
from seed import Seed
from test_interop_extensions import SETTINGS, ExtensionInteropCases

UNAVAILABLE = pg_world.available()


@unittest.skipIf(UNAVAILABLE, UNAVAILABLE or "")
class InteropExtensionsPostgres(ExtensionInteropCases, unittest.TestCase):
    ENGINE = "postgresql"

    @classmethod
    def setUpClass(cls):
        cls.pg = pg_world.PgDatabase().start()
        cls.addClassCleanup(cls.pg.stop)
        cls.server = cls.pg.borvane(settings=SETTINGS)
        cls.addClassCleanup(cls.server.close)
        cls.server.start()
        cls.seed = Seed(cls.pg.sql, booleans="bool")
        cls.build_world()


if __name__ == "__main__":
    unittest.main()
