// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "engine/walker.h"

#include "platform/dirsearch.h"
#include "platform/fileops.h"

#include <dirent.h>

namespace scan {

Walker::Walker(const platform::DriveMap& drives, PassMode mode, PassState& state,
               PassEvents& events, PassControl& control, DeletionRecorder* recorder,
               uint64_t& failures, std::function<void()> beforeFolderRead)
    : drives_(drives), mode_(mode), state_(state), events_(events), control_(control),
      recorder_(recorder), beforeFolderRead_(std::move(beforeFolderRead)), failures_(failures) {}

void Walker::Process() {
    state_.CurrentDir += '\\';
    state_.FoundCount = 0;
    state_.DirCount = 0;
    masks_.clear();
    for (size_t slot = 1; slot < state_.MaskArray.size(); ++slot) {
        if (!state_.MaskArray[slot].empty()) // an unchecked mask finds nothing
            masks_.emplace_back(state_.MaskArray[slot]);
    }
    control_.checkpoint();
    // The root is opened once for the whole drive: everything below is reached from it.
    const platform::Drive* drive = drives_.drive(state_.CurrentDrive);
    if (drive)
        srch(platform::fsutil::openDriveRoot(*drive));
    // A batch pass writes nothing to the status line.
    if (!mode_.BatchMode)
        events_.driveDone();
}

void Walker::srch(platform::fsutil::UniqueFd root) {
    TreeWalk::walk(std::move(root), state_.CurrentDir, *this,
                   TreeWalk::ReadAheadPlan{mode_.Readers, mode_.SlowReads});
}

void Walker::files(const std::string& folder, platform::FolderListing& listing) {
    state_.CurrentDir = folder;
    // The folder was read once; every mask is served from what was read, in mask order, and
    // a file deleted under one mask is not found again under a later one.
    for (const platform::Wildcard& mask : masks_)
        search(mask, listing);
    if (recorder_ && mode_.KillMode == 1)
        recorder_->folderDone();
}

// Every folder is handed to the status line; the window shows the latest of those that came
// since it last looked, so a deep tree's long paths are not all drawn.
void Walker::entering(const std::string& folder) {
    control_.checkpoint();
    ++state_.DirCount;
    if (beforeFolderRead_)
        beforeFolderRead_();
    if (!mode_.BatchMode)
        events_.folderEntered(folder.substr(0, folder.size() - 1));
}

void Walker::search(const platform::Wildcard& mask, platform::FolderListing& listing) {
    for (platform::FolderListing::Entry& entry : listing.entries()) {
        if (entry.removed || entry.type == DT_DIR || !mask.matches(entry.name))
            continue;
        control_.checkpoint();
        // A file deleted without a question is looked at through a descriptor of its own,
        // which its deletion then uses: its name is asked nothing twice.
        std::optional<platform::OpenedEntry> opened;
        std::optional<platform::FindData> file;
        if (mode_.KillMode == 1 && !state_.ConfirmKill && entry.type == DT_REG) {
            opened.emplace(listing.fd(), entry.name);
            if (opened->gone())
                continue;
            if (opened->isOpen())
                file = platform::FolderListing::fileData(entry, opened->info());
            else
                opened.reset();
        }
        if (!opened)
            file = listing.fileData(entry);
        if (!file)
            continue;
        state_.CurrentFile = state_.CurrentDir + file->name;
        if (!mode_.BatchMode)
            events_.fileListed();
        const FileOutcome outcome = decide(*file, listing.fd(), opened ? &*opened : nullptr);
        if (outcome == FileOutcome::Deleted)
            entry.removed = true;
        report(outcome, file->size);
    }
}

FileOutcome Walker::decide(const platform::FindData& file, int dirFd,
                           platform::OpenedEntry* opened) {
    if (mode_.KillMode == 0)
        return FileOutcome::Found;
    if (state_.ConfirmKill && !events_.deletionConfirmed(state_.CurrentFile)) {
        if (recorder_)
            recorder_->record(platform::DeleteStatus::Failed, true, file.size, state_.CurrentFile);
        return FileOutcome::Declined;
    }
    // A stop or a close asked for meanwhile comes before the deletion, not after it.
    control_.checkpoint();
    if (recorder_)
        recorder_->deleting(file.size, state_.CurrentFile);
    const platform::DeleteStatus status =
        opened ? opened->remove(euid_) : platform::deleteEntryAt(dirFd, file.name, file.id);
    if (recorder_)
        recorder_->record(status, false, file.size, state_.CurrentFile);
    if (status == platform::DeleteStatus::Deleted)
        return FileOutcome::Deleted;
    ++failures_;
    return FileOutcome::Failed;
}

void Walker::report(FileOutcome outcome, uint64_t size) {
    if (outcome == FileOutcome::Found || outcome == FileOutcome::Deleted) {
        ++state_.FoundCount;
        state_.TotalBytes += static_cast<int64_t>(size);
    }
    if (!mode_.BatchMode)
        events_.fileHandled(outcome, state_.CurrentFile);
}

} // namespace scan
