// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// Records what a cleaning pass or a purge deleted and kept in the deletion journal.

#include "engine/passevents.h"
#include "platform/drives.h"
#include "platform/journal.h"

namespace scan {

class JournalRecorder : public DeletionRecorder {
public:
    JournalRecorder(platform::Journal& journal, platform::JournalJob job,
                    const platform::DriveMap& drives);

    void record(platform::DeleteStatus status, bool declined, uint64_t size,
                const std::string& windowsPath) override;
    void deleting(uint64_t size, const std::string& windowsPath) override;
    void folderDone() override;

    static platform::JournalOutcome outcomeOf(platform::DeleteStatus status, bool declined);

private:
    std::string realPath(const std::string& windowsPath) const;

    platform::Journal& journal_;
    const platform::JournalJob job_;
    const platform::DriveMap& drives_;
};

} // namespace scan
