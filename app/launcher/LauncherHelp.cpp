/*
 * Builds the help texts as strings and leaves printing to the caller. The rows of commands and
 * options are read from CommandTable and LauncherOptions at each call, and Launcher::execute looks
 * verbs up in that same CommandTable, so a new entry there appears in the help by itself. Each
 * entry becomes a head and a meaning, which one shared layout function sets in two columns. The
 * exit codes and the usage text are fixed strings and have to be kept in step with the program by
 * hand.
 */
#include "launcher/LauncherHelp.h"

#include "launcher/CommandTable.h"
#include "launcher/LauncherOptions.h"
#include "launcher/LauncherText.h"

#include <algorithm>

namespace lirvo::launcher {

namespace {

// Each code with every failure that ends a run with it.
const char* const kExitCodes =
    "exit codes:\n"
    "  0  every step ran (or the prompt ended with quit or Ctrl-D)\n"
    "  1  a step failed: an expect whose text is not on the screen, nothing to tap, type into or scroll,\n"
    "     an alert in the way, no back control, a command the screen cannot take, timers that kept\n"
    "     coming due, a wait past the year 2260 (the failure names the step, and a script's FILE:LINE;\n"
    "     a line after it names a login the service refused, and against --service a text of the\n"
    "     stand-in's sample data the step named, what an earlier run against it left, or that it\n"
    "     answered 404 to every call)\n"
    "  2  nothing ran: an unknown option, a bad or empty value of one or one given twice, a script\n"
    "     that cannot be read or ends its lines with CR alone, or whose line is not a command or has a\n"
    "     bad argument (FILE:LINE; a tab the bar lacks, a touch off the screen, a drag-back wider than\n"
    "     it), a journey that needs what the options changed (or the stand-in of this process, not\n"
    "     --service; the needs it does not meet are named), a home that cannot be made or written, or\n"
    "     a TMPDIR that names no folder\n"
    "  3  a failure nobody in the app caught (crash ends the app through the same handler, exit 0)\n"
    "  4  the service cannot be reached, a stand-in cannot start, or a request got no answer within\n"
    "     10 s of real time from when it was sent (each request on its own; those late and the pages\n"
    "     still loading are named)\n"
    "  5  an invariant of --explore or --check broke\n"
    "  128+N  ended by signal N (130: Ctrl-C while a step runs; at the prompt Ctrl-C cancels the line)\n";

// One line of a table: a command or an option, what it takes and what it does.
struct Line {
    std::string head; // the name and what follows it
    std::string meaning;
};

// Two passes: the first finds the column width, the second writes the rows in the order given. No
// lines give an empty string.
std::string table(const std::vector<Line>& lines) {
    // Wide heads (a long list of arguments) put the meaning on a line of its own.
    constexpr std::size_t kMaxHead = 34; // characters
    std::size_t width = 0;
    for (const Line& line : lines)
        width = std::max(width, line.head.size());
    // The cap keeps one long head from pushing every meaning far to the right. With heads of 4, 20
    // and 50 the width is 34, and meanings start after 2 + 34 + 2 = 38 columns.
    width = std::min(width, kMaxHead);
    std::string text;
    for (const Line& line : lines) {
        // This branch also guards the subtraction below: sizes are unsigned, so a head of 40 would
        // make 34 + 2 - 40 wrap to a huge count. Here a head is at most width long, which leaves
        // at least two spaces.
        if (line.head.size() > kMaxHead)
            text += "  " + line.head + "\n  " + std::string(width + 2, ' ') + line.meaning + "\n";
        else
            text += "  " + line.head + std::string(width + 2 - line.head.size(), ' ') + line.meaning + "\n";
    }
    return text;
}

// Without arguments no space is added, as a trailing one would count towards the column width. An
// empty string means no arguments; a null pointer must not be passed, since the first character is
// read.
std::string headOf(const char* name, const char* arguments) {
    return *arguments == '\0' ? std::string(name) : std::string(name) + " " + arguments;
}

std::string commandTable() {
    std::vector<Line> lines;
    for (const CommandEntry& entry : CommandTable::all())
        lines.push_back({headOf(entry.name, entry.arguments), entry.meaning});
    return table(lines);
}

// Laid out apart from the commands, so the two lists may have different column widths.
std::string optionTable() {
    std::vector<Line> lines;
    for (const OptionEntry& option : LauncherOptions::table())
        lines.push_back({headOf(option.name, option.value), option.meaning});
    return table(lines);
}

} // namespace

std::string LauncherHelp::full() {
    return "lirvo: the client headless against the booking stand-in; prints what a user sees after each "
           "step.\n"
           "usage: lirvo [options]   (then the prompt, on a terminal: help lists the commands, Ctrl-C\n"
           "                          cancels the line, quit or Ctrl-D ends the run; the history is kept\n"
           "                          in ~/.lirvo_history, readable by its owner only)\n\n"
           "options (--name value or --name=value, each once, a value never empty):\n" +
           optionTable() + "\nstep commands (in journeys, scripts and at the prompt):\n" + commandTable() +
           "\n" + kExitCodes;
}

std::string LauncherHelp::commandList() {
    return "commands (help COMMAND explains one):\n" + commandTable();
}

// An entry is explained even when its run is null, which execute refuses as belonging to the
// prompt.
std::string LauncherHelp::explain(const std::string& verb) {
    const CommandEntry* entry = CommandTable::find(verb);
    if (!entry) {
        const std::string nearest = CommandTable::nearestVerb(verb);
        // With "tap" as the nearest verb the reply ends "(did you mean tap? help lists the
        // commands)"; with none the question is dropped.
        return "no command " + launcherText::shortened(verb) + " (" +
               (nearest.empty() ? std::string() : "did you mean " + nearest + "? ") +
               "help lists the commands)\n";
    }
    return headOf(entry->name, entry->arguments) + "\n  " + entry->meaning + "\n";
}

} // namespace lirvo::launcher
