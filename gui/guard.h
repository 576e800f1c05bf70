// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The one way a window's handler that can fail is run. Qt does not let an exception pass
// through its event dispatch, so an error that ends a handler is caught here and shown as the
// application's general error handler shows one: its text in a plain message box. The program
// then runs on.

#include "core/messageboxes.h"

#include <functional>

namespace ui {

// Runs `handler`; an error that ends it is shown in `boxes` and goes no further.
void runGuarded(MessageBoxes& boxes, const std::function<void()>& handler) noexcept;

// A slot for connect() that runs `object`'s `handler` through runGuarded.
template <typename T> auto guardedSlot(MessageBoxes& boxes, T* object, void (T::*handler)()) {
    return [&boxes, object, handler] {
        runGuarded(boxes, [object, handler] { (object->*handler)(); });
    };
}

} // namespace ui
