// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "app/information.h"

#include "core/drivemarks.h"
#include "platform/journal.h"
#include "ziruda/version.h"

#include <cstdio>

namespace app {

std::string versionText() {
    return "ziruda " ZIRUDA_VERSION "\n";
}

std::string helpText() {
    std::string journal = platform::Journal::defaultFolder();
    journal = journal.empty() ? "(no home folder is known: the journal is off)"
                              : journal + "/journal.tsv";
    return R"(Usage: ziruda [SWITCH]...
       ziruda --help | --version | --drives

Super Trebo 2000, a junk-file cleaner. Without switches it opens its window.

Switches ("/" works as "-", case does not matter, only the second character counts,
so "/e" and "-Erase" are "-E"; with both -E and -T the two jobs run in the order given;
a path such as /etc/hosts or /tmp is no switch and is passed over):
  -?         show the help window, then go on as usual
  -E         batch cleaning: a cleaning pass over the checked drives with the stored
             masks, minimised and without a report, then the program ends
  -T         batch purge: the temporary folder is emptied without a question or a
             summary, then the program ends
  --help     print this text and exit
  --version  print the version and exit
  --drives   print the drive map in effect, one line a letter (letter, folder, type,
             checked or not, and why a checked letter would be skipped), and exit

Exit status of a batch run (-E, -T):
  0  the job ran and nothing failed
  1  the job ran, but some file or folder could not be deleted or removed
  2  the job could not run at all: no masks, no drive checked, the purge's safety
     check or guards refused, or the settings could not be read
  143, 130  SIGTERM or SIGINT ended the run before its work was done
An interactive run ends with 0. Without a display, a run that needs a window says so
and ends with 2.

Without a display (neither DISPLAY nor WAYLAND_DISPLAY set, or the display refuses) a
batch run goes on without windows: each message becomes one line on standard error,
and every question is answered "No", so a file asked about stays. With a display a
batch run shows its messages and questions as usual.

Environment:
  ZIRUDA_DRIVES    the drive map, replacing the default one ("C:" is "/", every other
                   real file system gets the next letter), e.g.
                   ZIRUDA_DRIVES='C=/srv/data;D=/media/disk:cdrom'
  TMPDIR           the temporary folder that -T empties (default /tmp)
  XDG_CONFIG_HOME  the settings are in $XDG_CONFIG_HOME/ziruda/ (default ~/.config)
  XDG_STATE_HOME   the deletion journal is in $XDG_STATE_HOME/ziruda/
                   (default ~/.local/state)

Deletion journal: )" +
           journal + R"(
One tab-separated line for every file a cleaning pass or a purge deleted or kept:
time, job, outcome, size in bytes, Windows-form path, real path; a "deleting" line goes
before each deletion. A run that starts with the file past 4 MiB first moves it to
journal.1.tsv; a run's own lines are never split between the two.
)";
}

std::string drivesText() {
    const platform::DriveMap drives = platform::DriveMap::load();
    try {
        settings::Settings store;
        const std::vector<marks::DriveMark> stored = marks::readDriveMarks(store, drives, false);
        return marks::driveListing(drives, &stored);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ziruda: %s\n", error.what());
        return marks::driveListing(drives, nullptr);
    }
}

std::optional<std::string> informationText(const QStringList& parameters) {
    for (const QString& parameter : parameters) {
        if (parameter == QLatin1String("--help"))
            return helpText();
        if (parameter == QLatin1String("--version"))
            return versionText();
        if (parameter == QLatin1String("--drives"))
            return drivesText();
    }
    return std::nullopt;
}

int printInformation(const std::string& text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    return written && std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace app
