#include "platform/hive.h"

#include "platform/casefold.h"
#include "platform/fsutil.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool isAbsolute(const char* path) {
    return path && path[0] == '/';
}

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); isAbsolute(home))
        return home;
    // A session without HOME still has a password entry.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        isAbsolute(found->pw_dir))
        return found->pw_dir;
    return "/";
}

} // namespace

std::string hiveFilePath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base = isAbsolute(config) ? std::string(config) : homeFolder() + "/.config";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base + "/ziruda/registry.db";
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

// One prepared statement; the first failure (prepare, bind or step) sticks in rc().
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql) {
        sqlite3_stmt* raw = nullptr;
        rc_ = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
        stmt_.reset(raw);
    }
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
};

int exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// A transaction that rolls back unless committed. Writers take the write lock up front
// (IMMEDIATE) so that two writers wait for each other instead of deadlocking on an upgrade.
class Transaction {
public:
    Transaction(sqlite3* db, bool write) : db_(db) {
        rc_ = exec(db, write ? "BEGIN IMMEDIATE" : "BEGIN");
        open_ = rc_ == SQLITE_OK;
    }
    ~Transaction() {
        if (open_)
            exec(db_, "ROLLBACK");
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    int rc() const { return rc_; }
    int commit() {
        const int rc = exec(db_, "COMMIT");
        if (rc == SQLITE_OK)
            open_ = false;
        return rc;
    }

private:
    sqlite3* db_;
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

// Creates every missing folder of `folder` with mode 0700 (the settings are private).
int makeFolders(const std::string& folder) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
        if (slash == std::string::npos)
            return 0;
    }
}

