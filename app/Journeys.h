#pragma once

#include <string>
#include <vector>

namespace lirvo::launcher {

// A named road through the app: the commands a user would type at the
// prompt, run one step after another once the app has launched.
struct Journey {
    std::string name;
    std::string summary;
    std::vector<std::string> commands;
    // Steps on the phone's home before the app first launches (remember-login).
    std::vector<std::string> beforeLaunch{};
};

class Journeys final {
public:
    Journeys() = delete;

    // The journey run when none is named: the whole road as far as it is built.
    static constexpr const char* kDefaultJourney = "road";

    static const std::vector<Journey>& all();
    // nullptr when there is none of that name.
    static const Journey* find(const std::string& name);
};

} // namespace lirvo::launcher
