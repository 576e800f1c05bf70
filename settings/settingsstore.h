#pragma once
// The program's persisted settings: the per-user key SettingsKey with its switches, drive
// check marks and the ToKill mask list, and the value ZIrudaBatch of the logon-run key.
// Nothing is cached: each object is one handle, opened by its constructor and closed by its
// destructor, and every section operation opens and closes a handle of its own.

#include "platform/registry.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

inline constexpr std::string_view SettingsKey = "Software\\VORK-Soft\\Ziruda";
inline constexpr std::string_view RunKeyPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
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
    // Empties target and appends every value name of the section in enumeration order (the
    // unnamed value as ""); leaves target as it was when the section cannot be opened.
    void listValueNames(std::string_view section, std::vector<std::string>& target) const;
    // Deletes the section's subkey with everything below it; failures are ignored.
    void eraseSection(std::string_view section);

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
// after the names that exist were read.
int readMaskList(const Settings& settings, std::vector<MaskEntry>& target);

// Writes the mask list afresh: erase ToKill, the count, then each mask in list order.
void writeMaskList(Settings& settings, const std::vector<MaskEntry>& masks);

// First start: when the stored count reads as 666 (no count at all), writes "2", "*.bak" and
// "*.tmp" checked. Any other count leaves the list alone.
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
