"""The virtual-path cases of test_paths on PostgreSQL: the same fixture tree in a throwaway
database, seeded with psql."""

from __future__ import annotations

import unittest

import pg_world
from test_paths import PathCases

UNAVAILABLE = pg_world.available()


@unittest.skipIf(UNAVAILABLE, UNAVAILABLE or "")
class PathsPostgres(PathCases, unittest.TestCase):
    @classmethod
    def start_server(cls):
        return pg_world.start_on_own_database(cls)


if __name__ == "__main__":
    unittest.main()
