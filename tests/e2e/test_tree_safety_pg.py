"""The hostile file-command cases of test_tree_safety on PostgreSQL."""

from __future__ import annotations

import unittest

import pg_world
from test_tree_safety import TreeSafetyCases

UNAVAILABLE = pg_world.available()


@unittest.skipIf(UNAVAILABLE, UNAVAILABLE or "")
class TreeSafetyPostgres(TreeSafetyCases, unittest.TestCase):
    @classmethod
    def start_server(cls):
        return pg_world.start_on_own_database(cls)

    @classmethod
    def refuse_rows_named(cls, prefix: str) -> None:
        """Makes every insert of a Files row whose name starts with prefix fail as a full disk does."""
        cls.seed.query(f'''CREATE FUNCTION full_disk() RETURNS trigger LANGUAGE plpgsql AS $$
                           BEGIN
                               IF NEW."Name" LIKE '{prefix}%' THEN
                                   RAISE EXCEPTION 'could not extend file: No space left on device'
                                       USING ERRCODE = 'disk_full';
                               END IF;
                               RETURN NEW;
                           END $$;
                           CREATE TRIGGER full_disk BEFORE INSERT ON "Files" FOR EACH ROW EXECUTE FUNCTION full_disk();''')


if __name__ == "__main__":
    unittest.main()
