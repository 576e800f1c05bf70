// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "tools/regargs.h"

#include "tools/regvalue.h"
#include "tools/toolerror.h"

#include <optional>
#include <set>

namespace regtool {

namespace {

struct VerbEntry {
    const char* word;
    Verb verb;
    int positionals; // key and/or file
};

constexpr VerbEntry kVerbs[] = {
    {"query", Verb::Query, 1},   {"add", Verb::Add, 1},       {"delete", Verb::Delete, 1},
    {"export", Verb::Export, 2}, {"import", Verb::Import, 1},
};

enum class Opt { V, VE, VA, S, T, D, F, Y, Help };

constexpr unsigned bit(Verb verb) {
    return 1u << static_cast<unsigned>(verb);
}
constexpr unsigned kValueVerbs = bit(Verb::Query) | bit(Verb::Add) | bit(Verb::Delete);

struct OptEntry {
    const char* word;
    Opt opt;
    bool takesArgument;
    unsigned verbs; // bit() of each verb that takes the option
};

constexpr OptEntry kOptions[] = {
    {"v", Opt::V, true, kValueVerbs},
    {"ve", Opt::VE, false, kValueVerbs},
    {"va", Opt::VA, false, bit(Verb::Delete)},
    {"s", Opt::S, false, bit(Verb::Query)},
    {"t", Opt::T, true, bit(Verb::Add)},
    {"d", Opt::D, true, bit(Verb::Add)},
    {"f", Opt::F, false, bit(Verb::Add) | bit(Verb::Delete)},
    {"y", Opt::Y, false, bit(Verb::Export)},
    {"?", Opt::Help, false, 0},
    {"h", Opt::Help, false, 0},
};

const OptEntry* findOption(const std::string& word) {
    if (word == "--help")
        return findOption("/?");
    if (word.size() < 2 || (word[0] != '/' && word[0] != '-'))
        return nullptr;
    for (const auto& entry : kOptions)
        if (equalsIgnoreCase(std::string_view(word).substr(1), entry.word))
            return &entry;
    return nullptr;
}

bool allowed(const OptEntry& entry, Verb verb) {
    return (entry.verbs & bit(verb)) != 0;
}

// Collects the options and positionals of one verb, then checks how they combine.
class Parser {
public:
    Parser(const VerbEntry& verb, const std::vector<std::string>& args) : verb_(verb) {
        command_.verb = verb.verb;
        for (size_t i = 1; i < args.size(); ++i) {
            const OptEntry* option = findOption(args[i]);
            if (!option) {
                positionals_.push_back(args[i]);
                continue;
            }
            if (option->opt != Opt::Help && !allowed(*option, verb.verb))
                throw ToolError("invalid option for " + std::string(verb.word) + ": " + args[i]);
            if (option->takesArgument && i + 1 >= args.size())
                throw ToolError("option " + args[i] + " needs an argument");
            const std::string& word = args[i];
            take(*option, word, option->takesArgument ? args[++i] : std::string());
        }
    }

