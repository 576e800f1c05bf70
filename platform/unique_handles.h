// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// Handles of the operating system that close themselves: a file descriptor, a directory
// stream and a string the C library allocated. Each is move-only and closes what it holds when it
// goes out of scope.

#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <unistd.h>

namespace platform {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

namespace detail {
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
struct DirStreamCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
} // namespace detail

// An open directory stream (opendir, fdopendir); closedir on destruction.
using DirPtr = std::unique_ptr<DIR, detail::DirStreamCloser>;

// A string the C library allocated (realpath, getcwd); freed on destruction.
using MallocString = std::unique_ptr<char, detail::FreeDeleter>;

} // namespace platform
