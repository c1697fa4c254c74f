#pragma once

#include "KelvoPlatform/ModelStore/Sqlite/SqliteConnection.hpp"

namespace kelvo {

// A write transaction that rolls back unless committed.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteConnection& connection) : connection_(connection) { connection_.begin(); }
    ~SqliteTransaction() {
        if (!committed_) {
            try {
                connection_.rollback();
            } catch (...) {
                // Nothing more can be done; SQLite rolls a hot journal back at the next open.
            }
        }
    }
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    void commit() {
        connection_.commit();
        committed_ = true;
    }

private:
    SqliteConnection& connection_;
    bool committed_ = false;
};

}  // namespace kelvo
