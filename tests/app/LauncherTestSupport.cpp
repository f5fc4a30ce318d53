/*
 * Runs the launcher as a shell command and turns what it prints into values a test can compare. A
 * script goes from runScript to runLauncher, which captures both output streams and splits off the
 * notice about removed homes; runScript then strips the failure locations from what is left. The
 * transcript helpers rely on a line starting "== " opening a step: lastScreen cuts out the last
 * step and screenInForce swaps a reference to an earlier step for that step's lines. The remaining
 * helpers set up or clear state around a test, on disk or in the screen registration.
 */
#include "LauncherTestSupport.h"

#include <cctype>

#include "core/FileSystem.h"
#include "core/PropertyList.h"
#include "core/Url.h"
#include "launcher/Journeys.h"
#include "search/RootViewController.h"
#include "support/TempDir.h"
#include "world/PhoneWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace lirvo::launcher {

using world::PhoneWorld;

// The phone's folder lies outside m_dir, so it needs its own removal. This body runs before m_dir
// is destroyed, while the path it is worked out from is still there. A failed removal is not
// reported.
KeptHome::~KeptHome() {
    std::error_code ignored;
    std::filesystem::remove_all(PhoneWorld::folderFor(m_dir.path()), ignored);
}

LauncherRun runLauncher(const std::string& arguments, const std::string& environment) {
    support::TempDir dir;
    LauncherRun run;
    // The environment goes in front of the program, so the shell sets it for this command alone.
    run.out = support::runCommand((environment.empty() ? std::string() : environment + " ") + LIRVO_LAUNCHER +
                                      " " + arguments + " 2>'" + dir.file("err") + "'",
                                  &run.status);
    std::ifstream err(dir.file("err"));
    std::stringstream text;
    text << err.rdbuf();
    run.err = text.str();
    // What a launcher killed by an earlier test (or another run on the machine) left in the temporary
    // folder is removed by the next one, which says so first: kept apart from what the run says.
    if (run.err.rfind(kRemovedHomes, 0) == 0) {
        const std::size_t end = run.err.find('\n');
        run.removedHomes = run.err.substr(0, end);
        // Without a line end the whole text is the notice and `err` becomes empty. The npos case
        // is separate because npos + 1 wraps to 0, which would erase nothing.
        run.err.erase(0, end == std::string::npos ? std::string::npos : end + 1);
    }
    return run;
}

LauncherRun runScript(const std::string& commands, const std::string& options) {
    support::TempDir dir;
    std::ofstream(dir.file("script.txt")) << commands;
    LauncherRun run = runLauncher(options + " --script '" + dir.file("script.txt") + "'");
    // A step's failure names the script's line and its step ("lirvo: /tmp/.../script.txt:4: step 5:
    // ..."): the tests read what it says, the numbers go to `failedLines` and `failedSteps`. (A line
    // the check before the run refuses names no step.)
    const std::string place = dir.file("script.txt") + ":";
    // Reads the digits at `from` and leaves `*end` just past them; -1 means there were none.
    auto number = [&](std::size_t from, std::size_t* end) {
        *end = from;
        while (*end < run.err.size() && std::isdigit(static_cast<unsigned char>(run.err[*end])))
            ++*end;
        return *end == from ? -1 : std::stoi(run.err.substr(from, *end - from));
    };
    // With `place` followed by "4: step 5: no row", 4 and 5 are recorded and "no row" stays. After
    // the erase the rest has moved up to `at`, so the search goes on from there.
    for (std::size_t at = run.err.find(place); at != std::string::npos; at = run.err.find(place, at)) {
        std::size_t end = 0;
        const int line = number(at + place.size(), &end);
        if (line < 0 || run.err.compare(end, 2, ": ") != 0) {
            at = end;
            continue;
        }
        run.failedLines.push_back(line);
        end += 2;
        std::size_t stepEnd = 0;
        if (run.err.compare(end, 5, "step ") == 0) {
            const int step = number(end + 5, &stepEnd);
            // Without a well-formed step only the file and line are cut, so `failedSteps` can be
            // shorter than `failedLines` and the two need not pair up by index.
            if (step >= 0 && run.err.compare(stepEnd, 2, ": ") == 0) {
                run.failedSteps.push_back(step);
                end = stepEnd + 2;
            }
        }
        run.err.erase(at, end - at);
    }
    return run;
}