RegStatus statusOfErrno(int error) {
    return error == EACCES || error == EPERM || error == EROFS ? ERROR_ACCESS_DENIED
                                                               : ERROR_CANTWRITE;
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

// Looks at the database header before the database library touches the file, so that a
// file that is plainly not a hive is refused without even a lock or a side file made for it.
// A hot journal next to the file means a write was cut short: then the library must see the
// file, as it alone can roll that write back.
bool headerRefused(const std::string& file, std::string& reason) {
    struct stat journal;
    if (::stat((file + "-journal").c_str(), &journal) == 0 && journal.st_size > 0)
        return false;
    const fsutil::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return false; // the open below reports why
    unsigned char header[100];
    ssize_t got;
    while ((got = ::read(fd.get(), header, sizeof header)) < 0 && errno == EINTR) {
    }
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

int createSchema(sqlite3* db) {
    Transaction txn(db, true);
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

bool keyExists(sqlite3* db, KeyId key, int& rc) {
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
    KeyTransaction(sqlite3* db, KeyId key, bool write) : txn_(db, write) {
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

} // namespace

Hive::Hive(Db db, std::string file) : db_(std::move(db)), file_(std::move(file)) {}

RegStatus Hive::open(const std::string& file, std::shared_ptr<Hive>& out) {
    out.reset();
    const std::string folder = file.substr(0, file.rfind('/'));
    if (!folder.empty()) {
        if (const int error = makeFolders(folder); error != 0) {
            reportUnusable(file, std::string("its folder cannot be made: ") + std::strerror(error));
            return statusOfErrno(error);
        }
    }
    // A missing hive starts as an empty private file, which the database takes for a new one.
    // An existing file is never created, truncated or replaced here.
    if (const fsutil::UniqueFd fd(
            ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        !fd && errno != EEXIST) {
        const int error = errno;
        reportUnusable(file, std::strerror(error));
        return statusOfErrno(error);
    }

    if (std::string reason; headerRefused(file, reason)) {
        reportDamage(file, reason);
        return ERROR_BADDB;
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
    std::lock_guard lock(mutex_);
    sqlite3* db = db_.get();
    KeyTransaction txn(db, from.id, create);
    if (txn.status() != ERROR_SUCCESS)
        return txn.status();
    KeyRef walk = from;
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
            walk.id = sqlite3_last_insert_rowid(db);
            stored = std::string(name);
        }
        walk.path += walk.path.empty() ? stored : "\\" + stored;
    }
    if (const RegStatus status = txn.commit(); status != ERROR_SUCCESS)
        return status;
    out = std::move(walk);
    return ERROR_SUCCESS;
}

RegStatus Hive::deleteKey(KeyId key) {
    if (key == kRootKey)
        return ERROR_ACCESS_DENIED;
    std::lock_guard lock(mutex_);
    sqlite3* db = db_.get();
    KeyTransaction txn(db, key, true);
    if (txn.status() != ERROR_SUCCESS)
        return txn.status();
    constexpr const char* kSubtree =
        "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL"
        " SELECT keys.id FROM keys JOIN sub ON keys.parent = sub.id) SELECT id FROM sub";
    const std::string dropValues = std::string("DELETE FROM vals WHERE key IN (") + kSubtree + ")";
    const std::string dropKeys = std::string("DELETE FROM keys WHERE id IN (") + kSubtree + ")";
    for (const std::string& sql : {dropValues, dropKeys}) {
        if (const int rc = Stmt(db, sql.c_str()).bind(1, key).step(); rc != SQLITE_DONE)
            return statusOf(rc);
    }
    return txn.commit();
}

RegStatus Hive::queryValue(KeyId key, std::string_view name, RegValue& out) {
    std::lock_guard lock(mutex_);
    sqlite3* db = db_.get();
    KeyTransaction txn(db, key, false);
    if (txn.status() != ERROR_SUCCESS)
        return txn.status();
    Stmt stmt(db, "SELECT name, type, data FROM vals WHERE key = ?1 AND fold = ?2");
    const int rc = stmt.bind(1, key).bindBytes(2, foldName(name)).step();
    if (rc == SQLITE_DONE)
        return ERROR_FILE_NOT_FOUND;
    if (rc != SQLITE_ROW)
        return statusOf(rc);
    out = RegValue{stmt.bytes(0), static_cast<uint32_t>(stmt.int64(1)), stmt.blob(2)};
    return ERROR_SUCCESS;
}

RegStatus Hive::setValue(KeyId key, std::string_view name, uint32_t type,
                         std::span<const uint8_t> data) {
    std::lock_guard lock(mutex_);
    sqlite3* db = db_.get();
    KeyTransaction txn(db, key, true);
    if (txn.status() != ERROR_SUCCESS)
        return txn.status();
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
    if (sqlite3_changes(db) == 0) {
        Stmt insert(db, "INSERT INTO vals(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5)");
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
}

RegStatus Hive::deleteValue(KeyId key, std::string_view name) {
    std::lock_guard lock(mutex_);
    sqlite3* db = db_.get();
    KeyTransaction txn(db, key, true);
    if (txn.status() != ERROR_SUCCESS)
        return txn.status();
    Stmt stmt(db, "DELETE FROM vals WHERE key = ?1 AND fold = ?2");
    if (const int rc = stmt.bind(1, key).bindBytes(2, foldName(name)).step(); rc != SQLITE_DONE)
        return statusOf(rc);
    if (sqlite3_changes(db) == 0)
        return ERROR_FILE_NOT_FOUND;
    return txn.commit();
}

RegStatus Hive::enumValue(KeyId key, uint32_t index, RegValue& out) {
    std::lock_guard lock(mutex_);
    sqlite3* db = db_.get();
    KeyTransaction txn(db, key, false);
    if (txn.status() != ERROR_SUCCESS)
        return txn.status();
    Stmt stmt(db, "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
    const int rc = stmt.bind(1, key).bind(2, index).step();
    if (rc == SQLITE_DONE)
        return ERROR_NO_MORE_ITEMS;
    if (rc != SQLITE_ROW)
        return statusOf(rc);
    out = RegValue{stmt.bytes(0), static_cast<uint32_t>(stmt.int64(1)), stmt.blob(2)};
    return ERROR_SUCCESS;
}

RegStatus Hive::values(KeyId key, std::vector<RegValue>& out) {
    std::lock_guard lock(mutex_);
    sqlite3* db = db_.get();
    KeyTransaction txn(db, key, false);
    if (txn.status() != ERROR_SUCCESS)
        return txn.status();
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
}

RegStatus Hive::counts(KeyId key, uint32_t* subKeys, uint32_t* valueCount) {
    std::lock_guard lock(mutex_);
    sqlite3* db = db_.get();
    KeyTransaction txn(db, key, false);
    if (txn.status() != ERROR_SUCCESS)
        return txn.status();
    Stmt stmt(db, "SELECT (SELECT count(*) FROM keys WHERE parent = ?1),"
                  " (SELECT count(*) FROM vals WHERE key = ?1)");
    if (const int rc = stmt.bind(1, key).step(); rc != SQLITE_ROW)
        return statusOf(rc);
    if (subKeys)
        *subKeys = static_cast<uint32_t>(stmt.int64(0));
    if (valueCount)
        *valueCount = static_cast<uint32_t>(stmt.int64(1));
    return ERROR_SUCCESS;
}

RegStatus Hive::enumKey(KeyId key, uint32_t index, std::string& name) {
    std::lock_guard lock(mutex_);
    sqlite3* db = db_.get();
    KeyTransaction txn(db, key, false);
    if (txn.status() != ERROR_SUCCESS)
        return txn.status();
    Stmt stmt(db, "SELECT name FROM keys WHERE parent = ?1 ORDER BY fold, id LIMIT 1 OFFSET ?2");
    const int rc = stmt.bind(1, key).bind(2, index).step();
    if (rc == SQLITE_DONE)
        return ERROR_NO_MORE_ITEMS;
    if (rc != SQLITE_ROW)
        return statusOf(rc);
    name = stmt.bytes(0);
    return ERROR_SUCCESS;
}

} // namespace hive
} // namespace platform
