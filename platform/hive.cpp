// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "platform/hive.h"

#include "platform/casefold.h"
#include "platform/hivesql.h"
#include "platform/userhome.h"

namespace platform {

std::string hiveFilePath() {
    return configHomeFolder() + "/ziruda/registry.db";
}

namespace hive {

void DbCloser::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

namespace {

bool keyExists(Statements& db, KeyId key, int& rc) {
    rc = SQLITE_OK;
    if (key == kRootKey)
        return true;
    Stmt stmt(db, "SELECT 1 FROM keys WHERE id = ?1");
    rc = stmt.bind(1, key).step();
    const bool found = rc == SQLITE_ROW;
    if (rc == SQLITE_ROW || rc == SQLITE_DONE)
        rc = SQLITE_OK;
    return found;
}

// Begins a transaction on a key that must still exist; answers the status to return when not.
class KeyTransaction {
public:
    KeyTransaction(Statements& db, KeyId key, bool write, bool nested) : txn_(db, write, nested) {
        if (txn_.rc() != SQLITE_OK) {
            status_ = statusOf(txn_.rc());
            return;
        }
        int rc = SQLITE_OK;
        if (!keyExists(db, key, rc))
            status_ = rc == SQLITE_OK ? ERROR_KEY_DELETED : statusOf(rc);
    }
    RegStatus status() const { return status_; }
    RegStatus commit() { return statusOf(txn_.commit()); }

private:
    Transaction txn_;
    RegStatus status_ = ERROR_SUCCESS;
};

const char* const kSubtree =
    "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL"
    " SELECT keys.id FROM keys JOIN sub ON keys.parent = sub.id) SELECT id FROM sub";

} // namespace

Hive::Hive(Db db, std::string file)
    : db_(std::move(db)), statements_(std::make_unique<Statements>(db_.get())),
      file_(std::move(file)) {}

Hive::~Hive() = default;

// One operation on a key that must still exist, in its own transaction (a step inside a
// batch). `body` does the work and commits when it succeeds.
template <typename Body> RegStatus Hive::run(KeyId key, bool write, Body body) {
    std::lock_guard lock(mutex_);
    if (batchBroken_)
        return ERROR_CANTWRITE;
    Statements& db = *statements_;
    RegStatus status;
    {
        KeyTransaction txn(db, key, write, batch_);
        status = txn.status() == ERROR_SUCCESS ? body(db, txn) : txn.status();
    }
    // After some failures (a full disk, an I/O error) the database drops the whole
    // transaction by itself: later steps must not then run on their own as if in the batch.
    if (batch_ && sqlite3_get_autocommit(db_.get())) {
        batchBroken_ = true;
        if (status == ERROR_SUCCESS)
            status = ERROR_CANTWRITE;
    }
    return status;
}

RegStatus Hive::beginBatch() {
    std::unique_lock lock(mutex_);
    if (batch_)
        return ERROR_INVALID_PARAMETER; // one batch at a time on a connection
    if (const int rc = statements_->exec("BEGIN IMMEDIATE"); rc != SQLITE_OK)
        return statusOf(rc);
    batch_ = true;
    batchBroken_ = false;
    // Held until endBatch, so that no other thread's operation slips into the batch.
    lock.release();
    return ERROR_SUCCESS;
}

RegStatus Hive::endBatch(bool commit) {
    std::unique_lock lock(mutex_, std::adopt_lock); // taken by beginBatch on this thread
    sqlite3* db = db_.get();
    RegStatus status = ERROR_SUCCESS;
    if (commit)
        status = batchBroken_ || sqlite3_get_autocommit(db) ? ERROR_CANTWRITE
                                                            : statusOf(statements_->exec("COMMIT"));
    // Whatever was not committed leaves no trace.
    if (!sqlite3_get_autocommit(db))
        statements_->exec("ROLLBACK");
    batch_ = false;
    batchBroken_ = false;
    return status;
}

RegStatus Hive::findKey(const KeyRef& from, const std::vector<std::string_view>& names, bool create,
                        KeyRef& out) {
    KeyRef walk = from;
    const RegStatus status = run(from.id, create, [&](Statements& db, KeyTransaction& txn) {
        for (std::string_view name : names) {
            const std::string fold = foldName(name);
            Stmt find(db, "SELECT id, name FROM keys WHERE parent = ?1 AND fold = ?2");
            const int rc = find.bind(1, walk.id).bindBytes(2, fold).step();
            std::string stored;
            if (rc == SQLITE_ROW) {
                walk.id = find.int64(0);
                stored = find.bytes(1);
            } else if (rc != SQLITE_DONE) {
                return statusOf(rc);
            } else if (!create) {
                return ERROR_FILE_NOT_FOUND;
            } else {
                Stmt insert(db, "INSERT INTO keys(parent, name, fold) VALUES(?1, ?2, ?3)");
                const int inserted =
                    insert.bind(1, walk.id).bindBytes(2, name).bindBytes(3, fold).step();
                if (inserted != SQLITE_DONE)
                    return statusOf(inserted);
                walk.id = sqlite3_last_insert_rowid(db.db());
                stored = std::string(name);
            }
            walk.path += walk.path.empty() ? stored : "\\" + stored;
        }
        return txn.commit();
    });
    if (status == ERROR_SUCCESS)
        out = std::move(walk);
    return status;
}

RegStatus Hive::deleteKey(KeyId key) {
    if (key == kRootKey)
        return ERROR_ACCESS_DENIED;
    return run(key, true, [&](Statements& db, KeyTransaction& txn) {
        const std::string dropValues =
            std::string("DELETE FROM vals WHERE key IN (") + kSubtree + ")";
        const std::string dropKeys = std::string("DELETE FROM keys WHERE id IN (") + kSubtree + ")";
        for (const std::string& sql : {dropValues, dropKeys}) {
            if (const int rc = Stmt(db, sql.c_str()).bind(1, key).step(); rc != SQLITE_DONE)
                return statusOf(rc);
        }
        return txn.commit();
    });
}

RegStatus Hive::queryValue(KeyId key, std::string_view name, RegValue& out) {
    return run(key, false, [&](Statements& db, KeyTransaction&) {
        Stmt stmt(db, "SELECT name, type, data FROM vals WHERE key = ?1 AND fold = ?2");
        const int rc = stmt.bind(1, key).bindBytes(2, foldName(name)).step();
        if (rc == SQLITE_DONE)
            return ERROR_FILE_NOT_FOUND;
        if (rc != SQLITE_ROW)
            return statusOf(rc);
        out = RegValue{stmt.bytes(0), static_cast<uint32_t>(stmt.int64(1)), stmt.blob(2)};
        return ERROR_SUCCESS;
    });
}

RegStatus Hive::setValue(KeyId key, std::string_view name, uint32_t type,
                         std::span<const uint8_t> data) {
    return run(key, true, [&](Statements& db, KeyTransaction& txn) {
        const std::string fold = foldName(name);
        // An existing value is changed in place: it keeps its row, so its place in the order,
        // and the spelling of its name as first created.
        Stmt update(db, "UPDATE vals SET type = ?1, data = ?2 WHERE key = ?3 AND fold = ?4");
        int rc = update.bind(1, type)
                     .bindBytes(2, data.data(), data.size())
                     .bind(3, key)
                     .bindBytes(4, fold)
                     .step();
        if (rc != SQLITE_DONE)
            return statusOf(rc);
        if (sqlite3_changes(db.db()) == 0) {
            Stmt insert(db,
                        "INSERT INTO vals(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5)");
            rc = insert.bind(1, key)
                     .bindBytes(2, name)
                     .bindBytes(3, fold)
                     .bind(4, type)
                     .bindBytes(5, data.data(), data.size())
                     .step();
            if (rc != SQLITE_DONE)
                return statusOf(rc);
        }
        return txn.commit();
    });
}

RegStatus Hive::deleteValue(KeyId key, std::string_view name) {
    return run(key, true, [&](Statements& db, KeyTransaction& txn) {
        Stmt stmt(db, "DELETE FROM vals WHERE key = ?1 AND fold = ?2");
        if (const int rc = stmt.bind(1, key).bindBytes(2, foldName(name)).step(); rc != SQLITE_DONE)
            return statusOf(rc);
        if (sqlite3_changes(db.db()) == 0)
            return ERROR_FILE_NOT_FOUND;
        return txn.commit();
    });
}

RegStatus Hive::enumValue(KeyId key, uint32_t index, RegValue& out) {
    return run(key, false, [&](Statements& db, KeyTransaction&) {
        Stmt stmt(db,
                  "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
        const int rc = stmt.bind(1, key).bind(2, index).step();
        if (rc == SQLITE_DONE)
            return ERROR_NO_MORE_ITEMS;
        if (rc != SQLITE_ROW)
            return statusOf(rc);
        out = RegValue{stmt.bytes(0), static_cast<uint32_t>(stmt.int64(1)), stmt.blob(2)};
        return ERROR_SUCCESS;
    });
}

RegStatus Hive::values(KeyId key, std::vector<RegValue>& out) {
    return run(key, false, [&](Statements& db, KeyTransaction&) {
        Stmt stmt(db, "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id");
        stmt.bind(1, key);
        std::vector<RegValue> all;
        int rc;
        while ((rc = stmt.step()) == SQLITE_ROW)
            all.push_back({stmt.bytes(0), static_cast<uint32_t>(stmt.int64(1)), stmt.blob(2)});
        if (rc != SQLITE_DONE)
            return statusOf(rc);
        out = std::move(all);
        return ERROR_SUCCESS;
    });
}

RegStatus Hive::counts(KeyId key, uint32_t* subKeys, uint32_t* valueCount) {
    return run(key, false, [&](Statements& db, KeyTransaction&) {
        Stmt stmt(db, "SELECT (SELECT count(*) FROM keys WHERE parent = ?1),"
                      " (SELECT count(*) FROM vals WHERE key = ?1)");
        if (const int rc = stmt.bind(1, key).step(); rc != SQLITE_ROW)
            return statusOf(rc);
        if (subKeys)
            *subKeys = static_cast<uint32_t>(stmt.int64(0));
        if (valueCount)
            *valueCount = static_cast<uint32_t>(stmt.int64(1));
        return ERROR_SUCCESS;
    });
}

RegStatus Hive::enumKey(KeyId key, uint32_t index, std::string& name) {
    return run(key, false, [&](Statements& db, KeyTransaction&) {
        Stmt stmt(db,
                  "SELECT name FROM keys WHERE parent = ?1 ORDER BY fold, id LIMIT 1 OFFSET ?2");
        const int rc = stmt.bind(1, key).bind(2, index).step();
        if (rc == SQLITE_DONE)
            return ERROR_NO_MORE_ITEMS;
        if (rc != SQLITE_ROW)
            return statusOf(rc);
        name = stmt.bytes(0);
        return ERROR_SUCCESS;
    });
}

} // namespace hive
} // namespace platform
