// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "tools/regfile.h"

#include "platform/fdio.h"
#include "platform/unique_handles.h"
#include "tools/toolerror.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace regtool {

namespace {

using platform::UniqueFd;

[[noreturn]] void failFile(const std::string& what, const std::string& path, int error) {
    throw ToolError(what + " " + path + ": " + std::strerror(error));
}

} // namespace

std::string readWholeFile(const std::string& path) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        failFile("cannot read", path, errno);
    std::string content;
    if (const int error = platform::readToEnd(fd.get(), content); error != 0)
        failFile("cannot read", path, error);
    return content;
}

void writeFileAtomically(const std::string& path, std::string_view content, bool replace) {
    struct stat st;
    if (!replace && ::lstat(path.c_str(), &st) == 0)
        throw ToolError("file exists: " + path + " (use /y to replace it)");
    using Step = platform::AtomicWriteError::Step;
    const auto failed = platform::writeFileAtomically(path, content, {.replace = replace});
    if (!failed)
        return;
    if (failed->step == Step::Publish && failed->error == EEXIST)
        throw ToolError("file exists: " + path + " (use /y to replace it)");
    failFile(failed->step == Step::Create ? "cannot create" : "cannot write", path, failed->error);
}

} // namespace regtool
