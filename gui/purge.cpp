// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "gui/purge.h"

#include "core/services.h"
#include "gui/fshow.h"

#include <QLabel>

namespace purge {

void PurgeWindowEvents::message(const QString& text) {
    boxes_.message(text);
}

bool PurgeWindowEvents::purgeConfirmed(const std::string& tempPath) {
    return boxes_.informationQuestion(purgeQuestion(tempPath));
}

void PurgeWindowEvents::purgeDone(const PurgeTally& tally) {
    TFShow show(owner_);
    TFShow::ExtendCaption(*show.Label1, QString::number(tally.foldersRemoved));
    TFShow::ExtendCaption(*show.Label2, QString::number(tally.filesDeleted));
    TFShow::ExtendCaption(*show.Label5,
                          QString::number(tally.bytesDeleted / 1024) + QStringLiteral(" Kb"));
    TFShow::ExtendCaption(*show.Label3, QString::number(tally.foldersNotRemoved));
    TFShow::ExtendCaption(*show.Label4, QString::number(tally.filesNotDeleted));
    show.exec();
}

PurgeOutcome SpeedButton4Click(ui::Services& services, QWidget* owner, bool BatchMode,
                               scan::DeletionRecorder* recorder) {
    PurgeWindowEvents events(services.boxes, owner);
    scan::StoreSettings settings;
    return emptyTempFolder(services.drives, settings, BatchMode, events, recorder);
}

} // namespace purge
