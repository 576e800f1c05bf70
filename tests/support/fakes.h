// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// Stand-ins for the desktop in window tests: message boxes that answer from a script and
// remember what they showed, a beeper that counts, a shell that records addresses.

#include "core/messageboxes.h"
#include "platform/services.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Readable failure messages for the toolkit's strings.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace testsupport {

struct ShownBox {
    enum Kind { Message, Warning, Information } kind;
    QString text;
};

class ScriptedBoxes : public ui::MessageBoxes {
public:
    std::vector<ShownBox> shown;
    std::deque<bool> answers; // the next questions' answers; No when the script runs out
    // Runs while a warning question is open, as a user acting in another window would.
    std::function<void()> duringWarning;

    void message(const QString& text) override { shown.push_back({ShownBox::Message, text}); }
    bool warningQuestion(const QString& text) override {
        shown.push_back({ShownBox::Warning, text});
        closed_ = false;
        if (duringWarning)
            std::exchange(duringWarning, nullptr)();
        return !closed_ && next();
    }
    void closeOpenQuestion() override { closed_ = true; }
    bool informationQuestion(const QString& text) override {
        shown.push_back({ShownBox::Information, text});
        return next();
    }
    QStringList messages() const {
        QStringList out;
        for (const auto& box : shown)
            if (box.kind == ShownBox::Message)
                out << box.text;
        return out;
    }

private:
    bool closed_ = false;
    bool next() {
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class CountingBeeper : public platform::Beeper {
public:
    int beeps = 0;
    void beep() override { ++beeps; }
};

class RecordingShell : public platform::ShellOpener {
public:
    std::vector<std::string> opened;
    bool open(const std::string& address) override {
        opened.push_back(address);
        return true;
    }
};

} // namespace testsupport
