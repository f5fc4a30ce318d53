/*
 * Checks that services hand screens lists made of objects only, whatever else a reply puts among
 * the entries. A table pairs each endpoint with a scripted reply and a function that makes the
 * call and reads the resulting list back from the service. The loop scripts the reply, runs the
 * function and compares the identifiers in sequence, so a lost, extra or misplaced entry shows in
 * one comparison. A second test makes sure that a list without foreign values keeps its entries'
 * other fields.
 */
#include "MemberServiceTestSupport.h"

#include "service/HomeService.h"
#include "service/LactionService.h"
#include "service/MyLirvoService.h"
#include "service/OrderDetailService.h"
#include "service/OtherService.h"
#include "service/SiftService.h"

#include <functional>

namespace lirvo::testing {
namespace {

using core::Value;

// Every list a service hands to a screen holds objects only: a number, a
// text, a null or a list among the entries stands for nothing a screen could
// show or send back (a blank guest whose delete would send "gid="), so it is
// left out and the objects keep their order.
class ListEntriesTest : public MemberServiceTest {};

// The entries of a list as the screens read them: each one's "id".
std::vector<std::string> idsOf(const Value& list) {
    std::vector<std::string> ids;
    // An entry that is not an object is written in angle brackets instead of being skipped, so a 7
    // that slipped through appears as <7> and makes the comparison fail.
    for (const Value& entry : list.itemsView())
        ids.push_back(entry.isDictionary() ? entry["id"].description() : "<" + entry.description() + ">");
    return ids;
}

// Two entries, "a" and "b" (orders by "orderid", the rest by "id"), among
// values that are not objects.
const std::string kMixed = R"([7,{"id":"a","orderid":"a","name":"甲","hotelname":"甲"},"x",null,[1],true,)"
                           R"({"id":"b","orderid":"b","name":"乙","hotelname":"乙"},2.5])";

// kMixed holds eight values, six of them not objects, so a list made from it must read a, b.
TEST_F(ListEntriesTest, EveryListHandedToAScreenKeepsOnlyItsObjects) {
    struct Case {
        const char* what;
        std::string path;
        std::string reply;
        // Makes the call and reads the list the screen would get.
        std::function<std::vector<std::string>()> callAndRead;
    };
    const Value member =
        Value::dictionary({{"userid", kUserId}, {"key", "k"}, {"page", "1"}, {"pagesize", "10"}});
    // The start of a successful reply, left open after "result". Each row adds its result and the
    // braces that are still missing, one for a bare list and two for a list inside an object.
    const std::string ok = R"({"isok":1,"msg":"","result":)";
    auto lirvo = make<MyLirvoService>();
    auto laction = make<LactionService>();
    auto sift = make<SiftService>();
    auto other = make<OtherService>();
    auto order = make<OrderDetailService>();
    auto home = make<HomeService>();
    const Value city =
        Value::dictionary({{"ecityid", "0101"}, {"cityid", "0101"}, {"type", "1"}, {"row", "20"}});

    // The functions capture the services and dictionaries above by reference and run later, in the
    // loop, so those must live as long as this table does.
    const std::vector<Case> cases = {
        {"frequent guests", "/v20/userGetCommonGuest.php", ok + kMixed + "}",
         [&] {
             EXPECT_TRUE(finish([&] { lirvo->userGetCommonGuest(member); }));
             return idsOf(lirvo->userGetCommonGuestArray());
         }},
        {"frequent hotels", "/v20/myPermanenHotels.php",
         ok + R"({"curpage":1,"pages":1,"total":2,"hotels":)" + kMixed + "}}",
         [&] {
             EXPECT_TRUE(finish([&] { lirvo->myPermanenHotels(member); }));
             return idsOf(lirvo->myPermanenHotelsArray());
         }},
        {"orders", "/v20/userOrderList.php",
         ok + R"({"curpage":1,"pages":1,"total":2,"orders":)" + kMixed + "}}",
         [&] {
             // With an argument userOrderList() makes the call; without one, as on the next line,
             // it reads the stored answer. userUpableHotelList, AppList and AppListActivity below
             // work the same way.
             EXPECT_TRUE(finish([&] { lirvo->userOrderList(member); }));
             return idsOf(lirvo->userOrderList()["orders"]);
         }},
        {"hotels open for photos", "/v20/userUpableHotelList.php", ok + R"({"hotels":)" + kMixed + "}}",
         [&] {
             EXPECT_TRUE(finish([&] { lirvo->userUpableHotelList(member); }));
             // This accessor gives the whole reply, so the list is reached through "result",
             // whereas userOrderList() above gives the result itself.
             return idsOf(lirvo->userUpableHotelList()["result"]["hotels"]);
         }},
        {"cities", "/v20/getCitylists.php", ok + kMixed + "}",
         [&] {
             EXPECT_TRUE(finish([&] { laction->getCityList(); }));
             return idsOf(laction->city_arrs());
         }},
        {"keyword categories", "/v20/checkByCity.php",
         ok + R"({"location":)" + kMixed + R"(,"hotels":[3,{"id":"c"}]})" + "}",
         [&] {
             EXPECT_TRUE(finish([&] { laction->getJianChe(city); }));
             // This result carries two lists and both must be cleaned. Their identifiers are
             // joined in this order, so the row reads a, b, c.
             std::vector<std::string> ids = idsOf(laction->JianChe()["location"]);
             for (const std::string& id : idsOf(laction->JianChe()["hotels"]))
                 ids.push_back(id);
             return ids;
         }},
        {"suggestions", "/v20/getSuggestKeyOrHotel.php", ok + kMixed + "}",
         [&] {
             EXPECT_TRUE(finish([&] { laction->getSuggestKeyOrHotel(city); }));
             return idsOf(laction->suggest_array());
         }},
        {"brand categories", "/v20/checkPinPaiByCity.php", ok + kMixed + "}",
         [&] {
             EXPECT_TRUE(finish([&] { sift->checkPinpaiByCity(city); }));
             return idsOf(sift->checkPinpaiByCityArray());
         }},
        {"chains", "/v20/getLiansuoByCity.php", ok + kMixed + "}",
         [&] {
             EXPECT_TRUE(finish([&] { sift->getLiansuoByCity(city); }));
             return idsOf(sift->getLiansuoByCityArray());
         }},
        {"district categories", "/v20/checkSqDibiao.php", ok + kMixed + "}",
         [&] {
             EXPECT_TRUE(finish([&] { sift->checkSqDibiao(city); }));
             return idsOf(sift->arrayCheckSqDibiao());
         }},
        {"districts", "/v20/getShaiXuan.php", ok + kMixed + "}",
         [&] {
             EXPECT_TRUE(finish([&] { sift->getSaixuan(city); }));
             return idsOf(sift->arrayGetSaixuan());
         }},
        {"recommended apps", "/v20/AppList.php", ok + kMixed + "}",
         [&] {
             EXPECT_TRUE(finish([&] { other->AppList(Value()); }));
             return idsOf(other->AppList());
         }},
        {"notices", "/v20/AppListActivity.php",
         ok + R"([7,{"activity_name":"a"},"x",{"activity_name":"b"}])" + "}",
         [&] {
             EXPECT_TRUE(finish([&] { other->AppListActivity(Value()); }));
             std::vector<std::string> names;
             // Notices, cards and searched hotels become typed items instead of Values, so idsOf()
             // cannot read them. An item made from the 7 or the "x" would add one more text here
             // and fail the comparison.
             for (const auto& item : *other->AppListActivity())
                 names.push_back(item->activity_name.description());
             return names;
         }},
        {"saved cards", "/v20/getUserCards.php", ok + R"([7,{"bank":"a"},"x",{"bank":"b"}])" + "}",
         [&] {
             EXPECT_TRUE(finish([&] { order->getUserCards(member); }));
             std::vector<std::string> banks;
             // The entry's "bank" arrives in the item as bankId, just as a searched hotel's "id"
             // arrives as hotelId.
             for (const auto& item : *order->userCardsArray())
                 banks.push_back(item->bankId.description());
             return banks;
         }},
        {"hotels of a search", "/v20/search.php",
         ok + R"({"total":2,"pages":1,"hotels":[7,{"id":"a"},"x",{"id":"b"}]})" + "}",
         [&] {
             EXPECT_TRUE(finish([&] { home->searchHotelList(Value::dictionary({{"cityId", "0101"}})); }));
             std::vector<std::string> ids;
             for (const auto& item : *home->hotelsArray())
                 ids.push_back(item->hotelId.description());
             return ids;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.replaceReply(c.path, c.reply, 1);
        // Counts add up over the test, so the check below looks for exactly one more request
        // instead of an absolute number.
        const std::size_t before = server.requestCount(c.path);
        std::vector<std::string> expected = {"a", "b"};
        // The one row whose reply has a second list, with a further object c behind a 3.
        if (c.path == "/v20/checkByCity.php")
            expected.push_back("c");
        EXPECT_EQ(c.callAndRead(), expected);
        EXPECT_EQ(server.requestCount(c.path), before + 1) << "the reply came from the stand-in's script";
        // Clears what was scripted for this path, so that nothing of this row is left for later
        // requests.
        server.clearScript(c.path);
    }
}

// A list of objects only is handed on as the reply gave it.
TEST_F(ListEntriesTest, AListOfObjectsOnlyIsTheReplysOwn) {
    auto lirvo = make<MyLirvoService>();
    server.replaceReply(
        "/v20/userGetCommonGuest.php",
        R"({"isok":1,"result":[{"id":"a","name":"甲","phone":"1"},{"id":"b","name":"乙","phone":"2"}]})", 1);
    ASSERT_TRUE(finish([&] {
        lirvo->userGetCommonGuest(Value::dictionary({{"userid", kUserId}, {"key", "k"}}));
    }));
    const Value guests = lirvo->userGetCommonGuestArray();
    EXPECT_EQ(idsOf(guests), (std::vector<std::string>{"a", "b"}));
    // Looks at a field that the first test does not read: entries must come through whole, not
    // only with their identifiers. Index 1 is the second guest, b.
    EXPECT_EQ(guests.at(1)["phone"].description(), "2");
}

} // namespace
} // namespace lirvo::testing
