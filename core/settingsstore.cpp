// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "core/settingsstore.h"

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
    const auto end = std::find(value.data.begin(), value.data.end(), uint8_t{0});
    return std::string(value.data.begin(), end);
}

// Signed decimal text as "%d" writes it ("+" tolerated); anything else is not a number.
bool parseInteger(const std::string& text, int& out) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-')
        ++first;
    const auto [end, error] = std::from_chars(first, last, out);
    return error == std::errc() && end == last && first != last;
}

} // namespace

ListIndexError::ListIndexError(int index)
    : std::out_of_range("List index out of bounds (" + std::to_string(index) + ")") {}

Settings::Settings() {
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
    if (key_.openSubKey(section, sectionKey) != platform::ERROR_SUCCESS)
        return defaultValue;
    RegValue value;
    if (sectionKey.queryValue(name, value) != platform::ERROR_SUCCESS)
        return defaultValue;
    if (!isText(value))
        invalidType(name);
    int result = 0;
    return parseInteger(textOf(value), result) ? result : defaultValue;
}

bool Settings::readBool(std::string_view section, std::string_view name, bool defaultValue) const {
    return readInteger(section, name, defaultValue ? 1 : 0) != 0;
}

void Settings::writeInteger(std::string_view section, std::string_view name, int value) {
    writeText(section, name, std::to_string(value));
}

std::string Settings::readText(std::string_view section, std::string_view name) const {
    RegKey sectionKey;
    if (key_.openSubKey(section, sectionKey) != platform::ERROR_SUCCESS)
        return {};
    RegValue value;
    if (sectionKey.queryValue(name, value) != platform::ERROR_SUCCESS)
        return {};
    if (!isText(value))
        invalidType(name);
    return textOf(value);
}

void Settings::writeText(std::string_view section, std::string_view name, std::string_view text) {
    RegKey sectionKey;
    if (key_.createSubKey(section, sectionKey) != platform::ERROR_SUCCESS)
        throw SettingsError("Failed to create key " + std::string(section));
    if (sectionKey.setString(name, text) != platform::ERROR_SUCCESS)
        cannotSet(name);
}

void Settings::writeBool(std::string_view section, std::string_view name, bool value) {
    writeInteger(section, name, value ? 1 : 0);
}

void Settings::listValueNames(std::string_view section, std::vector<std::string>& target) const {
    RegKey sectionKey;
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

void SettingsBatch::writeBool(std::string_view section, std::string_view name, bool value) {
    writeInteger(section, name, value ? 1 : 0);
}

void SettingsBatch::writeInteger(std::string_view section, std::string_view name, int value) {
    writeText(section, name, std::to_string(value));
}

void SettingsBatch::writeText(std::string_view section, std::string_view name,
                              std::string_view text) {
    writes_.push_back({false, std::string(section), std::string(name), std::string(text)});
}

void SettingsBatch::eraseSection(std::string_view section) {
    writes_.push_back({true, std::string(section), {}, {}});
}

void Settings::commit(const SettingsBatch& batch) {
    // An erasure has no error of its own; a batch that cannot be made at all reports the write
    // that stands first (or, when the commit fails, last) among the others.
    const auto failed = [&batch](bool first) {
        std::vector<const SettingsBatch::Write*> writes;
        for (const auto& write : batch.writes_)
            if (!write.erase)
                writes.push_back(&write);
        if (!writes.empty())
            cannotSet((first ? writes.front() : writes.back())->name);
    };
    if (batch.empty())
        return;
    platform::RegTransaction transaction;
    if (platform::RegTransaction::begin(key_, transaction) != platform::ERROR_SUCCESS)
        return failed(true);
    for (const auto& write : batch.writes_) {
        if (write.erase)
            eraseSection(write.section);
        else
            writeText(write.section, write.name, write.text);
    }
    if (transaction.commit() != platform::ERROR_SUCCESS)
        failed(false);
}

int readMaskList(const Settings& settings, std::vector<MaskEntry>& target,
                 std::vector<std::exception_ptr>& errors) {
    // The count is an 8-bit quantity for every reader: at most 255 masks, and 256 reads as none.
    constexpr int MaxMasks = 255;
    int count = -1;
    try {
        count = settings.readInteger(MaskSection, "", 0) & 0xFF;
    } catch (const SettingsError&) {
        errors.push_back(std::current_exception());
    }
    if (count == 0)
        return 0;
    std::vector<std::string> names;
    settings.listValueNames(MaskSection, names);
    // The first value is the count itself, created before any mask in a fresh section.
    if (!names.empty())
        names.erase(names.begin());
    if (count < 0)
        count = std::min(static_cast<int>(names.size()), MaxMasks);
    target.clear();
    for (auto& name : names)
        target.push_back({std::move(name), false});
    const int present = std::min(count, static_cast<int>(target.size()));
    for (int i = 0; i < present; ++i) {
        try {
            target[i].checked = settings.readBool(MaskSection, target[i].mask, false);
        } catch (const SettingsError&) {
            errors.push_back(std::current_exception());
        }
    }
    if (present < count)
        errors.push_back(std::make_exception_ptr(ListIndexError(present)));
    return count;
}

int readMaskList(const Settings& settings, std::vector<MaskEntry>& target) {
    std::vector<std::exception_ptr> errors;
    const int count = readMaskList(settings, target, errors);
    if (!errors.empty())
        std::rethrow_exception(errors.front());
    return count;
}

void writeMaskList(SettingsBatch& batch, const std::vector<MaskEntry>& masks) {
    batch.eraseSection(MaskSection);
    batch.writeInteger(MaskSection, "", static_cast<int>(masks.size()));
    for (const auto& entry : masks)
        batch.writeBool(MaskSection, entry.mask, entry.checked);
}

void writeMaskList(Settings& settings, const std::vector<MaskEntry>& masks) {
    SettingsBatch batch;
    writeMaskList(batch, masks);
    settings.commit(batch);
}

void writeFirstRunDefaults(Settings& settings) {
    constexpr int NoMaskList = 666;
    if (settings.readInteger(MaskSection, "", NoMaskList) != NoMaskList)
        return;
    // One transaction: a start cut short must not leave a count without its masks.
    SettingsBatch defaults;
    defaults.writeInteger(MaskSection, "", 2);
    defaults.writeBool(MaskSection, "*.bak", true);
    defaults.writeBool(MaskSection, "*.tmp", true);
    settings.commit(defaults);
}

RunKey::RunKey() {
    RegKey::open(platform::RegRoot::LocalMachine, platform::RunKeyPath, key_);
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
    if (!key_.isOpen() || key_.setString(name, text) != platform::ERROR_SUCCESS)
        cannotSet(name);
}

void RunKey::deleteValue(std::string_view name) {
    if (key_.isOpen())
        key_.deleteValue(name);
}

} // namespace settings
