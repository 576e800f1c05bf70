// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "app/runtimefolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace app {

PrivateRuntimeFolder::PrivateRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime)
        return;
    const char* temp = std::getenv("TMPDIR");
    for (const std::string& base :
         {std::string(temp && *temp ? temp : "/tmp"), std::string("/tmp")}) {
        std::string pattern = base + "/ziruda-runtime-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        // mkdtemp makes it with mode 0700, as the toolkit wants a runtime folder.
        if (::mkdtemp(name.data())) {
            path_ = name.data();
            ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
            return;
        }
    }
}

void PrivateRuntimeFolder::remove() {
    if (path_.empty())
        return;
    ::unsetenv("XDG_RUNTIME_DIR");
    std::error_code ignored;
    // Only this process and root can write into it; a link inside is removed, never followed.
    std::filesystem::remove_all(path_, ignored);
    path_.clear();
}

} // namespace app
