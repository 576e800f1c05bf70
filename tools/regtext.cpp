// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "tools/regtext.h"

#include "tools/regencoding.h"
#include "tools/regvalue.h"
#include "tools/toolerror.h"

#include <algorithm>
#include <cstdio>
#include <span>

namespace regtool {

using namespace platform;

namespace {

constexpr std::string_view kHeaderLine = "Windows Registry Editor Version 5.00";
// The older header: its string data in hex form is in the single-byte code page, which for
// this program is UTF-8, rather than in UTF-16.
constexpr std::string_view kOldHeaderLine = "REGEDIT4";

// ---- writing ----

// A quoted name or string: backslash and quote take a backslash; so do the line breaks and
// the zero a value name may hold ("\n", "\r", "\0"), which a line could not carry.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '\\':
        case '"':
            out += '\\';
            out += c;
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\0':
            out += "\\0";
            break;
        default:
            out += c;
        }
    }
    return out + '"';
}

// A REG_SZ that the quoted form holds exactly: one terminating zero, no other, no line break.
bool quotable(const std::vector<uint8_t>& data) {
    return !data.empty() && data.back() == 0 &&
           std::find(data.begin(), data.end() - 1, uint8_t{0}) == data.end() - 1 &&
           std::find_if(data.begin(), data.end(),
                        [](uint8_t c) { return c == '\r' || c == '\n'; }) == data.end();
}

// Types whose hex form holds UTF-16 text in a version 5.00 file.
bool isTextType(uint32_t type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

std::string hexList(const std::vector<uint8_t>& data) {
    std::string out;
    char buffer[4];
    for (size_t i = 0; i < data.size(); ++i) {
        std::snprintf(buffer, sizeof buffer, i ? ",%02x" : "%02x", data[i]);
        out += buffer;
    }
    return out;
}

// Strings as the quoted form where it holds them exactly, otherwise (and always for the
// expandable and multi-string types) as UTF-16 in hex(N) form, as the original editor writes
// them; everything else as its bytes.
std::string formatData(const RegValue& value) {
    if (value.type == REG_SZ && quotable(value.data))
        return quoted(stringText(value.data));
    if (value.type == REG_DWORD) {
        if (auto number = dwordValue(value.data)) {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "dword:%08x", *number);
            return buffer;
        }
    }
    if (value.type == REG_BINARY)
        return "hex:" + hexList(value.data);
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "hex(%x):", value.type);
    if (isTextType(value.type)) {
        const std::string_view bytes(reinterpret_cast<const char*>(value.data.data()),
                                     value.data.size());
        return prefix + hexList(toUtf16le(bytes));
    }
    return prefix + hexList(value.data);
}

// ---- reading ----

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

[[noreturn]] void fail(int line, const std::string& message) {
    throw ToolError("line " + std::to_string(line) + ": " + message);
}

std::vector<std::string_view> splitLines(std::string_view content) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    // A final line break ends the last line; it does not start another one.
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == content.npos)
            end = content.size();
        lines.push_back(content.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Reads a quoted string at the front of `text` (which starts with '"'), undoing \\ and \";
// leaves `text` just after the closing quote.
std::string readQuoted(std::string_view& text, int line) {
    std::string out;
    for (size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            text.remove_prefix(i + 1);
            return out;
        }
        if (c == '\\') {
            const char next = i + 1 < text.size() ? text[i + 1] : '\0';
            switch (next) {
            case '\\':
            case '"':
                out += next;
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case '0':
                out += '\0';
                break;
            default:
                fail(line, "a backslash in a quoted string must be written as \\\\");
            }
            ++i;
            continue;
        }
        out += c;
    }
    fail(line, "missing closing quote");
}

