-- Kelvo day store, schema version 1.0.0. Frozen: never edit a released version.
-- Build a store file of this version with: sqlite3 days.store < KelvoSchemaV1.sql
PRAGMA application_id = 1263294031;
PRAGMA user_version = 1;

CREATE TABLE Event (
    pk INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    calendarKindRaw TEXT NOT NULL,
    targetDate REAL NOT NULL,
    lunarMonth INTEGER,
    lunarDay INTEGER,
    isLeapMonth INTEGER,
    recurrenceRaw TEXT NOT NULL,
    startDate REAL,
    reminderEnabled INTEGER NOT NULL,
    reminderHour INTEGER NOT NULL,
    reminderMinute INTEGER NOT NULL,
    reminderAdvanceDays INTEGER NOT NULL,
    note TEXT NOT NULL,
    iconFile TEXT,
    displayUnitRaw TEXT NOT NULL,
    displayStyleRaw TEXT NOT NULL,
    pinned INTEGER NOT NULL,
    sortOrder REAL NOT NULL,
    createdAt REAL NOT NULL
) STRICT;
