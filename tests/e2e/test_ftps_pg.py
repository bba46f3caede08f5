"""The FTPS cases of test_ftps on PostgreSQL: a throwaway database server for this module, the
borvane server reaching it through a user DSN, fixtures seeded with psql."""

from __future__ import annotations

import unittest

import pg_world
from borvane_server import free_port
from seed import Seed
from test_ftps import FtpsCases, tls_settings

UNAVAILABLE = pg_world.available()


@unittest.skipIf(UNAVAILABLE, UNAVAILABLE or "")
class FtpsPostgres(FtpsCases, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pg = pg_world.PgDatabase().start()
        cls.addClassCleanup(cls.pg.stop)
        cls.implicit_port = free_port()
        cls.server = cls.pg.borvane(tls_settings(TlsImplicitPort=cls.implicit_port))
        cls.addClassCleanup(cls.server.close)
        cls.server.start()
        cls.seed = Seed(cls.pg.sql, booleans="bool")
        cls.build_world()


if __name__ == "__main__":
    unittest.main()
