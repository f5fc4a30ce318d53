#pragma once

#include <string>
#include <vector>

namespace lirvo::launcher {

// The temporary homes a launcher makes for itself ("lirvo-home-PID-XXXXXX", and beside each the
// phone's "-world" folder) go when it ends, by a signal too; a launcher killed (SIGKILL, a test's
// time limit) cannot remove them. The next launcher that makes one removes those of launchers no
// longer running: named for a process id that runs no more, and owned by this user.
class LeftBehindHomes final {
public:
    static constexpr const char* kPrefix = "lirvo-home-";

    LeftBehindHomes() = delete;

    // The name of a fresh temporary home's pattern in `folder` for this process (for mkdtemp).
    static std::string patternIn(const std::string& folder);
    // Removes from `folder` the homes of launchers no longer running; their paths (homes and
    // "-world" folders alike), in name order.
    static std::vector<std::string> removeIn(const std::string& folder);
};

} // namespace lirvo::launcher
