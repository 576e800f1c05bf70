// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "platform/errnostatus.h"
#include "platform/hive.h"
#include "platform/hivecheck.h"
#include "platform/hivesql.h"
#include "platform/ownfolder.h"
#include "platform/unique_handles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::hive {

namespace {

// Whether `path` names the file open as `fd`.
bool sameFile(int fd, const std::string& path) {
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

constexpr int kBusyTimeoutMs = 5000;

constexpr const char* kSchema =
    "CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL,"
    " name BLOB NOT NULL, fold BLOB NOT NULL, UNIQUE(parent, fold));"
    "CREATE TABLE vals(id INTEGER PRIMARY KEY AUTOINCREMENT, key INTEGER NOT NULL,"
    " name BLOB NOT NULL, fold BLOB NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,"
    " UNIQUE(key, fold));"
    "CREATE INDEX vals_order ON vals(key, id);";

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

} // namespace

// The hive's folder is opened (and made) from descriptors and must be the effective user's;
// the file is created there without following a link and must be the user's own. The database
// library opens files by name, so it gets the folder's path as found, with the links on the
// way already resolved, and refuses any link it still meets; the file it opened is then
// compared with the one checked here.
RegStatus Hive::open(const std::string& given, std::shared_ptr<Hive>& out) {
    out.reset();
    const size_t slash = given.rfind('/');
    if (given.empty() || given[0] != '/' || slash + 1 == given.size()) {
        reportUnusable(given, "not an absolute file name");
        return ERROR_INVALID_PARAMETER;
    }
    const std::string name = given.substr(slash + 1);
    const OwnFolder folder = openOwnFolder(slash == 0 ? "/" : given.substr(0, slash), true);
    if (!folder) {
        reportUnusable(given, folder.error);
        return statusOfErrno(folder.errorCode);
    }
    const std::string file = (folder.path == "/" ? "" : folder.path) + "/" + name;
    // A missing hive starts as an empty private file, which the database takes for a new one.
    // An existing file is never truncated or replaced here.
    const UniqueFd checked(
        ::openat(folder.fd.get(), name.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!checked) {
        const int error = errno;
        reportUnusable(given, error == ELOOP ? std::string("it is a symbolic link")
                                             : std::string(std::strerror(error)));
        return error == ELOOP ? ERROR_ACCESS_DENIED : statusOfErrno(error);
    }
    if (const std::string problem = ownFileProblem(checked.get(), given); !problem.empty()) {
        reportUnusable(given, problem);
        return ERROR_ACCESS_DENIED;
    }

    if (std::string reason; headerRefused(file, reason)) {
        reportDamage(given, reason);
        return ERROR_BADDB;
    }
    if (hasForeignJournal(file)) {
        int rc = SQLITE_OK;
        const Db probe = openUntouched(file, rc);
        if (rc != SQLITE_OK) {
            reportDamage(given, sqlite3_errstr(rc));
            return ERROR_BADDB;
        }
        RegStatus status = ERROR_SUCCESS;
        if (checkDatabase(probe.get(), given, status) == Check::Failed)
            return status;
    }
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(
        file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW,
        nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) {
        const int error = raw ? sqlite3_system_errno(raw) : 0;
        const std::string reason = error ? std::strerror(error) : sqlite3_errstr(rc);
        if (error == EACCES || error == EPERM) {
            reportUnusable(given, reason);
            return ERROR_ACCESS_DENIED;
        }
        reportDamage(given, reason);
        return ERROR_BADDB;
    }
    if (!sameFile(checked.get(), file)) {
        reportUnusable(given, "it was replaced while it was being opened");
        return ERROR_ACCESS_DENIED;
    }
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    sqlite3_extended_result_codes(db.get(), 1);
    exec(db.get(), "PRAGMA synchronous = FULL");

    RegStatus status = ERROR_SUCCESS;
    const Check check = checkDatabase(db.get(), given, status);
    if (check == Check::Failed)
        return status;
    // A committed write must survive a crash: a rollback journal, deleted at each commit.
    exec(db.get(), "PRAGMA journal_mode = DELETE");
    if (check == Check::Empty) {
        if (const int created = createSchema(db.get()); created != SQLITE_OK) {
            reportUnusable(given, sqlite3_errstr(created));
            return statusOf(created);
        }
    }
    out.reset(new Hive(std::move(db), given));
    return ERROR_SUCCESS;
}

} // namespace platform::hive
