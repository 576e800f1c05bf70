// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "tools/regcommands.h"

#include "tools/regfile.h"
#include "tools/regtext.h"
#include "tools/regvalue.h"
#include "tools/toolerror.h"

#include <optional>
#include <string>

namespace regtool {

using namespace platform;

namespace {

std::string displayName(const KeyPath& key) {
    return key.path.empty() ? rootName(key.root) : rootName(key.root) + "\\" + key.path;
}

std::string valueLabel(const std::string& name) {
    return name.empty() ? "(Default)" : name;
}

void check(RegStatus status, const std::string& context) {
    if (status != ERROR_SUCCESS)
        throw ToolError(context + ": " + describe(status));
}

RegKey openKey(const KeyPath& key) {
    RegKey handle;
    const RegStatus status = RegKey::open(key.root, key.path, handle);
    if (status == ERROR_FILE_NOT_FOUND)
        throw ToolError("key not found: " + displayName(key));
    check(status, "cannot open " + displayName(key));
    return handle;
}

std::vector<RegValue> allValues(const RegKey& key) {
    std::vector<RegValue> values;
    check(key.values(values), "cannot read the values of " + key.fullName());
    return values;
}

// Names first, then the caller opens them: the list does not shift while it is walked.
std::vector<std::string> subKeyNames(const RegKey& key) {
    std::vector<std::string> names;
    for (uint32_t index = 0;; ++index) {
        std::string name;
        const RegStatus status = key.enumKey(index, name);
        if (status == ERROR_NO_MORE_ITEMS)
            return names;
        check(status, "cannot list the subkeys of " + key.fullName());
        names.push_back(std::move(name));
    }
}

RegKey openChild(const RegKey& parent, const std::string& name) {
    RegKey child;
    check(parent.openSubKey(name, child), "cannot open " + parent.fullName() + "\\" + name);
    return child;
}

// ---- query ----

void printValue(const RegValue& value, std::ostream& out) {
    out << "    " << valueLabel(value.name) << "    " << typeName(value.type) << "    "
        << displayData(value) << '\n';
}

// Prints the key (or, with /v and /ve, the chosen value where the key has it), then with /s
// its subkeys depth first. Returns how many keys were printed.
int queryKey(const RegKey& key, const Command& command, std::ostream& out) {
    int printed = 0;
    if (command.value == ValueChoice::None) {
        out << key.fullName() << '\n';
        for (const auto& value : allValues(key))
            printValue(value, out);
        out << '\n';
        ++printed;
    } else {
        RegValue value;
        const RegStatus status = key.queryValue(command.valueName, value);
        if (status == ERROR_SUCCESS) {
            out << key.fullName() << '\n';
            printValue(value, out);
            out << '\n';
            ++printed;
        } else if (status != ERROR_FILE_NOT_FOUND) {
            check(status, "cannot read " + valueLabel(command.valueName));
        }
    }
    if (command.recurse)
        for (const auto& name : subKeyNames(key))
            printed += queryKey(openChild(key, name), command, out);
    return printed;
}

void runQuery(const Command& command, std::ostream& out) {
    if (queryKey(openKey(command.key), command, out) == 0)
        throw ToolError("value not found: " + valueLabel(command.valueName));
}

// ---- add and delete ----

void runAdd(const Command& command) {
    // Bad data is refused before anything is created.
    const auto data = encodeData(command.type, command.data);
    RegKey key;
    check(RegKey::create(command.key.root, command.key.path, key),
          "cannot create " + displayName(command.key));
    if (command.value != ValueChoice::None)
        check(key.setValue(command.valueName, command.type, data),
              "cannot set " + valueLabel(command.valueName));
}

// Deletes the key with its subtree through its parent.
RegStatus deleteKeyTree(const KeyPath& key) {
    const size_t slash = key.path.rfind('\\');
    const KeyPath parentPath{key.root, slash == std::string::npos ? "" : key.path.substr(0, slash)};
    RegKey parent;
    const RegStatus status = RegKey::open(parentPath.root, parentPath.path, parent);
    if (status != ERROR_SUCCESS)
        return status;
    return parent.deleteSubKey(slash == std::string::npos ? key.path : key.path.substr(slash + 1));
}

void deleteValue(RegKey& key, const std::string& name) {
    const RegStatus status = key.deleteValue(name);
    if (status == ERROR_FILE_NOT_FOUND)
        throw ToolError("value not found: " + valueLabel(name));
    check(status, "cannot delete " + valueLabel(name));
}

std::string_view trimmedAnswer(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Asks until the answer is yes or no; the end of the input is no.
bool confirm(const std::string& question, Console& console) {
    for (;;) {
        console.out << question << std::flush;
        std::string line;
        if (!std::getline(console.in, line)) {
            console.out << '\n';
            return false;
        }
        if (!console.inputIsTerminal)
            console.out << line << '\n';
        const std::string_view answer = trimmedAnswer(line);
        if (equalsIgnoreCase(answer, "y") || equalsIgnoreCase(answer, "yes"))
            return true;
        if (equalsIgnoreCase(answer, "n") || equalsIgnoreCase(answer, "no"))
            return false;
    }
}

void runDelete(const Command& command, Console& console) {
    if (command.value == ValueChoice::None && command.key.path.empty())
        throw ToolError("a root key cannot be deleted");
    RegKey key = openKey(command.key);
    // A whole key or all its values go only when the user says so, or gave /f.
    if (!command.force && command.value == ValueChoice::None &&
        !confirm("Permanently delete the registry key " + key.fullName() + " (Yes/No)? ", console))
        throw ToolError("the registry key was not deleted");
    if (!command.force && command.value == ValueChoice::All &&
        !confirm("Permanently delete all values under the registry key " + key.fullName() +
                     " (Yes/No)? ",
                 console))
        throw ToolError("no value was deleted");
    switch (command.value) {
    case ValueChoice::None:
        key.close();
        check(deleteKeyTree(command.key), "cannot delete " + displayName(command.key));
        break;
    case ValueChoice::Named:
    case ValueChoice::Unnamed:
        deleteValue(key, command.valueName);
        break;
    case ValueChoice::All: {
        // All of them or none: one transaction where the store has them (not the Run key).
        RegTransaction transaction;
        RegTransaction::begin(key, transaction);
        for (const auto& value : allValues(key))
            deleteValue(key, value.name);
        if (transaction.isActive())
            check(transaction.commit(), "cannot delete the values of " + key.fullName());
        break;
    }
    }
}

// ---- export and import ----

// A key whose name holds a line break (stored before such names were refused) cannot be
// written as a section line; it and everything below it are left out and named in `skipped`.
void appendTree(const RegKey& key, std::string& text, std::vector<std::string>& skipped) {
    if (hasLineBreak(key.fullName())) {
        skipped.push_back(visibleLineBreaks(key.fullName()));
        return;
    }
    text += regKeySection(key.fullName(), allValues(key));
    for (const auto& name : subKeyNames(key))
        appendTree(openChild(key, name), text, skipped);
}

// Every exportable key is written; the file is kept even when some were left out, and the
// command then fails naming them, so a script sees that the backup is not whole.
void runExport(const Command& command) {
    std::string text = regFileHeader();
    std::vector<std::string> skipped;
    appendTree(openKey(command.key), text, skipped);
    writeFileAtomically(command.file, text, command.overwrite);
    if (skipped.empty())
        return;
    std::string names;
    for (const std::string& name : skipped)
        names += (names.empty() ? "" : ", ") + name;
    throw ToolError("the file was written without " + std::to_string(skipped.size()) +
                    (skipped.size() == 1 ? " key" : " keys") +
                    " (and what is below them) whose names hold a line break: " + names);
}

// Applies the steps of one file as one change. The per-user hive takes them in one
// transaction. The logon-run key is a folder, which has none: each step there first notes what
// it replaces, and all of it is put back when anything later fails.
class Importer {
public:
    Importer() = default;
    Importer(const Importer&) = delete;
    Importer& operator=(const Importer&) = delete;
    ~Importer() {
        if (!finished_)
            undoRunKey();
    }

    void apply(const ImportStep& step) {
        const std::string where = "line " + std::to_string(step.line) + ": ";
        RegStatus status = ERROR_SUCCESS;
        switch (step.kind) {
        case ImportStep::OpenKey:
            current_.close();
            inRunKey_ = step.key.root == RegRoot::LocalMachine;
            status = inRunKey_ ? RegKey::create(step.key.root, step.key.path, current_)
                               : hive().createSubKey(step.key.path, current_);
            check(status, where + "cannot create " + displayName(step.key));
            return;
        case ImportStep::DeleteKey:
            current_.close();
            status = step.key.root == RegRoot::LocalMachine ? deleteKeyTree(step.key)
                                                            : hive().deleteSubKey(step.key.path);
            break;
        case ImportStep::SetValue:
            noteRunValue(step.value.name, where);
            check(current_.setValue(step.value.name, step.value.type, step.value.data),
                  where + "cannot set " + valueLabel(step.value.name));
            return;
        case ImportStep::DeleteValue:
            noteRunValue(step.value.name, where);
            status = current_.deleteValue(step.value.name);
            break;
        }
        // Deleting what is already gone is what the file asked for.
        if (status != ERROR_FILE_NOT_FOUND)
            check(status, where + "cannot delete");
    }

    void finish() {
        if (transaction_.isActive())
            check(transaction_.commit(), "cannot write the changes");
        finished_ = true;
    }

private:
    // The root of the per-user hive, opened at its first use with the transaction begun.
    RegKey& hive() {
        if (!hiveRoot_.isOpen()) {
            check(RegKey::create(RegRoot::CurrentUser, "", hiveRoot_), "cannot open the registry");
            check(RegTransaction::begin(hiveRoot_, transaction_), "cannot open the registry");
        }
        return hiveRoot_;
    }

    void noteRunValue(const std::string& name, const std::string& where) {
        if (!inRunKey_)
            return;
        RegValue before;
        const RegStatus status = current_.queryValue(name, before);
        if (status != ERROR_FILE_NOT_FOUND)
            check(status, where + "cannot read " + valueLabel(name));
        replaced_.push_back({name, status == ERROR_SUCCESS ? std::optional(before) : std::nullopt});
    }

    // Best effort, latest first: the failure that led here is what gets reported.
    void undoRunKey() noexcept {
        if (replaced_.empty())
            return;
        RegKey run;
        if (RegKey::open(RegRoot::LocalMachine, RunKeyPath, run) != ERROR_SUCCESS)
            return;
        for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it) {
            if (it->before)
                run.setValue(it->before->name, it->before->type, it->before->data);
            else
                run.deleteValue(it->name);
        }
    }

    struct Replaced {
        std::string name;
        std::optional<RegValue> before; // nullopt: there was no such value
    };

    RegKey hiveRoot_;
    RegTransaction transaction_;
    RegKey current_;
    bool inRunKey_ = false;
    std::vector<Replaced> replaced_;
    bool finished_ = false;
};

void runImport(const Command& command) {
    const auto steps = parseRegFile(readWholeFile(command.file));
    Importer importer;
    for (const auto& step : steps)
        importer.apply(step);
    importer.finish();
}

} // namespace

void runCommand(const Command& command, Console& console) {
    switch (command.verb) {
    case Verb::Query:
        return runQuery(command, console.out);
    case Verb::Add:
        return runAdd(command);
    case Verb::Delete:
        return runDelete(command, console);
    case Verb::Export:
        return runExport(command);
    case Verb::Import:
        return runImport(command);
    case Verb::Help:
    case Verb::Version:
        break;
    }
}

} // namespace regtool
