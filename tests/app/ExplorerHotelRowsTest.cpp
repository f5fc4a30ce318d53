// The explorer's own reading of hotel rows: a row against one entry of a list reply, and the pages
// the frequent hotels took, read from the stand-in's log alone.
#include "explorer/FrequentHotelRowsInvariant.h"
#include "explorer/HotelRowReading.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace lirvo::explorer {
namespace {

// Two table-driven tests run the row reader and the page reader on hand-built data, with no screen
// or server involved. The first gives the text of one shown row and one JSON entry to
// HotelRowReading::differs and checks whether a difference is reported. The second builds a
// request log, passes it to FrequentHotelRowsInvariant::pagesTaken through a callback, and
// compares the ids of the collected entries in order. Cases that need another entry alter a copy
// of this one, so the shared constant keeps its values.
const nlohmann::json kHotel = {{"id", "1001"},
                               {"hotelname", "曦湾度假(北京松涛店)"},
                               {"xingji", "豪华型"},
                               {"min_jiage", "788"},
                               {"comment_scores", "8.1"},
                               {"fanxian", "10"}};

TEST(ExplorerHotelRowsTest, ARowShowsEveryFieldOfItsEntry) {
    using Shown = HotelRowReading::Shown;
    using Small = HotelRowReading::Small;
    // Score and cash back are shown decorated: "8.1" becomes "8.1分" and "10" becomes "￥10". Name,
    // star class and price appear exactly as in the entry. Most cases below change one field of
    // this row, so a reported difference can come from that field alone.
    const Shown same{"曦湾度假(北京松涛店)", "8.1分", "豪华型", "788", "￥10"};
    struct Case {
        const char* what;
        Shown shown;
        nlohmann::json entry;
        // Selects how the row is expected to treat small amounts, since the two lists show the
        // same entry differently.
        Small small;
        bool differs;
    };
    nlohmann::json noScore = kHotel;
    noScore["comment_scores"] = "";
    nlohmann::json numbers = kHotel; // a reply rewritten to other types: not read, not compared
    numbers["min_jiage"] = 318;
    numbers["hotelname"] = 29;
    nlohmann::json small = kHotel;
    // One entry serves both list styles. With kLeftOut, a price of "0.5" must be shown as empty
    // and a cash back of "0" as "￥0"; with kAsIs, the same entry must show "0.5" and an empty cash
    // back.
    small["min_jiage"] = "0.5";
    small["fanxian"] = "0";
    const Case cases[] = {
        {"the entry's own fields", same, kHotel, Small::kLeftOut, false},
        {"another entry's price",
         {same.name, same.score, same.star, "698", same.cashBack},
         kHotel,
         Small::kLeftOut,
         true},
        {"another entry's name",
         {"北京青萝客栈", same.score, same.star, same.price, same.cashBack},
         kHotel,
         Small::kAsIs,
         true},
        {"another entry's star class",
         {same.name, same.score, "舒适型", same.price, same.cashBack},
         kHotel,
         Small::kAsIs,
         true},
        {"another entry's score",
         {same.name, "6.5分", same.star, same.price, same.cashBack},
         kHotel,
         Small::kAsIs,
         true},
        {"another entry's cash back",
         {same.name, same.score, same.star, same.price, "￥30"},
         kHotel,
         Small::kAsIs,
         true},
        {"no score shows none",
         {same.name, "", same.star, same.price, same.cashBack},
         noScore,
         Small::kAsIs,
         false},
        {"a score where the reply gives none", same, noScore, Small::kAsIs, true},
        {"fields of other types are not compared",
         {"29", same.score, same.star, "318", same.cashBack},
         numbers,
         Small::kAsIs,
         false},
        {"the frequent hotels leave a small price out and show no cash back as ￥0",
         {same.name, same.score, same.star, "", "￥0"},
         small,
         Small::kLeftOut,
         false},
        {"the search list shows a small price as it is and hides the cash back",
         {same.name, same.score, same.star, "0.5", ""},
         small,
         Small::kAsIs,
         false},
        {"a small price shown where the frequent hotels leave it out",
         {same.name, same.score, same.star, "0.5", "￥0"},
         small,
         Small::kLeftOut,
         true},
    };
    // Only the presence of a reported difference is checked, not its content.
    for (const Case& c : cases)
        EXPECT_EQ(HotelRowReading::differs(c.shown, c.entry, c.small).has_value(), c.differs) << c.what;
}

// Builds one logged page request for user 5001. A status of 0 with an empty body represents a
// request not yet answered, and marks carry script notes such as "held".
booking::LoggedRequest frequentPage(std::size_t sequence, const char* page, int status,
                                    const std::string& body, std::vector<std::string> marks = {}) {
    booking::LoggedRequest request;
    request.sequence = sequence;
    request.method = "GET";
    request.path = "/v20/myPermanenHotels.php";
    // Must equal the user id given to pagesTaken in the test below.
    request.query.add("userid", "5001");
    request.query.add("page", page);
    request.status = status;
    request.replyBody = body;
    request.scriptMarks = std::move(marks);
    return request;
}

// Builds a successful list reply holding one hotel per id, so pageBody(2, 2, {"1003"}) is the last
// of two pages with a single hotel. The total stays 15 whatever ids are passed, so it does not
// match the number of hotels in these cases.
std::string pageBody(int page, int pages, const std::vector<std::string>& ids) {
    // Starting from an explicit array keeps "hotels" an array even when there are no ids; a
    // default json value would be null.
    nlohmann::json hotels = nlohmann::json::array();
    for (const std::string& id : ids)
        hotels.push_back({{"id", id}, {"hotelname", "酒店" + id}});
    return nlohmann::json{
        {"isok", 1}, {"result", {{"curpage", page}, {"pages", pages}, {"total", 15}, {"hotels", hotels}}}}
        .dump();
}

TEST(ExplorerHotelRowsTest, TheFrequentHotelsAreTheNewestFirstPageAndThePagesAfterIt) {
    struct Case {
        const char* what;
        std::vector<booking::LoggedRequest> log;
        std::optional<std::vector<std::string>> ids; // none: no list the check can name
        // False when a page's outcome cannot be told from the log; the ids are then those known up
        // to that point. It is not compared for cases that expect no list.
        bool whole;
    };
    const std::string first = pageBody(1, 2, {"1001", "1002"});
    const std::string second = pageBody(2, 2, {"1003"});
    // Log order matters here. In the newest-first-page case, requests 1 and 2 bring 1009 and 1003,
    // then request 3 asks for page 1 again, so only its 1001 and 1002 remain. Refusals are
    // answered with status 200 and "isok" 0, so the body has to be read to recognise them.
    const Case cases[] = {
        {"a first page", {frequentPage(1, "1", 200, first)}, std::vector<std::string>{"1001", "1002"}, true},
        {"a first page and the next",
         {frequentPage(1, "1", 200, first), frequentPage(2, "2", 200, second)},
         std::vector<std::string>{"1001", "1002", "1003"},
         true},
        {"the newest first page opens the list",
         {frequentPage(1, "1", 200, pageBody(1, 2, {"1009"})), frequentPage(2, "2", 200, second),
          frequentPage(3, "1", 200, first)},
         std::vector<std::string>{"1001", "1002"},
         true},
        {"a further page refused adds nothing",
         {frequentPage(1, "1", 200, first), frequentPage(2, "2", 200, R"({"isok":0,"msg":"no"})"),
          frequentPage(3, "2", 200, second)},
         std::vector<std::string>{"1001", "1002", "1003"},
         true},
        {"a page past the last adds nothing",
         {frequentPage(1, "1", 200, first), frequentPage(2, "3", 200, pageBody(3, 2, {"1001"}))},
         std::vector<std::string>{"1001", "1002"},
         true},
        {"a page held ends what the check can tell",
         {frequentPage(1, "1", 200, first), frequentPage(2, "2", 200, second, {"held"})},
         std::vector<std::string>{"1001", "1002"},
         false},
        {"a page still unanswered ends it too",
         {frequentPage(1, "1", 200, first), frequentPage(2, "2", 0, "")},
         std::vector<std::string>{"1001", "1002"},
         false},
        {"a first page refused is no list the screen opened with",
         {frequentPage(1, "1", 200, R"({"isok":0})")},
         std::nullopt,
         true},
        {"no first page", {frequentPage(1, "2", 200, second)}, std::nullopt, true},
    };
    for (const Case& c : cases) {
        // Ignores its argument and returns the case's whole log, leaving pagesTaken to pick out
        // the pages that count.
        const auto requests = [&c](const std::string&) { return c.log; };
        const std::optional<FrequentHotelRowsInvariant::Taken> taken =
            FrequentHotelRowsInvariant::pagesTaken(requests, "5001");
        // An assertion rather than an expectation, because both optionals are dereferenced below
        // and must be filled together. A mismatch ends the test, including the remaining cases.
        ASSERT_EQ(taken.has_value(), c.ids.has_value()) << c.what;
        if (!taken)
            continue;
        std::vector<std::string> ids;
        // An entry without a readable id becomes "?", so it shows up as a mismatch instead of
        // vanishing from the list.
        for (const nlohmann::json& hotel : taken->entries)
            ids.push_back(HotelRowReading::idOf(hotel).value_or("?"));
        EXPECT_EQ(ids, *c.ids) << c.what;
        EXPECT_EQ(taken->whole, c.whole) << c.what;
    }
}

} // namespace
} // namespace lirvo::explorer
