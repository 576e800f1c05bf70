#include "tools/regcommands.h"

#include "tools/regfile.h"
#include "tools/regtext.h"
#include "tools/regvalue.h"
#include "tools/toolerror.h"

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

void runDelete(const Command& command) {
    if (command.value == ValueChoice::None && command.key.path.empty())
        throw ToolError("a root key cannot be deleted");
    RegKey key = openKey(command.key);
    switch (command.value) {
    case ValueChoice::None:
        key.close();
        check(deleteKeyTree(command.key), "cannot delete " + displayName(command.key));
        break;
    case ValueChoice::Named:
    case ValueChoice::Unnamed:
        deleteValue(key, command.valueName);
        break;
    case ValueChoice::All:
        for (const auto& value : allValues(key))
            deleteValue(key, value.name);
        break;
    }
}

// ---- export and import ----

void appendTree(const RegKey& key, std::string& text) {
    text += regKeySection(key.fullName(), allValues(key));
    for (const auto& name : subKeyNames(key))
        appendTree(openChild(key, name), text);
}

void runExport(const Command& command) {
    std::string text = regFileHeader();
    appendTree(openKey(command.key), text);
    writeFileAtomically(command.file, text, command.overwrite);
}

void applyStep(const ImportStep& step, RegKey& current) {
    const std::string where = "line " + std::to_string(step.line) + ": ";
    RegStatus status = ERROR_SUCCESS;
    switch (step.kind) {
    case ImportStep::OpenKey:
        current.close();
        check(RegKey::create(step.key.root, step.key.path, current),
              where + "cannot create " + displayName(step.key));
        return;
    case ImportStep::DeleteKey:
        current.close();
        status = deleteKeyTree(step.key);
        break;
    case ImportStep::SetValue:
        check(current.setValue(step.value.name, step.value.type, step.value.data),
              where + "cannot set " + valueLabel(step.value.name));
        return;
    case ImportStep::DeleteValue:
        status = current.deleteValue(step.value.name);
        break;
    }
    // Deleting what is already gone is what the file asked for.
    if (status != ERROR_FILE_NOT_FOUND)
        check(status, where + "cannot delete");
}

void runImport(const Command& command) {
    const auto steps = parseRegFile(readWholeFile(command.file));
    RegKey current;
    for (const auto& step : steps)
        applyStep(step, current);
}

} // namespace

void runCommand(const Command& command, std::ostream& out) {
    switch (command.verb) {
    case Verb::Query:
        return runQuery(command, out);
    case Verb::Add:
        return runAdd(command);
    case Verb::Delete:
        return runDelete(command);
    case Verb::Export:
        return runExport(command);
    case Verb::Import:
        return runImport(command);
    case Verb::Help:
        break;
    }
}

} // namespace regtool
