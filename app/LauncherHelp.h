#pragma once

#include <string>
#include <vector>

namespace lirvo::launcher {

// One line of the help: a step command or an option, what it takes and what it does.
struct HelpEntry {
    const char* name;      // the verb ("tap-tab") or the option ("--screen")
    const char* arguments; // what follows it ("N | camera"); "" for nothing
    const char* meaning;
};

// What `lirvo --help`, `help` and `help COMMAND` at the prompt print. Every
// step command and every option has one entry in the tables of
// LauncherHelp.cpp: a new command is a one-line addition there (a script
// using a verb the table does not know is refused before it runs).
class LauncherHelp final {
public:
    LauncherHelp() = delete;

    static const std::vector<HelpEntry>& commands();
    static const std::vector<HelpEntry>& options();
    // The command of that verb; nullptr when there is none.
    static const HelpEntry* command(const std::string& verb);

    // --help: the options, the step commands and the exit codes.
    static std::string full();
    // `help` at the prompt: every command with its arguments.
    static std::string commandList();
    // `help COMMAND`: that command explained; a short note when there is none.
    static std::string explain(const std::string& verb);
};

} // namespace lirvo::launcher
