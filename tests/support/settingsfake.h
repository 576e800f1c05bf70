// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// Settings handed to the engine by a test: values held in memory, and a record of what was read
// in which order, with no store behind them.

#include "engine/settingsreader.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

class FixedSettings : public scan::SettingsReader {
public:
    std::map<std::string, bool, std::less<>> switches;
    std::vector<settings::MaskEntry> masks;
    // Every read in order: a switch by its name, the mask list as "ToKill"; "close" for close().
    std::vector<std::string> log;
    // Runs before each read, as a failing store would (it may throw).
    std::function<void(std::string_view)> beforeRead;

    bool readBool(std::string_view name, bool defaultValue) override {
        read(name);
        const auto found = switches.find(name);
        return found == switches.end() ? defaultValue : found->second;
    }
    int readMaskList(std::vector<settings::MaskEntry>& target) override {
        read("ToKill");
        if (!masks.empty())
            target = masks;
        return static_cast<int>(masks.size());
    }
    void close() noexcept override { log.emplace_back("close"); }

private:
    void read(std::string_view what) {
        log.emplace_back(what);
        if (beforeRead)
            beforeRead(what);
    }
};

} // namespace testsupport
