// The invented data: the committed files are what the generator writes, and
// they hold together (every reference resolves, every case the client must
// handle occurs).

#include "booking/BookingServer.h"
#include "booking/Catalog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace booking::test {
namespace {

// Binary mode keeps line endings untranslated, so the comparison below is byte for byte. A file
// that can't be opened yields an empty string, not an error, and so shows up as a mismatch against
// a counterpart with content.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(DataTest, CommittedFilesAreTheGeneratorsOutput) {
    support::TempDir out;
    std::string dataDir = BookingServer::defaultDataDirectory();
    // Starts at -1 so that a status never filled in fails the assertion instead of passing as 0.
    int status = -1;
    support::runCommand("python3 " + dataDir + "/generate.py --out " + out.path(), &status);
    ASSERT_EQ(status, 0);
    // The list is fixed at nine names: a further file written by the generator goes uncompared
    // until it is added here.
    for (const char* name : {"cities.json", "areas.json", "chains.json", "hotels.json", "comments.json",
                             "around.json", "users.json", "extras.json", "trains.json"}) {
        EXPECT_EQ(readFile(out.file(name)), readFile(dataDir + "/" + name))
            << name << " differs from generate.py's output: run the script and commit the files";
    }
}

class CatalogTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can dereference
    // the catalog without checking it.
    void SetUp() override {
        std::string error;
        catalog = Catalog::load(BookingServer::defaultDataDirectory(), &error);
        ASSERT_TRUE(catalog) << error;
    }
    std::shared_ptr<const Catalog> catalog;
};

TEST_F(CatalogTest, EveryReferenceResolves) {
    // Collected first, so that each hotel's lsid below is a plain set lookup.
    std::set<std::string> chainIds;
    for (const auto& chain : catalog->chains())
        chainIds.insert(chain.value("id", ""));
    for (const auto& hotel : catalog->hotels()) {
        std::string id = hotel.value("id", "");
        std::string city = hotel.value("ecityid", "");
        ASSERT_NE(catalog->city(city), nullptr) << id;
        EXPECT_EQ(catalog->area(hotel.value("esdid", "")).kind, "shangyequ") << id;
        EXPECT_EQ(catalog->area(hotel.value("eareaid", "")).kind, "xingzhengqu") << id;
        // Having the right kind is not enough: without this line a hotel could point at an area of
        // another city.
        EXPECT_EQ(catalog->area(hotel.value("esdid", "")).ecityid, city) << id;
        for (const auto& landmark : hotel["mapbarid"])
            EXPECT_NE(catalog->area(landmark.get<std::string>()).area, nullptr) << id;
        std::string chain = hotel.value("lsid", "");
        // A hotel without a chain has an empty lsid and passes; a non-empty one must be in the
        // set.
        EXPECT_TRUE(chain.empty() || chainIds.contains(chain)) << id;
        // Fails too when both fields are absent, since both then read as "".
        EXPECT_NE(hotel.value("lat", ""), hotel.value("baidu_lat", "")) << "two datums: " << id;
        // The count is stored as text: a hotel with three comments must say "3".
        EXPECT_EQ(hotel.value("comment_count", ""), std::to_string(catalog->comments(id).size())) << id;
    }
    std::set<std::string> mobiles;
    for (const auto& user : catalog->users()) {
        EXPECT_TRUE(mobiles.insert(user.value("mobile", "")).second) << "one account per mobile number";
        for (const auto& order : user["orders"]) {
            // Each lookup needs the result of the one before, so the first two stop the test on
            // null while the last, which nothing dereferences, only reports.
            const Json* hotel = catalog->hotel(order.value("hid", ""));
            ASSERT_NE(hotel, nullptr);
            const Json* room = catalog->room(*hotel, order.value("rid", ""));
            ASSERT_NE(room, nullptr);
            EXPECT_NE(catalog->plan(*room, order.value("pid", "")), nullptr);
        }
    }
}

