// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "platform/autostart.h"

#include "platform/casefold.h"
#include "platform/errnostatus.h"
#include "platform/fdio.h"
#include "platform/unique_handles.h"
#include "platform/userhome.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

std::string autostartFolderPath() {
    const std::string config = configHomeFolder();
    return (config == "/" ? "" : config) + "/autostart";
}

namespace autostart {

namespace {

constexpr std::string_view kSuffix = ".desktop";
constexpr std::string_view kGroup = "[Desktop Entry]";
constexpr std::string_view kTextKey = "X-Ziruda-Value";
constexpr std::string_view kTypeKey = "X-Ziruda-Type";

// A value name must be usable as a file name in the folder.
bool validName(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

struct Entry {
    std::string name; // the value name: the file name without ".desktop"
    std::string fold;
};

// The *.desktop files of the folder, sorted by name without regard to case. A folder not yet
// made holds none.
RegStatus listEntries(const std::string& folder, std::vector<Entry>& out) {
    const DirPtr dir(::opendir(folder.c_str()));
    if (!dir && errno == ENOENT) {
        out.clear();
        return ERROR_SUCCESS;
    }
    if (!dir)
        return statusOfErrno(errno);
    std::vector<Entry> entries;
    while (const dirent* item = ::readdir(dir.get())) {
        const std::string_view file(item->d_name);
        struct stat st;
        // Only files count: a folder or a dangling link named *.desktop holds no value.
        if (file.size() > kSuffix.size() && file.ends_with(kSuffix) &&
            ::fstatat(::dirfd(dir.get()), item->d_name, &st, 0) == 0 && S_ISREG(st.st_mode)) {
            std::string name(file.substr(0, file.size() - kSuffix.size()));
            std::string fold = foldName(name);
            entries.push_back({std::move(name), std::move(fold)});
        }
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.fold != b.fold ? a.fold < b.fold : a.name < b.name;
    });
    out = std::move(entries);
    return ERROR_SUCCESS;
}

// The file that holds value `name`, matched without regard to case (an exact match first).
RegStatus findEntry(const std::string& folder, std::string_view name, std::string& file) {
    std::vector<Entry> entries;
    if (const RegStatus status = listEntries(folder, entries); status != ERROR_SUCCESS)
        return status;
    const std::string fold = foldName(name);
    const Entry* found = nullptr;
    for (const Entry& entry : entries) {
        if (entry.name == name) {
            found = &entry;
            break;
        }
        if (!found && entry.fold == fold)
            found = &entry;
    }
    if (!found)
        return ERROR_FILE_NOT_FOUND;
    file = found->name + std::string(kSuffix);
    return ERROR_SUCCESS;
}

RegStatus readWhole(const std::string& path, std::string& out) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return errno == ENOENT ? ERROR_FILE_NOT_FOUND : statusOfErrno(errno);
    std::string content;
    if (readToEnd(fd.get(), content) != 0)
        return ERROR_CANTWRITE;
    out = std::move(content);
    return ERROR_SUCCESS;
}

// The value a desktop entry holds: our exact text when present, else its Exec line.
RegValue valueOf(std::string name, std::string_view content) {
    std::string text;
    std::string exec;
    bool haveText = false;
    uint32_t type = REG_SZ;
    bool inGroup = false;
    while (!content.empty()) {
        const size_t end = content.find('\n');
        std::string_view line = content.substr(0, end);
        content = end == std::string_view::npos ? std::string_view() : content.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.starts_with('[')) {
            inGroup = line == kGroup;
            continue;
        }
        const size_t equals = line.find('=');
        if (!inGroup || line.starts_with('#') || equals == std::string_view::npos)
            continue;
        std::string_view key = line.substr(0, equals);
        std::string_view value = line.substr(equals + 1);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
            key.remove_suffix(1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        if (key == kTextKey) {
            text = unescapeString(value);
            haveText = true;
        } else if (key == "Exec") {
            exec = unescapeString(value);
        } else if (key == kTypeKey && value == "2") {
            type = REG_EXPAND_SZ;
        }
    }
    const std::string& shown = haveText ? text : exec;
    RegValue out{std::move(name), haveText ? type : REG_SZ, {shown.begin(), shown.end()}};
    out.data.push_back(0);
    return out;
}

RegStatus readEntry(const std::string& folder, const std::string& name, RegValue& out) {
    std::string content;
    const RegStatus status = readWhole(folder + "/" + name + std::string(kSuffix), content);
    if (status == ERROR_SUCCESS)
        out = valueOf(name, content);
    return status;
}

// Writes the file whole or not at all. Its temporary name does not end in ".desktop", so a
// listing never takes it for a value.
RegStatus replaceFile(const std::string& folder, const std::string& file,
                      std::string_view content) {
    const auto failed = writeFileAtomically(folder + "/" + file, content,
                                            AtomicWrite{.replace = true, .mode = 0644});
    if (!failed)
        return ERROR_SUCCESS;
    return failed->step == AtomicWriteError::Step::Flush ? ERROR_CANTWRITE
                                                         : statusOfErrno(failed->error);
}

bool isSwitch(std::string_view word) {
    return word.size() >= 2 && (word.front() == '/' || word.front() == '-') &&
           word.substr(1).find_first_of("/\\\"") == std::string_view::npos;
}

std::string_view trimSpaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// One argument of an Exec line, quoted: inside quotes ", `, $ and \ take a backslash, and
// a literal percent sign is doubled so that it is not read as a field code.
std::string quoteArgument(std::string_view argument) {
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
        if (c == '%')
            quoted += '%';
    }
    return quoted + "\"";
}

} // namespace

