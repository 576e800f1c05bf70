#pragma once
// The registry as the program uses it. HKEY_CURRENT_USER is a SQLite hive under
// $XDG_CONFIG_HOME/ziruda/; HKEY_LOCAL_MACHINE holds only the logon-run key, realised as the
// desktop's system-wide autostart folder. Key and value names compare without regard to case;
// a key's values enumerate in creation order (overwriting keeps a value's place).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class RegRoot { CurrentUser, LocalMachine };

enum RegType : uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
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
std::string autostartFolderPath(); // first of $XDG_CONFIG_DIRS (default /etc/xdg) + /autostart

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
    // RegOpenKeyEx with KEY_ALL_ACCESS: never creates. The Run key opens only when the
    // autostart folder exists and this user may write it.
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
    explicit RegKey(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// A short English description of a status, for messages of the registry tool.
std::string describe(RegStatus status);

} // namespace platform
