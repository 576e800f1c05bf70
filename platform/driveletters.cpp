// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "platform/driveletters.h"

#include <vector>

namespace platform {

RememberedLetters::RememberedLetters() {
    open_ = RegKey::create(RegRoot::CurrentUser, DriveLetterKey, key_) == ERROR_SUCCESS;
    std::vector<RegValue> values;
    if (!open_ || key_.values(values) != ERROR_SUCCESS)
        return;
    for (const auto& value : values) {
        if (value.name.size() != 1 || value.type != REG_SZ)
            continue;
        char letter = value.name[0];
        if (letter >= 'a' && letter <= 'z')
            letter = static_cast<char>(letter - 'a' + 'A');
        if (letter < 'A' || letter > 'Z')
            continue;
        std::string text(value.data.begin(), value.data.end());
        while (!text.empty() && text.back() == '\0')
            text.pop_back();
        letters_[letter] = text;
    }
}

void RememberedLetters::remember(char letter, const std::string& mountPoint) {
    if (open_)
        key_.setString(std::string(1, letter), mountPoint);
}

} // namespace platform
