// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The program's persisted settings: the per-user key SettingsKey with its switches, drive
// check marks and the ToKill mask list, and the value ZIrudaBatch of the logon-run key
// (platform::RunKeyPath). Nothing is cached: each object is one handle, opened by its
// constructor and closed by its destructor, and every section operation opens and closes a
// handle of its own. Writes that belong together go through a SettingsBatch, so that they
// reach the store as one transaction or not at all.

#include "platform/registry.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

inline constexpr std::string_view SettingsKey = "Software\\VORK-Soft\\Ziruda";
inline constexpr std::string_view MaskSection = "ToKill";
inline constexpr std::string_view BatchValueName = "ZIrudaBatch";

// The one error type of the store; what() is the exact text the user sees.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A list operation that addressed an item that is not there ("List index out of bounds (%d)").
class ListIndexError : public std::out_of_range {
public:
    explicit ListIndexError(int index);
};

class Settings;

// Writes collected to be made as one: Settings::commit applies them, in the order given, in
// one transaction of the store.
class SettingsBatch {
public:
    void writeBool(std::string_view section, std::string_view name, bool value);
    void writeInteger(std::string_view section, std::string_view name, int value);
    void writeText(std::string_view section, std::string_view name, std::string_view text);
    void eraseSection(std::string_view section);
    bool empty() const { return writes_.empty(); }

private:
    friend class Settings;
    struct Write {
        bool erase = false; // eraseSection; otherwise writeText
        std::string section;
        std::string name;
        std::string text;
    };
    std::vector<Write> writes_;
};

// An open handle to SettingsKey (created with missing parents when absent).
class Settings {
public:
    Settings(); // throws SettingsError "Failed to create key Software\VORK-Soft\Ziruda"
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Section "" is SettingsKey itself, any other section its subkey of that name.
    bool readBool(std::string_view section, std::string_view name, bool defaultValue) const;
    int readInteger(std::string_view section, std::string_view name, int defaultValue) const;
    void writeBool(std::string_view section, std::string_view name, bool value);
    void writeInteger(std::string_view section, std::string_view name, int value);
    // A text value; "" when it is missing or the section cannot be opened.
    std::string readText(std::string_view section, std::string_view name) const;
    void writeText(std::string_view section, std::string_view name, std::string_view text);
    // Empties target and appends every value name of the section in enumeration order (the
    // unnamed value as ""); leaves target as it was when the section cannot be opened.
    void listValueNames(std::string_view section, std::vector<std::string>& target) const;
    // Deletes the section's subkey with everything below it; failures are ignored.
    void eraseSection(std::string_view section);

    // Makes every write of the batch, or none: the first write that fails raises its own
    // error ("Failed to create key %s", "Failed to set data for '%s'") and the store keeps what
    // it held before; a commit that fails raises the error of the batch's last write.
    void commit(const SettingsBatch& batch);

    void close();

private:
    platform::RegKey key_;
};

struct MaskEntry {
    std::string mask;
    bool checked = false;
};

// Reads the mask list. Returns the stored count n (its low 8 bits: at most 255 masks). When n is 0
// the target is left untouched. Otherwise target becomes every name of ToKill but the first, each
// with its check mark for the first n; a count larger than the names present raises ListIndexError
// after the names that exist were read. Any other error of a value is raised once the list has
// been read as far as it goes.
int readMaskList(const Settings& settings, std::vector<MaskEntry>& target);

// The same, but each value on its own, for a reader that shows what it can: the errors met are
// handed back in `errors`, each value that failed counts as its default (unchecked), a count
// that cannot be read takes every mask present, and a count larger than the masks present takes
// those present. Returns the count it went by.
int readMaskList(const Settings& settings, std::vector<MaskEntry>& target,
                 std::vector<std::exception_ptr>& errors);

// Writes the mask list afresh: erase ToKill, the count, then each mask in list order.
void writeMaskList(SettingsBatch& batch, const std::vector<MaskEntry>& masks);
// The same as one transaction of its own.
void writeMaskList(Settings& settings, const std::vector<MaskEntry>& masks);

// First start: when the stored count reads as 666 (no count at all), writes "2", "*.bak" and
// "*.tmp" checked, as one transaction. Any other count leaves the list alone.
void writeFirstRunDefaults(Settings& settings);

// The logon-run key, opened without creating it; it may stay unopened.
class RunKey {
public:
    RunKey();
    ~RunKey();
    RunKey(const RunKey&) = delete;
    RunKey& operator=(const RunKey&) = delete;

    bool isOpen() const { return key_.isOpen(); }
    std::string readText(std::string_view name) const;            // "" when unopened or missing
    void writeText(std::string_view name, std::string_view text); // "Failed to set data for '%s'"
    void deleteValue(std::string_view name);                      // failures ignored
    void close();

private:
    platform::RegKey key_;
};

} // namespace settings
