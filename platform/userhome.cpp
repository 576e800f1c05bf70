// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "platform/userhome.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

bool isAbsolute(const char* path) {
    return path && path[0] == '/';
}

} // namespace

std::string passwordHomeFolder() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // The reentrant form: the worker thread may ask at the same time as the window.
    while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    return found && isAbsolute(found->pw_dir) ? std::string(found->pw_dir) : std::string();
}

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); isAbsolute(home))
        return home;
    // A session without HOME still has a password entry.
    return passwordHomeFolder();
}

std::string configHomeFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base = isAbsolute(config) ? std::string(config) : homeFolder() + "/.config";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base;
}

int createUserFolders(const std::string& folder) {
    if (folder.empty() || folder[0] != '/')
        return EINVAL;
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
        if (slash == std::string::npos)
            return 0;
    }
}

} // namespace platform
