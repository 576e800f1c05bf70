// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "gui/guard.h"

#include <exception>

namespace ui {

void runGuarded(MessageBoxes& boxes, const std::function<void()>& handler) noexcept {
    try {
        handler();
    } catch (const std::exception& error) {
        boxes.message(QString::fromUtf8(error.what()));
    }
}

} // namespace ui
