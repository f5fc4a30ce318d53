#pragma once

#include <string>
#include <vector>

namespace serving {

// The command line of a stand-in's own program, as its parser reads it: an
// option written "--port=8080" is two words, "--port" and "8080", as the
// launcher takes it either way.
class ToolArguments final {
public:
    ToolArguments() = delete;

    // The arguments after the program's name, each "--name=value" split in two.
    static std::vector<std::string> words(int argc, const char* const* argv);
};

} // namespace serving
