// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The folder walker of a pass: one drive from its root, depth first. In every folder it first
// applies each mask of the pass to the folder's files, in mask order, and reports, optionally
// confirms, deletes and counts each hit; then it enters the subfolders one after the other.

#include "engine/passevents.h"
#include "engine/passstate.h"
#include "engine/treewalk.h"
#include "platform/drives.h"
#include "platform/fileops.h"
#include "platform/folderlisting.h"

#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace scan {

class Walker : private TreeWalk::Visitor {
public:
    // `failures` counts the files whose deletion failed, kept by the caller so that a pass
    // that is stopped still knows them.
    Walker(const platform::DriveMap& drives, PassMode mode, PassState& state, PassEvents& events,
           PassControl& control, DeletionRecorder* recorder, uint64_t& failures,
           std::function<void()> beforeFolderRead = {});

    // Scans the drive named by CurrentDir ("C:"). A drive whose root cannot be opened, or is
    // no longer the folder the drive map found, is walked as an empty one.
    void Process();

private:
    // Walks the tree below the drive's root, open as `root`.
    void srch(platform::fsutil::UniqueFd root);
    // Applies one mask to the files of the folder in `listing` (CurrentDir).
    void search(const platform::Wildcard& mask, platform::FolderListing& listing);
    // `opened` is the file opened for its deletion, when it was.
    FileOutcome decide(const platform::FindData& file, int dirFd, platform::OpenedEntry* opened);
    void report(FileOutcome outcome, uint64_t size);

    void files(const std::string& folder, platform::FolderListing& listing) override;
    void entering(const std::string& folder) override;
    void left(int, const std::string&) override {}

    const platform::DriveMap& drives_;
    const PassMode mode_;
    PassState& state_;
    PassEvents& events_;
    PassControl& control_;
    DeletionRecorder* recorder_;
    // A test seam: runs on the worker as a subfolder is about to be read.
    std::function<void()> beforeFolderRead_;
    uint64_t& failures_;
    // The checked masks of MaskArray in its order, each looked at once for the whole pass.
    std::vector<platform::Wildcard> masks_;
    // Whose files this pass may delete.
    const uid_t euid_ = ::geteuid();
};

} // namespace scan
