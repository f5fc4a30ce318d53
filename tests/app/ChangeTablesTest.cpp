// The explorer's list of changing calls against the client's source: every outcome table a screen
// holds is listed, each with what holds its sent values to the screen (or why nothing does), and
// every path the client names as a change is one the list covers.
#include "explorer/ChangeTables.h"
#include "shell/ChangeOutcomeTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace lirvo::explorer {

namespace {

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every outcome table constant the client's headers declare, as "Class::kConstant": each
// `ChangeOutcomeTable k...` under the class or struct that holds it.
std::vector<std::string> tableConstantsInTheSource() {
    std::vector<std::string> found;
    const std::regex owner(R"((?:class|struct)\s+(\w+)\b[^;{]*\{)");
    const std::regex table(R"(\bChangeOutcomeTable\s+(k\w+)\s*\{)");
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(LIRVO_SOURCE_DIR) + "/src")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".h")
            continue;
        // (Comments left out: a comment may show how a table is written.)
        const std::string text = std::regex_replace(fileText(entry.path()), std::regex("//[^\n]*"), "");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), table); it != std::sregex_iterator();
             ++it) {
            // The class it is a member of: the last one opened before it.
            const std::string before = text.substr(0, static_cast<std::size_t>(it->position()));
            std::string holder;
            for (auto o = std::sregex_iterator(before.begin(), before.end(), owner);
                 o != std::sregex_iterator(); ++o)
                holder = (*o)[1];
            found.push_back(holder + "::" + (*it)[1].str());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The paths the client names as the changes a screen tells the outcome of: the constants under that
// heading in its endpoint table, up to the next heading.
std::vector<std::string> changePathsInTheSource() {
    const std::string text = fileText(std::string(LIRVO_SOURCE_DIR) + "/src/service/Constants.h");
    const std::size_t from = text.find("// The changes a screen tells the outcome of");
    const std::size_t to = text.find("// Paths two members share", from);
    std::vector<std::string> paths;
    if (from == std::string::npos || to == std::string::npos)
        return paths;
    const std::string section = text.substr(from, to - from);
    const std::regex path(R"re(static constexpr const char\* k\w+Path = "([^"]+)";)re");
    for (auto it = std::sregex_iterator(section.begin(), section.end(), path); it != std::sregex_iterator();
         ++it)
        paths.push_back((*it)[1]);
    return paths;
}

} // namespace

TEST(ExplorerChangeTables, EveryOutcomeTableTheScreensHoldIsListed) {
    const std::vector<std::string> inSource = tableConstantsInTheSource();
    ASSERT_GE(inSource.size(), 10u) << "the headers were not read";
    std::set<std::string> listed;
    std::set<const ChangeOutcomeTable*> tables;
    for (const ChangeTable& change : ChangeTables::all()) {
        EXPECT_TRUE(listed.insert(change.name).second) << change.name << " is listed twice";
        EXPECT_TRUE(tables.insert(change.table).second) << change.name << " lists a table listed already";
    }
    for (const std::string& constant : inSource)
        EXPECT_TRUE(listed.count(constant))
            << constant << " is an outcome table of the client's that the explorer's list of changes "
            << "(app/explorer/ChangeTables.cpp) leaves out: no check holds its call to what the screen shows";
    for (const std::string& name : listed)
        EXPECT_TRUE(std::find(inSource.begin(), inSource.end(), name) != inSource.end())
            << name << " is listed but no header under src/ declares it";
}

TEST(ExplorerChangeTables, EveryListedTableHoldsWhatItSendsToTheScreenOrSaysWhyNot) {
    for (const ChangeTable& change : ChangeTables::all()) {
        const bool reason = change.noSentAsShownBecause && change.noSentAsShownBecause[0] != '\0';
        EXPECT_TRUE(change.sentAsShown || reason)
            << change.name << " (" << change.table->path << ") has no sent-as-shown reader and no stated "
            << "reason for none";
        EXPECT_FALSE(change.sentAsShown && reason) << change.name << " has a reader and a reason for none";
    }
    for (const EntryRead& read : ChangeTables::entryReads())
        EXPECT_TRUE(read.sentAsShown) << read.path << " names an entry on show and has no reader";
}

TEST(ExplorerChangeTables, EveryPathTheClientNamesAsAChangeIsCovered) {
    const std::vector<std::string> paths = changePathsInTheSource();
    ASSERT_GE(paths.size(), 10u) << "the changes' paths were not read";
    for (const std::string& path : paths)
        EXPECT_TRUE(ChangeTables::covers(path))
            << path << " is a change of the client's the list does not cover";
    EXPECT_FALSE(ChangeTables::covers("/v20/userOrderList.php"));
    // Sent as a change, a path no entry covers breaks a walk as a gap of the check, naming it.
    const std::optional<std::string> gap =
        SentAsShownInvariant::uncoveredChange({"/v20/postBook.php", "/v20/somethingNew.php"});
    ASSERT_TRUE(gap);
    EXPECT_NE(gap->find("/v20/somethingNew.php"), std::string::npos) << *gap;
    EXPECT_FALSE(SentAsShownInvariant::uncoveredChange({"/v20/postBook.php", "/v20/CancelOrder.php"}));
}

} // namespace lirvo::explorer
