/*
 * Checks the hotel search and the recommended-hotels call: the exact query each builds from a
 * dictionary of criteria, and how the replies fill two separate lists. run() starts a call and
 * gives its outcome line, after which the tests read the last request from the server and the
 * members of the service. The two calls treat a failed reply differently: a search empties its
 * page but keeps the paging values, while the recommended list stays as it was. Both lists are
 * refilled in place, so a pointer taken early shows later replies.
 */
#include "ServiceCallTest.h"

#include "service/HomeService.h"

namespace lirvo::testing {
namespace {

using core::Value;

const std::string kSearchPath = "/v20/search.php";
const std::string kCommendPath = "/v20/getRecommendHotelByCityId.php";

class HomeServiceTest : public ServiceCallTest {
protected:
    // gtest builds a new fixture for each test, so the lists and paging of one test never reach
    // another.
    std::shared_ptr<HomeService> service = make<HomeService>();

    std::string search(const Value& dic) {
        return run([&] { service->searchHotelList(dic); });
    }
    // Sets the reply for the next search and sends one. The city is only a filler, since the reply
    // does not depend on it.
    std::string searchReplying(const std::string& reply) {
        nextReply(kSearchPath, reply);
        return search(Value::dictionary({{"cityId", "0101"}}));
    }
    // The stand-in's own record of a hotel.
    std::string dataText(const std::string& hotelId, const char* key) const {
        // An unknown id gives an empty text, so a wrong hotel shows up as a failed comparison and
        // not as a crash.
        const booking::Json* hotel = server.catalog().hotel(hotelId);
        return hotel ? hotel->value(key, std::string()) : std::string();
    }
};

TEST_F(HomeServiceTest, SearchSendsTheCriteriaGivenInTheirOrderWithTheFixedValuesLast) {
    struct Case {
        const char* what;
        Value dic;
        std::string query;
    };
    // The place is chosen by rank: cityId first, then lng with lat, then x with y, and juli is
    // sent only together with one of the two pairs. areaKey supplies the parameter's name and
    // areaId its value, so "esdid" and "12" become "esdid=12". os and agent_id fall back to fixed
    // values unless the dictionary gives them. The last case lists its criteria in reverse, yet
    // cityid still comes first and pagesize last.
    const std::vector<Case> cases = {
        {"nothing given", Value::dictionary(), "os=ios&agent_id=182"},
        {"a city wins over a position",
         Value::dictionary({{"lat", "31.2"}, {"cityId", "0101"}, {"lng", "121.4"}, {"juli", "3000"}}),
         "cityid=0101&os=ios&agent_id=182"},
        {"a position", Value::dictionary({{"juli", "3000"}, {"lat", "31.2"}, {"lng", "121.4"}}),
         "lng=121.4&lat=31.2&juli=3000&os=ios&agent_id=182"},
        {"half a position falls back to the second datum",
         Value::dictionary({{"lng", "121.4"}, {"x", "121.5"}, {"y", "31.3"}, {"juli", "3000"}}),
         "x=121.5&y=31.3&juli=3000&os=ios&agent_id=182"},
        {"a distance without a position", Value::dictionary({{"juli", "3000"}, {"lng", "121.4"}}),
         "os=ios&agent_id=182"},
        {"an area names its own parameter",
         Value::dictionary({{"cityId", "0101"}, {"areaKey", "esdid"}, {"areaId", "12"}}),
         "cityid=0101&esdid=12&os=ios&agent_id=182"},
        {"an area key without its value leaves the separator",
         Value::dictionary({{"cityId", "0101"}, {"areaKey", "esdid"}}), "cityid=0101&&os=ios&agent_id=182"},
        {"typed words are percent-encoded, the rest goes as it is",
         Value::dictionary({{"hotelname", "曦湾 度假"}, {"key", "北京&松涛"}, {"startTime", "2013-05-01"}}),
         "tm1=2013-05-01&key=%E5%8C%97%E4%BA%AC%26%E6%9D%BE%E6%B6%9B&"
         "hotelname=%E6%9B%A6%E6%B9%BE%20%E5%BA%A6%E5%81%87&os=ios&agent_id=182"},
        {"every criterion, given in another order",
         Value::dictionary({{"pageSize", 20},
                            {"agentId", 245},
                            {"os", "android"},
                            {"lsid", "28"},
                            {"rank", "4,5"},
                            {"sequence", "1"},
                            {"roomType", "1"},
                            {"services", "wifi"},
                            {"hotelid", "1001"},
                            {"hotelKey", "hotelid"},
                            {"areaId", "106"},
                            {"areaKey", "eareaid"},
                            {"hotelname", "曦湾"},
                            {"key", "松涛"},
                            {"maxprice", "900"},
                            {"minprice", "100"},
                            {"endTime", "2013-05-03"},
                            {"startTime", "2013-05-01"},
                            {"page", 2},
                            {"cityId", "0101"}}),
         "cityid=0101&page=2&tm1=2013-05-01&tm2=2013-05-03&minprice=100&maxprice=900&key=%E6%9D%BE%E6%B6%9B&"
         "hotelname=%E6%9B%A6%E6%B9%BE&eareaid=106&hotelid=1001&services=wifi&roomType=1&px=1&rank=4,5&"
         "lsid=28&os=android&agent_id=245&pagesize=20"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(search(c.dic), "finished 0 state 0") << c.what;
        booking::LoggedRequest sent = lastRequest(kSearchPath);
        EXPECT_EQ(sent.method, "GET") << c.what;
        // The raw text shows order, encoding and stray separators such as "&&", which a comparison
        // of parsed parameters would hide.
        EXPECT_EQ(sent.rawQuery, c.query) << c.what;
    }
    // What the service read back from the encoded words.
    EXPECT_EQ(lastRequest(kSearchPath).query.value("key"), "松涛");
    // Both of these checks read the request of the last case above, so a case added after it would
    // change what they see.
    EXPECT_EQ(lastRequest(kSearchPath).query.value("hotelname"), "曦湾");
}

TEST_F(HomeServiceTest, SearchFillsTheHotelsOfThePageAndThePagingFromTheService) {
    ASSERT_EQ(search(Value::dictionary({{"cityId", "0101"}, {"page", 1}})), "finished 0 state 0");
    EXPECT_EQ(service->totalHotel(), 64);
    // With ten hotels to a page, 64 hotels fill six pages and leave four for a seventh.
    EXPECT_EQ(service->totalPage(), 7);
    EXPECT_EQ(service->keyName(), "北京");

    // The city's hotels in catalogue order; the first page has to match the first ten of them.
    std::vector<std::string> cityHotels;
    for (const auto& hotel : server.catalog().hotels()) {
        if (hotel.value("ecityid", "") == "0101")
            cityHotels.push_back(hotel.value("id", ""));
    }
    // The service goes on holding this list, so the reference stays valid after the returned
    // pointer is gone.
    const auto& hotels = *service->hotelsArray();
    ASSERT_EQ(hotels.size(), 10u);
    for (std::size_t i = 0; i < hotels.size(); ++i) {
        const HotelItem& item = *hotels[i];
        // The id finds the catalogue record that the other fields are compared with, so no hotel
        // data is written into the test itself.
        std::string id = item.hotelId.asString();
        EXPECT_EQ(id, cityHotels[i]) << "the reply's order";
        EXPECT_EQ(item.hotelName.asString(), dataText(id, "hotelname"));
        EXPECT_EQ(item.hotelLat.asString(), dataText(id, "lat"));
        EXPECT_EQ(item.hotelLng.asString(), dataText(id, "lng"));
        // The second datum is read crossed, as the screens expect.
        EXPECT_EQ(item.hotelBdLng.asString(), dataText(id, "baidu_lat"));
        EXPECT_EQ(item.hotelBdLat.asString(), dataText(id, "baidu_lng"));
        EXPECT_EQ(item.hotelZx.asString(), dataText(id, "zhuangxiu"));
        EXPECT_EQ(item.hotelPrice.asString(), dataText(id, "min_jiage"));
        EXPECT_EQ(item.hotelEcityId.asString(), "0101");
        EXPECT_EQ(item.hotelCityName.asString(), "北京");
        EXPECT_EQ(item.hotelType.asString(), dataText(id, "isfull"));
        EXPECT_TRUE(item.hotelJuLi.isString()) << "a city search has no distance, but the key is there";
        EXPECT_TRUE(item.orderid.isNull()) << "the search fills no order field";
    }
}

TEST_F(HomeServiceTest, SearchRepliesReplaceThePageButKeepThePagingWhenTheyFail) {
    auto list = service->hotelsArray(); // the list screen keeps this pointer
    ASSERT_EQ(searchReplying(R"({"isok":"1","result":{"total":3,"pages":1,"keyname":"松涛","hotels":[
        {"id":"1","hotelname":"甲","baidu_lat":"31.5","baidu_lng":"121.9","min_jiage":300,"zhuangxiu":"2012"},
        "not a hotel", 7,
        {"id":"2"}]}})"),
              "finished 0 state 0");
    // Four elements came; the text and the number 7 are dropped, and the hotels with ids 1 and 2
    // keep their order.
    ASSERT_EQ(list->size(), 2u) << "elements that are no objects are skipped";
    EXPECT_EQ(service->hotelsArray(), list) << "the same list, refilled";
    // The value sent as baidu_lat, "31.5", lands in hotelBdLng, and baidu_lng, "121.9", in
    // hotelBdLat. Code that reads these fields has to allow for the swap.
    EXPECT_EQ((*list)[0]->hotelBdLng, Value("31.5"));
    EXPECT_EQ((*list)[0]->hotelBdLat, Value("121.9"));
    EXPECT_EQ((*list)[0]->hotelPrice, Value(300)) << "numbers stay numbers";
    EXPECT_TRUE((*list)[1]->hotelName.isNull()) << "a missing key leaves its field empty";
    EXPECT_EQ(service->totalHotel(), 3);
    EXPECT_EQ(service->keyName(), "松涛");

