#pragma once
// One folder read once, for a walker that applies several masks to the same folder and then
// descends into its subfolders. It answers exactly what the directory searches with the
// attribute masks 39 (every file) and 23 (files and folders, of which the walker takes the
// folders) would, but reads the folder a single time and looks at an entry's inode only when a
// mask matched it or when it is a folder.

#include "platform/dirsearch.h"
#include "platform/drives.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class FolderListing {
public:
    struct Entry {
        std::string name;
        unsigned char type = 0; // the folder's word on the kind (DT_*); DT_UNKNOWN when it has none
        bool removed = false;   // deleted by the walker under an earlier mask
    };

    // `folder` is a Windows-form folder path ("C:\dir\"). A folder that cannot be read lists
    // nothing.
    FolderListing(const DriveMap& drives, std::string_view folder);
    ~FolderListing();
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    std::vector<Entry>& entries() { return entries_; }

    // What a search with the mask 39 yields for this entry when the name matched: nullopt for a
    // folder or an entry that is gone. Needs the folder still open (before closeFolder()).
    std::optional<FindData> fileData(const Entry& entry) const;

    // The names of the subfolders the walker enters, in listing order: real folders only,
    // never a link, never another file system's mount point. Closes the folder afterwards, so
    // that a deep walk does not hold a descriptor per level.
    std::vector<std::string> takeSubfolders();

private:
    struct State;
    std::unique_ptr<State> state_;
    std::vector<Entry> entries_;
};

} // namespace platform
