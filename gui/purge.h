// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The purge as the window runs it: the engine decides, the window asks the question and shows
// the summary.

#include "engine/purge.h"

class QWidget;

namespace ui {
class MessageBoxes;
struct Services;
} // namespace ui

namespace purge {

// Asks through the window's message boxes and shows the summary window over `owner`.
class PurgeWindowEvents : public PurgeEvents {
public:
    PurgeWindowEvents(ui::MessageBoxes& boxes, QWidget* owner) : boxes_(boxes), owner_(owner) {}

    void message(const QString& text) override;
    bool purgeConfirmed(const std::string& tempPath) override;
    void purgeDone(const PurgeTally& tally) override;

private:
    ui::MessageBoxes& boxes_;
    QWidget* owner_;
};

// The toolbar's purge command, with the settings of the store.
PurgeOutcome SpeedButton4Click(ui::Services& services, QWidget* owner, bool BatchMode,
                               scan::DeletionRecorder* recorder = nullptr);

} // namespace purge
