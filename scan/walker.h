#pragma once
// The folder walker: one drive from its root, depth first. In every folder it first applies
// each mask of the pass to the folder's files, in mask order, and reports, optionally
// confirms, deletes and counts each hit; then it enters the subfolders one after the other.
// Runs on the pass's worker; everything it shows goes through the gate.

#include "platform/dirsearch.h"
#include "platform/drives.h"
#include "platform/folderlisting.h"
#include "scan/passstate.h"

#include <QString>
#include <string>

namespace ui {
class MessageBoxes;
}

namespace scan {

class PassGate;
class PassView;

class Walker {
public:
    Walker(const platform::DriveMap& drives, PassState& state, PassGate& gate, PassView& view,
           ui::MessageBoxes& boxes);

    // Scans the drive named by CurrentDir ("C:").
    void Process();

private:
    // Walks the tree below `folder`, a path ending in a backslash. Taken by value: the walk
    // changes CurrentDir, which is what the caller passes.
    void srch(std::string folder);
    // Applies one mask to the files of the folder in `listing` (CurrentDir).
    void search(const std::string& mask, platform::FolderListing& listing);
    enum class Outcome { Found, Deleted, Declined, Failed };
    Outcome decide(const platform::FindData& file);
    void report(Outcome outcome, uint64_t size);

    const platform::DriveMap& drives_;
    PassState& state_;
    PassGate& gate_;
    PassView& view_;
    ui::MessageBoxes& boxes_;
};

// The deletion question for a file.
QString deletionQuestion(const std::string& path);

} // namespace scan
