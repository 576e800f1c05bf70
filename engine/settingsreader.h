// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// What a pass and a purge read of the settings, handed to them by the window or the batch run:
// the program's switches and the mask list. The store stands behind it in the program; a test
// hands in values of its own and needs no hive.

#include "core/settingsstore.h"

#include <optional>
#include <string_view>
#include <vector>

namespace scan {

class SettingsReader {
public:
    virtual ~SettingsReader() = default;
    // A switch of the program's key. Throws settings::SettingsError when the store fails.
    virtual bool readBool(std::string_view name, bool defaultValue) = 0;
    // The mask list, as settings::readMaskList reads it (and throws).
    virtual int readMaskList(std::vector<settings::MaskEntry>& target) = 0;
    // Reading is over for now: the store is let go until the next read.
    virtual void close() noexcept = 0;
};

// The settings store. It is opened by the first read after construction or close(), on the
// thread that reads, and stays open until close().
class StoreSettings : public SettingsReader {
public:
    bool readBool(std::string_view name, bool defaultValue) override;
    int readMaskList(std::vector<settings::MaskEntry>& target) override;
    void close() noexcept override;

private:
    settings::Settings& store();
    std::optional<settings::Settings> store_;
};

// Closes a reader when the scope ends, however it ends.
class SettingsReadScope {
public:
    explicit SettingsReadScope(SettingsReader& reader) : reader_(reader) {}
    ~SettingsReadScope() { reader_.close(); }
    SettingsReadScope(const SettingsReadScope&) = delete;
    SettingsReadScope& operator=(const SettingsReadScope&) = delete;

private:
    SettingsReader& reader_;
};

} // namespace scan
