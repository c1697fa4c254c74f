#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "KelvoPlatform/ModelStore/ModelStoreError.hpp"
#include "KelvoPlatform/ModelStore/StoreValue.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace kelvo {

class SqliteConnection;

// One prepared statement. Values only ever reach SQL through bind().
class SqliteStatement {
public:
    SqliteStatement(sqlite3* database, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Parameters are numbered from 1.
    SqliteStatement& bind(int parameter, const StoreValue& value);

    // True while a row is available; false when the statement has finished.
    bool step();
    // Steps to the end, for statements that return no rows.
    void run();
    // Ready for the next use, with every parameter cleared.
    void reset();

    int columnCount() const;
    std::string columnName(int index) const;
    StoreValue column(int index) const;
    std::int64_t columnInteger(int index) const;
    bool columnIsNull(int index) const;
    std::string columnText(int index) const;

private:
    friend class SqliteConnection;

    ModelStoreError failure(int result) const;

    sqlite3* database_;
    sqlite3_stmt* statement_ = nullptr;
    // Set for the statements a connection keeps, so that damage they meet is the connection's.
    SqliteConnection* connection_ = nullptr;
};

}  // namespace kelvo
