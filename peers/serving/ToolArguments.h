#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace serving {

// The command line of a stand-in's own program, read as the launcher reads
// its own: "--name value" or "--name=value", each option given once. A second
// one would silently win over the first ("--port 1 --port 2" listening on 2),
// and an empty value is most often a shell variable left unset.
class ToolArguments final {
public:
    struct Option {
        const char* name; // "--port"
        bool takesValue;
    };

    ToolArguments() = delete;

    // The options given, by name, each with its value ("" for one that takes
    // none); nullopt with the reason in `error` (an unknown option, with the
    // one most likely meant or else every option the program takes; one given
    // twice; a value missing, empty or given to an option that takes none).
    static std::optional<std::map<std::string, std::string>>
    parse(int argc, const char* const* argv, const std::vector<Option>& options, std::string* error);

    // A port option's value: a decimal number from 0 (any free port) to 65535, the whole value;
    // none for anything else (the program says "bad port").
    static std::optional<int> port(const std::string& value);
};

} // namespace serving
