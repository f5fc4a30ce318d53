/*
 * Checks the four lookups of LactionService: the city list, the city at a position, search
 * suggestions and the keyword categories of a city. Each test sends a request through finish,
 * compares the raw query the server logged, including its code, and then reads the property that
 * the reply filled. Replies replace that property as a whole, with the result or with null. The
 * last test overlaps two suggestion calls and expects only the second to deliver.
 */
#include "MemberServiceTestSupport.h"

#include "core/Text.h"
#include "foundation/encoding/UrlEncoding.h"
#include "foundation/json/Json.h"
#include "service/LactionService.h"
#include "support/ManualClock.h"

namespace lirvo::testing {
namespace {

using core::Value;

const std::string kCityListPath = "/v20/getCitylists.php";
const std::string kJianChePath = "/v20/checkByCity.php";
const std::string kLatLngPath = "/v20/getAddressByLatLng.php";
const std::string kSuggestPath = "/v20/getSuggestKeyOrHotel.php";

using LactionServiceTest = MemberServiceTest;

TEST_F(LactionServiceTest, TheCityListIsAskedWithOsAndTheCodeOfTheSaltAlone) {
    auto service = make<LactionService>();
    ASSERT_TRUE(finish([&] { service->getCityList(); }));
    // With no parameter to sign, the code is the MD5 of the salt by itself.
    EXPECT_EQ(lastRequest(kCityListPath).rawQuery,
              "os=ios&code=" + pythonMd5(Constants::kDefaultRequestCodeSalt));
    EXPECT_EQ(service->lactionServiceState(), LactionService::kCityList);
    EXPECT_EQ(log->back(), "finished 11 state 0");

    const Value& cities = service->city_arrs();
    ASSERT_EQ(cities.size(), 9u);
    EXPECT_EQ(cities.at(0)["ecityid"].description(), "0101");
    // Only the first city is looked at, and each key must lead to a text that is not empty.
    for (const char* key : {"cname", "ecityid", "abcd", "pinyin", "suoxie"})
        EXPECT_FALSE(cities.at(0)[key].description().empty()) << key;
}

TEST_F(LactionServiceTest, APositionIsSignedByItsLatitudeAndLongitudeTextsAsSent) {
    auto service = make<LactionService>();
    EXPECT_TRUE(service->loction_city_dic().isNull()) << "nothing before the first reply";
    // The screens format the position with "%f".
    const std::string lat = core::text::formatF(39.9045);
    const std::string lng = core::text::formatF(116.4140);
    // Fixes the six decimals, 39.9045 becoming "39.904500", because the query and the code below
    // are both built from this text.
    ASSERT_EQ(lat, "39.904500");
    ASSERT_TRUE(finish([&] { service->getAddressByLatLng(dict({{"lat", lat}, {"lng", lng}})); }));

    booking::LoggedRequest sent = lastRequest(kLatLngPath);
    // Latitude and longitude are joined without a separator, followed by the salt. The signature
    // covers the text, so sending 39.9045 instead of 39.904500 would need another code.
    EXPECT_EQ(sent.rawQuery,
              "lat=39.904500&lng=116.414000&os=ios&code=" +
                  pythonMd5("39.904500116.414000" + std::string(Constants::kDefaultRequestCodeSalt)));
    EXPECT_EQ(service->loction_city_dic()["ecityid"].description(), "0101");
    EXPECT_EQ(service->loction_city_dic()["name"].description(), "北京");

    // Far from every city: the service says no, and the place becomes nil.
    ASSERT_TRUE(finish([&] {
        // The first position was found, so null afterwards shows that a refusal clears the old
        // place instead of keeping it.
        service->getAddressByLatLng(dict({{"lat", "0.000000"}, {"lng", "0.000000"}}));
    }));
    EXPECT_TRUE(service->loction_city_dic().isNull());
    EXPECT_TRUE(ui::test::alerts().empty());
}

TEST_F(LactionServiceTest, SuggestionsSendTheKeyPercentEncodedAndTheCallersOwnOs) {
    auto service = make<LactionService>();
    // Only the city id is signed. Row, type and key do not enter, so the same code fits both calls
    // below.
    const std::string code = Constants::requestCode({"0101"});
    // The ampersand and the spaces are deliberate: sent unencoded, the ampersand would end the key
    // parameter early.
    const std::string word = "云岫 & 松涛";
    ASSERT_TRUE(finish([&] {
        service->getSuggestKeyOrHotel(
            dict({{"ecityid", "0101"}, {"row", "20"}, {"type", "1"}, {"key", word}, {"os", "ios"}}));
    }));
    booking::LoggedRequest sent = lastRequest(kSuggestPath);
    EXPECT_EQ(sent.rawQuery,
              "ecityid=0101&row=20&type=1&key=" + encoding::URLEncodedString(word) + "&os=ios&code=" + code);
    // The decoded value must equal the original word, which completes the round trip.
    EXPECT_EQ(sent.query.value("key"), word);

    // Without "os" only its separator is left.
    ASSERT_TRUE(finish([&] {
        service->getSuggestKeyOrHotel(
            dict({{"ecityid", "0101"}, {"row", "20"}, {"type", "1"}, {"key", "云岫"}}));
    }));
    EXPECT_EQ(lastRequest(kSuggestPath).rawQuery,
              "ecityid=0101&row=20&type=1&key=%E4%BA%91%E5%B2%AB&&code=" + code);
    ASSERT_EQ(service->suggest_array().size(), 1u);
    EXPECT_EQ(service->suggest_array().at(0)["name"].description(), "云岫商圈");
    EXPECT_EQ(service->lactionServiceState(), LactionService::kSuggestKeyOrHotel);
}

TEST_F(LactionServiceTest, TheKeywordCategoriesOfACity) {
    auto service = make<LactionService>();
    ASSERT_TRUE(finish([&] { service->getJianChe(dict({{"ecityid", "0101"}})); }));
    EXPECT_EQ(lastRequest(kJianChePath).rawQuery,
              "ecityid=0101&os=ios&code=" + Constants::requestCode({"0101"}));
    const Value& categories = service->JianChe();
    // The kinds are asserted first because the first category is read by index below.
    ASSERT_TRUE(categories["location"].isArray());
    ASSERT_TRUE(categories["hotels"].isArray());
    const Value& first = categories["location"].at(0);
    EXPECT_FALSE(first["name"].description().empty());
    EXPECT_FALSE(first["key"].description().empty());
    ASSERT_FALSE(first["list"].empty());
    EXPECT_TRUE(first["list"].at(0).contains("id"));
    EXPECT_TRUE(first["list"].at(0).contains("name"));
}

TEST_F(LactionServiceTest, EachReplyReplacesItsPropertyWithTheResultOrNil) {
    struct Case {
        std::string body;
        Value expected;
    };
    // A result is taken when isok is 1 or absent, whatever its kind. Both 0 and the text "0"
    // refuse it, even if a result is included. A missing result, a body that is an array and a
    // body that is no JSON all give null.
    const std::vector<Case> cases = {
        {R"({"isok":1,"result":[{"id":"1","name":"甲"}]})", json::JSONValue(R"([{"id":"1","name":"甲"}])")},
        {R"({"result":{"id":"x"}})",
         json::JSONValue(R"({"id":"x"})")}, // no verdict: success, kinds not tested
        {R"({"isok":0,"msg":"城市不存在","result":[{"id":"1"}]})", Value()},
        {R"({"isok":"0","result":[]})", Value()},
        {R"({"isok":1,"msg":"no result"})", Value()},
        {"[1,2,3]", Value()},
        {"<html>", Value()},
    };
    struct Call {
        std::string path;
        // Hides which operation is called, so one loop can run all four.
        std::function<void(LactionService&)> send;
        std::function<const Value&(const LactionService&)> property;
    };
    // Holds the keys of every call in the table, so one dictionary serves them all.
    const Value city = dict({{"ecityid", "0101"}, {"lat", "1"}, {"lng", "2"}, {"key", "a"}});
    const std::vector<Call> calls = {
        {kCityListPath, [](auto& s) { s.getCityList(); }, [](auto& s) -> auto& {return s.city_arrs();
}
} // namespace
, {kJianChePath, [&](auto& s) { s.getJianChe(city); }, [](auto& s) -> auto& {return s.JianChe();
} // namespace lirvo::testing
}
, {kLatLngPath, [&](auto& s) { s.getAddressByLatLng(city); },
   [](auto& s) -> auto& {return s.loction_city_dic();
}
}
, {kSuggestPath, [&](auto& s) { s.getSuggestKeyOrHotel(city); },
   [](auto& s) -> auto& {return s.suggest_array();
}
}
,
}
;
// One service takes all the replies in turn, so the null expected in the third case also proves
// that the result of the second is gone.
auto service = make<LactionService>();
for (const Call& call : calls) {
    for (const Case& c : cases) {
        SCOPED_TRACE(call.path + " " + c.body);
        server.replaceReply(call.path, c.body, 1);
        ASSERT_TRUE(finish([&] { call.send(*service); }));
        EXPECT_EQ(call.property(*service), c.expected);
        // rfind from position 0 acts as a test for the beginning of the text; the state after it
        // differs between calls and is left out.
        EXPECT_EQ(log->back().rfind("finished 11", 0), 0u);
    }
}
EXPECT_TRUE(ui::test::alerts().empty());
}

TEST_F(LactionServiceTest, OfTwoQuickSuggestionCallsOnlyTheSecondFillsTheList) {
    auto service = make<LactionService>();
    // The screen shows its keyword history in the service's list while the text is empty.
    const Value history = Value::array({dict({{"name", "历史"}})});
    service->setSuggest_array(history);
    // The setter keeps the very object it is given, not a copy.
    EXPECT_TRUE(service->suggest_array().isSameObject(history));

    support::ManualClock clock;
    // Holding the replies keeps the first call open while the second is sent.
    server.holdReplies(kSuggestPath);
    service->getSuggestKeyOrHotel(dict({{"ecityid", "0101"}, {"row", "20"}, {"type", "2"}, {"key", "曦"}}));
    ASSERT_TRUE(server.waitForRequests(kSuggestPath, 1, 5));
    ASSERT_TRUE(waitFor([&] { return log->size() == 1; }));
    service->getSuggestKeyOrHotel(dict({{"ecityid", "0101"}, {"row", "20"}, {"type", "1"}, {"key", "松涛"}}));
    // Whether the second call is sent at once or put on a timer depends on how quickly the first
    // leaves the network, so both courses are handled. The manual clock is moved on only after the
    // network is idle.
    if (service->requestTimer()) {
        // The first stream was still leaving the network: the second waits out the busy hold.
        ASSERT_TRUE(waitFor([] { return !HTTPRequest::isNetworkInUse(); }));
        clock.advance(ServiceBase::kBusyHoldSeconds);
    }
    // Both requests must have arrived before the replies are let go, or the first call would not
    // compete with the second.
    ASSERT_TRUE(waitFor([&] { return server.requestCount(kSuggestPath) == 2; }));
    server.releaseReplies(kSuggestPath);
    ASSERT_TRUE(waitFor([&] { return outcomes() == 1; }));
    // Leaves time for a late outcome of the first call to show up in the log.
    support::spinMainFor(0.2);

    // Two starts but one finish: the first call ends without any event of its own.
    EXPECT_EQ(*log, (EventLog{"started 11", "started 11", "finished 11 state 3"}));
    ASSERT_FALSE(service->suggest_array().empty());
    // The text belongs to the second call's key, so neither the history nor the first call's reply
    // is in the list.
    EXPECT_NE(service->suggest_array().at(0)["name"].description().find("松涛"), std::string::npos);
}

} // namespace
} // namespace lirvo::testing
