// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The registry as the program uses it. HKEY_CURRENT_USER is a SQLite hive under
// $XDG_CONFIG_HOME/ziruda/; HKEY_LOCAL_MACHINE holds only the logon-run key, realised as the
// user's own autostart folder. Key and value names compare without regard to case; a key's
// values enumerate in creation order (overwriting keeps a value's place).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class RegRoot { CurrentUser, LocalMachine };

// The logon-run key under HKEY_LOCAL_MACHINE, the one key that root holds.
inline constexpr std::string_view RunKeyPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

enum RegType : uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7, // strings, each ended by a zero, then one more zero
    REG_QWORD = 11,
};

// Win32 error codes, as the registry functions answer them.
enum RegStatus : long {
    ERROR_SUCCESS = 0,
    ERROR_FILE_NOT_FOUND = 2,     // no such key or value
    ERROR_ACCESS_DENIED = 5,      // the store may not be written, or the key may not be made
    ERROR_INVALID_PARAMETER = 87, // a malformed key or value name
    ERROR_NO_MORE_ITEMS = 259,    // enumeration index past the end
    ERROR_BADDB = 1009,           // the hive cannot be opened or is damaged (left untouched)
    ERROR_KEY_DELETED = 1018,     // the handle's key was deleted meanwhile
    ERROR_CANTWRITE = 1013,       // a write failed for another reason (disk full, I/O error)
};

struct RegValue {
    std::string name; // "" is the unnamed (default) value
    uint32_t type = REG_NONE;
    std::vector<uint8_t> data;
};

// The hive file and the autostart folder, as the environment names them now.
std::string hiveFilePath();        // $XDG_CONFIG_HOME/ziruda/registry.db, default ~/.config/...
std::string autostartFolderPath(); // $XDG_CONFIG_HOME/autostart, default ~/.config/autostart

class RegTransaction;

// One open key (RegCloseKey on destruction). Move-only. A default-constructed key is unopened
// and answers ERROR_INVALID_PARAMETER to everything.
class RegKey {
public:
    RegKey();
    ~RegKey();
    RegKey(RegKey&&) noexcept;
    RegKey& operator=(RegKey&&) noexcept;
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;

    // RegCreateKeyEx with KEY_ALL_ACCESS: opens the key, creating it and missing parents.
    // Under HKEY_LOCAL_MACHINE only the Run key exists and it is never created.
    static RegStatus create(RegRoot root, std::string_view path, RegKey& out);
    // RegOpenKeyEx with KEY_ALL_ACCESS: never creates. The Run key opens unless its folder
    // exists and this user may not write it; a missing folder is made at the first write.
    static RegStatus open(RegRoot root, std::string_view path, RegKey& out);

    RegStatus createSubKey(std::string_view path, RegKey& out) const;
    RegStatus openSubKey(std::string_view path, RegKey& out) const;

    RegStatus queryValue(std::string_view name, RegValue& out) const;
    RegStatus setValue(std::string_view name, uint32_t type, std::span<const uint8_t> data);
    // Convenience: a REG_SZ value holding the text and one terminating zero byte.
    RegStatus setString(std::string_view name, std::string_view text);
    RegStatus enumValue(uint32_t index, RegValue& out) const; // creation order
    RegStatus values(std::vector<RegValue>& out) const;       // all of them, creation order
    RegStatus queryInfo(uint32_t* subKeyCount, uint32_t* valueCount) const;
    RegStatus enumKey(uint32_t index, std::string& name) const; // subkeys, sorted by name
    RegStatus deleteSubKey(std::string_view path);              // with its whole subtree
    RegStatus deleteValue(std::string_view name);

    bool isOpen() const;
    // "HKEY_CURRENT_USER\Software\..." with each name as it was first created.
    std::string fullName() const;
    void close();

    struct Impl;

private:
    friend class RegTransaction;
    explicit RegKey(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Several changes of the per-user hive as one transaction: from begin() to commit(), every
// change made on this thread through the key given to begin(), or through a subkey opened from
// it (createSubKey, openSubKey), reaches the store together with the others or not at all.
// A failed change inside leaves the transaction usable when the store could undo just that
// change; when it could not, every later change and the commit answer ERROR_CANTWRITE. Ending
// without commit() rolls everything back. Writers through other handles wait for the end (up to
// the store's busy timeout); their readers see the state before it. Keys opened anew
// with RegKey::create or RegKey::open use their own connection and do not take part; the Run
// key cannot take part at all (ERROR_INVALID_PARAMETER). Move-only.
class RegTransaction {
public:
    RegTransaction();
    ~RegTransaction();
    RegTransaction(RegTransaction&&) noexcept;
    RegTransaction& operator=(RegTransaction&&) noexcept;
    RegTransaction(const RegTransaction&) = delete;
    RegTransaction& operator=(const RegTransaction&) = delete;

    static RegStatus begin(const RegKey& key, RegTransaction& out);
    RegStatus commit();
    // Undoes every change made since begin(); nothing happens when none is open.
    void rollback();
    bool isActive() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

// A short English description of a status, for messages of the registry tool.
std::string describe(RegStatus status);

} // namespace platform
