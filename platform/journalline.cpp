// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "platform/journalline.h"

#include <cstdlib>

namespace platform {

namespace {

bool continuation(unsigned char byte) {
    return (byte & 0xc0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0 when its first
// byte does not begin one (overlong forms, surrogates and code points past U+10FFFF included).
size_t utf8SequenceLength(std::string_view text) {
    const auto at = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = at(0);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xbf; // the range of the second byte
    if (lead < 0x80)
        return 1;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0)
            low = 0xa0;
        else if (lead == 0xed)
            high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0)
            low = 0x90;
        else if (lead == 0xf4)
            high = 0x8f;
    } else {
        return 0;
    }
    if (text.size() < length || at(1) < low || at(1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (!continuation(at(i)))
            return 0;
    return length;
}

} // namespace

std::string_view journalJobName(JournalJob job) {
    switch (job) {
    case JournalJob::CleanInteractive:
        return "clean-interactive";
    case JournalJob::CleanBatch:
        return "clean-batch";
    case JournalJob::PurgeInteractive:
        return "purge-interactive";
    case JournalJob::PurgeBatch:
        return "purge-batch";
    }
    return "unknown";
}

std::string_view journalOutcomeName(JournalOutcome outcome) {
    switch (outcome) {
    case JournalOutcome::Deleting:
        return "deleting";
    case JournalOutcome::Deleted:
        return "deleted";
    case JournalOutcome::InUse:
        return "in-use";
    case JournalOutcome::OtherUser:
        return "other-user";
    case JournalOutcome::SpecialFile:
        return "special-file";
    case JournalOutcome::Changed:
        return "changed";
    case JournalOutcome::NoPermission:
        return "no-permission";
    case JournalOutcome::Gone:
        return "gone";
    case JournalOutcome::Declined:
        return "declined";
    case JournalOutcome::Failed:
        return "failed";
    }
    return "failed";
}

std::string journalPathField(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string field;
    field.reserve(path.size());
    while (!path.empty()) {
        const auto byte = static_cast<unsigned char>(path[0]);
        const size_t length = utf8SequenceLength(path);
        if (length == 0 || byte < 0x20 || byte == 0x7f || byte == '%') {
            field += '%';
            field += kHex[byte >> 4];
            field += kHex[byte & 0xf];
            path.remove_prefix(1);
        } else {
            field.append(path.substr(0, length));
            path.remove_prefix(length);
        }
    }
    return field;
}

std::string journalTimeField(const QDateTime& time) {
    const int offset = time.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    const QString text = time.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) +
                         QLatin1Char(offset < 0 ? '-' : '+') +
                         QStringLiteral("%1:%2")
                             .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                             .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return text.toStdString();
}

std::string journalLine(const QDateTime& time, JournalJob job, JournalOutcome outcome,
                        uint64_t size, std::string_view windowsPath, std::string_view realPath) {
    std::string line = journalTimeField(time);
    line += '\t';
    line += journalJobName(job);
    line += '\t';
    line += journalOutcomeName(outcome);
    line += '\t';
    line += std::to_string(size);
    line += '\t';
    line += journalPathField(windowsPath);
    line += '\t';
    line += journalPathField(realPath);
    line += '\n';
    return line;
}

QDateTime LocalClock::now() {
    const auto steady = std::chrono::steady_clock::now();
    if (!known_ || steady - readAt_ >= Refresh) {
        offset_ = QDateTime::currentDateTime().offsetFromUtc();
        readAt_ = steady;
        known_ = true;
    }
    return QDateTime::currentDateTimeUtc().toOffsetFromUtc(offset_);
}

} // namespace platform
