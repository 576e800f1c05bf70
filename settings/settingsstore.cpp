/*
 * Reads and writes the program's settings as string values under one registry key for the current
 * user, plus values of a Run key under the local machine. Integers and flags are stored as decimal
 * text; a missing section or value yields the default, while a value of non-string type throws
 * SettingsError. The mask list lives in its own section: its unnamed value holds the count and
 * each mask is a flag named by the mask. readMaskList relies on writeMaskList writing the count
 * before the masks.
 */
#include "settings/settingsstore.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace settings {

using platform::RegKey;
using platform::RegStatus;
using platform::RegValue;

namespace {

std::string quoted(std::string_view name) {
    return "'" + std::string(name) + "'";
}

[[noreturn]] void invalidType(std::string_view name) {
    throw SettingsError("Invalid data type for " + quoted(name));
}

[[noreturn]] void cannotSet(std::string_view name) {
    throw SettingsError("Failed to set data for " + quoted(name));
}

bool isText(const RegValue& value) {
    return value.type == platform::REG_SZ || value.type == platform::REG_EXPAND_SZ;
}

// The text of a string value: its bytes up to the first zero byte.
std::string textOf(const RegValue& value) {
    // Stops at the first zero byte, or at the end when there is none.
    const auto end = std::find(value.data.begin(), value.data.end(), uint8_t{0});
    return std::string(value.data.begin(), end);
}

// Signed decimal text as "%d" writes it ("+" tolerated); anything else is not a number.
bool parseInteger(const std::string& text, int& out) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // A leading "+" is skipped only when something other than "-" follows: "+5" reads 5, while "+"
    // alone and "+-5" are left for from_chars to reject.
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-')
        ++first;
    const auto [end, error] = std::from_chars(first, last, out);
    // Trailing text ("12x"), empty text and values that overflow int all fail.
    return error == std::errc() && end == last && first != last;
}

} // namespace

ListIndexError::ListIndexError(int index)
    : std::out_of_range("List index out of bounds (" + std::to_string(index) + ")") {}

Settings::Settings() {
    // A key that cannot be created or opened makes the object unusable, so construction throws.
    if (RegKey::create(platform::RegRoot::CurrentUser, SettingsKey, key_) !=
        platform::ERROR_SUCCESS)
        throw SettingsError("Failed to create key " + std::string(SettingsKey));
}

Settings::~Settings() = default;

void Settings::close() {
    key_.close();
}

int Settings::readInteger(std::string_view section, std::string_view name, int defaultValue) const {
    RegKey sectionKey;
    // A missing section or value gives the default; only a present value of the wrong type throws.
    if (key_.openSubKey(section, sectionKey) != platform::ERROR_SUCCESS)
        return defaultValue;
    RegValue value;
    if (sectionKey.queryValue(name, value) != platform::ERROR_SUCCESS)
        return defaultValue;
    if (!isText(value))
        invalidType(name);
    int result = 0;
    // Text that is not a whole number also gives the default instead of an error.
    return parseInteger(textOf(value), result) ? result : defaultValue;
}

bool Settings::readBool(std::string_view section, std::string_view name, bool defaultValue) const {
    // Any nonzero number reads as true, so a stored "2" is on.
    return readInteger(section, name, defaultValue ? 1 : 0) != 0;
}

void Settings::writeInteger(std::string_view section, std::string_view name, int value) {
    RegKey sectionKey;
    if (key_.createSubKey(section, sectionKey) != platform::ERROR_SUCCESS)
        throw SettingsError("Failed to create key " + std::string(section));
    // Values are written as decimal text, which readInteger then parses back.
    if (sectionKey.setString(name, std::to_string(value)) != platform::ERROR_SUCCESS)
        cannotSet(name);
}

void Settings::writeBool(std::string_view section, std::string_view name, bool value) {
    writeInteger(section, name, value ? 1 : 0);
}

void Settings::listValueNames(std::string_view section, std::vector<std::string>& target) const {
    RegKey sectionKey;
    // When the section cannot be opened, target keeps whatever it held before.
    if (key_.openSubKey(section, sectionKey) != platform::ERROR_SUCCESS)
        return;
    std::vector<RegValue> values;
    sectionKey.values(values);
    target.clear();
    for (auto& value : values)
        target.push_back(std::move(value.name));
}

void Settings::eraseSection(std::string_view section) {
    // The settings key itself is never a section to erase.
    if (section.empty())
        return;
    key_.deleteSubKey(section);
}

int readMaskList(const Settings& settings, std::vector<MaskEntry>& target) {
    // The count is an 8-bit quantity for every reader: at most 255 masks, and 256 reads as none.
    const int count = settings.readInteger(MaskSection, "", 0) & 0xFF;
    if (count == 0)
        return 0;
    std::vector<std::string> names;
    settings.listValueNames(MaskSection, names);
    // The first value is the count itself, created before any mask in a fresh section.
    if (!names.empty())
        names.erase(names.begin());
    target.clear();
    for (auto& name : names)
        target.push_back({std::move(name), false});
    for (int i = 0; i < count; ++i) {
        // A count larger than the number of masks listed throws at the first missing index; masks
        // beyond the count are kept in target but not read.
        if (i >= static_cast<int>(target.size()))
            throw ListIndexError(i);
        target[i].checked = settings.readBool(MaskSection, target[i].mask, false);
    }
    return count;
}

void writeMaskList(Settings& settings, const std::vector<MaskEntry>& masks) {
    settings.eraseSection(MaskSection);
    // Written right after erasing the section, so the count is its first value.
    settings.writeInteger(MaskSection, "", static_cast<int>(masks.size()));
    for (const auto& entry : masks)
        settings.writeBool(MaskSection, entry.mask, entry.checked);
}

void writeFirstRunDefaults(Settings& settings) {
    constexpr int NoMaskList = 666;
    // A section without a count returns the sentinel, and only then are the two default masks
    // written, both checked.
    if (settings.readInteger(MaskSection, "", NoMaskList) != NoMaskList)
        return;
    settings.writeInteger(MaskSection, "", 2);
    settings.writeBool(MaskSection, "*.bak", true);
    settings.writeBool(MaskSection, "*.tmp", true);
}

RunKey::RunKey() {
    // An open failure is not thrown here; readText then returns empty text, deleteValue does
    // nothing and writeText throws.
    RegKey::open(platform::RegRoot::LocalMachine, RunKeyPath, key_);
}

RunKey::~RunKey() = default;

void RunKey::close() {
    key_.close();
}

std::string RunKey::readText(std::string_view name) const {
    if (!key_.isOpen())
        return {};
    RegValue value;
    if (key_.queryValue(name, value) != platform::ERROR_SUCCESS)
        return {};
    if (!isText(value))
        invalidType(name);
    return textOf(value);
}

void RunKey::writeText(std::string_view name, std::string_view text) {
    // Fails when the key is not open as well as when the write itself fails.
    if (!key_.isOpen() || key_.setString(name, text) != platform::ERROR_SUCCESS)
        cannotSet(name);
}

void RunKey::deleteValue(std::string_view name) {
    if (key_.isOpen())
        key_.deleteValue(name);
}

} // namespace settings
