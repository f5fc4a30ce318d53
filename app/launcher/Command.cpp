/*
 * Turns one typed line into a Command, and a Command back into the text that step headers and
 * refusals print. The parser settles blank and comment lines first, then refuses characters that
 * no one sees outside quotes, then splits off the verb and picks the argument's kind by its first
 * character: a plain quote, an opening bracket or anything else. A refusal writes its reason into
 * the caller's string and gives nullopt, while a blank or comment line gives nullopt and leaves
 * that string alone. The mending function never feeds the parser here: it only builds the line as
 * it would read with plain characters.
 */
#include "launcher/Command.h"

#include "launcher/LauncherText.h"

#include <cctype>
#include <utility>

namespace lirvo::launcher {

namespace {

// The casts to unsigned char matter: a byte of a multi-byte character can be negative as a char,
// and std::isspace is undefined for such a value. Text of blanks alone comes back empty.
std::string trimmed(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

} // namespace

// The occurrence prints only past 1, so `tap "4" 1` and `tap "4"` give the same text.
std::string Command::text() const {
    using launcherText::shortened;
    switch (kind) {
    case ArgumentKind::None:
        return shortened(verb);
    case ArgumentKind::Action:
        return shortened(verb) + " [" + shortened(argument) + "]";
    case ArgumentKind::Word:
        return shortened(verb) + " " + shortened(argument);
    case ArgumentKind::Text:
        return shortened(verb) + " " + launcherText::quoted(argument) +
               (occurrence > 1 ? " " + std::to_string(occurrence) : "");
    }
    return verb;
}

namespace {

// The quotes an input method types for ", which the launcher does not read as quotes.
struct LookAlikeQuote {
    char32_t character;
    const char* kind;
};
constexpr LookAlikeQuote kLookAlikeQuotes[] = {
    {0x201C, "curly"},
    {0x201D, "curly"},
    {0x201E, "curly"},
    {0xFF02, "full-width"},
};

// Gives a pointer into the constant table above, valid for the whole run, or nullptr for any other
// character, the plain quote among them.
const LookAlikeQuote* lookAlikeQuote(char32_t c) {
    for (const LookAlikeQuote& quote : kLookAlikeQuotes)
        if (quote.character == c)
            return &quote;
    return nullptr;
}

// Why the line cannot be read for a character outside quoted text that is a blank other than the
// plain space or one no one sees (in the verb or a word, where it reads as part of it: `tap-tab 1`
// with a no-break space is one unknown verb); "" for none.
std::string unseenFault(const std::string& line) {
    bool quoted = false;
    for (std::size_t at = 0; at < line.size();) {
        std::size_t length = 1;
        const char32_t c = launcherText::characterAt(line, at, &length);
        if (c == '"') {
            quoted = !quoted;
        } else if (quoted && c == '\\') {
            // Steps over the backslash and then, through the shared advance below, over the whole
            // character after it. An escaped quote so leaves `quoted` as it is, and a multi-byte
            // character is not cut in two.
            at += length;
            if (at < line.size())
                launcherText::characterAt(line, at, &length);
        } else if (!quoted && c >= 0x80) {
            // Only characters from 0x80 up are asked about, so a tab between words passes.
            const launcherText::Unseen unseen = launcherText::isUnseen(c);
            if (unseen != launcherText::Unseen::kNo)
                return "the line holds " + launcherText::characterName(c) +
                       (unseen == launcherText::Unseen::kBlank ? ", a blank that is not the plain space,"
                                                               : ", which no one sees,") +
                       " at column " + std::to_string(launcherText::columns(line.substr(0, at)) + 1);
        }
        at += length;
    }
    return {};
}

} // namespace

// Follows the quotes as unseenFault does, except that a look-alike quote also opens or closes
// quoted text here. A no-break space between two curly quotes is therefore kept, while one between
// verb and argument becomes a plain space.
std::string Command::mended(const std::string& line) {
    std::string out;
    bool quoted = false;
    for (std::size_t at = 0; at < line.size();) {
        std::size_t length = 1;
        const char32_t c = launcherText::characterAt(line, at, &length);
        if (c == '"') {
            quoted = !quoted;
        } else if (quoted && c == '\\' && at + 1 < line.size()) {
            // The pair is copied unchanged, so an escaped quote stays escaped and does not end the
            // quoted text.
            out += line.substr(at, 2);
            at += 2;
            continue;
        }
        if (!quoted && c >= 0x80 && launcherText::isUnseen(c) != launcherText::Unseen::kNo) {
            out += ' ';
        } else if (lookAlikeQuote(c) != nullptr) {
            out += '"';
            quoted = !quoted;
        } else {
            out.append(line, at, length);
        }
        at += length;
    }
    return out;
}

// `error` must point to a string, as it is written without a null check. Since nullopt stands for
// both a comment and a refusal, a caller that needs to tell them apart should pass an empty string
// and see whether it was filled.
std::optional<Command> Command::parse(const std::string& line, std::string* error) {
    const std::string text = trimmed(line);
    if (text.empty() || text[0] == '#')
        return std::nullopt;
    // Takes the line untrimmed, so that the column it names counts the leading blanks as typed.
    if (std::string fault = unseenFault(line); !fault.empty()) {
        *error = std::move(fault);
        return std::nullopt;
    }
    Command command;
    // Only a space or a tab ends the verb. `tap"x"` has neither, so all of it becomes the verb,
    // with no argument.
    const std::size_t space = text.find_first_of(" \t");
    command.verb = text.substr(0, space);
    if (space == std::string::npos)
        return command;
    // The text was trimmed, so something other than a blank follows the verb's blank and `rest`
    // has a first character.
    const std::string rest = trimmed(text.substr(space));
    if (rest.front() == '"') {
        std::string value;
        std::size_t i = 1;
        // A backslash is dropped and the character after it kept whatever it is: `a\"b` gives a"b.
        // The loop stops with `i` on the closing quote, or at the end if there is none.
        for (; i < rest.size() && rest[i] != '"'; ++i) {
            if (rest[i] == '\\' && i + 1 < rest.size())
                ++i;
            value += rest[i];
        }
        if (i >= rest.size()) {
            // A look-alike quote at its end is named: it is no end.
            std::string named;
            std::size_t length = 1;
            // Walks back over UTF-8 continuation bytes (binary 10xxxxxx) to the first byte of the
            // last character, which may take several bytes.
            for (std::size_t at = text.size(); at-- > 0;)
                if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
                    const char32_t last = launcherText::characterAt(text, at, &length);
                    if (const LookAlikeQuote* quote = lookAlikeQuote(last))
                        named = " (" + text.substr(at) + ", " +
                                launcherText::characterName(last).substr(0, 6) + ", is a " + quote->kind +
                                " quote, not its end)";
                    break;
                }
            *error = "a quoted text must end with \" at the end of the line" + named + ": " +
                     launcherText::shortened(text);
            return std::nullopt;
        }
        // After the text only an occurrence number may follow.
        const std::string after = trimmed(rest.substr(i + 1));
        if (!after.empty()) {
            // Zeros get a message of their own, ahead of the general one below. Without a blank
            // before them, as in `tap "4"0`, the general one applies.
            if (after.size() <= 4 && after.find_first_not_of('0') == std::string::npos &&
                std::isspace(static_cast<unsigned char>(rest[i + 1]))) {
                *error =
                    "the showing (occurrence number) must be 1 or more: " + launcherText::shortened(text);
                return std::nullopt;
            }
            // The order counts: std::stoi runs only on one to four digits, so it neither throws
            // nor overflows. `tap "4" 2` leaves "2" here and gives occurrence 2; `tap "4"2` is
            // refused for want of a blank.
            const bool number = after.size() <= 4 &&
                                after.find_first_not_of("0123456789") == std::string::npos &&
                                std::stoi(after) >= 1;
            if (!number || i + 1 == rest.size() || !std::isspace(static_cast<unsigned char>(rest[i + 1]))) {
                *error = "a quoted text must end with \" at the end of the line (or be followed by an "
                         "occurrence number): " +
                         launcherText::shortened(text);
                return std::nullopt;
            }
            command.occurrence = static_cast<std::size_t>(std::stoi(after));
        }
        command.kind = ArgumentKind::Text;
        command.argument = value;
    } else if (rest.front() == '[') {
        // The size test refuses `[]`, which names no action.
        if (rest.back() != ']' || rest.size() < 3) {
            *error = "an action is written [name:]: " + launcherText::shortened(text);
            return std::nullopt;
        }
        command.kind = ArgumentKind::Action;
        command.argument = rest.substr(1, rest.size() - 2);
    } else {
        // A quote an input method types for " starts no quoted text: named rather than taken as a word.
        std::size_t length = 1;
        // Looks at the first character only; a look-alike quote further on in a word stays part of
        // it.
        const char32_t first = launcherText::characterAt(rest, 0, &length);
        if (const LookAlikeQuote* quote = lookAlikeQuote(first)) {
            *error = rest.substr(0, length) + " (" + launcherText::characterName(first).substr(0, 6) +
                     ") is a " + quote->kind + " quote, which starts no quoted text";
            return std::nullopt;
        }
        command.kind = ArgumentKind::Word;
        command.argument = rest;
    }
    return command;
}

} // namespace lirvo::launcher
