// The one command table: every verb's arguments are checked before the app
// launches, so a bad argument to any command ends the run with exit 2 and
// its script line, before anything runs; every line of every journey passes
// the same check, and the help prints the table the parser and the steps read.

#include "LauncherTestSupport.h"
#include "launcher/CommandTable.h"
#include "launcher/Journeys.h"
#include "launcher/Launcher.h"
#include "launcher/LauncherHelp.h"
#include "launcher/LauncherOptions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace lirvo::launcher {
namespace {

// Each bad line is the second of a script whose first line is good. Empty output therefore shows
// that the good line did not run either: the whole script is checked before its first step.
TEST(LauncherCommandTableTest, ABadArgumentToAnyCommandExits2BeforeTheLaunch) {
    // Three commands quote this list, install, uninstall and peer, so the order of the names is
    // part of the expected text.
    const std::string peers = "(testapp, finch, robin, kite, kitezone)";
    // The error is kept without the "lirvo: " in front and the line break behind, which the
    // comparison below adds.
    struct Row {
        std::string line;
        std::string error;
    };
    // An error says what the command takes and then repeats the script line, with a password
    // masked. A row is needed for each command of the table, and a command may have several, such
    // as drag-back: "far" and "1e9" are not read as distances, while 10000 and -321 are, and are
    // refused for being longer than 320 points in either direction.
    const Row rows[] = {
        {"tap x", "tap takes \"TEXT\" [N] | [action:]: tap x"},
        // An empty text is on every screen: it once ran as a step, and an expect of it passed.
        {"tap \"\"", "tap takes a text to find, not an empty one: tap \"\""},
        {"expect \"\"", "expect takes a text to find, not an empty one: expect \"\""},
        {"press \"\"", "press takes a text to find, not an empty one: press \"\""},
        {"type x", "type takes \"TEXT\": type x"},
        {"press-key enter", "press-key takes search, return, done or go: press-key enter"},
        {"clear x", "clear takes nothing: clear x"},
        {"expect [onStartButton:]", "expect takes \"TEXT\": expect [onStartButton:]"},
        {"expect \"GuideView\" 2", "only tap takes an occurrence number: expect \"GuideView\" 2"},
        {"press OK", "press takes \"BUTTON\": press OK"},
        {"back now", "back takes nothing: back now"},
        {"drag-back far", "drag-back takes the points to drag: drag-back far"},
        {"drag-back 1e9", "drag-back takes the points to drag: drag-back 1e9"},
        // Longer than the screen, as a touch off it is refused (the drag was once taken).
        {"drag-back 10000", "drag-back drags at most the screen's width (320 points): drag-back 10000"},
        {"drag-back -321", "drag-back drags at most the screen's width (320 points): drag-back -321"},
        {"scroll-to-end 2", "scroll-to-end takes nothing: scroll-to-end 2"},
        {"pull \"down\"", "pull takes nothing: pull \"down\""},
        {"tap-tab x", "tap-tab takes a number, 1 the first (or camera): tap-tab x"},
        {"tap-at 160", "tap-at takes a point of the screen, X Y: tap-at 160"},
        {"tap-at 160 300 1", "tap-at takes a point of the screen, X Y: tap-at 160 300 1"},
        {"drag 60 300 120", "drag takes a start and a distance, X Y DX DY: drag 60 300 120"},
        {"long-press left top", "long-press takes a point of the screen, X Y: long-press left top"},
        {"tap-pin 1.5", "tap-pin takes a number, 1 the first: tap-pin 1.5"},
        {"swipe-row 1.5", "swipe-row takes a number, 1 the first: swipe-row 1.5"},
        {"tap-bar x", "tap-bar takes the tag of a bottom-bar button, a whole number: tap-bar x"},
        {"act \"hotel 1\"", "act takes NAME ARGS...: act \"hotel 1\""},
        {"dump x", "dump takes nothing: dump x"},
        {"shake x", "shake takes nothing: shake x"},
        {"wait soon", "wait takes seconds, 0 to ten years (315360000): wait soon"},
        {"remember-login 10012345601", "remember-login takes a mobile number and a password: remember-login "
                                       "10012345601"},
        // The password never shows, not even in the refusal.
        {"remember-login 10012345601 secret1234 more",
         "remember-login takes a mobile number and a password: remember-login 10012345601 *** ***"},
        {"open-hotel 0", "open-hotel counts from 1 (1 the first), not from 0: open-hotel 0"},
        {"book-plan x", "book-plan takes a number, 1 the first: book-plan x"},
        {"open-guests x", "open-guests takes nothing: open-guests x"},
        {"sms [x:]", "sms takes MOBILE: sms [x:]"},
        {"type-sms [x:]", "type-sms takes MOBILE: type-sms [x:]"},
        {"type-code x", "type-code takes nothing: type-code x"},
        {"compose done", "compose takes sent, cancelled or failed: compose done"},
        {"relaunch x", "relaunch takes nothing: relaunch x"},
        {"crash x", "crash takes \"REASON\": crash x"},
        {"background x", "background takes nothing: background x"},
        {"foreground x", "foreground takes nothing: foreground x"},
        {"push 42", "push takes a JSON object: push 42"},
        {"device-token xyz", "device-token takes the token as hexadecimal digits: device-token xyz"},
        {"camera x", "camera takes nothing: camera x"},
        {"requests x", "requests takes nothing: requests x"},
        {"install fax", "install takes a peer app's name " + peers + ": install fax"},
        {"uninstall fax", "uninstall takes a peer app's name " + peers + ": uninstall fax"},
        {"peer fax hello", "peer takes an app " + peers + " and its command: peer fax hello"},
        {"open-url [x:]", "open-url takes URL [from APP] | \"URL\": open-url [x:]"},
        {"front x", "front takes nothing: front x"},
        {"boards x", "boards takes nothing: boards x"},
        // Once an uncaught failure (exit 3) mid-run.
        {"kite upload lots", "kite takes session, user-info, head-picture, story or upload BYTES (1 to "
                             "16777216): kite upload lots"},
        {"kite-login maybe", "kite-login takes token or cancel: kite-login maybe"},
        {"robin-authorize x", "robin-authorize takes nothing: robin-authorize x"},
        {"analytics now", "analytics takes nothing or update-check: analytics now"},
        {"service fail /v20/search.php 700",
         "service fail takes PATH STATUS [{}|html] [N] (a status 100 to 599; the body {} or a gateway's html "
         "page, else none): service fail /v20/search.php 700"},
        {"service hold", "service hold takes a request path (\"/v20/search.php\") or *: service hold"},
        {"collector fail 3",
         "collector takes fail 1|2, drop 1|2, config JSON or update JSON (a JSON object): collector fail 3"},
        {"help [x:]", "help takes [COMMAND]: help [x:]"},
        {"quit now", "quit takes nothing: quit now"},
    };
    // Collects the commands tried, to be held against the table after the loop; rows that share a
    // command fold into one.
    std::set<std::string> verbs;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // The command is the text before the first space, so "service fail /v20/search.php 700"
        // counts for "service", and "kite-login maybe" for "kite-login" and not for "kite".
        verbs.insert(row.line.substr(0, row.line.find(' ')));
        const LauncherRun run = runScript("expect \"GuideView\"\n" + row.line + "\n");
        EXPECT_EQ(run.status, Launcher::kUsage);
        EXPECT_EQ(run.out, "") << "nothing runs";
        // The whole error output is compared, so a second message or a usage text after the first
        // would fail as well.
        EXPECT_EQ(run.err, "lirvo: " + row.error + "\n");
        EXPECT_EQ(run.failedLines, std::vector<int>{2});
    }
    // Every command of the table has its row.
    for (const CommandEntry& entry : CommandTable::all())
        EXPECT_TRUE(verbs.count(entry.name)) << "no bad argument tried for " << entry.name;
}

