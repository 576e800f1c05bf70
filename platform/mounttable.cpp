// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "platform/mounttable.h"

#include <cstdio>
#include <fstream>
#include <libmount/libmount.h>
#include <memory>
#include <sstream>
#include <sys/sysmacros.h>

namespace platform {

namespace {

struct TableUnref {
    void operator()(libmnt_table* table) const { mnt_unref_table(table); }
};
struct IterFree {
    void operator()(libmnt_iter* iter) const { mnt_free_iter(iter); }
};
struct FileClose {
    void operator()(FILE* file) const { std::fclose(file); }
};

std::string text(const char* value) {
    return value ? std::string(value) : std::string();
}

} // namespace

std::vector<MountEntry> parseMountTable(std::string_view mountInfo) {
    std::vector<MountEntry> mounts;
    if (mountInfo.empty())
        return mounts;
    std::string buffer(mountInfo);
    const std::unique_ptr<FILE, FileClose> stream(::fmemopen(buffer.data(), buffer.size(), "r"));
    const std::unique_ptr<libmnt_table, TableUnref> table(mnt_new_table());
    const std::unique_ptr<libmnt_iter, IterFree> iter(mnt_new_iter(MNT_ITER_FORWARD));
    if (!stream || !table || !iter)
        return mounts;
    // A line that cannot be parsed is passed over, as the kernel's own readers do.
    mnt_table_set_parser_errcb(table.get(), [](libmnt_table*, const char*, int) { return 1; });
    mnt_table_parse_stream(table.get(), stream.get(), "mountinfo");
    libmnt_fs* fs = nullptr;
    while (mnt_table_next_fs(table.get(), iter.get(), &fs) == 0) {
        MountEntry m;
        const dev_t device = mnt_fs_get_devno(fs);
        m.major = ::major(device);
        m.minor = ::minor(device);
        m.mountPoint = text(mnt_fs_get_target(fs));
        m.fsType = text(mnt_fs_get_fstype(fs));
        m.source = text(mnt_fs_get_source(fs));
        m.pseudo = mnt_fs_is_pseudofs(fs) != 0;
        m.network = mnt_fs_is_netfs(fs) != 0;
        mounts.push_back(std::move(m));
    }
    return mounts;
}

std::string ownMountTable() {
    std::ifstream in("/proc/self/mountinfo");
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool isRealFileSystem(const MountEntry& m) {
    if (m.pseudo || m.fsType == "squashfs")
        return false;
    // ZFS names its pool dataset instead of a device.
    return m.network || m.source.starts_with("/dev/") || m.fsType == "zfs";
}

std::string deviceKey(const MountEntry& m) {
    if (m.network)
        return m.fsType + " " + m.source;
    return std::to_string(m.major) + ":" + std::to_string(m.minor);
}

} // namespace platform
