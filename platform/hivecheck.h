// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The checks that keep a damaged or foreign file from being taken for the settings hive, and
// the lines that tell the user about it. None of them writes to the file or beside it.

#include "platform/hive.h"

#include <cstdint>
#include <string>

namespace platform::hive {

// Marks the file as ours, so that another program's database is never taken for a hive.
constexpr uint32_t kApplicationId = 0x5A495244; // "ZIRD"
constexpr int kSchemaVersion = 1;

// One line on standard error naming the file: it is damaged and was left alone, or it cannot
// be used at all.
void reportDamage(const std::string& file, const std::string& reason);
void reportUnusable(const std::string& file, const std::string& reason);

// What the check found: the hive is usable, is a fresh empty database, or is not usable.
enum class Check { Ours, Empty, Failed };

// Only reads: a damaged or foreign file must come out of this byte-for-byte unchanged.
Check checkDatabase(sqlite3* db, const std::string& file, RegStatus& status);

// Looks at the database header before the database library touches the file, so that a
// file that is plainly not a hive is refused without even a lock or a side file made for it.
bool headerRefused(const std::string& file, std::string& reason);
// Whether a journal beside the file would be thrown away by the database on opening though it
// is not one of its own.
bool hasForeignJournal(const std::string& file);
// Opens the hive read-only as an unchanging file: no lock, no journal looked at or touched.
Db openUntouched(const std::string& file, int& rc);

} // namespace platform::hive
