// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "platform/hivesql.h"

namespace platform::hive {

RegStatus statusOf(int rc) {
    switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
        return ERROR_SUCCESS;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN:
        return ERROR_ACCESS_DENIED;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return ERROR_BADDB;
    default:
        return ERROR_CANTWRITE;
    }
}

int exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

int pragmaInt(sqlite3* db, const char* sql, int64_t& value) {
    Stmt stmt(db, sql);
    const int rc = stmt.step();
    if (rc == SQLITE_ROW)
        value = stmt.int64(0);
    return rc == SQLITE_ROW ? SQLITE_OK : rc;
}

} // namespace platform::hive
