"""The login-limit cases of test_login_limits on PostgreSQL (the ban's expiry runs on SQLite only)."""

from __future__ import annotations

import unittest

import pg_world
from test_login_limits import LoginLimitCases

UNAVAILABLE = pg_world.available()


@unittest.skipIf(UNAVAILABLE, UNAVAILABLE or "")
class LoginLimitsPostgres(LoginLimitCases, unittest.TestCase):
    @classmethod
    def start_server(cls):
        return pg_world.start_on_own_database(cls)


if __name__ == "__main__":
    unittest.main()
