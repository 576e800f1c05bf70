// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The per-user hive (HKEY_CURRENT_USER) as a SQLite database. Keys form a tree of rows; the
// root is the virtual key 0. Ids are never reused (AUTOINCREMENT), so a handle to a deleted
// key can tell that its key is gone even when one of the same name was made again, and the
// values of a re-created key start a fresh creation order.
//
// A file that cannot be opened or fails the check is never written, moved or deleted, nor is
// the journal beside it: the caller gets ERROR_BADDB and one line on standard error names the
// file and the reason.

#include "platform/registry.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace platform::hive {

using KeyId = int64_t;
constexpr KeyId kRootKey = 0;

struct DbCloser {
    void operator()(sqlite3* db) const;
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

// A key found or made by a path walk, with its name as first created.
struct KeyRef {
    KeyId id = kRootKey;
    std::string path; // "Software\VORK-Soft\Ziruda"; "" for the root
};

class Statements;

// One connection to the hive file. Its operations are serialised by a mutex so that subkeys
// opened from one handle may share it; separate handles use separate connections, and the
// database's own locking (with a busy timeout) orders them across threads and processes.
// Each operation is one transaction, or one step of a batch (see RegTransaction).
class Hive {
public:
    // Opens the hive at `file`, creating its folder (0700) and the database when missing, and
    // checks it before anything is written.
    static RegStatus open(const std::string& file, std::shared_ptr<Hive>& out);
    ~Hive();
    Hive(const Hive&) = delete;
    Hive& operator=(const Hive&) = delete;

    // Walks `names` below `from`; with `create` missing keys are made, all in one transaction.
    RegStatus findKey(const KeyRef& from, const std::vector<std::string_view>& names, bool create,
                      KeyRef& out);
    // Deletes the key and everything below it (not the root).
    RegStatus deleteKey(KeyId key);

    RegStatus queryValue(KeyId key, std::string_view name, RegValue& out);
    RegStatus setValue(KeyId key, std::string_view name, uint32_t type,
                       std::span<const uint8_t> data);
    RegStatus deleteValue(KeyId key, std::string_view name);
    RegStatus enumValue(KeyId key, uint32_t index, RegValue& out);
    RegStatus values(KeyId key, std::vector<RegValue>& out);
    RegStatus counts(KeyId key, uint32_t* subKeys, uint32_t* valueCount);
    RegStatus enumKey(KeyId key, uint32_t index, std::string& name);

    // Opens one transaction around the operations that follow, up to endBatch. The calling
    // thread keeps the connection to itself meanwhile and must be the one that ends it.
    RegStatus beginBatch();
    // Commits (or rolls back) the batch; a commit of a batch that lost a step answers
    // ERROR_CANTWRITE and keeps nothing of it.
    RegStatus endBatch(bool commit);

    const std::string& file() const { return file_; }

private:
    Hive(Db db, std::string file);
    template <typename Body> RegStatus run(KeyId key, bool write, Body body);

    Db db_;
    std::unique_ptr<Statements> statements_; // of db_, so finalised before it closes
    std::string file_;
    std::recursive_mutex mutex_; // recursive: a batch holds it across its operations
    bool batch_ = false;
    bool batchBroken_ = false; // the database dropped the batch's transaction after a failure
};

} // namespace platform::hive