// A line of a journey, or one typed at the prompt, gets the same check when it runs.
TEST(LauncherCommandTableTest, AJourneysEveryLinePassesTheCheck) {
    // A journey's lines are written into the program, so a typing mistake in one would otherwise
    // show only when that journey is run.
    for (const Journey& journey : Journeys::all()) {
        // Goes through pointers to the two lists, those before the launch and those after it, so
        // that neither is copied.
        for (const auto* lines : {&journey.beforeLaunch, &journey.commands}) {
            for (const std::string& line : *lines) {
                std::string error;
                // Parsing comes first and checks the form of the line; the arguments are checked
                // only on a command that parsed.
                if (const auto command = Command::parse(line, &error)) {
                    EXPECT_EQ(CommandTable::argumentError(*command), "") << journey.name << ": " << line;
                } else {
                    // A line may give no command and still be good: it fails the test only if the
                    // parser also left an error.
                    EXPECT_EQ(error, "") << journey.name << ": " << line;
                }
            }
        }
    }
}

// --help prints every option of the table the parser reads and every command of the table the steps
// read (the prompt's help reads it too), with the exit codes; the usage after a bad option names
// every option as well.
TEST(LauncherCommandTableTest, TheHelpListsEveryOptionCommandAndExitCode) {
    // The tables are the source for the loops below, so an option or command added to one of them
    // is looked for in the help without a change here.
    const LauncherRun help = runLauncher("--help");
    ASSERT_EQ(help.status, 0);
    const std::string usage = LauncherOptions::usage();
    for (const OptionEntry& option : LauncherOptions::table()) {
        // Builds the entry's opening as the help prints it, the name and then the value if it
        // takes one; an option without a value has an empty text there, not a null.
        const std::string head =
            std::string(option.name) + (*option.value ? std::string(" ") + option.value : "");
        // The opening may fill its line alone or be followed by its description after at least two
        // spaces. Those two spaces matter: without them a shorter name would be found inside a
        // longer one.
        EXPECT_TRUE(hasLine(help.out, "  " + head) ||
                    help.out.find("\n  " + head + "  ") != std::string::npos)
            << option.name;
        // The bracket is left open in the search, as a value may stand between the option's name
        // and the closing one.
        EXPECT_NE(usage.find(std::string("[") + option.name), std::string::npos) << option.name;
    }
    for (const CommandEntry& command : CommandTable::all()) {
        const std::string head =
            std::string(command.name) + (*command.arguments ? std::string(" ") + command.arguments : "");
        // The same two layouts as for the options. Here the spaces keep "back" from being found in
        // "background".
        EXPECT_TRUE(hasLine(help.out, "  " + head) ||
                    help.out.find("\n  " + head + "  ") != std::string::npos)
            << command.name;
    }
    // Once missing from the help.
    EXPECT_NE(help.out.find("\n  --rooms-service URL "), std::string::npos);
    // The size argument belongs to a form of the kite command, which the loop above sees only as
    // part of one long argument text.
    EXPECT_NE(help.out.find("upload BYTES"), std::string::npos);
    // Where the prompt keeps its history.
    EXPECT_NE(help.out.find("~/.lirvo_history"), std::string::npos);
    // The two spaces on either side make this look for a code set in a column, not for a digit
    // somewhere in the text.
    for (const char* code : {"  0  ", "  1  ", "  2  ", "  3  ", "  4  ", "  5  "})
        EXPECT_NE(help.out.find(code), std::string::npos) << code;
    // An option no entry has is refused, with the usage.
    const LauncherRun unknown = runLauncher("--fly");
    EXPECT_EQ(unknown.status, Launcher::kUsage);
    // Nothing may stand between the message and the usage or after it, as the whole error output
    // is compared.
    EXPECT_EQ(unknown.err, std::string("lirvo: unknown option --fly\n") + usage);
    // The help for one command is its opening line and then its description, indented by two
    // spaces.
    EXPECT_EQ(LauncherHelp::explain("tap-tab"),
              "tap-tab N | camera\n  taps the tab bar's N-th tab (1 the first) or its camera button\n");
    // The question mark is another name for help and must explain itself in the same words.
    EXPECT_EQ(LauncherHelp::explain("?"), LauncherHelp::explain("help"));
    // An unknown name gets an answer that points to the list, not an empty text.
    EXPECT_EQ(LauncherHelp::explain("fly"), "no command fly (help lists the commands)\n");
}

