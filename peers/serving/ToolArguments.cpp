#include "serving/ToolArguments.h"

namespace serving {

std::vector<std::string> ToolArguments::words(int argc, const char* const* argv) {
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const std::size_t equals = word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos;
        if (equals == std::string::npos) {
            words.push_back(word);
            continue;
        }
        words.push_back(word.substr(0, equals));
        words.push_back(word.substr(equals + 1));
    }
    return words;
}

} // namespace serving
