// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "engine/purgewalk.h"

#include "engine/treewalk.h"
#include "platform/fileops.h"
#include "platform/folderlisting.h"

#include <dirent.h>

namespace purge {

namespace {

class PurgeWalk : public scan::TreeWalk::Visitor {
public:
    explicit PurgeWalk(scan::DeletionRecorder* recorder) : recorder_(recorder) {}
    PurgeTally tally;

private:
    // Deletes every file directly in the folder just read.
    void PurgeFolderFiles(const std::string& folder, platform::FolderListing& listing) {
        for (const auto& entry : listing.entries()) {
            const auto file = listing.fileData(entry);
            if (!file)
                continue;
            if (recorder_)
                recorder_->deleting(file->size, folder + file->name);
            const platform::DeleteStatus status =
                platform::deleteEntryAt(listing.fd(), file->name, file->id);
            if (status == platform::DeleteStatus::Deleted) {
                ++tally.filesDeleted;
                tally.bytesDeleted += file->size;
            } else {
                ++tally.filesNotDeleted;
            }
            if (recorder_)
                recorder_->record(status, false, file->size, folder + file->name);
        }
        if (recorder_)
            recorder_->folderDone();
    }

    void files(const std::string& folder, platform::FolderListing& listing) override {
        PurgeFolderFiles(folder, listing);
    }
    void entering(const std::string&) override {}
    // The removal step of PurgeSubfolders: a folder goes right after its own content.
    void left(int parentFd, const std::string& name) override {
        if (parentFd >= 0 && platform::removeFolderAt(parentFd, name, &currentFolders_) ==
                                 platform::DeleteStatus::Deleted)
            ++tally.foldersRemoved;
        else
            ++tally.foldersNotRemoved;
    }

    scan::DeletionRecorder* recorder_;
    platform::fsutil::CurrentFolders currentFolders_;
};

} // namespace

PurgeTally purgeFolder(platform::fsutil::UniqueFd folder, std::string path,
                       scan::DeletionRecorder* recorder) {
    PurgeWalk walk(recorder);
    scan::TreeWalk::walk(std::move(folder), std::move(path), walk);
    return walk.tally;
}

} // namespace purge
