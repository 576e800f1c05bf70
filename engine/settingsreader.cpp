// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "engine/settingsreader.h"

namespace scan {

settings::Settings& StoreSettings::store() {
    if (!store_)
        store_.emplace();
    return *store_;
}

bool StoreSettings::readBool(std::string_view name, bool defaultValue) {
    return store().readBool("", name, defaultValue);
}

int StoreSettings::readMaskList(std::vector<settings::MaskEntry>& target) {
    return settings::readMaskList(store(), target);
}

void StoreSettings::close() noexcept {
    store_.reset();
}

} // namespace scan
