#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kiteweb {
class KiteWebServer;
}

namespace lirvo::launcher {

// The launcher's "kite" steps: a Kite connect facade of the launcher's own
// with a session set directly (no login page), driving the Open API against
// the Kite stand-in and noting each answer its session delegate hears:
//   kite session | kite user-info | kite head-picture | kite story |
//   kite upload BYTES
class KiteApiSteps final {
public:
    KiteApiSteps();
    ~KiteApiSteps();
    KiteApiSteps(const KiteApiSteps&) = delete;
    KiteApiSteps& operator=(const KiteApiSteps&) = delete;

    // Starts the step; false with `error` for an unknown one.
    bool start(const std::string& argument, kiteweb::KiteWebServer& server, std::string* error);
    // The answers heard since the last call, one line each.
    std::vector<std::string> takeNotes();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace lirvo::launcher
