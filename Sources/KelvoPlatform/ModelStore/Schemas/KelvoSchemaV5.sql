-- Kelvo day store, schema version 5.0.0. Frozen: never edit a released version.
-- Build a store file of this version with: sqlite3 days.store < KelvoSchemaV5.sql
PRAGMA application_id = 1263294031;
PRAGMA user_version = 5;

CREATE TABLE Event (
    pk INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT NOT NULL,
    name TEXT NOT NULL DEFAULT '',
    calendarKindRaw TEXT NOT NULL DEFAULT 'solar',
    targetDate REAL NOT NULL DEFAULT -978307200.0,
    lunarMonth INTEGER,
    lunarDay INTEGER,
    isLeapMonth INTEGER,
    recurrenceRaw TEXT NOT NULL DEFAULT 'none',
    startDate REAL,
    reminderEnabled INTEGER NOT NULL DEFAULT 0,
    reminderHour INTEGER NOT NULL DEFAULT 9,
    reminderMinute INTEGER NOT NULL DEFAULT 0,
    reminderAdvanceDays INTEGER NOT NULL DEFAULT 0,
    note TEXT NOT NULL DEFAULT '',
    iconFile TEXT,
    dateTimeZoneID TEXT,
    presetIconRaw TEXT,
    displayUnitRaw TEXT NOT NULL DEFAULT 'day',
    displayStyleRaw TEXT NOT NULL DEFAULT 'text',
    sortOrder REAL NOT NULL DEFAULT 0.0,
    createdAt REAL NOT NULL,
    deletedAt REAL
) STRICT;

CREATE TABLE EventRevision (
    pk INTEGER PRIMARY KEY AUTOINCREMENT,
    revisionID TEXT NOT NULL,
    eventID TEXT NOT NULL,
    parentRevisionID TEXT,
    deviceID TEXT NOT NULL DEFAULT '',
    createdAt REAL NOT NULL,
    payloadData BLOB NOT NULL DEFAULT x'',
    resolvedRaw TEXT NOT NULL DEFAULT ''
) STRICT;
