// The explorer's own reading of the keyword screens' typed suggestions: the rows on show against one
// list, place by place (an accepted reply the stand-in logged, or the keyword history the phone
// stores), the replies and the stored history read on the check's own terms.
#include "explorer/SuggestionRowsInvariant.h"

#include "core/FileSystem.h"
#include "core/PropertyList.h"
#include "core/Value.h"
#include "support/TempDir.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace lirvo::explorer {
namespace {

using Names = SuggestionRowsInvariant::Names;
using Row = SuggestionRowsInvariant::Row;
using Written = SuggestionRowsInvariant::Written;

// Path, method and query are fixed to one suggestion call, so what replyOf makes of the request in
// the cases below turns on the status and body handed in here.
booking::LoggedRequest suggestion(std::size_t sequence, int status, const std::string& body) {
    booking::LoggedRequest request;
    request.sequence = sequence;
    request.method = "GET";
    request.path = "/v20/getSuggestKeyOrHotel.php";
    request.query.add("ecityid", "0101");
    request.query.add("type", "1");
    request.query.add("key", "松涛");
    request.status = status;
    request.replyBody = body;
    return request;
}

// The rows a table shows from its top, one text each.
std::vector<Row> rows(const std::vector<std::string>& texts) {
    // Places count from 0 here, while the failure text counts rows from 1: the row at place 1 is
    // reported as "row 2".
    std::vector<Row> shown;
    for (std::size_t place = 0; place < texts.size(); ++place)
        shown.push_back({place, texts[place]});
    return shown;
}

// The four names differ from one another, so a row moved by one place cannot match by chance.
const Names kReply = {"松涛路商圈", "松涛湖公园", "松涛大街", "松涛东站"};
// These are the first two entries of kReply, so two rows that match this list match the start of
// the newer one as well.
const Names kOlderReply = {"松涛路商圈", "松涛湖公园"};
// The empty optional stands for a stored entry whose name is no text. It keeps its place, so the
// third name is still compared with the third row, and whatever row 2 shows is let through.
const Names kHistory = {"青萝湾", std::nullopt, "揽月商圈"};

// The rows hold when a single list, one of the replies or the history, explains all of them at
// their own places. Matches gathered from several lists do not count: "松涛路商圈" then "青萝湾" breaks,
// as the replies fail at the second row and the history already at the first.
TEST(ExplorerSuggestionRowsTest, TheRowsAreOneListPlaceByPlace) {
    struct Case {
        const char* what;
        std::vector<Row> shown;
        bool breaks;
    };
    // A row carries its own place, so a table scrolled down still compares rightly: places 2 and 3
    // are held against the reply's third and fourth entries. Fewer rows than entries is fine, but
    // a fifth row against four entries breaks, having no entry to match. "揽月商圈" is in the history
    // at place 2, so showing it at place 0 breaks too.
    const Case cases[] = {
        {"the newest reply's entries", rows({"松涛路商圈", "松涛湖公园", "松涛大街", "松涛东站"}), false},
        {"an older reply's entries", rows({"松涛路商圈", "松涛湖公园"}), false},
        {"rows scrolled down the reply", {{2, "松涛大街"}, {3, "松涛东站"}}, false},
        {"no rows (a failed reply shows none)", {}, false},
        // The history, its entry whose name is no text not compared.
        {"the stored history", rows({"青萝湾", "29", "揽月商圈"}), false},
        {"a row showing the next entry's text", rows({"松涛湖公园", "松涛大街", "松涛东站", "松涛东站"}),
         true},
        {"one row off among rows that match", rows({"松涛路商圈", "松涛大街", "松涛大街", "松涛东站"}), true},
        {"a reply's entry, then the history's", rows({"松涛路商圈", "青萝湾"}), true},
        {"a row past the end of every list",
         rows({"松涛路商圈", "松涛湖公园", "松涛大街", "松涛东站", "松涛西站"}), true},
        {"the history one place out", rows({"揽月商圈"}), true},
    };
    for (const Case& c : cases) {
        // A message comes back when the rows break the rule and nothing when they hold, so
        // has_value is the verdict and the text serves the failure output.
        const std::optional<std::string> broken = SuggestionRowsInvariant::rowsDiffer(
            "SearchWordViewController", c.shown, Written::kWhole, {kOlderReply, kReply}, kHistory);
        EXPECT_EQ(broken.has_value(), c.breaks) << c.what << ": " << broken.value_or("");
    }
    // The detail names the row, its text and the entry at its place in the list the rows come nearest.
    EXPECT_EQ(
        SuggestionRowsInvariant::rowsDiffer("SearchWordViewController",
                                            rows({"松涛路商圈", "松涛大街", "松涛大街", "松涛东站"}),
                                            Written::kWhole, {kOlderReply, kReply}, kHistory),
        "SearchWordViewController's suggestion row 2 names \"松涛大街\" where the suggestion reply gives "
        "\"松涛湖公园\"; neither the history nor any accepted reply names the rows place by place");
    // With no reply given, the history is the one list left to name in the detail. Rows 1 and 3
    // match and row 2 does not. The names have five characters at most, so the picker's cut leaves
    // them alone and the message quotes them in full.
    EXPECT_EQ(
        SuggestionRowsInvariant::rowsDiffer("LactionAndHotelNameViewController",
                                            rows({"青萝湾", "松涛大街", "揽月商圈"}), Written::kCutAt16, {},
                                            {"青萝湾", "松涛湖公园", "揽月商圈"}),
        "LactionAndHotelNameViewController's suggestion row 2 names \"松涛大街\" where the keyword history "
        "stored on the phone gives \"松涛湖公园\"; neither the history nor any accepted reply names the rows "
        "place by place");
}

// The two screens write the same name differently, so the check has to know which one it reads. A
// cut name on the keyword screen is as wrong as a whole long one in the picker.
TEST(ExplorerSuggestionRowsTest, ThePickerCutsALongNameAndTheKeywordScreenShowsItWhole) {
    const std::string longName = "曦湾度假酒店(云溪揽月商圈松涛路店)"; // 18 characters
    // The cases add "路" for 15 characters and "路店" for 16, the two sides of the limit. Lengths are
    // in characters, not bytes: 15 of these take 45 bytes in UTF-8 and must still be shown whole.
    const std::string fifteen = "曦湾度假酒店云溪揽月商圈松涛";        // 14 characters and one more below
    struct Case {
        const char* what;
        std::string shown;
        std::string name;
        Written written;
        bool writes;
    };
    // For the 18-character name the first 12 are "曦湾度假酒店(云溪揽月商", the bracket counted as one, and
    // three dots follow. With 11 characters before the dots the text is refused, so the cut has to
    // fall exactly there.
    const Case cases[] = {
        {"the picker: 16 or more, the first 12 and ...", "曦湾度假酒店(云溪揽月商...", longName,
         Written::kCutAt16, true},
        {"the picker: a long name shown whole", longName, longName, Written::kCutAt16, false},
        {"the picker: cut one character short", "曦湾度假酒店(云溪揽月...", longName, Written::kCutAt16,
         false},
        {"the picker: 15 characters whole", fifteen + "路", fifteen + "路", Written::kCutAt16, true},
        {"the picker: 16 characters cut", "曦湾度假酒店云溪揽月商圈...", fifteen + "路店", Written::kCutAt16,
         true},
        {"the keyword screen: a long name whole", longName, longName, Written::kWhole, true},
        {"the keyword screen: a long name cut", "曦湾度假酒店(云溪揽月商...", longName, Written::kWhole,
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SuggestionRowsInvariant::writes(c.shown, c.name, c.written), c.writes) << c.what;
}

// No value means the reply was not accepted and gives no list to compare with, while an empty
// Names is an accepted reply with no entries. The "refused" and "an empty result" cases keep the
// two apart.
TEST(ExplorerSuggestionRowsTest, AnAcceptedReplyIsAResultArrayItsObjectsKept) {
    struct Case {
        const char* what;
        int status;
        std::string body;
        std::optional<Names> names;
    };
    // In the mixed reply the text and the null are dropped and take up no place, so four entries
    // become two: the object named 29 as an empty optional at place 0, then "松涛湖公园" at place 1.
    // The flag isok may come as the number 1 or the text "1".
    const Case cases[] = {
        {"accepted", 200,
         R"({"isok":1,"result":[{"id":"11","name":"松涛路商圈"},{"id":"12","name":"松涛湖公园"}]})",
         Names{"松涛路商圈", "松涛湖公园"}},
        {"entries that are no object left out, a name that is no text not compared", 200,
         R"({"isok":"1","result":["松涛",{"id":"11","name":29},null,{"id":"12","name":"松涛湖公园"}]})",
         Names{std::nullopt, "松涛湖公园"}},
        {"an empty result", 200, R"({"isok":1,"result":[]})", Names{}},
        {"refused", 200, R"({"isok":0,"msg":"城市不存在"})", std::nullopt},
        {"a result of another type", 200, R"({"isok":1,"result":{"name":"松涛路商圈"}})", std::nullopt},
        {"an error page", 500, "<html>busy</html>", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SuggestionRowsInvariant::replyOf(suggestion(1, c.status, c.body)), c.names) << c.what;
}

TEST(ExplorerSuggestionRowsTest, TheHistoryIsReadFromThePhonesFile) {
    const support::TempDir dir;
    const std::string path = dir.file("searchWord0.sav");
    // A missing file reads as an empty history and not as a failure.
    EXPECT_EQ(SuggestionRowsInvariant::historyAt(path), Names{}) << "no file yet";
    // The middle name is a number, so it must come back as an empty optional in its place and not
    // as the text "29".
    const core::Value history = core::Value::array(
        {core::Value::dictionary({{"name", core::Value("青萝湾")}, {"id", core::Value("")}}),
         core::Value::dictionary({{"name", core::Value(29)}, {"id", core::Value("11")}}),
         core::Value::dictionary({{"name", core::Value("揽月商圈")}, {"id", core::Value("12")}})});
    // Both formats go to the same path in turn, the second replacing the first, and must read back
    // as the same names.
    for (const core::PropertyList::Format format :
         {core::PropertyList::Format::Xml, core::PropertyList::Format::Binary}) {
        const std::optional<core::Bytes> bytes = core::PropertyList::serialize(history, format);
        // The bytes are dereferenced on the next line, so a failed serialization has to end the
        // test here.
        ASSERT_TRUE(bytes);
        ASSERT_TRUE(core::FileSystem::writeAtomically(path, *bytes));
        // The extra brackets are needed: the preprocessor would take the commas inside the braces
        // as separators of the macro's arguments.
        EXPECT_EQ(SuggestionRowsInvariant::historyAt(path), (Names{"青萝湾", std::nullopt, "揽月商圈"}));
    }
    const std::optional<core::Bytes> other = core::PropertyList::serialize(
        core::Value::dictionary({{"name", core::Value("青萝湾")}}), core::PropertyList::Format::Xml);
    ASSERT_TRUE(other);
    ASSERT_TRUE(core::FileSystem::writeAtomically(path, *other));
    // The file held three entries a moment before, so the empty list also shows that the new
    // content was read.
    EXPECT_EQ(SuggestionRowsInvariant::historyAt(path), Names{}) << "a dictionary: the screens show none";
}

} // namespace
} // namespace lirvo::explorer
