"""The admission, domain and activity-log cases of test_admission on PostgreSQL: one
throwaway database server for this module, the schema installed afresh for every borvane
server, fixtures seeded with psql."""

from __future__ import annotations

import unittest

import pg_world
from seed import Seed
from test_admission import AdmissionCases, LoginLogCases, RefusedPeerCases, SwitchedOffCases

UNAVAILABLE = pg_world.available()
PG: pg_world.PgDatabase | None = None


def setUpModule():
    global PG
    if not UNAVAILABLE:
        PG = pg_world.PgDatabase().start()
        unittest.addModuleCleanup(PG.stop)


class OnPostgres:
    """Servers run one after another: each reinstalls the schema of the one database."""

    @classmethod
    def start_server(cls, settings: dict | None = None, env: dict | None = None):
        server = PG.borvane(settings=settings)
        server.extra_env.update(env or {})
        try:
            server.start()
        except Exception:
            server.close()
            raise
        return server, Seed(PG.sql, booleans="bool")


@unittest.skipIf(UNAVAILABLE, UNAVAILABLE or "")
class AdmissionPostgres(OnPostgres, AdmissionCases, unittest.TestCase):
    pass


@unittest.skipIf(UNAVAILABLE, UNAVAILABLE or "")
class RefusedPeerPostgres(OnPostgres, RefusedPeerCases, unittest.TestCase):
    pass


@unittest.skipIf(UNAVAILABLE, UNAVAILABLE or "")
class LoginLogRowsPostgres(OnPostgres, LoginLogCases, unittest.TestCase):
    pass


@unittest.skipIf(UNAVAILABLE, UNAVAILABLE or "")
class SwitchedOffEventsPostgres(OnPostgres, SwitchedOffCases, unittest.TestCase):
    pass


if __name__ == "__main__":
    unittest.main()