std::string unwrapped(const std::string& transcript) {
    std::string text = transcript;
    // Under "texts: " and under "rows: ".
    for (const std::string further : {"\n     | ", "\n    | "})
        for (std::size_t at = text.find(further); at != std::string::npos; at = text.find(further, at))
            text.replace(at, further.size(), " | ");
    return text;
}

// A final line end adds no empty line: "a\n" and "a" both give one line, and "" gives none.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

std::vector<std::string> screenInForce(const std::string& transcript, const std::vector<std::string>& step) {
    static const std::string unchanged = "screen: unchanged (as in step ";
    std::vector<std::string> out;
    for (const std::string& line : step) {
        if (line.rfind(unchanged, 0) != 0) {
            out.push_back(line);
            continue;
        }
        // The last character, the ")", is dropped, so "(as in step 3)" looks for "== 3. ". The ".
        // " keeps step 3 from matching step 30.
        const std::string header =
            "== " + line.substr(unchanged.size(), line.size() - unchanged.size() - 1) + ". ";
        bool inside = false;
        for (const std::string& earlier : lines(transcript)) {
            if (earlier.rfind("== ", 0) == 0) {
                if (inside)
                    break;
                inside = earlier.rfind(header, 0) == 0;
                continue;
            }
            // Lines are copied as they stand, so a reference inside the earlier step is not
            // followed further.
            if (inside)
                out.push_back(earlier);
        }
    }
    return out;
}

std::string lastScreen(const std::string& transcript) {
    // If no header follows a line end, the step starts at the beginning of the transcript. Its
    // first line is dropped either way.
    const std::size_t header = transcript.rfind("\n== ");
    std::vector<std::string> step = lines(transcript.substr(header == std::string::npos ? 0 : header + 1));
    if (!step.empty())
        step.erase(step.begin());
    std::string text = "\n";
    for (const std::string& line : screenInForce(transcript, step))
        text += line + "\n";
    return text;
}

bool hasLine(const std::string& text, const std::string& line) {
    auto all = lines(text);
    return std::find(all.begin(), all.end(), line) != all.end();
}

std::vector<std::string> journeyNames() {
    std::vector<std::string> names;
    for (const auto& journey : Journeys::all())
        names.push_back(journey.name);
    return names;
}

std::string asTestName(std::string name) {
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

RealHomeScreenAfterwards::~RealHomeScreenAfterwards() {
    RootViewController::registerScreen();
}

// A failed ASSERT_TRUE returns from this function only; the calling test goes on unless it checks
// for the failure.
void plantBoard(const KeptHome& home, const std::string& name, const std::string& owner,
                const std::vector<std::pair<std::string, core::Bytes>>& items) {
    auto fileName = [](const std::string& text) { return core::Url::percentEscape(text, "-_."); };
    const std::string folder = PhoneWorld::folderFor(home.path()) + "/Pasteboards/" + fileName(name);
    core::Value types = core::Value::array();
    for (std::size_t index = 0; index < items.size(); ++index) {
        // The folder's number is the item's place in `types`, so both must keep the same order.
        const std::string itemFolder = folder + "/1/" + std::to_string(index);
        std::filesystem::create_directories(itemFolder);
        ASSERT_TRUE(core::FileSystem::writeAtomically(itemFolder + "/" + fileName(items[index].first),
                                                      items[index].second));
        types.append(core::Value::array({core::Value(items[index].first)}));
    }
    const core::Value record = core::Value::dictionary({
        {"name", core::Value(name)},
        {"persistent", core::Value(true)},
        {"general", core::Value(false)},
        {"owner", core::Value(owner)},
        {"sequence", core::Value(1)},
        {"generation", core::Value(1)},
        {"items", types},
    });
    // The record comes last, so a failed item write leaves no new record naming it.
    ASSERT_TRUE(
        core::PropertyList::writeFile(folder + "/Board.plist", record, core::PropertyList::Format::Binary));
}

} // namespace lirvo::launcher
