/*
 * Checks that SchemaMigrator::carryTables gives the same result for a whole path of shapes in one
 * call as for one call per step. Each ShapePath supplies CREATE scripts and starting rows; shapeOf
 * turns the scripts into shapes, and carried runs either way on a new in-memory store and records
 * what is left as an Outcome. The step-by-step run is the reference: it must fail or succeed as
 * the case says, and the single call must then match it in rows, key sequences and failure.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "KelvoPlatform/ModelStore/SchemaMigrator.hpp"
#include "KelvoPlatform/ModelStore/Sqlite/SqliteConnection.hpp"
#include "ModelStoreTestSupport.hpp"

namespace kelvo {
namespace {

using namespace kelvo::testing;

// Shapes a path of stages passes through, the rows the store holds at the first, and whether
// carrying them stage by stage fails.
struct ShapePath {
    // Shown as the trace of a failing case, so it states the rule that the case holds.
    const char* name;
    // Ordered from the oldest shape to the newest. Only the first is executed in the store under
    // test; the later ones merely describe where the rows have to go.
    std::vector<const char*> scripts;
    const char* rows;
    // False unless given. Cases that set it pass through a middle shape that cannot hold the rows,
    // even though the last shape could.
    bool stagesFail = false;
};

// Lets SQLite parse the script in a throwaway memory database and reads the shape back, so shapes
// written here take the same form as those read from a real store.
StoreShape shapeOf(const char* script) {
    SqliteConnection scratch({}, SqliteConnection::Mode::memory);
    scratch.execute(script);
    return StoreShape::read(scratch);
}

// After a failure the tables stay empty, so two failed runs compare equal whatever their messages
// were.
struct Outcome {
    bool failed = false;
    std::map<std::string, std::vector<Row>> tables;
    bool operator==(const Outcome&) const = default;
};

// Runs the carry inside a transaction on a fresh store holding the path's first shape and rows.
template <typename Carry>
Outcome carried(const ShapePath& path, const std::vector<StoreShape>& shapes, Carry carry) {
    // A new database for each run means the second run cannot see anything the first one left.
    SqliteConnection connection({}, SqliteConnection::Mode::memory);
    connection.execute(path.scripts.front());
    connection.execute(path.rows);
    Outcome outcome;
    connection.begin();
    // Only ModelStoreError counts as a refusal by the migrator. Any other exception escapes and
    // fails the test instead of passing for an expected failure.
    try {
        carry(connection);
    } catch (const ModelStoreError&) {
        outcome.failed = true;
    }
    if (outcome.failed) {
        connection.rollback();
        return outcome;
    }
    connection.commit();
    // Reads by the last shape, since that is the form the carry must have produced; querying a
    // table it did not create would fail.
    for (const TableShape& table : shapes.back().tables) outcome.tables[table.name] = tableRows(connection, table.name);
    // Rows alone would not show a lost key sequence. In the first case keys 1 and 2 remain and key
    // 3 was deleted, so T must still have 3 here; a sequence rebuilt from the rows would say 2.
    SqliteStatement sequence(connection.handle(), "SELECT name, seq FROM sqlite_sequence ORDER BY name");
    while (sequence.step()) outcome.tables["sqlite_sequence"].push_back({{sequence.columnText(0), sequence.column(1)}});
    return outcome;
}

// Every case keeps a deleted row's key in the sequence, so a fresh sequence shows.
const std::vector<ShapePath> paths{
    {"a column added on the way keeps the default it got there",
     {"CREATE TABLE T (pk INTEGER PRIMARY KEY AUTOINCREMENT, a TEXT)",
      "CREATE TABLE T (pk INTEGER PRIMARY KEY AUTOINCREMENT, a TEXT, b INTEGER NOT NULL DEFAULT 7, c REAL)",
      "CREATE TABLE T (pk INTEGER PRIMARY KEY AUTOINCREMENT, a TEXT, b INTEGER NOT NULL DEFAULT 9, c REAL DEFAULT 1.5, "
      "d TEXT DEFAULT 'd')"},
     "INSERT INTO T (a) VALUES ('one'), (NULL), ('gone'); DELETE FROM T WHERE a = 'gone'"},
    {"a column dropped and added again starts empty, though the ends have the same shape",
     {"CREATE TABLE T (pk INTEGER PRIMARY KEY AUTOINCREMENT, a TEXT, b TEXT)",
      "CREATE TABLE T (pk INTEGER PRIMARY KEY AUTOINCREMENT, a TEXT)",
      "CREATE TABLE T (pk INTEGER PRIMARY KEY AUTOINCREMENT, a TEXT, b TEXT)"},
     "INSERT INTO T (a, b) VALUES ('one', 'b1'), ('two', 'b2'), ('gone', ''); DELETE FROM T WHERE a = 'gone'"},
    {"a table dropped and created again starts empty with a fresh key sequence",
     {"CREATE TABLE T (pk INTEGER PRIMARY KEY AUTOINCREMENT, a TEXT); "
      "CREATE TABLE U (pk INTEGER PRIMARY KEY AUTOINCREMENT, u TEXT)",
      "CREATE TABLE U (pk INTEGER PRIMARY KEY AUTOINCREMENT, u TEXT, v TEXT)",
      "CREATE TABLE T (pk INTEGER PRIMARY KEY AUTOINCREMENT, a TEXT); "
      "CREATE TABLE U (pk INTEGER PRIMARY KEY AUTOINCREMENT, u TEXT, v TEXT, w TEXT)"},
     "INSERT INTO T (a) VALUES ('one'), ('two'); INSERT INTO U (u) VALUES ('u1'), ('gone'); DELETE FROM U WHERE u = 'gone'"},
    {"a type on the way converts the value as it passes",
     {"CREATE TABLE T (pk INTEGER PRIMARY KEY AUTOINCREMENT, a TEXT)",
      "CREATE TABLE T (pk INTEGER PRIMARY KEY AUTOINCREMENT, a INTEGER)",
      "CREATE TABLE T (pk INTEGER PRIMARY KEY AUTOINCREMENT, a TEXT, b TEXT)"},
     "INSERT INTO T (a) VALUES ('1.0'), ('x'), ('gone'); DELETE FROM T WHERE a = 'gone'"},
    {"a column added on the way with no value for the rows fails",
     {"CREATE TABLE T (pk INTEGER PRIMARY KEY AUTOINCREMENT, a TEXT)",
      "CREATE TABLE T (pk INTEGER PRIMARY KEY AUTOINCREMENT, a TEXT, b TEXT NOT NULL)",
      "CREATE TABLE T (pk INTEGER PRIMARY KEY AUTOINCREMENT, a TEXT)"},
     "INSERT INTO T (a) VALUES ('one')", true},
    {"uniqueness on the way refuses repeated values",
     {"CREATE TABLE T (pk INTEGER PRIMARY KEY AUTOINCREMENT, a TEXT)",
      "CREATE TABLE T (pk INTEGER PRIMARY KEY AUTOINCREMENT, a TEXT UNIQUE)",
      "CREATE TABLE T (pk INTEGER PRIMARY KEY AUTOINCREMENT, a TEXT, b TEXT)"},
     "INSERT INTO T (a) VALUES ('same'), ('same')", true},
    {"a strict shape on the way refuses a value it cannot hold",
     {"CREATE TABLE T (pk INTEGER PRIMARY KEY AUTOINCREMENT, a INTEGER)",
      "CREATE TABLE T (pk INTEGER PRIMARY KEY AUTOINCREMENT, a INTEGER) STRICT",
      "CREATE TABLE T (pk INTEGER PRIMARY KEY AUTOINCREMENT, a INTEGER, b TEXT)"},
     "INSERT INTO T (a) VALUES ('abc')", true},
    {"a required column on the way refuses an empty value",
     {"CREATE TABLE T (pk INTEGER PRIMARY KEY AUTOINCREMENT, a TEXT)",
      "CREATE TABLE T (pk INTEGER PRIMARY KEY AUTOINCREMENT, a TEXT NOT NULL DEFAULT '')",
      "CREATE TABLE T (pk INTEGER PRIMARY KEY AUTOINCREMENT, a TEXT, b TEXT)"},
     "INSERT INTO T (a) VALUES (NULL)", true},
};

// The middle shape matters in each case. In the first, b arrives with default 7 and stays 7
// although the last shape's default is 9, c stays null, and d starts as 'd'. In the type case,
// '1.0' becomes the integer 1 and then the text '1', while 'x' passes unchanged. Looking only at
// the first and last shapes would miss both.
TEST(SchemaMigrationPathTest, CarryingAlongAWholePathEndsAsCarryingStageByStage) {
    for (const ShapePath& path : paths) {
        SCOPED_TRACE(path.name);
        std::vector<StoreShape> shapes;
        for (const char* script : path.scripts) shapes.push_back(shapeOf(script));
        // The pointers are taken only once shapes is complete, because growing the vector could
        // move its elements. shapes must outlive both runs.
        std::vector<const StoreShape*> wholePath;
        for (const StoreShape& shape : shapes) wholePath.push_back(&shape);

        const Outcome stepped = carried(path, shapes, [&](SqliteConnection& connection) {
            // Starts at 1 because each call takes a pair: three shapes give the pairs 0 to 1 and 1
            // to 2.
            for (std::size_t index = 1; index < shapes.size(); ++index) {
                SchemaMigrator::carryTables(connection, {&shapes[index - 1], &shapes[index]});
            }
        });
        const Outcome straight =
            carried(path, shapes, [&](SqliteConnection& connection) { SchemaMigrator::carryTables(connection, wholePath); });
        // Equality alone would also hold if both runs failed by mistake, so the reference run is
        // first held to the case's expectation.
        EXPECT_EQ(stepped.failed, path.stagesFail);
        EXPECT_EQ(straight, stepped);
    }
}

}  // namespace
}  // namespace kelvo
