#include "launcher/Command.h"

#include "launcher/LauncherText.h"

#include <cctype>

namespace lirvo::launcher {

namespace {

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

std::string Command::text() const {
    using launcherText::shortened;
    switch (kind) {
    case ArgumentKind::None:
        return shortened(verb);
    case ArgumentKind::Action:
        return shortened(verb) + " [" + shortened(argument) + "]";
    case ArgumentKind::Word:
        return shortened(verb) + " " + shortened(argument);
    case ArgumentKind::Text: {
        std::string quoted;
        for (char c : shortened(argument)) {
            if (c == '"' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        return shortened(verb) + " \"" + quoted + "\"" +
               (occurrence > 1 ? " " + std::to_string(occurrence) : "");
    }
    }
    return verb;
}

std::optional<Command> Command::parse(const std::string& line, std::string* error) {
    const std::string text = trimmed(line);
    if (text.empty() || text[0] == '#')
        return std::nullopt;
    Command command;
    const std::size_t space = text.find_first_of(" \t");
    command.verb = text.substr(0, space);
    if (space == std::string::npos)
        return command;
    const std::string rest = trimmed(text.substr(space));
    if (rest.front() == '"') {
        std::string value;
        std::size_t i = 1;
        for (; i < rest.size() && rest[i] != '"'; ++i) {
            if (rest[i] == '\\' && i + 1 < rest.size())
                ++i;
            value += rest[i];
        }
        if (i >= rest.size()) {
            *error =
                "a quoted text must end with \" at the end of the line: " + launcherText::shortened(text);
            return std::nullopt;
        }
        // After the text only an occurrence number may follow.
        const std::string after = trimmed(rest.substr(i + 1));
        if (!after.empty()) {
            if (after.size() <= 4 && after.find_first_not_of('0') == std::string::npos &&
                std::isspace(static_cast<unsigned char>(rest[i + 1]))) {
                *error =
                    "the showing (occurrence number) must be 1 or more: " + launcherText::shortened(text);
                return std::nullopt;
            }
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
        if (rest.back() != ']' || rest.size() < 3) {
            *error = "an action is written [name:]: " + launcherText::shortened(text);
            return std::nullopt;
        }
        command.kind = ArgumentKind::Action;
        command.argument = rest.substr(1, rest.size() - 2);
    } else {
        command.kind = ArgumentKind::Word;
        command.argument = rest;
    }
    return command;
}

} // namespace lirvo::launcher