TEST_F(CatalogTest, TheCasesTheClientMustHandleOccur) {
    std::map<std::string, int> hotelsPerCity;
    int guaranteeAlways = 0, guaranteeFromRooms = 0, noGuarantee = 0, lateArrivalGuarantee = 0;
    int fullRooms = 0, freeRooms = 0, otherCurrency = 0, fullHotels = 0;
    for (const auto& hotel : catalog->hotels()) {
        ++hotelsPerCity[hotel.value("ecityid", "")];
        // The value "0" is what counts as full here, the reverse of what the field name suggests.
        fullHotels += hotel.value("isfull", "") == "0";
        for (const auto& room : hotel["rooms"]) {
            (room.value("amount", 0) == 0 ? fullRooms : freeRooms)++;
            for (const auto& plan : room["plans"]) {
                // The tallies overlap. A plan with iscard "0", romms "2" and one arrival option
                // with garantee "1" adds to guaranteeFromRooms and lateArrivalGuarantee but not to
                // noGuarantee, which looks only at the two plan-level flags.
                bool always = plan.value("iscard", "") == "1";
                bool fromRooms = plan.value("romms", "0") != "0";
                guaranteeAlways += always;
                guaranteeFromRooms += fromRooms;
                noGuarantee += !always && !fromRooms;
                otherCurrency += plan.value("priceCode", "") != "RMB";
                // An absent flag reads as true, so only a plan marked false may have an empty
                // arrivals list.
                if (plan.value("nightly", true)) {
                    EXPECT_FALSE(plan["arrivals"].empty())
                        << "every plan sold by the night offers arrival times";
                }
                for (const auto& option : plan["arrivals"])
                    lateArrivalGuarantee += !always && option.value("garantee", "") == "1";
            }
        }
    }
    // If the city were absent, the lookup would insert it with 0 and the check would fail.
    EXPECT_GE(hotelsPerCity["0101"], 60) << "one city pages over several pages";
    EXPECT_GE(hotelsPerCity.size(), 6u);
    EXPECT_GT(guaranteeAlways, 0);
    EXPECT_GT(guaranteeFromRooms, 0);
    EXPECT_GT(lateArrivalGuarantee, 0);
    EXPECT_GT(noGuarantee, 0);
    EXPECT_GT(fullRooms, 0);
    EXPECT_GT(freeRooms, 0);
    EXPECT_GT(fullHotels, 0);
    EXPECT_GT(otherCurrency, 0);
    std::size_t mostComments = 0;
    for (const auto& hotel : catalog->hotels())
        mostComments = std::max(mostComments, catalog->comments(hotel.value("id", "")).size());
    EXPECT_GT(mostComments, 20u) << "a comment list pages";
}

// The hotel detail screen's special cases, in one hotel of the first city.
TEST_F(CatalogTest, OneHotelHasAFullRoomAFloorWithoutTextNoPhotosAndNoRenovationText) {
    const Json* hotel = catalog->hotel("1003");
    ASSERT_NE(hotel, nullptr);
    EXPECT_EQ(hotel->value("ecityid", ""), "0101");
    // The fallback "?" tells an absent field from one that is present but empty; only the latter
    // passes.
    EXPECT_EQ(hotel->value("zhuangxiu", "?"), "");
    const Json& rooms = (*hotel)["rooms"];
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(rooms[0]["plans"].size() + rooms[1]["plans"].size(), 3u);
    EXPECT_EQ(rooms[0].value("floor", ""), "&nbsp;");
    EXPECT_TRUE(rooms[0]["img"].empty());
    EXPECT_GT(rooms[0].value("amount", 0), 0);
    // The fallback is 1 here and 0 in the line above, so a missing amount fails either check.
    EXPECT_EQ(rooms[1].value("amount", 1), 0) << "the second room is full";
}

TEST_F(CatalogTest, TheFirstHotelHoldsTheBookingFormsOddPlans) {
    // Depends on the order of the data: first hotel, second room.
    const auto& room = catalog->hotels().front()["rooms"][1];
    bool fromTwoRooms = false, bothMoneyRules = false, cashBack15 = false, bare = false;
    for (const auto& plan : room["plans"]) {
        fromTwoRooms |= plan.value("romms", "") == "2";
        cashBack15 |= plan.value("jiangjin", "") == "15";
        // Gathered per plan: rule "1" in one plan and "2" in another leave bothMoneyRules false.
        std::set<std::string> rules;
        for (const auto& option : plan["arrivals"])
            if (option.value("garantee", "") == "1")
                rules.insert(option.value("money_rule", ""));
        bothMoneyRules |= rules.count("1") && rules.count("2");
        bare |= plan["arrivals"].empty() && !plan.value("nightly", true);
    }
    EXPECT_TRUE(fromTwoRooms);
    EXPECT_TRUE(bothMoneyRules);
    EXPECT_TRUE(cashBack15);
    EXPECT_TRUE(bare) << "a plan without arrival options or nightly prices";
}

} // namespace
} // namespace booking::test
