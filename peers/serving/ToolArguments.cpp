/*
 * Reads a program's argument list into a map from option name to value, and turns port text into a
 * number. parse() goes through the words once, left to right: it splits off a name, looks it up
 * among the caller's options, then takes the value from the same word or the next. The first
 * mistake ends the reading with no map and a reason in `error`, which is written without a null
 * check, so the caller must pass a real string.
 */
#include "serving/ToolArguments.h"

#include "core/NearestWord.h"

#include <algorithm>
#include <cstdlib>

namespace serving {

namespace {

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

} // namespace

std::optional<std::map<std::string, std::string>> ToolArguments::parse(int argc, const char* const* argv,
                                                                       const std::vector<Option>& options,
                                                                       std::string* error) {
    std::map<std::string, std::string> given;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // Only a word starting with "--" is split, at its first "=": "--name=a=b" gives the value
        // "a=b", while a bare "a=b" stays whole as the name to look up.
        const std::size_t equals = word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos;
        const std::string name = word.substr(0, equals);
        const auto option = std::find_if(options.begin(), options.end(),
                                         [&](const Option& known) { return name == known.name; });
        if (option == options.end()) {
            // The option most likely meant, else the program's options (its --help among them).
            std::vector<std::string> names;
            for (const Option& known : options)
                names.emplace_back(known.name);
            names.emplace_back("--help");
            const std::string nearest = core::text::nearestWord(name, names);
            *error = "unknown option " + name +
                     (nearest.empty() ? " (its options: " + joined(names) + ")"
                                      : " (did you mean " + nearest + "?)");
            return std::nullopt;
        }
        if (given.count(name) != 0) {
            *error = name + " is given twice";
            return std::nullopt;
        }
        std::string value;
        if (!option->takesValue) {
            if (equals != std::string::npos) {
                *error = name + " takes no value";
                return std::nullopt;
            }
        } else if (equals != std::string::npos) {
            value = word.substr(equals + 1);
        } else if (i + 1 < argc) {
            // The next word is the value whatever it looks like, and moving i past it keeps the
            // loop from reading it as an option.
            value = argv[++i];
        } else {
            *error = name + " needs a value";
            return std::nullopt;
        }
        if (option->takesValue && value.empty()) {
            *error = name + " is given an empty value";
            return std::nullopt;
        }
        given[name] = value;
    }
    return given;
}

std::optional<int> ToolArguments::port(const std::string& value) {
    char* end = nullptr;
    const long number = std::strtol(value.c_str(), &end, 10);
    // No digits leaves end at the start, and "80x" leaves it at the x. A number too large for long
    // comes back as the largest long, so the range check refuses it too.
    if (end == value.c_str() || *end != '\0' || number < 0 || number > 65535)
        return std::nullopt;
    return static_cast<int>(number);
}

} // namespace serving
