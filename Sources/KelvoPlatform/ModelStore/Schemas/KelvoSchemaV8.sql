-- Kelvo day store, schema version 8.0.0. Frozen: never edit a released version.
-- Build a store file of this version with: sqlite3 days.store < KelvoSchemaV8.sql
PRAGMA application_id = 1263294031;
PRAGMA user_version = 8;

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
    createdAt REAL NOT NULL,
    deletedAt REAL
) STRICT;

-- Event.iconImageData, kept outside the row: bytes of the Event row with the same pk; a row without bytes here has no value.
CREATE TABLE Event_iconImageData (
    pk INTEGER PRIMARY KEY,
    bytes BLOB NOT NULL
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

CREATE TABLE EventAttachment (
    pk INTEGER PRIMARY KEY AUTOINCREMENT,
    contentHash TEXT NOT NULL DEFAULT ''
) STRICT;

-- EventAttachment.content, kept outside the row: bytes of the EventAttachment row with the same pk; a row without bytes here holds empty bytes.
CREATE TABLE EventAttachment_content (
    pk INTEGER PRIMARY KEY,
    bytes BLOB NOT NULL
) STRICT;