    Command finish() {
        if (command_.verb == Verb::Help)
            return command_;
        if (positionals_.size() < static_cast<size_t>(verb_.positionals))
            throw ToolError("too few arguments for " + std::string(verb_.word));
        if (positionals_.size() > static_cast<size_t>(verb_.positionals))
            throw ToolError("unexpected argument: " + positionals_[verb_.positionals]);
        if (command_.verb == Verb::Import) {
            command_.file = positionals_[0];
            return command_;
        }
        if (hasLineBreak(positionals_[0]))
            throw ToolError(std::string(LineBreakInKeyName) + ": " +
                            visibleLineBreaks(positionals_[0]));
        auto key = parseKeyPath(positionals_[0]);
        if (!key)
            throw ToolError("invalid key name: " + positionals_[0]);
        command_.key = *key;
        if (command_.verb == Verb::Export)
            command_.file = positionals_[1];
        if (command_.verb == Verb::Add && (typeGiven_ || command_.dataGiven) &&
            command_.value == ValueChoice::None)
            throw ToolError("/t and /d need /v or /ve");
        return command_;
    }

private:
    void take(const OptEntry& option, const std::string& word, const std::string& argument) {
        if (seen_.contains(option.opt))
            throw ToolError("option given twice: " + word);
        seen_.insert(option.opt);
        switch (option.opt) {
        case Opt::V:
        case Opt::VE:
        case Opt::VA:
            if (command_.value != ValueChoice::None)
                throw ToolError("only one of /v, /ve and /va may be given");
            command_.value = option.opt == Opt::V    ? ValueChoice::Named
                             : option.opt == Opt::VE ? ValueChoice::Unnamed
                                                     : ValueChoice::All;
            command_.valueName = argument;
            break;
        case Opt::S:
            command_.recurse = true;
            break;
        case Opt::T: {
            auto type = parseTypeName(argument);
            if (!type)
                throw ToolError("invalid value type: " + argument);
            command_.type = *type;
            typeGiven_ = true;
            break;
        }
        case Opt::D:
            command_.data = argument;
            command_.dataGiven = true;
            break;
        case Opt::F:
            command_.force = true;
            break;
        case Opt::Y:
            command_.overwrite = true;
            break;
        case Opt::Help:
            command_.verb = Verb::Help;
            break;
        }
    }

    const VerbEntry& verb_;
    Command command_;
    std::vector<std::string> positionals_;
    std::set<Opt> seen_;
    bool typeGiven_ = false;
};

} // namespace

Command parseCommandLine(const std::vector<std::string>& args) {
    if (args.empty())
        throw ToolError("no operation given");
    if (args[0] == "--version" && args.size() == 1) {
        Command version;
        version.verb = Verb::Version;
        return version;
    }
    const OptEntry* first = findOption(args[0]);
    if (first && first->opt == Opt::Help && args.size() == 1)
        return Command{};
    for (const auto& entry : kVerbs)
        if (equalsIgnoreCase(args[0], entry.word))
            return Parser(entry, args).finish();
    throw ToolError("invalid operation: " + args[0]);
}

const char* usageText() {
    return R"(Usage: ziruda-reg OPERATION [ARGUMENTS]

  ziruda-reg query KEY [/v NAME | /ve] [/s]
      Shows the values of KEY (/v one value, /ve the unnamed one); /s includes all subkeys.
  ziruda-reg add KEY [/v NAME | /ve] [/t TYPE] [/d DATA] [/f]
      Creates KEY with its parents and, with /v or /ve, sets a value.
      TYPE: REG_SZ (default), REG_EXPAND_SZ, REG_MULTI_SZ (strings separated by \0),
      REG_DWORD or REG_QWORD (decimal or 0x-hex), REG_BINARY or REG_NONE (hex digits,
      e.g. 01ab).
      An existing value is overwritten; /f is accepted for compatibility (nothing is asked).
  ziruda-reg delete KEY [/v NAME | /ve | /va] [/f]
      Deletes KEY with all its subkeys, or only one value, the unnamed value, or all values.
      Deleting KEY or all its values asks first (Yes/No, read from standard input); a No or
      the end of the input deletes nothing. /f deletes without asking.
  ziruda-reg export KEY FILE [/y]
      Writes KEY and its subkeys to FILE in the .reg text format, in UTF-8 ("Windows
      Registry Editor Version 5.00"); /y replaces an existing FILE.
  ziruda-reg import FILE
      Applies a .reg file written in UTF-8 (with or without a byte-order mark) or in
      UTF-16LE with a byte-order mark, with the "Windows Registry Editor Version 5.00" or
      the "REGEDIT4" header. The whole file is applied or, when any part of it fails or the
      file is malformed, nothing of it.

  KEY: HKCU or HKEY_CURRENT_USER, HKLM or HKEY_LOCAL_MACHINE, then \sub\key. Under HKLM only
  SOFTWARE\Microsoft\Windows\CurrentVersion\Run exists: the programs started at this
  user's logon (the user's autostart folder).
  Options may begin with "/" or "-" and ignore case. Exit status 0 on success, 1 on error.

  ziruda-reg /?, -h or --help    shows this text
  ziruda-reg --version           shows the version
)";
}

} // namespace regtool
