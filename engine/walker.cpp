// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "engine/walker.h"

#include "platform/dirsearch.h"
#include "platform/fileops.h"

#include <dirent.h>

namespace scan {

namespace {
// About as often as the window takes updates from the pass.
constexpr auto kFolderInterval = std::chrono::milliseconds(15);
} // namespace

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
    folderPending_ = false;
    events_.driveDone();
}

void Walker::srch(platform::fsutil::UniqueFd root) {
    if (root)
        TreeWalk::walk(std::move(root), state_.CurrentDir, *this);
}

void Walker::files(platform::FolderListing& listing) {
    // The folder was read once; every mask is served from what was read, in mask order, and
    // a file deleted under one mask is not found again under a later one.
    for (const platform::Wildcard& mask : masks_)
        search(mask, listing);
    if (recorder_ && mode_.KillMode == 1)
        recorder_->folderDone();
}

// The path entered is CurrentDir, which the walk keeps.
void Walker::entering(const std::string&) {
    control_.checkpoint();
    ++state_.DirCount;
    if (beforeFolderRead_)
        beforeFolderRead_();
    if (mode_.BatchMode)
        return;
    folderPending_ = true;
    if (std::chrono::steady_clock::now() - folderShown_ >= kFolderInterval)
        showFolder();
}

void Walker::showFolder() {
    folderPending_ = false;
    folderShown_ = std::chrono::steady_clock::now();
    const std::string& dir = state_.CurrentDir;
    events_.folderEntered(dir.substr(0, dir.size() - 1));
}

void Walker::search(const platform::Wildcard& mask, platform::FolderListing& listing) {
    for (platform::FolderListing::Entry& entry : listing.entries()) {
        if (entry.removed || entry.type == DT_DIR || !mask.matches(entry.name))
            continue;
        control_.checkpoint();
        const std::optional<platform::FindData> file = listing.fileData(entry);
        if (!file)
            continue;
        state_.CurrentFile = state_.CurrentDir + file->name;
        if (!mode_.BatchMode) {
            if (folderPending_)
                showFolder();
            events_.fileListed();
        }
        const FileOutcome outcome = decide(*file, listing.fd());
        if (outcome == FileOutcome::Deleted)
            entry.removed = true;
        report(outcome, file->size);
    }
}

FileOutcome Walker::decide(const platform::FindData& file, int dirFd) {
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
    const platform::DeleteStatus status = platform::deleteEntryAt(dirFd, file.name, file.id);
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