// Each option's value is checked by its entry; a good one parses.
TEST(LauncherCommandTableTest, EveryOptionTakesItsValue) {
    // Walks the option table, so a new option is tried here at once. If its value has to have a
    // certain form, it needs a sample in the chain below, or the plain "x" is refused and the test
    // fails.
    for (const OptionEntry& option : LauncherOptions::table()) {
        SCOPED_TRACE(option.name);
        // The program's own name comes first, as in a real argument list.
        std::vector<std::string> words = {"lirvo", option.name};
        const std::string name = option.name;
        if (*option.value != '\0')
            words.push_back(name == "--now"                                    ? "2013-05-01 09:00"
                            : name == "--screen"                               ? "320x480"
                            : name == "--system"                               ? "6.1"
                            : name == "--position"                             ? "1,2"
                            : name == "--installed"                            ? "none"
                            : name == "--service" || name == "--rooms-service" ? "http://127.0.0.1:1"
                            : name == "--explore" || name == "--steps"         ? "7"
                                                                               : "x");
        // Options that only go with another.
        if (name == "--shrink" || name == "--steps")
            words.insert(words.end(), {"--explore", "1"});
        // The check is for the steps of a script, so it is refused without one and has to be given
        // a script here to parse.
        if (name == "--check")
            words.insert(words.end(), {"--script", "x"});
        // These pointers lead into the strings of words, so they are taken after the last
        // insertion: growing the vector could move the strings and leave the pointers dangling.
        std::vector<const char*> argv;
        for (const auto& word : words)
            argv.push_back(word.c_str());
        std::string error;
        // The count is passed along with the pointers, and the list has no null at its end, so the
        // parser has to go by the count.
        EXPECT_TRUE(LauncherOptions::parse(static_cast<int>(argv.size()), argv.data(), &error)) << error;
    }
    struct Bad {
        std::vector<const char*> argv;
        const char* error;
    };
    // Where an option needs another, that one is given too, so the refusal can only be about the
    // value: "--steps 0" comes with "--explore 1". The last row ends at "--screen", where there is
    // no word left to take as its value.
    const Bad bad[] = {
        {{"lirvo", "--rooms-service", "notaurl"},
         "--rooms-service is the service's address, http://HOST[:PORT], not notaurl"},
        {{"lirvo", "--steps", "0", "--explore", "1"}, "--steps takes 1 to 1000000 steps, not 0"},
        {{"lirvo", "--explore", "-1"}, "--explore takes a seed (a whole number), not -1"},
        {{"lirvo", "--screen"}, "--screen needs a value"},
    };
    for (const Bad& row : bad) {
        std::string error;
        EXPECT_FALSE(LauncherOptions::parse(static_cast<int>(row.argv.size()), row.argv.data(), &error));
        // The parser's message is compared in full and has no "lirvo: " in front, unlike what the
        // launcher prints.
        EXPECT_EQ(error, row.error);
    }
}

} // namespace
} // namespace lirvo::launcher
