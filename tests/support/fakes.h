#pragma once
// Stand-ins for the desktop in window tests: message boxes that answer from a script and
// remember what they showed, a beeper that counts, a shell that records addresses.

#include "platform/services.h"
#include "ui/messageboxes.h"

#include <QStringList>
#include <deque>
#include <string>
#include <vector>

namespace testsupport {

struct ShownBox {
    enum Kind { Message, Warning, Information } kind;
    QString text;
};

class ScriptedBoxes : public ui::MessageBoxes {
public:
    std::vector<ShownBox> shown;
    std::deque<bool> answers; // the next questions' answers; No when the script runs out

    void message(const QString& text) override { shown.push_back({ShownBox::Message, text}); }
    bool warningQuestion(const QString& text) override {
        shown.push_back({ShownBox::Warning, text});
        return next();
    }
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