// Hands out the file's lines in order; a hex list that continues takes further lines from it.
class LineCursor {
public:
    explicit LineCursor(const std::vector<std::string_view>& lines) : lines_(lines) {}
    bool atEnd() const { return next_ >= lines_.size(); }
    int lineNumber() const { return static_cast<int>(next_); } // of the line last taken
    std::string_view take() { return lines_[next_++]; }

private:
    const std::vector<std::string_view>& lines_;
    size_t next_ = 0;
};

// "01,02,ab" possibly continued with "\" onto following lines.
std::vector<uint8_t> readHexList(std::string_view text, LineCursor& cursor) {
    std::vector<uint8_t> out;
    int line = cursor.lineNumber();
    for (;;) {
        text = trimmed(text);
        const bool continued = !text.empty() && text.back() == '\\';
        if (continued)
            text.remove_suffix(1);
        size_t start = 0;
        while (start < text.size()) {
            size_t comma = text.find(',', start);
            const bool last = comma == text.npos;
            if (last)
                comma = text.size();
            const std::string_view token = trimmed(text.substr(start, comma - start));
            start = comma + 1;
            if (token.empty() && last)
                break; // a trailing comma before the continuation
            if (token.empty() || token.size() > 2 || hexDigit(token[0]) < 0 ||
                (token.size() == 2 && hexDigit(token[1]) < 0))
                fail(line, "invalid byte \"" + std::string(token) + "\" in hex list");
            out.push_back(static_cast<uint8_t>(token.size() == 1
                                                   ? hexDigit(token[0])
                                                   : hexDigit(token[0]) * 16 + hexDigit(token[1])));
        }
        if (!continued)
            return out;
        if (cursor.atEnd())
            fail(line, "hex list continues past the end of the file");
        text = cursor.take();
        line = cursor.lineNumber();
    }
}

uint32_t readHexNumber(std::string_view digits, int line, const char* what) {
    if (digits.empty() || digits.size() > 8)
        fail(line, std::string("invalid ") + what);
    uint32_t value = 0;
    for (char c : digits) {
        const int d = hexDigit(c);
        if (d < 0)
            fail(line, std::string("invalid ") + what);
        value = value * 16 + static_cast<uint32_t>(d);
    }
    return value;
}

// The data after "=": a quoted string, dword:, hex:, hex(N): or "-". With `unicode` (a
// version 5.00 file) the string types in hex(N) form are UTF-16 text.
ImportStep readValueData(std::string_view data, std::string name, LineCursor& cursor,
                         bool unicode) {
    const int line = cursor.lineNumber();
    ImportStep step;
    step.line = line;
    step.kind = ImportStep::SetValue;
    step.value.name = std::move(name);
    if (data == "-") {
        step.kind = ImportStep::DeleteValue;
    } else if (data.starts_with('"')) {
        const std::string text = readQuoted(data, line);
        if (!trimmed(data).empty())
            fail(line, "unexpected text after the closing quote");
        step.value.type = REG_SZ;
        step.value.data = stringBytes(text);
    } else if (data.starts_with("dword:")) {
        step.value.type = REG_DWORD;
        step.value.data = dwordBytes(readHexNumber(data.substr(6), line, "dword data"));
    } else if (data.starts_with("hex:")) {
        step.value.type = REG_BINARY;
        step.value.data = readHexList(data.substr(4), cursor);
    } else if (data.starts_with("hex(")) {
        const size_t close = data.find("):");
        if (close == data.npos)
            fail(line, "invalid hex(type): prefix");
        step.value.type = readHexNumber(data.substr(4, close - 4), line, "value type");
        step.value.data = readHexList(data.substr(close + 2), cursor);
        if (unicode && isTextType(step.value.type)) {
            const auto text = fromUtf16le(step.value.data);
            if (!text)
                fail(line, "UTF-16 text in hex(" + std::to_string(step.value.type) +
                               ") data needs an even number of bytes");
            step.value.data.assign(text->begin(), text->end());
        }
    } else {
        fail(line, "invalid value data");
    }
    return step;
}

