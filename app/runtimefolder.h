// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// Without XDG_RUNTIME_DIR (cron, su, a service outside a session) the toolkit makes
// "runtime-<user>" in the temporary folder while it starts, leaves it there and warns about it.
// The application object is made with a private runtime folder instead, which goes again as
// soon as the object exists: nothing of the start-up stays in the folder that "-T" empties.

#include <string>

namespace app {

class PrivateRuntimeFolder {
public:
    // Makes a fresh folder, readable by this user only, in $TMPDIR (else /tmp) and names it in
    // XDG_RUNTIME_DIR, when XDG_RUNTIME_DIR is unset or empty; otherwise does nothing.
    PrivateRuntimeFolder();
    ~PrivateRuntimeFolder() { remove(); }
    PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
    PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;

    // Removes the folder with whatever was put in it and unsets XDG_RUNTIME_DIR again.
    void remove();
    // The folder made; empty when none was needed or none could be made.
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace app
