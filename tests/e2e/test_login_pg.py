"""The login cases of test_login on PostgreSQL, whose text columns compare without regard
to case as SQLite's do here: one throwaway database server for this module."""

from __future__ import annotations

import unittest

import pg_world
from test_login import LoginCases

UNAVAILABLE = pg_world.available()


@unittest.skipIf(UNAVAILABLE, UNAVAILABLE or "")
class LoginPostgres(LoginCases, unittest.TestCase):
    @classmethod
    def start_server(cls, env: dict):
        return pg_world.start_on_own_database(cls, env)


if __name__ == "__main__":
    unittest.main()
