#include "serving/ToolArguments.h"

#include <algorithm>
#include <cstdlib>

namespace serving {

std::optional<std::map<std::string, std::string>> ToolArguments::parse(int argc, const char* const* argv,
                                                                       const std::vector<Option>& options,
                                                                       std::string* error) {
    std::map<std::string, std::string> given;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const std::size_t equals = word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos;
        const std::string name = word.substr(0, equals);
        const auto option = std::find_if(options.begin(), options.end(),
                                         [&](const Option& known) { return name == known.name; });
        if (option == options.end()) {
            *error = "unknown option " + name;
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
    if (end == value.c_str() || *end != '\0' || number < 0 || number > 65535)
        return std::nullopt;
    return static_cast<int>(number);
}

} // namespace serving
