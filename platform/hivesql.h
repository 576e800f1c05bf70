// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The database helpers of the settings hive: result codes as registry statuses, a connection's
// cache of compiled statements, one statement with its bindings, and transactions.

#include "platform/registry.h"

#include <cstdint>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::hive {

RegStatus statusOf(int rc);

struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};

// The statements of one connection, each compiled once and then reused: an operation runs a
// handful of them, and an import runs operations by the ten thousand.
class Statements {
public:
    explicit Statements(sqlite3* db) : db_(db) {}
    Statements(const Statements&) = delete;
    Statements& operator=(const Statements&) = delete;

    sqlite3* db() const { return db_; }

    // The compiled statement for `sql`, ready to bind; nullptr with the error in rc.
    sqlite3_stmt* prepared(const std::string& sql, int& rc) {
        auto found = cache_.find(sql);
        if (found != cache_.end()) {
            rc = SQLITE_OK;
            return found->second.get();
        }
        sqlite3_stmt* raw = nullptr;
        rc = sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(raw);
            return nullptr;
        }
        return cache_.emplace(sql, raw).first->second.get();
    }

    // Runs one statement that yields no rows.
    int exec(const char* sql) {
        int rc = SQLITE_OK;
        sqlite3_stmt* stmt = prepared(sql, rc);
        if (!stmt)
            return rc;
        rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
    }

private:
    sqlite3* db_;
    std::unordered_map<std::string, std::unique_ptr<sqlite3_stmt, StmtFinalizer>> cache_;
};

// One prepared statement; the first failure (prepare, bind or step) sticks in rc().
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql) {
        sqlite3_stmt* raw = nullptr;
        rc_ = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
        stmt_.reset(raw);
    }
    // A statement of the connection's cache, handed back reset and unbound when done.
    Stmt(Statements& statements, const std::string& sql) : borrowed_(true) {
        stmt_.reset(statements.prepared(sql, rc_));
    }
    ~Stmt() {
        if (!borrowed_)
            return;
        if (sqlite3_stmt* stmt = stmt_.release()) {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    Stmt& bind(int index, int64_t value) {
        if (rc_ == SQLITE_OK)
            rc_ = sqlite3_bind_int64(stmt_.get(), index, value);
        return *this;
    }
    // Names and data are bytes, not text: invalid UTF-8 is kept as given, and an empty
    // value is an empty blob rather than NULL.
    Stmt& bindBytes(int index, const void* data, size_t size) {
        if (rc_ == SQLITE_OK)
            rc_ = size == 0 ? sqlite3_bind_zeroblob(stmt_.get(), index, 0)
                            : sqlite3_bind_blob64(stmt_.get(), index, data, size, SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& bindBytes(int index, std::string_view bytes) {
        return bindBytes(index, bytes.data(), bytes.size());
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() {
        if (rc_ != SQLITE_OK && rc_ != SQLITE_ROW)
            return rc_;
        rc_ = sqlite3_step(stmt_.get());
        return rc_;
    }
    int64_t int64(int column) const { return sqlite3_column_int64(stmt_.get(), column); }
    std::string bytes(int column) const {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_.get(), column));
        return data ? std::string(data, sqlite3_column_bytes(stmt_.get(), column)) : std::string();
    }
    std::vector<uint8_t> blob(int column) const {
        const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_.get(), column));
        return data ? std::vector<uint8_t>(data, data + sqlite3_column_bytes(stmt_.get(), column))
                    : std::vector<uint8_t>();
    }

private:
    std::unique_ptr<sqlite3_stmt, StmtFinalizer> stmt_;
    int rc_ = SQLITE_OK;
    bool borrowed_ = false;
};

int exec(sqlite3* db, const char* sql);

// A transaction that rolls back unless committed. Writers take the write lock up front
// (IMMEDIATE) so that two writers wait for each other instead of deadlocking on an upgrade.
// Inside a batch it is a savepoint of the batch's transaction: a failed step undoes only
// itself, and its commit makes it part of the batch.
class Transaction {
public:
    Transaction(Statements& db, bool write, bool nested = false) : db_(db), nested_(nested) {
        rc_ = db.exec(nested ? "SAVEPOINT step" : write ? "BEGIN IMMEDIATE" : "BEGIN");
        open_ = rc_ == SQLITE_OK;
    }
    ~Transaction() {
        if (!open_)
            return;
        if (nested_) {
            // Both fail harmlessly when the database has already dropped the whole batch.
            db_.exec("ROLLBACK TO step");
            db_.exec("RELEASE step");
        } else {
            db_.exec("ROLLBACK");
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    int rc() const { return rc_; }
    int commit() {
        const int rc = db_.exec(nested_ ? "RELEASE step" : "COMMIT");
        if (rc == SQLITE_OK)
            open_ = false;
        return rc;
    }

private:
    Statements& db_;
    bool nested_;
    int rc_ = SQLITE_OK;
    bool open_ = false;
};

int pragmaInt(sqlite3* db, const char* sql, int64_t& value);

} // namespace platform::hive