    // Sent before each case as a known start: total 3, one page, the name 松涛 and one hotel. A case
    // that expects these same values therefore expects the paging to be untouched.
    const std::string filled =
        R"({"isok":1,"result":{"total":3,"pages":1,"keyname":"松涛","hotels":[{"id":"1"}]}})";
    struct Case {
        const char* what;
        std::string reply;
        int total, pages;
        std::string keyName;
    };
    // Paging is updated key by key, and only from a reply whose isok is present and not zero and
    // whose result is an object. In "some keys" pages becomes 4 while the total stays 3 and the
    // name stays 松涛; its "hotels" is an object, not an array, and so yields no hotel.
    const std::vector<Case> cases = {
        {"an empty page still updates the paging",
         R"({"isok":1,"result":{"total":0,"pages":0,"keyname":"无","hotels":[]}})", 0, 0, "无"},
        {"absent keys keep the paging", R"({"isok":1,"result":{"hotels":[]}})", 3, 1, "松涛"},
        {"some keys", R"({"isok":1,"result":{"pages":4,"hotels":{"id":"1"}}})", 3, 4, "松涛"},
        {"a refusal", R"({"isok":0,"msg":"请选择城市","result":{"total":9,"pages":9}})", 3, 1, "松涛"},
        {"isok as the text zero", R"({"isok":"0","result":{"total":9,"pages":9,"hotels":[{"id":"1"}]}})", 3,
         1, "松涛"},
        {"a reply without isok", R"({"result":{"total":9,"pages":9,"hotels":[{"id":"1"}]}})", 3, 1, "松涛"},
        {"a result that is no object", R"({"isok":1,"result":[{"id":"1"}]})", 3, 1, "松涛"},
        {"no JSON at all", "<html>502</html>", 3, 1, "松涛"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(searchReplying(filled), "finished 0 state 0");
        // Makes sure the page holds something, or the empty list after the case's reply would
        // prove nothing.
        ASSERT_EQ(list->size(), 1u);
        EXPECT_EQ(searchReplying(c.reply), "finished 0 state 0") << c.what;
        EXPECT_TRUE(list->empty()) << c.what << ": every reply replaces the page";
        EXPECT_EQ(service->totalHotel(), c.total) << c.what;
        EXPECT_EQ(service->totalPage(), c.pages) << c.what;
        EXPECT_EQ(service->keyName(), c.keyName) << c.what;
    }
}

TEST_F(HomeServiceTest, RecommendedHotelsAreSignedByTheCityAndKeptWhenAReplyFails) {
    EXPECT_EQ(run([&] {
                  service->searchCommendHotelList(Value::dictionary(
                      {{"endTime", "2013-05-03"}, {"cityId", "0101"}, {"startTime", "2013-05-01"}}));
              }),
              "finished 0 state 1");
    booking::LoggedRequest sent = lastRequest(kCommendPath);
    // The dates were given out of order and still follow the city. The code covers the city id
    // alone, so changing the dates does not change it.
    EXPECT_EQ(sent.rawQuery, "cityid=0101&tm1=2013-05-01&tm2=2013-05-03&agent_id=182&os=ios&code=" +
                                 Constants::requestCode({"0101"}));
    // The rest of the test reads through this pointer, which works because the service refills the
    // list in place.
    auto commended = service->commendHotelsArray();
    ASSERT_FALSE(commended->empty()) << "the stand-in checked the code and answered";
    EXPECT_TRUE(service->hotelsArray()->empty()) << "the search list is another list";
    for (const auto& hotel : *commended) {
        EXPECT_EQ(hotel->hotelEcityId, Value("0101"));
        EXPECT_EQ(hotel->hotelBdLng.asString(), dataText(hotel->hotelId.asString(), "baidu_lat"));
        EXPECT_TRUE(hotel->hotelZx.isNull()) << "the recommended list has no renovation";
    }
    // The check above rules out zero, so an unchanged count later cannot be mistaken for an
    // emptied list.
    std::size_t count = commended->size();

    // A code the caller gives is sent in place of the computed one; the
    // service refuses it, and the list stays as it was.
    EXPECT_EQ(run([&] {
                  service->searchCommendHotelList(Value::dictionary(
                      {{"cityId", "0101"}, {"code", "0123"}, {"agentId", 7}, {"os", "android"}}));
              }),
              "finished 0 state 1");
    // The caller's 7 and "android" replace the default agent and system, and "0123" goes out
    // unchanged. No dates were given, so tm1 and tm2 are missing altogether.
    EXPECT_EQ(lastRequest(kCommendPath).rawQuery, "cityid=0101&agent_id=7&os=android&code=0123");
    EXPECT_EQ(commended->size(), count);
    // This call takes its hotels from an array directly under "result", as the reply further down
    // shows. An object in that place, or isok 0, leaves the list alone, where a search would have
    // emptied its page.
    for (const std::string reply : {R"({"isok":1,"result":{"hotels":[]}})", R"({"isok":0,"result":[]})"}) {
        nextReply(kCommendPath, reply);
        EXPECT_EQ(run([&] {
                      service->searchCommendHotelList(Value::dictionary({{"cityId", "0101"}}));
                  }),
                  "finished 0 state 1");
        EXPECT_EQ(commended->size(), count) << reply;
    }

    // Without a city only the separator goes, and the code signs an empty city.
    nextReply(kCommendPath, R"({"isok":1,"result":[{"id":"9","hotelname":"乙","zhuangxiu":"x"},[]]})");
    EXPECT_EQ(run([&] { service->searchCommendHotelList(Value::dictionary()); }), "finished 0 state 1");
    EXPECT_EQ(lastRequest(kCommendPath).rawQuery,
              "&agent_id=182&os=ios&code=" + Constants::requestCode({""}));
    // The second element of the reply is an array and no object, so it is skipped, and the one
    // hotel left replaces the whole earlier list.
    ASSERT_EQ(commended->size(), 1u);
    EXPECT_EQ((*commended)[0]->hotelName, Value("乙"));
    // The reply did send a "zhuangxiu" of "x", so the null shows that this call does not read the
    // key, not that the data lacked it.
    EXPECT_TRUE((*commended)[0]->hotelZx.isNull());
}

} // namespace
} // namespace lirvo::testing
