#pragma once

#include <optional>
#include <string>

namespace lirvo::launcher {

// One command line of a journey, a script or the prompt:
//   verb                   back, dump, shake, relaunch, ...
//   verb "quoted text"     tap "搜索", expect "..." (\" and \\ inside)
//   verb [action:]         tap [onStartButton:]
//   verb word              wait 1.5, tap-tab 2, open-url lirvo://x
// Blank lines and lines starting with "#" are no command.
struct Command {
    enum class ArgumentKind { None, Text, Action, Word };

    std::string verb;
    ArgumentKind kind{ArgumentKind::None};
    std::string argument;
    // Which showing of a text a tap means, counted from 1 in reading order
    // (`tap "4" 2`: the second "4" on the screen, as in the next month).
    std::size_t occurrence{1};

    // The command as it prints in a step header and in what refuses it: a verb or argument past 80
    // characters shows its first 80 and its size (`launcherText::shortened`).
    std::string text() const;

    // The command of a line; nullopt for a blank or comment line, and for a
    // line that cannot be read (the reason then in `error`).
    static std::optional<Command> parse(const std::string& line, std::string* error);
    // The line as it would read with plain spaces and quotes: outside quoted text each blank other
    // than the plain space and each character no one sees a plain space, each quote an input method
    // types for " (“ ” ＂) a plain one. What a refusal of such a line suggests.
    static std::string mended(const std::string& line);
};

} // namespace lirvo::launcher
