/*
 * Reads the argument of a `service` command into a checked ServiceRuleLine and touches no server.
 * The argument is split into words, the action and path are checked first, and then a branch for
 * each form reads its own words, with the optional count last. The first check that fails writes a
 * message ending in the command's text and gives nullopt, so a line that comes back has passed
 * each check of its form.
 */
#include "launcher/ServiceRuleLine.h"

#include <algorithm>
#include <cstdlib>

namespace lirvo::launcher {

namespace {

// The words of the command's argument; a word in double quotes may hold
// blanks, with \" and \\ inside it as in other quoted arguments. False when a
// quote is not closed.
bool splitWords(const std::string& text, std::vector<std::string>* words) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        std::string word;
        // A quote opens a quoted word only at the word's start; further in it is an ordinary
        // character. A quoted "" still yields a word, an empty one.
        if (text[i] == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                // The backslash is dropped and the character after it taken as it stands, so an
                // escaped quote does not end the word and \n gives a plain n.
                if (text[i] == '\\' && i + 1 < text.size())
                    ++i;
                word += text[i];
            }
            // The loop ran off the text without meeting the closing quote.
            if (i >= text.size())
                return false;
            ++i;
        } else {
            for (; i < text.size() && text[i] != ' ' && text[i] != '\t'; ++i)
                word += text[i];
        }
        words->push_back(std::move(word));
    }
    return true;
}

// The whole text must be the number: "5x" stops strtol before the end and is refused. A number too
// large for long comes back as the type's limit, which the range check refuses with the bounds
// used here.
std::optional<long> wholeNumber(const std::string& text, long least, long most) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < least || value > most)
        return std::nullopt;
    return value;
}

} // namespace

// `error` must not be null; it is written only when the result is nullopt.
std::optional<ServiceRuleLine> ServiceRuleLine::parse(const Command& command, std::string* error) {
    using Kind = Command::ArgumentKind;
    const std::string actions = "service takes fail, fail-after, drop, lose, cut, cut-after, reply, rewrite, "
                                "delay, hold or release: ";
    std::vector<std::string> words;
    if (command.kind == Kind::Word && !splitWords(command.argument, &words)) {
        *error = "a quoted text must end with \": " + command.text();
        return std::nullopt;
    }
    // No argument at all passes this check and leaves `words` empty, which below gives the line
    // with an empty action that lists the rules.
    if (command.kind != Kind::None && command.kind != Kind::Word) {
        *error = actions + command.text();
        return std::nullopt;
    }
    ServiceRuleLine line;
    if (words.empty())
        return line;
    line.action = words[0];
    auto usage = [&](const std::string& form) {
        *error = "service " + form + ": " + command.text();
        return std::nullopt;
    };
    // Each word here needs its own branch below: the last branch takes whatever the others leave,
    // and treats it like hold and release.
    static const char* const kActions[] = {"fail",  "fail-after", "drop",  "lose", "cut",    "cut-after",
                                           "reply", "rewrite",    "delay", "hold", "release"};
    if (std::find(std::begin(kActions), std::end(kActions), line.action) == std::end(kActions)) {
        *error = actions + command.text();
        return std::nullopt;
    }
    // rfind at position 0 looks at the first character only: "/v20/search.php" passes,
    // "v20/search.php" does not.
    if (words.size() < 2 || (words[1] != "*" && words[1].rfind('/', 0) != 0))
        return usage(line.action + " takes a request path (\"/v20/search.php\") or *");
    line.path = words[1];
    // The optional last word: how many requests the rule applies to.
    auto times = [&](std::size_t at) {
        // `at` is the index where the count would stand. Without it `count` keeps -1, every
        // request; with more than one word left the line is refused.
        if (words.size() == at)
            return true;
        if (words.size() != at + 1)
            return false;
        const std::optional<long> n = wholeNumber(words[at], 1, 100000);
        if (!n)
            return false;
        line.count = static_cast<int>(*n);
        return true;
    };
    if (line.action == "fail" || line.action == "fail-after") {
        const std::optional<long> status = words.size() >= 3 ? wholeNumber(words[2], 100, 599) : std::nullopt;
        // The body of the failure, when named: "{}" or "html" (none: empty).
        std::size_t next = 3;
        if (words.size() > next) {
            // A word that names no body is left for times() to read as the count. In "fail /a 500
            // html 3" the body moves `next` to 4 and the count is 3; in "fail /a 500 3" `next`
            // stays 3 and the 3 is the count.
            if (std::optional<booking::FailBody> body = booking::FailAnswer::named(words[next]);
                body && *body != booking::FailBody::Empty) {
                line.body = *body;
                ++next;
            }
        }
        if (!status || !times(next))
            return usage(line.action + " takes PATH STATUS [{}|html] [N] (a status 100 to 599; the body "
                                       "{} or a gateway's html page, else none)");
        line.status = static_cast<int>(*status);
    } else if (line.action == "drop" || line.action == "lose" || line.action == "cut" ||
               line.action == "cut-after") {
        if (!times(2))
            return usage(line.action + " takes PATH [N]");
    } else if (line.action == "reply") {
        // The reply must be a single word, so JSON with blanks in it has to be quoted or its
        // pieces are counted as extra words.
        if (words.size() < 3 || !times(3))
            return usage("reply takes PATH \"JSON\" [N]");
        line.reply = words[2];
    } else if (line.action == "rewrite") {
        // The service's own reply, rewritten as a faulty service would send it.
        const std::optional<booking::ReplyRewrite::Kind> kind =
            words.size() >= 3 ? booking::ReplyRewrite::kindNamed(words[2]) : std::nullopt;
        if (!kind || !times(3)) {
            std::string kinds;
            for (const std::string& word : booking::ReplyRewrite::kindWords())
                kinds += (kinds.empty() ? "" : ", ") + word;
            return usage("rewrite takes PATH KIND [N] (a kind of " + kinds + ")");
        }
        line.rewrite = *kind;
        // The kind's word is kept beside the enum value because the step's note prints it.
        line.reply = words[2];
    } else if (line.action == "delay") {
        char* end = nullptr;
        const double seconds = words.size() >= 3 ? std::strtod(words[2].c_str(), &end) : -1;
        // The size test comes first, as `end` is still null when there is no third word. Writing
        // !(seconds > 0) refuses NaN along with zero and negative numbers.
        if (words.size() < 3 || end == words[2].c_str() || *end != '\0' || !(seconds > 0) ||
            seconds > kMaxDelaySeconds || !times(3))
            return usage("delay takes PATH SECONDS [N] (real seconds, at most 5)");
        line.seconds = seconds;
    } else if (words.size() != 2) { // hold, release
        return usage(line.action + " takes PATH alone");
    }
    return line;
}

} // namespace lirvo::launcher
