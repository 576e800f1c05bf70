// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "core/drivemarks.h"

#include <QCoreApplication>

namespace marks {

namespace {

// A mark kept without a folder on a refused root has none to name.
std::string marked(const DriveMark& mark, const char* none) {
    return mark.markedFolder.empty() ? none : mark.markedFolder;
}

QString text(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

std::string markName(char letter) {
    return std::string(1, letter) + ":";
}

std::string folderName(char letter) {
    return markName(letter) + "Folder";
}

std::vector<DriveMark> readDriveMarks(settings::Settings& store, const platform::DriveMap& drives,
                                      bool record) {
    std::vector<DriveMark> marks;
    settings::SettingsBatch unrecorded;
    for (const platform::Drive& drive : drives.drives()) {
        DriveMark mark{drive.letter, MarkState::Unchecked, {}, drive.root};
        if (store.readBool("", markName(drive.letter), false)) {
            mark.markedFolder = store.readText("", folderName(drive.letter));
            // A root reached through someone else's link names no folder worth recording.
            if (mark.markedFolder.empty() && !drive.refused) {
                mark.markedFolder = drive.root;
                unrecorded.writeText("", folderName(drive.letter), drive.root);
            }
            mark.state = drive.refused                     ? MarkState::RootRefused
                         : mark.markedFolder != drive.root ? MarkState::FolderChanged
                                                           : MarkState::Honoured;
        }
        marks.push_back(std::move(mark));
    }
    if (record)
        store.commit(unrecorded);
    return marks;
}

void writeDriveMark(settings::SettingsBatch& batch, const platform::Drive& drive, bool checked) {
    batch.writeBool("", markName(drive.letter), checked);
    batch.writeText("", folderName(drive.letter), drive.root);
}

std::string skipReason(const DriveMark& mark) {
    const std::string letter = markName(mark.letter);
    switch (mark.state) {
    case MarkState::FolderChanged:
        return letter + " was checked for " + mark.markedFolder + " but now names " + mark.folder +
               "; not cleaned until it is checked again";
    case MarkState::RootRefused:
        return letter + " was checked for " + marked(mark, "(no folder recorded)") +
               " but now names " + mark.folder +
               ", reached through a link that another user owns; not cleaned";
    case MarkState::Unchecked:
    case MarkState::Honoured:
        break;
    }
    return {};
}

std::string skipMessage(const DriveMark& mark) {
    const std::string letter = markName(mark.letter);
    switch (mark.state) {
    case MarkState::FolderChanged:
        return QCoreApplication::translate("DriveMarks",
                                           "Диск %1 был отмечен для папки %2, а теперь это папка "
                                           "%3. Он не очищается, пока его не отметят снова.")
            .arg(text(letter), text(mark.markedFolder), text(mark.folder))
            .toStdString();
    case MarkState::RootRefused:
        return QCoreApplication::translate(
                   "DriveMarks", "Диск %1 был отмечен для папки %2, а теперь это %3 через "
                                 "ссылку другого пользователя. Он не очищается.")
            .arg(text(letter),
                 mark.markedFolder.empty()
                     ? QCoreApplication::translate("DriveMarks", "(не записана)")
                     : text(mark.markedFolder),
                 text(mark.folder))
            .toStdString();
    case MarkState::Unchecked:
    case MarkState::Honoured:
        break;
    }
    return {};
}

std::string driveListing(const platform::DriveMap& drives, const std::vector<DriveMark>* marks) {
    std::string out;
    for (const platform::Drive& drive : drives.drives()) {
        out += markName(drive.letter) + "\t" + drive.root + "\t" +
               std::string(platform::driveTypeName(drive.type)) + "\t";
        const DriveMark* mark = nullptr;
        if (marks) {
            for (const DriveMark& each : *marks)
                if (each.letter == drive.letter)
                    mark = &each;
        }
        if (!marks || !mark) {
            out += marks ? "not checked\n" : "?\n";
            continue;
        }
        if (mark->state == MarkState::Unchecked) {
            out += "not checked\n";
            continue;
        }
        out += "checked";
        std::string why = skipReason(*mark);
        if (why.empty() && drive.type == platform::DRIVE_CDROM)
            why = "a CD-ROM drive is never listed, so never cleaned";
        else if (why.empty() && !drive.idKnown)
            why = "the folder does not exist; nothing is cleaned";
        if (!why.empty())
            out += "\tskipped: " + why;
        out += "\n";
    }
    return out;
}

int reportSkipped(const std::vector<DriveMark>& marks,
                  const std::function<void(const std::string&)>& say, platform::Journal* journal) {
    int skipped = 0;
    for (const DriveMark& mark : marks) {
        if (mark.state != MarkState::FolderChanged && mark.state != MarkState::RootRefused)
            continue;
        ++skipped;
        say(skipMessage(mark));
        if (journal)
            journal->record(platform::JournalJob::CleanBatch, platform::JournalOutcome::Changed, 0,
                            markName(mark.letter) + "\\",
                            (mark.markedFolder.empty() ? mark.folder : mark.markedFolder) + " -> " +
                                mark.folder);
    }
    if (journal && skipped)
        journal->flush();
    return skipped;
}

} // namespace marks
