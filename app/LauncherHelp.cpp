/*
 * Builds the help texts from two constant tables, one of step commands and one of options. full()
 * and commandList() send whole tables through table(), which lays them out in two columns, while
 * explain() finds one entry through command() and prints it alone. The lookup searches the same
 * table that is printed, so a command added there shows up in the lists and in the lookup
 * together. The tables never change once built; the functions return new strings, or references
 * and pointers into the tables.
 */
#include "LauncherHelp.h"

#include <algorithm>

namespace lirvo::launcher {

namespace {

// The step commands, grouped as a user meets them. One entry per command.
const std::vector<HelpEntry> kCommands = {
    // Reading and touching the screen
    {"tap", "\"TEXT\" [N] | [action:]",
     "taps a text on the screen (its N-th showing, 1 the first, in reading order) or the control of an "
     "action"},
    {"type", "\"TEXT\"", "types into the field being edited (a password field's text is not echoed)"},
    {"press-key", "search | return | done | go",
     "presses the keyboard's return key, which must show that key (the field being edited)"},
    {"clear", "", "taps the clear button of the field being edited"},
    {"expect", "\"TEXT\"", "fails unless the text (or a screen's class name) is on the screen"},
    {"press", "\"BUTTON\"", "presses a button of the open alert or sheet"},
    {"back", "",
     "taps the back control the screen shows (the bar's back item or the screen's own back button); "
     "fails where none shows (a root screen: see drag-back) or an alert is in the way"},
    {"drag-back", "[POINTS]", "drags the screen back from the left edge (by default half the screen)"},
    {"scroll-to-end", "", "scrolls the table or page in view to its end"},
    {"pull", "", "pulls the table in view down to refresh it"},
    {"tap-tab", "N | camera", "taps the tab bar's N-th tab (1 the first) or its camera button"},
    {"tap-at", "X Y", "touches the screen at a point"},
    {"drag", "X Y DX DY", "drags from a point by a distance"},
    {"long-press", "X Y", "presses the map at a point"},
    {"tap-pin", "N", "taps the N-th pin of the map on show (1 the first)"},
    {"swipe-row", "N", "swipes the N-th row of the table in view (1 the first) to show its delete button"},
    {"tap-bar", "TAG", "taps the order detail's bottom-bar button of that tag"},
    {"act", "NAME ARGS...",
     "runs an action of a placeholder screen (hotel N, my-comments, login, dates A B, back)"},
    {"dump", "", "prints the view tree of the screen"},
    {"shake", "", "shakes the phone"},
    {"wait", "SECONDS", "moves the clock on (0 to ten years) and lets timers fire"},
    // The booking road
    {"remember-login", "MOBILE PASSWORD", "keeps a login for the next launch, as a login would"},
    {"open-hotel", "N", "opens the N-th row of the hotel list (1 the first)"},
    {"book-plan", "N", "taps the book button of the hotel detail's N-th plan row (1 the first)"},
    {"open-guests", "", "opens the signed-in member's frequent guests"},
    {"sms", "MOBILE", "prints the last text message the service sent to the number"},
    {"type-sms", "MOBILE", "types the code of that text message"},
    {"type-code", "", "types the check code the feedback screen shows"},
    {"compose", "sent | cancelled | failed", "leaves the SMS or mail composer on show"},
    // The app's life
    {"relaunch", "", "ends the app as a process end would (only files stay) and launches it again"},
    {"crash", "\"REASON\"", "ends the app through its uncaught-failure handler"},
    {"background", "", "sends the app to the background"},
    {"foreground", "", "brings it back"},
    {"push", "JSON", "delivers a remote notification with that payload"},
    {"device-token", "HEX", "hands the app the push service's device token"},
    {"camera", "", "takes the picture of the open camera"},
    {"requests", "", "lists every request the service received in this run"},
    // The phone's other apps and services
    {"install", "APP", "installs a peer app (see --installed)"},
    {"uninstall", "APP", "removes a peer app"},
    {"peer", "APP COMMAND...", "a peer app's own command"},
    {"open-url", "URL [from APP] | \"URL\"", "opens a URL as the phone (or that app) would"},
    {"front", "", "brings the app to the front"},
    {"boards", "", "prints the pasteboards and the shared device id"},
    {"kite", "session | user-info | head-picture | story", "a call of the Kite connect facade"},
    {"kite-login", "[token | cancel]", "the Kite bridge's login, answered with a token or cancelled"},
    {"robin-authorize", "", "asks the microblog for a token"},
    {"analytics", "[update-check]",
     "prints the usage records waiting for the next upload; update-check runs the update check"},
    {"service",
     "[fail PATH STATUS [N] | drop PATH [N] | lose PATH [N] | reply PATH \"JSON\" [N] | rewrite PATH KIND "
     "[N] | delay PATH SECONDS [N] | hold PATH | release PATH]",
     "scripts the booking stand-in's replies for the next N requests to PATH (all when N is left out); "
     "alone, lists the rules in force"},
    {"collector", "fail N | drop N | config JSON | update JSON",
     "scripts the usage collector's next reply (host 1 or 2)"},
    // The prompt's own
    {"help", "[COMMAND]", "lists the commands, or explains one (also ?)"},
    {"quit", "", "ends the prompt (also exit, or end of input)"},
};

// Names here carry their dashes, and command() does not search this table, so `help --screen`
// answers that there is no such command. The defaults and ranges in the meanings are plain text: a
// change to a default elsewhere has to be repeated here by hand.
const std::vector<HelpEntry> kOptions = {
    {"--journey", "NAME", "runs that journey instead of the default one (road)"},
    {"--list-journeys", "", "lists the journeys and what each shows"},
    {"--script", "FILE", "runs the commands of a file, one a line (# starts a comment)"},
    {"--service", "URL", "uses a running booking service instead of one started in this process"},
    {"--screen", "320x480 | 320x568", "the phone's screen (default 320x568)"},
    {"--system", "6.1 | 7.0", "the phone's system version (default 7.0)"},
    {"--now", "\"yyyy-MM-dd HH:mm\"",
     "the clock at the start, Asia/Shanghai, 1970 to 2260 (default 2013-05-01 09:00)"},
    {"--home", "DIR", "keeps the app's home in DIR (default a fresh one, removed at the end)"},
    {"--position", "LAT,LNG", "where the phone is, in degrees (default the first city's centre)"},
    {"--installed", "NAME,... | none", "the peer apps installed at the start (default all)"},
    {"--no-app-switching", "", "opening another app's URL keeps the app in front"},
    {"--log", "", "shows the app's log lines on standard error"},
    {"--explore", "SEED", "walks the app at random against a faulty service, checking invariants"},
    {"--steps", "N", "how many steps the walk takes (default 500)"},
    {"--shrink", "", "with --explore: shortens a failing walk to a script, and names its file"},
    {"--check", "", "with --script: checks the walk's invariants after every step"},
    {"--help", "", "this help (also -h)"},
};

// Text only, which full() puts last; a number changed here changes what the help says and nothing
// else.
const char* const kExitCodes = "exit codes:\n"
                               "  0  every step ran\n"
                               "  1  a step failed (an expect, a text not on the screen, a command refused)\n"
                               "  2  bad options or script (nothing ran)\n"
                               "  3  a failure nobody in the app caught\n"
                               "  4  the service cannot be reached or does not answer\n"
                               "  5  an invariant of --explore or --check broke\n";

// Two passes: the first finds the widest head (name, space, arguments), the second writes the rows
// and pads each head up to that width plus two. The width is capped at kMaxHead, so one very long
// entry does not push every meaning far to the right.
std::string table(const std::vector<HelpEntry>& entries) {
    std::size_t width = 0;
    for (const HelpEntry& entry : entries)
        width = std::max(width, std::string(entry.name).size() + 1 + std::string(entry.arguments).size());
    std::string text;
    for (const HelpEntry& entry : entries) {
        std::string head = entry.name;
        // Entries without arguments get no trailing space. The first character is read with no
        // null check, so an entry must hold "" and not a null pointer.
        if (*entry.arguments != '\0')
            head += std::string(" ") + entry.arguments;
        // Wide heads (a long list of arguments) put the meaning on a line of its own.
        constexpr std::size_t kMaxHead = 34; // characters
        // In the command table the cap applies, so meanings start 38 characters in: `tap` with its
        // arguments is 26 long and gets 10 spaces. A wide head breaks the line and its meaning
        // starts in that same column. Without this branch a head longer than 36 would make the
        // unsigned subtraction below wrap round and ask for an enormous string.
        if (head.size() > kMaxHead)
            text +=
                "  " + head + "\n  " + std::string(std::min(width, kMaxHead) + 2, ' ') + entry.meaning + "\n";
        else
            text += "  " + head + std::string(std::min(width, kMaxHead) + 2 - head.size(), ' ') +
                    entry.meaning + "\n";
    }
    return text;
}

} // namespace

// Hands out the table itself, which lives until the program ends. A static object in another
// source file must not use it while being initialised, since the table may not be built yet.
const std::vector<HelpEntry>& LauncherHelp::commands() {
    return kCommands;
}

const std::vector<HelpEntry>& LauncherHelp::options() {
    return kOptions;
}

// Compares whole names, case included. The pointer leads into kCommands and stays valid because
// the table is never resized; callers must test it for null.
const HelpEntry* LauncherHelp::command(const std::string& verb) {
    // `?` and `exit` have no entries of their own, so they are turned into `help` and `quit`
    // before the search.
    const std::string name = verb == "?" ? "help" : verb == "exit" ? "quit" : verb;
    for (const HelpEntry& entry : kCommands)
        if (name == entry.name)
            return &entry;
    // An empty verb ends here too, as no entry has an empty name.
    return nullptr;
}

// Each table() call measures its own entries, so the two lists need not line up: the widest option
// head has 27 characters and puts its meanings 31 in, while the commands reach the cap and start
// 38 in.
std::string LauncherHelp::full() {
    return "lirvo: the client headless against the booking stand-in; prints what a user sees after each "
           "step.\n"
           "usage: lirvo [options]   (then the prompt, on a terminal)\n\n"
           "options:\n" +
           table(kOptions) + "\nstep commands (in journeys, scripts and at the prompt):\n" +
           table(kCommands) + "\n" + kExitCodes;
}

std::string LauncherHelp::commandList() {
    return "commands (help COMMAND explains one):\n" + table(kCommands);
}

// An unknown verb gives an ordinary text naming the verb as typed, so a caller that must tell the
// two cases apart has to ask command() instead.
std::string LauncherHelp::explain(const std::string& verb) {
    const HelpEntry* entry = command(verb);
    if (!entry)
        return "no command " + verb + " (help lists the commands)\n";
    // The heading uses the entry's own name and not the typed one: `help exit` is headed `quit`.
    // The meaning goes on an indented line below, so no column width is needed.
    std::string head = entry->name;
    if (*entry->arguments != '\0')
        head += std::string(" ") + entry->arguments;
    return head + "\n  " + entry->meaning + "\n";
}

} // namespace lirvo::launcher
