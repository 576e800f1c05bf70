// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "platform/journalfile.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Reads exactly `size` bytes at `offset`; false on an error or an early end.
bool readAt(int fd, char* buffer, size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t got = ::pread(fd, buffer, size, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        buffer += got;
        size -= static_cast<size_t>(got);
        offset += got;
    }
    return true;
}

} // namespace

int cutTornLastLine(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return errno;
    off_t end = info.st_size;
    if (end == 0)
        return 0;
    constexpr size_t Chunk = 64 * 1024;
    std::vector<char> buffer(Chunk);
    bool last = true;
    while (end > 0) {
        const size_t size = std::min<off_t>(end, Chunk);
        const off_t start = end - static_cast<off_t>(size);
        if (!readAt(fd, buffer.data(), size, start))
            return errno ? errno : EIO;
        if (last && buffer[size - 1] == '\n')
            return 0;
        last = false;
        const auto found = std::find(std::make_reverse_iterator(buffer.begin() + size),
                                     std::make_reverse_iterator(buffer.begin()), '\n');
        if (found != std::make_reverse_iterator(buffer.begin())) {
            end = start + static_cast<off_t>(found.base() - buffer.begin());
            break;
        }
        end = start;
    }
    return ::ftruncate(fd, end) == 0 ? 0 : errno;
}

int appendWholeLines(int fd, std::string_view lines) {
    size_t done = 0;
    while (done < lines.size()) {
        const ssize_t written = ::write(fd, lines.data() + done, lines.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written > 0) {
            done += static_cast<size_t>(written);
            continue;
        }
        const int error = written < 0 ? errno : EIO;
        // Whole lines already written stay; the written part of the torn one goes. Under
        // O_APPEND the offset is the end of this process's last write.
        const size_t lastBreak = lines.substr(0, done).rfind('\n');
        const size_t torn = lastBreak == std::string_view::npos ? done : done - lastBreak - 1;
        if (torn > 0) {
            const off_t end = ::lseek(fd, 0, SEEK_CUR);
            // When even this fails, the next run finds the torn line and repairs it.
            if (end >= static_cast<off_t>(torn) &&
                ::ftruncate(fd, end - static_cast<off_t>(torn)) != 0) {
            }
        }
        return error;
    }
    return 0;
}

} // namespace platform
