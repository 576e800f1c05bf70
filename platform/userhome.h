// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The folders that belong to the user running the program: the home folder and the
// configuration folder, as the environment and the password database name them.

#include <string>

namespace platform {

// The home folder from the password database entry of the effective user; "" when there is
// no such entry or it names no absolute folder.
std::string passwordHomeFolder();

// $HOME when it is an absolute path, otherwise passwordHomeFolder().
std::string homeFolder();

// $XDG_CONFIG_HOME when it is an absolute path, otherwise homeFolder() + "/.config"; without
// a trailing slash.
std::string configHomeFolder();

// Creates every missing folder of the absolute path `folder` with mode 0700, as the user's own
// configuration folders are made. Returns 0, or the errno of the step that failed.
int createUserFolders(const std::string& folder);

} // namespace platform
