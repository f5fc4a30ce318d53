#pragma once

#include "LauncherOptions.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace lirvo::launcher {

// `--explore SEED --shrink`: walks the seed in a process of its own and, when
// an invariant breaks, replays the walk's script (`--script FILE --check`,
// each replay a process of its own) with steps left out (delta debugging),
// keeping the shortest script that still breaks the same invariant. That
// script is written to lirvo-explore-SEED.lirvo in the current folder.
class WalkShrinker final {
public:
    // The most replays one shrinking runs.
    static constexpr int kMaxReplays = 400;

    WalkShrinker(LauncherOptions options, std::ostream& out, std::ostream& err);
    int run();

private:
    // What broke in a run of the launcher: "" when nothing did, else the
    // invariant's name ("crash" for a process ended by a signal).
    struct Run {
        std::string broken;
        std::string line; // its message
    };
    Run launch(const std::vector<std::string>& arguments, const std::string& outFile);
    Run replay(const std::vector<std::string>& lines);
    std::vector<std::string> shrink(std::vector<std::string> lines, const std::string& broken);

    LauncherOptions m_options;
    std::ostream& m_out;
    std::ostream& m_err;
    std::string m_program;
    std::string m_folder;
    int m_replays{0};
};

} // namespace lirvo::launcher
