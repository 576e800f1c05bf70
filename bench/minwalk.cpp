// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// The floor for the pass: the least one thread has to do to find, and optionally delete, the
// files of a tree whose names match a few masks. Each folder is read with getdents64 into one
// buffer and opened from its parent's descriptor; the kind comes from d_type (an inode is
// looked at only when the folder gives no kind, and for a hit, whose size is counted); names
// are matched in place, ASCII case folded, with "*" and "?". No links are followed and no
// other check is made before a hit is unlinked: this is what the program's own safety checks
// are measured against, not a cleaner.
//
//   minwalk [--delete] ROOT MASK...
//
// prints "<hits> <bytes> <deleted> <folders>" on one line.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

char fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// `pattern` is folded already.
bool matches(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = ++p;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == fold(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

struct Walk {
    std::vector<std::string> masks;
    bool remove = false;
    unsigned long hits = 0, bytes = 0, deleted = 0, folders = 0;

    bool isHit(std::string_view name) const {
        for (const std::string& mask : masks) {
            if (matches(mask, name))
                return true;
        }
        return false;
    }

    void folder(int fd) {
        ++folders;
        std::string subfolders; // names, each ending in '\0'
        alignas(dirent64) char buffer[32768];
        for (;;) {
            const ssize_t size = ::getdents64(fd, buffer, sizeof buffer);
            if (size <= 0)
                break;
            for (ssize_t pos = 0; pos < size;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + pos);
                pos += entry->d_reclen;
                const char* name = entry->d_name;
                if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                    continue;
                unsigned char type = entry->d_type;
                struct stat info;
                bool statted = false;
                if (type == DT_UNKNOWN) {
                    if (::fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                        continue;
                    statted = true;
                    type = S_ISDIR(info.st_mode) ? DT_DIR : DT_REG;
                }
                if (type == DT_DIR) {
                    subfolders.append(name).push_back('\0');
                    continue;
                }
                if (!isHit(name))
                    continue;
                if (!statted && ::fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                ++hits;
                bytes += static_cast<unsigned long>(info.st_size);
                if (remove && ::unlinkat(fd, name, 0) == 0)
                    ++deleted;
            }
        }
        for (size_t pos = 0; pos < subfolders.size();) {
            const char* name = subfolders.c_str() + pos;
            pos += std::strlen(name) + 1;
            const int child = ::openat(fd, name, kFolderFlags);
            if (child < 0)
                continue;
            folder(child);
            ::close(child);
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    Walk walk;
    int arg = 1;
    if (arg < argc && std::strcmp(argv[arg], "--delete") == 0) {
        walk.remove = true;
        ++arg;
    }
    if (argc - arg < 2) {
        std::fprintf(stderr, "usage: minwalk [--delete] ROOT MASK...\n");
        return 2;
    }
    const char* root = argv[arg++];
    for (; arg < argc; ++arg) {
        std::string mask = argv[arg];
        for (char& c : mask)
            c = fold(c);
        walk.masks.push_back(std::move(mask));
    }
    const int fd = ::open(root, kFolderFlags);
    if (fd < 0) {
        std::fprintf(stderr, "minwalk: %s: %s\n", root, std::strerror(errno));
        return 1;
    }
    walk.folder(fd);
    ::close(fd);
    std::printf("%lu %lu %lu %lu\n", walk.hits, walk.bytes, walk.deleted, walk.folders);
    return 0;
}
