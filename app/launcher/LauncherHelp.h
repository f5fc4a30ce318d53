#pragma once

#include <string>

namespace lirvo::launcher {

// What `lirvo --help`, `help` and `help COMMAND` at the prompt print: the
// options of LauncherOptions::table() and the commands of CommandTable::all()
// (a new command or option is an entry there, and shows here), and the exit codes.
class LauncherHelp final {
public:
    LauncherHelp() = delete;

    // --help: the options, the step commands and the exit codes.
    static std::string full();
    // `help` at the prompt: every command with its arguments.
    static std::string commandList();
    // `help COMMAND`: that command explained; a short note when there is none.
    static std::string explain(const std::string& verb);
};

} // namespace lirvo::launcher
