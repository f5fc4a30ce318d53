// Every screen the app registers has its row reading (the check that holds each row's fields to what
// the list read, and the function reading the rows on show) or the stated reason it lists nothing
// read from the service; the screens are read from the running registry and from the one place
// that registers them.
#include "explorer/ListReadings.h"
#include "shell/ScreenFactory.h"
#include "world/AppScreens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace lirvo::launcher {

namespace {

namespace listReadings = explorer::listReadings;

// The classes the registration of the app's screens names: `X::registerScreen()` and the classes that
// put screens up their own way (`X::install()`, `X::registerWithEngine()`), by the call.
std::vector<std::pair<std::string, std::string>> callsIn(const std::string& path) {
    std::ifstream file(path);
    EXPECT_TRUE(file) << path;
    const std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    static const std::regex call(R"((\w+)::(registerScreen|install|registerWithEngine)\(\);)");
    std::vector<std::pair<std::string, std::string>> calls;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), call); it != std::sregex_iterator();
         ++it)
        calls.emplace_back((*it)[1].str(), (*it)[2].str());
    return calls;
}

// The screens the app registers: the running registry's, and the classes the registration names
// that put screens up their own way. The registration's `registerScreen` calls are the registry's.
std::vector<std::string> registeredScreens() {
    ScreenFactory::resetForTesting();
    world::registerBuiltScreens();
    const std::vector<std::string> running = ScreenFactory::shared().registeredNames();
    std::vector<std::string> screens = running;
    std::set<std::string> named;
    for (const auto& [screen, how] : callsIn(std::string(LIRVO_SOURCE_DIR) + "/app/world/AppScreens.cpp")) {
        if (how == "registerScreen")
            named.insert(screen);
        else
            screens.push_back(screen);
    }
    EXPECT_EQ(named, std::set<std::string>(running.begin(), running.end()))
        << "the registration's calls and the running registry differ";
    EXPECT_GT(screens.size(), 50u);
    return screens;
}

std::string lines(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items)
        text += "  " + item + "\n";
    return text;
}

} // namespace

TEST(ListReadings, EveryRegisteredScreenHasARowReadingOrAReason) {
    const std::vector<std::string> screens = registeredScreens();
    const std::vector<std::string> gaps = listReadings::gaps(screens, listReadings::all());
    EXPECT_TRUE(gaps.empty()) << lines(gaps);
    // The lists the service's data fills whose rows no check reads yet.
    std::vector<std::string> unread;
    for (const explorer::ListReading& entry : listReadings::all())
        if (entry.reason.starts_with("not read yet"))
            unread.emplace_back(entry.screen);
    RecordProperty("unread", testing::PrintToString(unread));
}

// A registered screen taken out of the entries, or an entry left for a screen taken out of the
// registration, is named.
TEST(ListReadings, AScreenOutOfTheEntriesOrAnEntryOfNoScreenIsNamed) {
    const std::vector<std::string> screens = registeredScreens();
    const std::span<const explorer::ListReading> all = listReadings::all();
    for (std::size_t out : {std::size_t{0}, all.size() / 2, all.size() - 1}) {
        std::vector<explorer::ListReading> fewer(all.begin(), all.end());
        const std::string screen(fewer[out].screen);
        SCOPED_TRACE(screen);
        fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(out));
        EXPECT_EQ(listReadings::gaps(screens, fewer),
                  std::vector<std::string>{screen + ": registered, with neither a row reading nor a reason"});
        std::vector<std::string> unregistered = screens;
        std::erase(unregistered, screen);
        EXPECT_EQ(listReadings::gaps(unregistered, all),
                  std::vector<std::string>{screen + ": an entry for a screen no longer registered"});
    }
    std::vector<explorer::ListReading> halfDone(all.begin(), all.end());
    halfDone.front().reason = {};
    halfDone.front().rows = nullptr;
    halfDone.front().check = {};
    EXPECT_EQ(listReadings::gaps(screens, halfDone),
              std::vector<std::string>{std::string(halfDone.front().screen) +
                                       ": neither a row reading nor a reason"});
}

} // namespace lirvo::launcher
