#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_preferences_store into fuzz/corpus/prefs/.

Each seed is a preferences store file: a healthy one, and one for each kind of damage the store
must survive (moved aside at open, or read without breaking reports). Small pages keep the seeds
small, which keeps fuzzing fast. Run it again after changing the list; commit the files it writes.
Files named found-* are inputs the fuzzer found, kept byte for byte; this script leaves them be.
"""

import os
import sqlite3
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "prefs")
SCHEMA = ("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) "
          "WITHOUT ROWID")
# The game's own keys, with the stored types (0 int, 1 float, 2 string).
ROWS = [
    ("AvailableClicks", 0, 7),
    ("MagnifierUses", 0, 4),
    ("Level_1_Stars", 0, 3),
    ("Level_1_BestTime", 1, 41.5),
    ("Level_2_Unlocked", 0, 1),
    ("LastClaimDate", 2, "2026-12-22 09:00:00"),
    ("DailyStreak", 0, 2),
]


def store(path, sql="", rows=ROWS, wal=True):
    """A store as the game writes it, then `sql` run on it."""
    db = sqlite3.connect(path, isolation_level=None)
    db.execute("PRAGMA page_size = 512")
    if wal:
        db.execute("PRAGMA journal_mode = WAL")
    db.execute(SCHEMA)
    db.executemany("INSERT INTO prefs VALUES (?, ?, ?)", rows)
    if sql:
        db.executescript(sql)
    db.close()


def patch(path, offset, data):
    with open(path, "r+b") as f:
        f.seek(offset)
        f.write(bytes(data))


def main():
    os.makedirs(OUT, exist_ok=True)
    for name in os.listdir(OUT):
        if not name.startswith("found-"):
            os.remove(os.path.join(OUT, name))
    at = lambda name: os.path.join(OUT, name)

    store(at("healthy.db"))
    store(at("rollback-journal.db"), wal=False)
    open(at("empty.db"), "wb").close()
    # Refused by SQLite's checks as SQLITE_ERROR ("unsupported file format") and SQLITE_READONLY.
    store(at("schema-format-17.db"))
    patch(at("schema-format-17.db"), 44, [0, 0, 0, 17])
    store(at("write-version-48.db"))
    patch(at("write-version-48.db"), 18, [48])
    # Passes the quick check, yet every save of a stored key is "database disk image is malformed".
    store(at("index-lacks-rows.db"),
          "CREATE INDEX prefs_by_value ON prefs(value); PRAGMA writable_schema = ON; "
          "UPDATE sqlite_schema SET sql = 'CREATE INDEX prefs_by_value ON prefs(type)' "
          "WHERE name = 'prefs_by_value';")
    # Keys in NOCASE order under a schema that says BINARY: the quick check passes, and an upsert
    # that cannot find its key writes a second row for it.
    db = sqlite3.connect(at("keys-out-of-order.db"), isolation_level=None)
    db.execute("PRAGMA page_size = 512")
    db.executescript(
        "CREATE TABLE prefs(key TEXT PRIMARY KEY COLLATE NOCASE NOT NULL, type INTEGER NOT NULL, value) "
        "WITHOUT ROWID; INSERT INTO prefs VALUES ('a', 0, 1), ('B', 0, 2), ('c', 2, 'x'); "
        "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = '" + SCHEMA + "' WHERE name = 'prefs';")
    db.close()
    # Strings and keys are kept byte for byte; reports and log lines must still be UTF-8.
    store(at("not-utf8.db"),
          "INSERT INTO prefs VALUES (CAST(X'4c6576656cff' AS TEXT), 0, 5); "
          "UPDATE prefs SET value = CAST(X'323032362dc0af' AS TEXT) WHERE key = 'LastClaimDate';")
    store(at("schema-name-not-utf8.db"),
          "PRAGMA writable_schema = ON; INSERT INTO sqlite_schema VALUES ('table', "
          "CAST(X'53ff70' AS TEXT), CAST(X'53ff70' AS TEXT), 0, 'CREATE TABLE x(');")
    # Rows a hand edit could leave: floats beyond the float range, types the store does not know.
    store(at("hand-edited.db"),
          "INSERT INTO prefs VALUES ('huge', 1, 1e300), ('-huge', 1, -1e300), ('int-as-text', 0, 'x'), "
          "('unknown-type', 9, 1), ('big-int', 0, 1e12), ('blob', 2, X'00ff');")
    store(at("foreign-table.db"), rows=[])
    db = sqlite3.connect(at("foreign-table.db"), isolation_level=None)
    db.executescript("DROP TABLE prefs; CREATE TABLE prefs(name TEXT, data BLOB);")
    db.close()
    with open(at("healthy.db"), "rb") as f:
        healthy = f.read()
    with open(at("truncated.db"), "wb") as f:
        f.write(healthy[: len(healthy) // 2 + 100])
    for name in sorted(os.listdir(OUT)):
        print(f"{name}: {os.path.getsize(at(name))} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
