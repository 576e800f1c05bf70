// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "platform/hive.h"

#include "platform/casefold.h"
#include "platform/errnostatus.h"
#include "platform/fdio.h"
#include "platform/unique_handles.h"
#include "platform/userhome.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace platform {

std::string hiveFilePath() {
    return configHomeFolder() + "/ziruda/registry.db";
}

namespace hive {

void DbCloser::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

namespace {

// Marks the file as ours, so that another program's database is never taken for a hive.
constexpr uint32_t kApplicationId = 0x5A495244; // "ZIRD"
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 5000;

constexpr const char* kSchema =
    "CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL,"
    " name BLOB NOT NULL, fold BLOB NOT NULL, UNIQUE(parent, fold));"
    "CREATE TABLE vals(id INTEGER PRIMARY KEY AUTOINCREMENT, key INTEGER NOT NULL,"
    " name BLOB NOT NULL, fold BLOB NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,"
    " UNIQUE(key, fold));"
    "CREATE INDEX vals_order ON vals(key, id);";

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

struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};

} // namespace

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

namespace {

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

int exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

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

void reportDamage(const std::string& file, const std::string& reason) {
    std::fprintf(stderr, "ziruda: the settings hive %s is damaged (%s); it was left as it is\n",
                 file.c_str(), reason.c_str());
}

void reportUnusable(const std::string& file, const std::string& reason) {
    std::fprintf(stderr, "ziruda: the settings hive %s cannot be used (%s)\n", file.c_str(),
                 reason.c_str());
}

int pragmaInt(sqlite3* db, const char* sql, int64_t& value) {
    Stmt stmt(db, sql);
    const int rc = stmt.step();
    if (rc == SQLITE_ROW)
        value = stmt.int64(0);
    return rc == SQLITE_ROW ? SQLITE_OK : rc;
}

// What the check found: the hive is usable, is a fresh empty database, or is not usable.
enum class Check { Ours, Empty, Failed };

// Only reads: a damaged or foreign file must come out of this byte-for-byte unchanged.
Check checkDatabase(sqlite3* db, const std::string& file, RegStatus& status) {
    const auto fail = [&](int rc, const std::string& reason) {
        // rc is SQLITE_OK when the file reads fine but is not a hive of ours.
        status = rc == SQLITE_OK ? ERROR_BADDB : statusOf(rc);
        if (status == ERROR_BADDB)
            reportDamage(file, reason);
        else
            reportUnusable(file, reason);
        return Check::Failed;
    };
    Stmt check(db, "PRAGMA quick_check(1)");
    int rc = check.step();
    if (rc != SQLITE_ROW)
        return fail(rc, sqlite3_errstr(rc));
    if (const std::string verdict = check.bytes(0); verdict != "ok")
        return fail(SQLITE_OK, verdict);

    int64_t applicationId = 0;
    int64_t version = 0;
    int64_t tables = 0;
    if ((rc = pragmaInt(db, "PRAGMA application_id", applicationId)) != SQLITE_OK ||
        (rc = pragmaInt(db, "PRAGMA user_version", version)) != SQLITE_OK ||
        (rc = pragmaInt(db, "SELECT count(*) FROM sqlite_schema WHERE name NOT LIKE 'sqlite_%'",
                        tables)) != SQLITE_OK)
        return fail(rc, sqlite3_errstr(rc));
    if (applicationId == 0 && tables == 0)
        return Check::Empty;
    if (applicationId != kApplicationId)
        return fail(SQLITE_OK, "it holds another program's database");
    if (version != kSchemaVersion)
        return fail(SQLITE_OK,
                    "it was written by another version, layout " + std::to_string(version));
    for (const char* probe : {"SELECT id, parent, name, fold FROM keys LIMIT 0",
                              "SELECT id, key, name, fold, type, data FROM vals LIMIT 0"}) {
        if (Stmt(db, probe).step() != SQLITE_DONE)
            return fail(SQLITE_OK, "its tables are not the expected ones");
    }
    return Check::Ours;
}

// Reads up to `size` bytes from the start of a file; -1 when it cannot be opened or read.
ssize_t readStart(const std::string& file, unsigned char* buffer, size_t size) {
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return -1;
    return readRetrying(fd.get(), buffer, size);
}

// Looks at the database header before the database library touches the file, so that a
// file that is plainly not a hive is refused without even a lock or a side file made for it,
// and with any journal beside it left alone. A write cut short never spoils these bytes: the
// header it rewrites holds the same magic, page format and mark.
bool headerRefused(const std::string& file, std::string& reason) {
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return false; // the open below reports why
    unsigned char header[100];
    const ssize_t got = readRetrying(fd.get(), header, sizeof header);
    if (got == 0)
        return false; // an empty file is a new hive
    if (got < static_cast<ssize_t>(sizeof header) ||
        std::memcmp(header, "SQLite format 3", 16) != 0) {
        reason = "file is not a database";
        return true;
    }
    // Write-ahead mode would make side files even for reading; the hive never uses it.
    if (header[18] == 2 || header[19] == 2) {
        reason = "it is another program's database in write-ahead mode";
        return true;
    }
    const uint32_t applicationId = uint32_t(header[68]) << 24 | uint32_t(header[69]) << 16 |
                                   uint32_t(header[70]) << 8 | uint32_t(header[71]);
    if (applicationId != 0 && applicationId != kApplicationId) {
        reason = "it holds another program's database";
        return true;
    }
    return false;
}

// A journal the database would throw away on opening: it exists, counts as hot (its first
// byte is not zero) but does not begin as a rollback journal does. Rolling it back finds
// nothing and deletes it, which is harmless only when the hive itself is sound.
bool hasForeignJournal(const std::string& file) {
    static constexpr unsigned char kJournalMagic[] = {0xd9, 0xd5, 0x05, 0xf9,
                                                      0x20, 0xa1, 0x63, 0xd7};
    unsigned char start[sizeof kJournalMagic];
    const ssize_t got = readStart(file + "-journal", start, sizeof start);
    if (got <= 0 || start[0] == 0)
        return false;
    return got < static_cast<ssize_t>(sizeof start) ||
           std::memcmp(start, kJournalMagic, sizeof start) != 0;
}

// "file:" URI of a path, for opening with URI parameters.
std::string fileUri(const std::string& path) {
    std::string uri = "file:";
    for (const unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri;
}

// Opens the hive read-only as an unchanging file: no lock, no journal looked at or touched.
Db openUntouched(const std::string& file, int& rc) {
    sqlite3* raw = nullptr;
    rc = sqlite3_open_v2((fileUri(file) + "?immutable=1").c_str(), &raw,
                         SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    return Db(raw);
}

int createSchema(sqlite3* db) {
    Statements statements(db);
    Transaction txn(statements, true);
    if (txn.rc() != SQLITE_OK)
        return txn.rc();
    // Another process may have laid it out while we waited for the lock.
    int64_t tables = 0;
    int rc =
        pragmaInt(db, "SELECT count(*) FROM sqlite_schema WHERE name NOT LIKE 'sqlite_%'", tables);
    if (rc != SQLITE_OK || tables != 0)
        return rc;
    const std::string setup = std::string(kSchema) +
                              "PRAGMA application_id = " + std::to_string(kApplicationId) +
                              ";PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";";
    if ((rc = exec(db, setup.c_str())) != SQLITE_OK)
        return rc;
    return txn.commit();
}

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

RegStatus Hive::open(const std::string& file, std::shared_ptr<Hive>& out) {
    out.reset();
    const std::string folder = file.substr(0, file.rfind('/'));
    if (!folder.empty()) {
        if (const int error = createUserFolders(folder); error != 0) {
            reportUnusable(file, std::string("its folder cannot be made: ") + std::strerror(error));
            return statusOfErrno(error);
        }
    }
    // A missing hive starts as an empty private file, which the database takes for a new one.
    // An existing file is never created, truncated or replaced here.
    if (const UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        !fd && errno != EEXIST) {
        const int error = errno;
        reportUnusable(file, std::strerror(error));
        return statusOfErrno(error);
    }

    if (std::string reason; headerRefused(file, reason)) {
        reportDamage(file, reason);
        return ERROR_BADDB;
    }
    if (hasForeignJournal(file)) {
        int rc = SQLITE_OK;
        const Db probe = openUntouched(file, rc);
        if (rc != SQLITE_OK) {
            reportDamage(file, sqlite3_errstr(rc));
            return ERROR_BADDB;
        }
        RegStatus status = ERROR_SUCCESS;
        if (checkDatabase(probe.get(), file, status) == Check::Failed)
            return status;
    }
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) {
        const int error = raw ? sqlite3_system_errno(raw) : 0;
        const std::string reason = error ? std::strerror(error) : sqlite3_errstr(rc);
        if (error == EACCES || error == EPERM) {
            reportUnusable(file, reason);
            return ERROR_ACCESS_DENIED;
        }
        reportDamage(file, reason);
        return ERROR_BADDB;
    }
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    sqlite3_extended_result_codes(db.get(), 1);
    exec(db.get(), "PRAGMA synchronous = FULL");

    RegStatus status = ERROR_SUCCESS;
    const Check check = checkDatabase(db.get(), file, status);
    if (check == Check::Failed)
        return status;
    // A committed write must survive a crash: a rollback journal, deleted at each commit.
    exec(db.get(), "PRAGMA journal_mode = DELETE");
    if (check == Check::Empty) {
        if (const int created = createSchema(db.get()); created != SQLITE_OK) {
            reportUnusable(file, sqlite3_errstr(created));
            return statusOf(created);
        }
    }
    out.reset(new Hive(std::move(db), file));
    return ERROR_SUCCESS;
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