std::string escapeString(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case ' ':
            // Readers trim blanks around the value; inner spaces stay as they are.
            out += i == 0 || i + 1 == text.size() ? "\\s" : " ";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string unescapeString(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (const char next = text[++i]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            // Not a string escape: it belongs to the next level (an Exec line's quoting).
            out += '\\';
            out += next;
        }
    }
    return out;
}

std::string execValue(std::string_view command, const DriveMap& drives) {
    std::string_view program = trimSpaces(command);
    std::vector<std::string_view> switches;
    for (size_t space; (space = program.rfind(' ')) != std::string_view::npos &&
                       isSwitch(program.substr(space + 1));) {
        switches.insert(switches.begin(), program.substr(space + 1));
        program = trimSpaces(program.substr(0, space));
    }
    if (program.size() >= 2 && program.front() == '"' && program.back() == '"')
        program = program.substr(1, program.size() - 2);
    const std::optional<std::string> posix = drives.toPosix(program);
    std::string line = quoteArgument(posix ? *posix : program);
    for (std::string_view word : switches)
        line += " " + quoteArgument(word);
    return escapeString(line);
}

std::string desktopEntry(std::string_view name, std::string_view text, uint32_t type,
                         const DriveMap& drives) {
    std::string entry = std::string(kGroup) + "\nType=Application\nName=" + escapeString(name) +
                        "\nExec=" + execValue(text, drives) + "\nX-GNOME-Autostart-enabled=true\n" +
                        std::string(kTextKey) + "=" + escapeString(text) + "\n";
    if (type == REG_EXPAND_SZ)
        entry += std::string(kTypeKey) + "=2\n";
    return entry;
}

RegStatus RunFolder::check(const std::string& folder) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0)
        return errno == ENOENT ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    return S_ISDIR(st.st_mode) && ::access(folder.c_str(), W_OK | X_OK) == 0 ? ERROR_SUCCESS
                                                                             : ERROR_ACCESS_DENIED;
}

RegStatus RunFolder::queryValue(std::string_view name, RegValue& out) const {
    if (!validName(name))
        return ERROR_FILE_NOT_FOUND;
    std::string file;
    if (const RegStatus status = findEntry(folder_, name, file); status != ERROR_SUCCESS)
        return status;
    return readEntry(folder_, file.substr(0, file.size() - kSuffix.size()), out);
}

RegStatus RunFolder::setValue(std::string_view name, uint32_t type, std::span<const uint8_t> data) {
    if (!validName(name) || (type != REG_SZ && type != REG_EXPAND_SZ))
        return ERROR_INVALID_PARAMETER;
    // The text ends at its terminating zero byte, as the string types define it.
    const auto zero = std::find(data.begin(), data.end(), uint8_t{0});
    const std::string text(data.begin(), zero);
    if (const int error = createUserFolders(folder_); error != 0)
        return statusOfErrno(error);
    std::string file;
    RegStatus status = findEntry(folder_, name, file);
    if (status == ERROR_FILE_NOT_FOUND)
        file = std::string(name) + std::string(kSuffix);
    else if (status != ERROR_SUCCESS)
        return status;
    return replaceFile(folder_, file, desktopEntry(name, text, type, DriveMap::load(false)));
}

RegStatus RunFolder::deleteValue(std::string_view name) {
    if (!validName(name))
        return ERROR_FILE_NOT_FOUND;
    std::string file;
    if (const RegStatus status = findEntry(folder_, name, file); status != ERROR_SUCCESS)
        return status;
    if (::unlink((folder_ + "/" + file).c_str()) != 0)
        return errno == ENOENT ? ERROR_FILE_NOT_FOUND : statusOfErrno(errno);
    return ERROR_SUCCESS;
}

RegStatus RunFolder::enumValue(uint32_t index, RegValue& out) const {
    std::vector<Entry> entries;
    if (const RegStatus status = listEntries(folder_, entries); status != ERROR_SUCCESS)
        return status;
    if (index >= entries.size())
        return ERROR_NO_MORE_ITEMS;
    return readEntry(folder_, entries[index].name, out);
}

RegStatus RunFolder::values(std::vector<RegValue>& out) const {
    std::vector<Entry> entries;
    if (const RegStatus status = listEntries(folder_, entries); status != ERROR_SUCCESS)
        return status;
    std::vector<RegValue> all(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        if (const RegStatus status = readEntry(folder_, entries[i].name, all[i]);
            status != ERROR_SUCCESS)
            return status;
    }
    out = std::move(all);
    return ERROR_SUCCESS;
}

RegStatus RunFolder::count(uint32_t* valueCount) const {
    std::vector<Entry> entries;
    const RegStatus status = listEntries(folder_, entries);
    if (status == ERROR_SUCCESS && valueCount)
        *valueCount = static_cast<uint32_t>(entries.size());
    return status;
}

} // namespace autostart
} // namespace platform
