// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The window module (the windows, the toolkit's GUI libraries and all that draws), loaded only
// by a run that needs a window, so that a batch run without a display maps none of it. It is
// found by the program's own location, never by a search path from the environment.

#include "app/windowentry.h"

#include <memory>
#include <string>

namespace app {

// The module's file name, beside the program in the build tree.
inline constexpr const char WindowModuleName[] = "ziruda-window.so";

// Where the module of the program in `programFolder` lies: beside it when it is there (the
// build tree), else at the installed place, `installedFolder` relative to `programFolder`.
std::string windowModulePath(const std::string& programFolder, const std::string& installedFolder);

class WindowModule {
public:
    // Loads the module of the running program; on failure entry() is null and error() says
    // what failed, naming the file.
    WindowModule();

    WindowMain entry() const { return entry_; }
    const std::string& error() const { return error_; }

private:
    struct Closer {
        void operator()(void* handle) const;
    };
    std::unique_ptr<void, Closer> handle_;
    WindowMain entry_ = nullptr;
    std::string error_;
};

} // namespace app
