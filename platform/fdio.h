// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// Reading and writing whole buffers through a file descriptor, a signal's interruption retried,
// and writing a file whole or not at all.

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

// read(2), retried while a signal interrupts it.
ssize_t readRetrying(int fd, void* buffer, size_t size);

// Appends everything up to the end of the file to `out`. 0, or the error number of the read that
// failed (what came before it stays appended).
int readToEnd(int fd, std::string& out);

// Writes all of `content`. 0, or the error number (EIO when a write makes no progress).
int writeAll(int fd, std::string_view content);

// How writeFileAtomically puts the file in place.
struct AtomicWrite {
    bool replace = true;          // false: an existing file is never overwritten, not even one
                                  // a racing writer made meanwhile (the step is Publish, EEXIST)
    std::optional<mode_t> mode{}; // exactly this mode; else 0666 less the umask, as any new file
};

// Where a writeFileAtomically failed, with the error number.
struct AtomicWriteError {
    enum class Step { Create, Write, Flush, Publish } step;
    int error;
};

// Writes a temporary file beside `path`, flushes it to the disk and renames it into place, so a
// reader never sees half a file and a failure leaves any old file as it was. The folder is
// flushed too, so that the rename itself survives a crash. nullopt on success.
std::optional<AtomicWriteError>
writeFileAtomically(const std::string& path, std::string_view content, const AtomicWrite& how = {});

} // namespace platform
