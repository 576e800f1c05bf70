/*
 * Walks one drive depth first from Process down through srch, reading each folder once and serving
 * every mask from that listing before entering its subfolders. For each hit, search opens a report
 * row, decide finds, asks, deletes or fails, and report counts it and fills the row. It keeps its
 * running path and counters in the shared PassState, and calls gate_.checkpoint at each folder,
 * subfolder and hit so that pause and stop take effect promptly.
 */
#include "scan/walker.h"

#include "platform/casefold.h"
#include "platform/dirsearch.h"
#include "platform/fileops.h"
#include "platform/folderlisting.h"
#include "scan/passgate.h"
#include "scan/passview.h"
#include "scan/reportlog.h"
#include "ui/messageboxes.h"

#include <dirent.h>

namespace scan {

namespace {

QString text(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), bytes.size());
}

} // namespace

QString deletionQuestion(const std::string& path) {
    return QStringLiteral("Вы хотите удалить файл\n\r\"") + text(path) + QStringLiteral("\"?");
}

// Queued updates outlive the walker: they hold on to the window, never to the walker.
Walker::Walker(const platform::DriveMap& drives, PassState& state, PassGate& gate, PassView& view,
               ui::MessageBoxes& boxes)
    : drives_(drives), state_(state), gate_(gate), view_(view), boxes_(boxes) {}

void Walker::Process() {
    // "C:" becomes "C:\", the form srch needs for folder paths.
    state_.CurrentDir += '\\';
    state_.FoundCount = 0;
    state_.DirCount = 0;
    srch(state_.CurrentDir);
    // Clears the status line once the whole drive is done.
    gate_.post([view = &view_] { view->report().ClearStatusLine(); });
}

void Walker::srch(std::string folder) {
    gate_.checkpoint();
    // The folder is read once; every mask is served from what was read, in mask order, and a
    // file deleted under one mask is not found again under a later one.
    platform::FolderListing listing(drives_, folder);
    for (size_t slot = 1; slot < state_.MaskArray.size(); ++slot) {
        // search builds CurrentFile from CurrentDir, so it is set back before each mask.
        state_.CurrentDir = folder;
        search(state_.MaskArray[slot], listing);
    }
    for (const std::string& name : listing.takeSubfolders()) {
        gate_.checkpoint();
        state_.CurrentDir = folder + name;
        // The status line shows the subfolder without its trailing backslash, which is appended
        // afterwards.
        if (!BatchMode) {
            gate_.postFolder(
                [view = &view_](const QString& shown) { view->report().ShowScanFolder(shown); },
                text(state_.CurrentDir));
        }
        state_.CurrentDir += '\\';
        // Counts only subfolders entered; the drive root itself is not counted.
        ++state_.DirCount;
        srch(state_.CurrentDir);
    }
}

void Walker::search(const std::string& mask, platform::FolderListing& listing) {
    if (mask.empty())
        return; // an unchecked mask finds nothing
    for (platform::FolderListing::Entry& entry : listing.entries()) {
        // Entries already deleted under an earlier mask and known folders are skipped; entries of
        // unknown kind still reach fileData, which may give nothing.
        if (entry.removed || entry.type == DT_DIR || !platform::wildcardMatch(mask, entry.name))
            continue;
        gate_.checkpoint();
        const std::optional<platform::FindData> file = listing.fileData(entry);
        if (!file)
            continue;
        state_.CurrentFile = state_.CurrentDir + file->name;
        // The row is opened before decide, so a confirmation question, which waits for queued
        // updates to run first, comes after it.
        if (!BatchMode)
            gate_.post([view = &view_] { view->report().OpenReportRow(); });
        const Outcome outcome = decide(*file);
        // Marked so that later masks on the same listing pass over this file.
        if (outcome == Outcome::Deleted)
            entry.removed = true;
        report(outcome, file->size);
    }
}

Walker::Outcome Walker::decide(const platform::FindData& file) {
    if (state_.KillMode == 0)
        return Outcome::Found;
    // When the user says no, the file is left alone and reported as Declined.
    if (state_.ConfirmKill) {
        const QString question = deletionQuestion(state_.CurrentFile);
        if (!gate_.callFor<bool>([&] { return boxes_.warningQuestion(question); }))
            return Outcome::Declined;
    }
    return platform::clearAttributesAndDelete(drives_, state_.CurrentFile, &file.id)
               ? Outcome::Deleted
               : Outcome::Failed;
}

void Walker::report(Outcome outcome, uint64_t size) {
    // Declined and failed files are neither counted nor added to the byte total.
    if (outcome == Outcome::Found || outcome == Outcome::Deleted) {
        ++state_.FoundCount;
        state_.TotalBytes += static_cast<int64_t>(size);
    }
    if (BatchMode)
        return;
    // Indexed by the order of Outcome: Found, Deleted, Declined, Failed; a declined file is shown
    // with the same prefix as a found one.
    static const QString prefixes[] = {QStringLiteral("Нашел: "), QStringLiteral("Удаляю: "),
                                       QStringLiteral("Нашел: "),
                                       QStringLiteral("Ошибка удаления: ")};
    const QString line = prefixes[static_cast<int>(outcome)] + text(state_.CurrentFile);
    const int length = static_cast<int>(platform::codePointCount(state_.CurrentFile));
    // The column is widened to the path's length in code points, but not for failed deletions.
    const bool widen = outcome != Outcome::Failed;
    gate_.post([view = &view_, line, length, widen] {
        ReportLog& log = view->report();
        log.FillLastReportRow(line);
        if (widen)
            log.WidenReportColumn(length);
        log.FollowReportTail();
    });
}

} // namespace scan
