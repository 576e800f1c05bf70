// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "platform/hivecheck.h"

#include "platform/fdio.h"
#include "platform/hivesql.h"
#include "platform/unique_handles.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform::hive {

namespace {

// Reads up to `size` bytes from the start of a file; -1 when it cannot be opened or read.
ssize_t readStart(const std::string& file, unsigned char* buffer, size_t size) {
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return -1;
    return readRetrying(fd.get(), buffer, size);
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

} // namespace

void reportDamage(const std::string& file, const std::string& reason) {
    std::fprintf(stderr, "ziruda: the settings hive %s is damaged (%s); it was left as it is\n",
                 file.c_str(), reason.c_str());
}

void reportUnusable(const std::string& file, const std::string& reason) {
    std::fprintf(stderr, "ziruda: the settings hive %s cannot be used (%s)\n", file.c_str(),
                 reason.c_str());
}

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

// Opens the hive read-only as an unchanging file: no lock, no journal looked at or touched.
Db openUntouched(const std::string& file, int& rc) {
    sqlite3* raw = nullptr;
    rc = sqlite3_open_v2((fileUri(file) + "?immutable=1").c_str(), &raw,
                         SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    return Db(raw);
}

} // namespace platform::hive