ImportStep readValueLine(std::string_view text, LineCursor& cursor, bool unicode) {
    const int line = cursor.lineNumber();
    std::string name;
    if (text.starts_with('@'))
        text.remove_prefix(1);
    else
        name = readQuoted(text, line);
    text = trimmed(text);
    if (!text.starts_with('='))
        fail(line, "expected \"=\" after the value name");
    return readValueData(trimmed(text.substr(1)), std::move(name), cursor, unicode);
}

// The file's text as UTF-8: a UTF-8 byte-order mark is dropped, UTF-16LE (which begins with
// its mark) is converted.
std::string fileText(std::string_view raw) {
    if (raw.starts_with("\xFF\xFE")) {
        raw.remove_prefix(2);
        const auto text = fromUtf16le(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(raw.data()), raw.size()));
        if (!text)
            fail(1, "the UTF-16 file ends in the middle of a character");
        return *text;
    }
    if (raw.starts_with("\xFE\xFF"))
        fail(1, "big-endian UTF-16 files are not supported; save the file as UTF-8 or UTF-16LE");
    if (raw.starts_with("\xEF\xBB\xBF"))
        raw.remove_prefix(3);
    return std::string(raw);
}

ImportStep readKeyLine(std::string_view text, int line) {
    if (!text.ends_with(']'))
        fail(line, "missing \"]\" after the key name");
    text = text.substr(1, text.size() - 2);
    ImportStep step;
    step.line = line;
    step.kind = ImportStep::OpenKey;
    if (text.starts_with('-')) {
        step.kind = ImportStep::DeleteKey;
        text.remove_prefix(1);
    }
    if (hasLineBreak(text))
        fail(line, std::string(LineBreakInKeyName) + ": \"" + visibleLineBreaks(text) + "\"");
    auto key = parseKeyPath(text);
    if (!key)
        fail(line, "invalid key name \"" + std::string(text) + "\"");
    if (step.kind == ImportStep::DeleteKey && key->path.empty())
        fail(line, "a root key cannot be deleted");
    step.key = *key;
    return step;
}

} // namespace

std::string regFileHeader() {
    return std::string(kHeaderLine) + "\n\n";
}

std::string regKeySection(const std::string& fullName, const std::vector<RegValue>& values) {
    if (hasLineBreak(fullName))
        throw ToolError("a key name with a line break cannot be exported: " + fullName);
    std::string out = "[" + fullName + "]\n";
    for (const auto& value : values)
        out += (value.name.empty() ? std::string("@") : quoted(value.name)) + "=" +
               formatData(value) + "\n";
    return out + "\n";
}

std::vector<ImportStep> parseRegFile(std::string_view raw) {
    const std::string content = fileText(raw);
    const auto lines = splitLines(content);
    LineCursor cursor(lines);
    const std::string_view header = cursor.atEnd() ? std::string_view() : trimmed(cursor.take());
    if (header != kHeaderLine && header != kOldHeaderLine)
        fail(1, "not a registry file: the first line must be \"" + std::string(kHeaderLine) +
                    "\" or \"" + std::string(kOldHeaderLine) + "\"");
    const bool unicode = header == kHeaderLine;

    std::vector<ImportStep> steps;
    bool inKey = false; // values may follow an opened key only
    while (!cursor.atEnd()) {
        const std::string_view text = trimmed(cursor.take());
        const int line = cursor.lineNumber();
        if (text.empty() || text.starts_with(';'))
            continue;
        if (text.starts_with('[')) {
            steps.push_back(readKeyLine(text, line));
            inKey = steps.back().kind == ImportStep::OpenKey;
        } else if (text.starts_with('@') || text.starts_with('"')) {
            if (!inKey)
                fail(line, "a value outside of a key section");
            steps.push_back(readValueLine(text, cursor, unicode));
        } else {
            fail(line, "unrecognised line");
        }
    }
    return steps;
}

} // namespace regtool
