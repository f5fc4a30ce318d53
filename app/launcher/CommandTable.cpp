/*
 * Holds the table of commands and decides, before a step runs, whether a command's argument can be
 * used. A command is looked up by its verb, its argument's kind is compared with the kinds the
 * entry takes, and then the entry's own check reads the argument's content. Checks give an empty
 * string for a good argument and the whole message for a bad one, so they can build on each other.
 * What depends on the screen's size is tested apart, by a function that is handed the width and
 * height and leaves malformed arguments to the first test.
 */
#include "launcher/CommandTable.h"

#include "core/NearestWord.h"
#include "foundation/encoding/BinaryText.h"
#include "foundation/json/Json.h"
#include "launcher/Launcher.h"
#include "launcher/LauncherText.h"
#include "launcher/ServiceRuleLine.h"
#include "shell/AppTabBar.h"
#include "world/PhoneWorld.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

namespace lirvo::launcher {

using world::PhoneWorld;

namespace {

using Kind = Command::ArgumentKind;
using E = CommandEntry;

// The longest device token a script may hand over (bytes); the phone's are 32.
constexpr std::size_t kMaxTokenBytes = 256;
// The largest upload `kite upload` makes (bytes).
constexpr unsigned long kMaxUploadBytes = 16 * 1024 * 1024;
// The farthest a drag-back drags (points, either way).
constexpr double kMaxDragPoints = 1e6;

// The command as an error shows it: a kept login's password as `***`.
std::string shown(const Command& command) {
    // Every word after the first prints as `***`, not just the second, so a line with too many
    // words shows no part of a password that was typed with a blank in it.
    if (command.verb != "remember-login" || command.kind != Kind::Word)
        return command.text();
    const std::vector<std::string> given = launcherText::words(command.argument);
    std::string text = command.verb;
    for (std::size_t i = 0; i < given.size(); ++i)
        text += i == 0 ? " " + launcherText::shortened(given[i]) : std::string(" ***");
    return text;
}

// Accepts digits only, so an empty text, a sign, a point or a blank fails. The limit on digits
// lets callers pass the text to std::stoi or std::stoul without overflow: they ask for at most 5
// or 8.
bool isWholeNumber(const std::string& text, std::size_t maxDigits) {
    return !text.empty() && text.size() <= maxDigits && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
}

// The numbers of a word argument ("160 300"); nullopt unless there are exactly `count` of them.
std::optional<std::vector<double>> numbers(const std::string& text, std::size_t count) {
    // Reads number after number until the text ends, and gives up at the first thing that is not
    // one. "160 300" with a count of 2 gives {160, 300}; with a count of 4 it gives nullopt.
    std::vector<double> values;
    const char* at = text.c_str();
    for (;;) {
        while (*at == ' ' || *at == '\t')
            ++at;
        if (*at == '\0')
            break;
        char* end = nullptr;
        const double value = std::strtod(at, &end);
        // Three ways to fail: nothing was read, the value is infinite or not a number (1e999
        // overflows to infinity), or something other than a blank follows it. "160,300" fails on
        // the comma.
        if (end == at || !std::isfinite(value) || (*end != '\0' && *end != ' ' && *end != '\t'))
            return std::nullopt;
        values.push_back(value);
        at = end;
    }
    if (values.size() != count)
        return std::nullopt;
    return values;
}

// The match is exact, upper and lower case included. `takes` is the wording for the message only,
// so it has to be kept in step with `words` by hand.
std::string oneOf(const Command& command, std::initializer_list<const char*> words, const char* takes) {
    for (const char* word : words)
        if (command.argument == word)
            return {};
    return command.verb + " takes " + takes + ": " + command.text();
}

// ---- the checks ----

// Every numbered command counts from 1: a line written when some counted from 0 fails here,
// before the run, rather than picking the next row.
std::string counted(const Command& command) {
    // The camera button is no numbered tab, so its name passes before the number test. tabNumber
    // relies on this when it calls here first.
    if (command.verb == "tap-tab" && command.argument == "camera")
        return {};
    // Five digits at most, which also keeps the std::stoi below in range.
    if (!isWholeNumber(command.argument, 5))
        return command.verb + " takes a number, 1 the first" +
               (command.verb == "tap-tab" ? std::string(" (or camera)") : std::string()) + ": " +
               command.text();
    // Compares the value rather than the text, so "00" is refused as well as "0".
    if (std::stoi(command.argument) == 0)
        return command.verb + " counts from 1 (1 the first), not from 0: " + command.text();
    return {};
}

// The tab bar's tabs are the same on every screen that shows the bar.
std::string tabNumber(const Command& command) {
    // Once this has passed, the argument is a whole number from 1 to 99999, which is what the
    // std::stoul below needs.
    if (std::string error = counted(command); !error.empty() || command.argument == "camera")
        return error;
    // The limit and the message both come from the tab bar's own array of positions, so they
    // follow when a tab is added or removed there.
    constexpr std::size_t kTabs = std::size(AppTabBar::kTabX);
    if (std::stoul(command.argument) <= kTabs)
        return {};
    return "tap-tab takes 1 to " + std::to_string(kTabs) +
           " (the tab bar's tabs) or camera: " + command.text();
}

// A text to find on the screen: an empty one is found on every screen (an expect of it always
// passed, a tap of it tapped the first text).
std::string textToFind(const Command& command) {
    // Only quoted text is tested. `tap` also takes an action, which passes here as it is.
    if (command.kind != Kind::Text || !command.argument.empty())
        return {};
    return command.verb + " takes a text to find, not an empty one: " + command.text();
}

// The whole argument must be one number: "1.5" passes and "1.5s" fails on the s. Both 0 and the
// maximum itself are allowed; a negative, infinite or not-a-number value is refused.
std::string seconds(const Command& command) {
    char* end = nullptr;
    const double value = std::strtod(command.argument.c_str(), &end);
    if (end == command.argument.c_str() || *end != '\0' || !std::isfinite(value) || value < 0 ||
        value > Launcher::kMaxWaitSeconds)
        return "wait takes seconds, 0 to ten years (" +
               std::to_string(static_cast<long>(Launcher::kMaxWaitSeconds)) + "): " + command.text();
    return {};
}

// Asks only for two numbers. Whether the point lies on the screen is left to screenError, which
// knows the size.
std::string point(const Command& command) {
    if (numbers(command.argument, 2))
        return {};
    return command.verb + " takes a point of the screen, X Y: " + command.text();
}

// The first two numbers are the start, which screenError tests later. The distance may be
// negative, and no limit is put on it here.
std::string dragDistance(const Command& command) {
    if (numbers(command.argument, 4))
        return {};
    return "drag takes a start and a distance, X Y DX DY: " + command.text();
}

// The argument may be left out, so that case has to pass before the number is read. A negative
// distance is allowed, and the limits themselves are shut out. This is the coarse bound;
// screenError narrows it to the screen's width.
std::string dragBackPoints(const Command& command) {
    if (command.kind == Kind::None)
        return {};
    const auto points = numbers(command.argument, 1);
    if (points && (*points)[0] > -kMaxDragPoints && (*points)[0] < kMaxDragPoints)
        return {};
    return "drag-back takes the points to drag: " + command.text();
}

// A tag may be 0, so this does not go through counted, which refuses 0.
std::string tag(const Command& command) {
    if (isWholeNumber(command.argument, 5))
        return {};
    return "tap-bar takes the tag of a bottom-bar button, a whole number: " + command.text();
}

std::string returnKey(const Command& command) {
    return oneOf(command, {"search", "return", "done", "go"}, "search, return, done or go");
}

std::string composerEnd(const Command& command) {
    return oneOf(command, {"sent", "cancelled", "failed"}, "sent, cancelled or failed");
}

// The outcome may be left out; a given one must be one of the two words.
std::string kiteLoginOutcome(const Command& command) {
    if (command.kind == Kind::None)
        return {};
    return oneOf(command, {"token", "cancel"}, "token or cancel");
}

// The bare command is valid and must pass before the words are compared.
std::string analyticsStep(const Command& command) {
    if (command.kind == Kind::None)
        return {};
    return oneOf(command, {"update-check"}, "nothing or update-check");
}

// Valid JSON is not enough: an array or a bare number is refused, since the payload has to be an
// object.
std::string jsonObject(const Command& command) {
    if (json::JSONValue(command.argument).isDictionary())
        return {};
    return command.verb + " takes a JSON object: " + command.text();
}

// An argument with a blank in it is never handed to the decoder. The size limits then apply to the
// decoded bytes, not to the digits typed: at least 1 and at most kMaxTokenBytes.
std::string hexToken(const Command& command) {
    std::optional<core::Bytes> token;
    if (command.argument.find_first_of(" \t") == std::string::npos)
        token = encoding::dataFromHex16String(command.argument);
    if (token && !token->empty() && token->size() <= kMaxTokenBytes)
        return {};
    return "device-token takes the token as hexadecimal digits: " + command.text();
}

// Exactly two words, so a password with a blank in it is refused. The message goes through shown
// and not Command::text, which would print the password.
std::string mobileAndPassword(const Command& command) {
    if (launcherText::words(command.argument).size() == 2)
        return {};
    return "remember-login takes a mobile number and a password: " + shown(command);
}

// Four calls stand alone; only `upload` carries a size.
std::string kiteCall(const Command& command) {
    const std::string& argument = command.argument;
    if (argument == "session" || argument == "user-info" || argument == "head-picture" || argument == "story")
        return {};
    if (argument.rfind("upload ", 0) == 0) {
        // 7 is the length of "upload " with its blank. A second blank would stay in front of the
        // size and fail the digit test.
        const std::string size = argument.substr(7);
        // Eight digits are just enough for the maximum: 16777216 (16 MiB) passes and 16777217 is
        // refused by the comparison. The digit test comes first, so std::stoul sees nothing it
        // would throw on.
        if (isWholeNumber(size, 8) && std::stoul(size) >= 1 && std::stoul(size) <= kMaxUploadBytes)
            return {};
    }
    return "kite takes session, user-info, head-picture, story or upload BYTES (1 to " +
           std::to_string(kMaxUploadBytes) + "): " + command.text();
}

// Built from the catalogue on each call, so the messages name the same apps that isPeer accepts.
std::string peerNames() {
    std::vector<std::string> names;
    for (const PhoneWorld::Peer& peer : PhoneWorld::catalogue())
        names.push_back(peer.name);
    return launcherText::join(names, ", ");
}

// The name must match a catalogue entry exactly, upper and lower case included.
bool isPeer(const std::string& name) {
    const auto& peers = PhoneWorld::catalogue();
    return std::any_of(peers.begin(), peers.end(),
                       [&](const PhoneWorld::Peer& peer) { return peer.name == name; });
}

// Shared by `install` and `uninstall`, which is why the message takes the verb from the command.
// Whether the app is installed at the moment is not looked at.
std::string peerApp(const Command& command) {
    if (isPeer(command.argument))
        return {};
    return command.verb + " takes a peer app's name (" + peerNames() + "): " + command.text();
}

// Tests the app's name and that something follows it. What follows is the app's own matter and is
// not examined here.
std::string peerCommand(const Command& command) {
    const std::vector<std::string> words = launcherText::words(command.argument);
    if (words.size() >= 2 && isPeer(words[0]))
        return {};
    return "peer takes an app (" + peerNames() + ") and its command: " + command.text();
}

std::string collectorCommand(const Command& command) {
    const std::vector<std::string> words = launcherText::words(command.argument);
    const std::string verb = words.empty() ? std::string() : words[0];
    // Exactly one word after the verb, and it must be host 1 or 2: `fail` alone, `fail 3` and
    // `fail 1 2` all fall through to the message.
    if ((verb == "fail" || verb == "drop") && words.size() == 2 && (words[1] == "1" || words[1] == "2"))
        return {};
    if (verb == "config" || verb == "update") {
        // The JSON is cut from the argument at the first blank instead of being taken from
        // `words`, because an object may hold blanks of its own: `config {"a": 1}` splits into
        // three words.
        const std::size_t at = command.argument.find_first_of(" \t");
        // The last argument, false, turns exceptions off: text that is no JSON gives a discarded
        // value, tested below. With no blank after the verb the empty text is parsed, which is
        // discarded in the same way.
        const nlohmann::json reply = nlohmann::json::parse(
            at == std::string::npos ? std::string() : command.argument.substr(at + 1), nullptr, false);
        if (!reply.is_discarded() && reply.is_object())
            return {};
    }
    return "collector takes fail 1|2, drop 1|2, config JSON or update JSON (a JSON object): " +
           command.text();
}

// Parses the rule only to learn whether it reads; the result is dropped and the parser's own
// message is passed on. `service` without an argument goes through the parser too.
std::string serviceRule(const Command& command) {
    std::string error;
    if (ServiceRuleLine::parse(command, &error))
        return {};
    return error;
}

} // namespace

// The step commands, grouped as a user meets them. One entry per command.
const std::vector<CommandEntry>& CommandTable::all() {
    // Built once, on the first call, and never changed, so the pointers that find hands out stay
    // valid. An entry gives the verb, its argument as help prints it, the explanation, the kinds
    // it takes, its check, its step and its flags. A null check means that any argument of a
    // fitting kind passes. Where two verbs share a step, as `sms` and `type-sms` do, that step
    // must tell them apart by the command's verb. A new check can count on the kinds listed in its
    // entry and on nothing more.
    static const std::vector<CommandEntry> entries = {
        // Reading and touching the screen
        {"tap", "\"TEXT\" [N] | [action:]",
         "taps a text on the screen (its N-th showing, 1 the first, in reading order) or the control of an "
         "action",
         E::kText | E::kAction, &textToFind, &Launcher::tapStep, E::kNeedsApp},
        {"type", "\"TEXT\"", "types into the field being edited (a password field's text is not echoed)",
         E::kText, nullptr, &Launcher::typeStep, E::kNeedsApp},
        {"press-key", "search | return | done | go",
         "presses the keyboard's return key, which must show that key (the field being edited)", E::kWord,
         &returnKey, &Launcher::pressKeyStep, E::kNeedsApp},
        {"clear", "", "taps the clear button of the field being edited", E::kNothing, nullptr,
         &Launcher::clearStep, E::kNeedsApp | E::kTouch},
        {"expect", "\"TEXT\"", "fails unless the text (or a screen's class name) is on the screen", E::kText,
         &textToFind, &Launcher::expectStep},
        {"press", "\"BUTTON\"", "presses a button of the open alert or sheet", E::kText, &textToFind,
         &Launcher::pressStep, E::kNeedsApp},
        {"back", "",
         "taps the back control the screen shows (the bar's back item or the screen's own back button); "
         "fails where none shows (a root screen: see drag-back) or an alert is in the way",
         E::kNothing, nullptr, &Launcher::backStep, E::kNeedsApp | E::kTouch},
        {"drag-back", "[POINTS]", "drags the screen back from the left edge (by default half the screen)",
         E::kNothing | E::kWord, &dragBackPoints, &Launcher::dragBackStep, E::kNeedsApp | E::kTouch},
        {"scroll-to-end", "", "scrolls the table or page in view to its end", E::kNothing, nullptr,
         &Launcher::scrollToEndStep, E::kNeedsApp | E::kTouch},
        {"pull", "", "pulls the table in view down to refresh it", E::kNothing, nullptr, &Launcher::pullStep,
         E::kNeedsApp | E::kTouch},
        {"tap-tab", "N | camera", "taps the tab bar's N-th tab (1 the first) or its camera button", E::kWord,
         &tabNumber, &Launcher::tapTabStep, E::kNeedsApp},
        {"tap-at", "X Y", "touches the screen at a point", E::kWord, &point, &Launcher::tapAtStep,
         E::kNeedsApp | E::kTouch},
        {"drag", "X Y DX DY", "drags from a point by a distance", E::kWord, &dragDistance,
         &Launcher::dragStep, E::kNeedsApp | E::kTouch},
        {"long-press", "X Y", "presses the map at a point", E::kWord, &point, &Launcher::longPressStep,
         E::kNeedsApp | E::kTouch},
        {"tap-pin", "N", "taps the N-th pin of the map on show (1 the first)", E::kWord, &counted,
         &Launcher::tapPinStep, E::kNeedsApp | E::kTouch},
        {"swipe-row", "N", "swipes the N-th row of the table in view (1 the first) to show its delete button",
         E::kWord, &counted, &Launcher::swipeRowStep, E::kNeedsApp | E::kTouch},
        {"tap-bar", "TAG", "taps the order detail's bottom-bar button of that tag", E::kWord, &tag,
         &Launcher::tapBarStep, E::kNeedsApp | E::kTouch},
        {"act", "NAME ARGS...",
         "runs an action of a placeholder screen (hotel N, my-comments, login, dates A B, back)", E::kWord,
         nullptr, &Launcher::actStep, E::kNeedsApp},
        {"dump", "", "prints the view tree of the screen", E::kNothing, nullptr, &Launcher::dumpStep},
        {"shake", "", "shakes the phone", E::kNothing, nullptr, &Launcher::shakeStep, E::kNeedsApp},
        {"wait", "SECONDS", "moves the clock on (0 to ten years) and lets timers fire", E::kWord, &seconds,
         &Launcher::waitStep},
        // The booking road
        {"remember-login", "MOBILE PASSWORD", "keeps a login for the next launch, as a login would", E::kWord,
         &mobileAndPassword, &Launcher::rememberLoginStep},
        {"open-hotel", "N", "opens the N-th row of the hotel list (1 the first)", E::kWord, &counted,
         &Launcher::openHotelStep, E::kNeedsApp | E::kTouch},
        {"book-plan", "N", "taps the book button of the hotel detail's N-th plan row (1 the first)", E::kWord,
         &counted, &Launcher::bookPlanStep, E::kNeedsApp | E::kTouch},
        {"open-guests", "", "opens the signed-in member's frequent guests", E::kNothing, nullptr,
         &Launcher::openGuestsStep, E::kNeedsApp | E::kTouch},
        {"sms", "MOBILE", "prints the last text message the service sent to the number", E::kWord | E::kText,
         nullptr, &Launcher::smsStep, E::kNeedsApp | E::kEmbeddedService},
        {"type-sms", "MOBILE", "types the code of that text message", E::kWord | E::kText, nullptr,
         &Launcher::smsStep, E::kNeedsApp | E::kTouch | E::kEmbeddedService},
        {"type-code", "", "types the check code the feedback screen shows", E::kNothing, nullptr,
         &Launcher::typeCodeStep, E::kNeedsApp | E::kTouch},
        {"compose", "sent | cancelled | failed", "leaves the SMS or mail composer on show", E::kWord,
         &composerEnd, &Launcher::composeStep, E::kNeedsApp},
        // The app's life
        {"relaunch", "", "ends the app as a process end would (only files stay) and launches it again",
         E::kNothing, nullptr, &Launcher::relaunchStep},
        {"crash", "\"REASON\"", "ends the app through its uncaught-failure handler", E::kText, nullptr,
         &Launcher::crashStep, E::kNeedsApp},
        {"background", "", "sends the app to the background", E::kNothing, nullptr, &Launcher::backgroundStep,
         E::kNeedsApp},
        {"foreground", "", "brings it back", E::kNothing, nullptr, &Launcher::foregroundStep, E::kNeedsApp},
        {"push", "JSON", "delivers a remote notification with that payload", E::kWord, &jsonObject,
         &Launcher::pushStep, E::kNeedsApp},
        {"device-token", "HEX", "hands the app the push service's device token", E::kWord, &hexToken,
         &Launcher::deviceTokenStep, E::kNeedsApp},
        {"camera", "", "takes the picture of the open camera", E::kNothing, nullptr, &Launcher::cameraStep,
         E::kNeedsApp},
        {"requests", "", "lists every request the service received in this run, in the order they were sent",
         E::kNothing, nullptr, &Launcher::requestsStep},
        // The phone's other apps and services
        {"install", "APP", "installs a peer app (see --installed)", E::kWord, &peerApp,
         &Launcher::installStep},
        {"uninstall", "APP", "removes a peer app", E::kWord, &peerApp, &Launcher::installStep},
        {"peer", "APP COMMAND...", "a peer app's own command", E::kWord, &peerCommand, &Launcher::peerStep},
        {"open-url", "URL [from APP] | \"URL\"", "opens a URL as the phone (or that app) would",
         E::kWord | E::kText, nullptr, &Launcher::openUrlStep},
        {"front", "", "brings the app to the front", E::kNothing, nullptr, &Launcher::frontStep},
        {"boards", "", "prints the pasteboards and the shared device id", E::kNothing, nullptr,
         &Launcher::boardsStep},
        {"kite", "session | user-info | head-picture | story | upload BYTES",
         "a call of the Kite connect facade (upload: a file of that many bytes, at most 16 MiB)", E::kWord,
         &kiteCall, &Launcher::kiteStep},
        {"kite-login", "[token | cancel]", "the Kite bridge's login, answered with a token or cancelled",
         E::kNothing | E::kWord, &kiteLoginOutcome, &Launcher::kiteLoginStep, E::kNeedsApp},
        {"robin-authorize", "", "asks the microblog for a token", E::kNothing, nullptr,
         &Launcher::robinAuthorizeStep},
        {"analytics", "[update-check]",
         "prints the usage records waiting for the next upload; update-check runs the update check",
         E::kNothing | E::kWord, &analyticsStep, &Launcher::analyticsStep},
        {"service",
         "[fail PATH STATUS [{}|html] [N] | fail-after PATH STATUS [{}|html] [N] | drop PATH [N] | lose PATH "
         "[N] | cut PATH [N] | cut-after PATH [N] | reply PATH \"JSON\" [N] | rewrite PATH KIND [N] | delay "
         "PATH SECONDS [N] | hold PATH | release PATH]",
         "scripts the booking stand-in's replies for the next N requests to PATH (all when N is left out; "
         "the -after verbs and lose let the service act first); alone, lists the rules in force",
         E::kNothing | E::kWord, &serviceRule, &Launcher::serviceStep, E::kEmbeddedService},
        {"collector", "fail N | drop N | config JSON | update JSON",
         "scripts the usage collector's next reply (host 1 or 2)", E::kWord, &collectorCommand,
         &Launcher::collectorStep},
        // The prompt's own
        {"help", "[COMMAND]", "lists the commands, or explains one (also ?)", E::kNothing | E::kWord, nullptr,
         nullptr},
        {"quit", "", "ends the prompt (also exit, or end of input)", E::kNothing, nullptr, nullptr},
    };
    // `help` and `quit` have a null step, so whoever runs steps from this table must deal with
    // those two before calling through the pointer.
    return entries;
}

namespace {

// Turns the one kind a parsed command has into its flag, to be compared with an entry's combined
// flags. kNothing therefore has to be a bit of its own: were it 0, no command could be given
// without an argument.
unsigned takesOf(Kind kind) {
    switch (kind) {
    case Kind::None:
        return E::kNothing;
    case Kind::Text:
        return E::kText;
    case Kind::Action:
        return E::kAction;
    case Kind::Word:
        return E::kWord;
    }
    // Reached only by a value outside the four kinds; 0 shares no bit with any entry, so such a
    // command is refused.
    return 0;
}

} // namespace

// Draws its candidates from the table, so a new command is suggested without further work. The
// other spellings `?` and `exit` are not among them.
std::string CommandTable::nearestVerb(const std::string& verb) {
    std::vector<std::string> names;
    for (const CommandEntry& entry : all())
        names.emplace_back(entry.name);
    return core::text::nearestWord(verb, names);
}

// `?` and `exit` are mapped to their entries here and nowhere else in the table. An unknown verb
// gives nullptr, and the comparison is case-sensitive.
const CommandEntry* CommandTable::find(const std::string& verb) {
    const std::string name = verb == "?" ? "help" : verb == "exit" ? "quit" : verb;
    for (const CommandEntry& entry : all())
        if (name == entry.name)
            return &entry;
    return nullptr;
}

// The tests run from the general to the particular: known verb, occurrence number, kind of
// argument, then the content. For `tap-tab 0` the verb and the kind (a word) pass, then tabNumber
// calls counted, which says that it counts from 1.
std::string CommandTable::argumentError(const Command& command) {
    const CommandEntry* entry = find(command.verb);
    if (entry == nullptr) {
        // May be empty when no verb is near enough to suggest; the question is then left out of
        // the message.
        const std::string nearest = nearestVerb(command.verb);
        return "unknown command: " + launcherText::shortened(command.verb) + " (" +
               (nearest.empty() ? std::string() : "did you mean " + nearest + "? ") +
               "lirvo --help lists the commands)";
    }
    // The parser accepts a number after any quoted text, so it is refused here for other verbs:
    // `expect "a" 2` fails. `expect "a" 1` passes, since 1 is also the value when none is given.
    if (command.occurrence > 1 && command.verb != "tap")
        return "only tap takes an occurrence number: " + command.text();
    // Must come before the entry's check, as most checks read the argument without asking for its
    // kind. `wait "2"` stops here because it is quoted text and `wait` takes a word. An entry with
    // an empty argument text reads as "takes nothing".
    if ((entry->takes & takesOf(command.kind)) == 0)
        return command.verb + " takes " +
               (*entry->arguments == '\0' ? std::string("nothing") : std::string(entry->arguments)) + ": " +
               shown(command);
    return entry->check ? entry->check(command) : std::string();
}

// Gives an empty string for a good position, for every verb without one, and for numbers that
// cannot be read, which argumentError reports. An empty result therefore does not show that the
// command is well formed.
std::string CommandTable::screenError(const Command& command, double width, double height) {
    // A drag back from the left edge goes at most across the screen.
    if (command.verb == "drag-back" && command.kind == Kind::Word) {
        const std::optional<std::vector<double>> points = numbers(command.argument, 1);
        // The full width is allowed in either direction: on a screen 320 points wide, 320 and -320
        // pass and 321 is refused.
        if (!points || std::abs((*points)[0]) <= width)
            return {};
        // A stream prints 320 where std::to_string would print 320.000000 for a double.
        std::ostringstream across;
        across << width;
        return "drag-back drags at most the screen's width (" + across.str() + " points): " + command.text();
    }
    // Where a finger goes down; a drag may then move past the edge, as a finger leaves the glass.
    if (command.verb != "tap-at" && command.verb != "long-press" && command.verb != "drag")
        return {};
    // A drag must be read as four numbers, or the count would not fit and its start would go
    // untested. Only the first two are used below.
    const std::optional<std::vector<double>> values =
        numbers(command.argument, command.verb == "drag" ? 4 : 2);
    if (!values)
        return {};
    const double x = (*values)[0];
    const double y = (*values)[1];
    // The left and top edges belong to the screen, the right and bottom ones do not: with a width
    // of 320, X may be 0 or 319.5 but not 320. The message names whole points, so it says 0 to
    // 319.
    if (x >= 0 && x < width && y >= 0 && y < height)
        return {};
    std::ostringstream size;
    size << width << "x" << height;
    return command.verb + " starts off the screen (" + size.str() + ": X from 0 to " +
           std::to_string(static_cast<int>(width) - 1) + ", Y from 0 to " +
           std::to_string(static_cast<int>(height) - 1) + "): " + command.text();
}

} // namespace lirvo::launcher
