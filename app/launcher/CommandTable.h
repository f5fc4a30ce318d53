#pragma once

#include "launcher/Command.h"

#include <string>
#include <vector>

namespace lirvo::launcher {

class Launcher;

// One step command: its name, the arguments it takes (their kinds, and a
// check of their values that needs no screen), its help and what runs it.
struct CommandEntry {
    // The kinds of argument a command takes (any of them).
    enum Takes : unsigned {
        kNothing = 1u << 0, // no argument
        kText = 1u << 1,    // "quoted text"
        kAction = 1u << 2,  // [action:]
        kWord = 1u << 3,    // words
    };
    // What a command needs of the run.
    enum Traits : unsigned {
        kNoTraits = 0,
        kNeedsApp = 1u << 0,        // the app running
        kTouch = 1u << 1,           // a finger on the screen: an alert in the way says so
        kEmbeddedService = 1u << 2, // the booking stand-in in this process (not --service)
    };

    const char* name;      // the verb ("tap-tab")
    const char* arguments; // what follows it, for the help ("N | camera"); "" for nothing
    const char* meaning;   // the help's line
    unsigned takes;        // Takes
    // Why the argument cannot be taken whatever the screen shows ("" when it
    // can); nullptr when its kind is all there is to check.
    std::string (*check)(const Command& command);
    // The step; nullptr for the prompt's own (help, quit), which the prompt and scripts take.
    bool (Launcher::*run)(const Command& command);
    unsigned traits{kNoTraits};
};

// Every step command in one table: the help prints it, the script check and
// every step read it, and each verb's handler is named in it.
class CommandTable final {
public:
    CommandTable() = delete;

    // Grouped as a user meets them.
    static const std::vector<CommandEntry>& all();
    // The command of that verb (? is help, exit is quit); nullptr when there is none.
    static const CommandEntry* find(const std::string& verb);
    // Why the command cannot run whatever the screen shows: a verb no entry
    // has, an argument of a kind it does not take, a value it cannot take; empty when it can.
    static std::string argumentError(const Command& command);
    // The command a mistyped verb most likely meant ("tapp": tap); empty when none is near.
    static std::string nearestVerb(const std::string& verb);
    // Why the command cannot run on a screen of that size (points): a touch that starts off it, a
    // drag-back longer than the screen is wide; empty when it can.
    static std::string screenError(const Command& command, double width, double height);
};

} // namespace lirvo::launcher
