#include "ServiceCallTest.h"

#include "service/AreaService.h"

namespace lirvo::testing {
namespace {

using core::Value;
using Texts = std::vector<std::string>;

// These paths serve twice, to script a reply for a call and to look up the request it made, so
// they must match what the service asks for letter by letter.
const char* const kCbdPath = "/wireless/v1.0/abcd.e_cbd.php";
const char* const kTrafficPath = "/utf-8/traffic.php";
const char* const kGatewayPath = "/api/gateway.php";
const char* const kSubwayLinePath = "/utf-8/getSubwayLine.php";
const char* const kSubwayStationPath = "/utf-8/getSubwayStation.php";
const char* const kChainPath = "/wireless/v1.0/abcd.liansuo.php";
const char* const kAreaPath = "/utf-8/getArea.php";
const char* const kSuggestionPath = "/utf-8/suggestion.php";

class AreaServiceTest : public ServiceCallTest {
protected:
    // Made once the hosts point at the stand-in: the gateway's complete
    // address is taken when the service makes its endpoint table.
    void SetUp() override {
        ServiceCallTest::SetUp();
        service = make<AreaService>();
    }

    std::shared_ptr<AreaService> service;

    // The text that run returns for a call that ended normally. The 5 is the same for every call
    // in these tests, and the state tells which call finished.
    static std::string finished(unsigned state) { return "finished 5 state " + std::to_string(state); }
    std::string callReplying(const char* path, const std::string& reply, const std::function<void()>& call) {
        nextReply(path, reply);
        return run(call);
    }
    // Holds a city and nothing else, so calls made with it also show what happens when the other
    // parameters are absent.
    static Value city(const char* id = "0101") { return Value::dictionary({{"cityId", id}}); }

    // "letter: ids" of a lettered list, in order, with the letters at the end.
    template <class Item, class Id> static Texts shapeOf(const LetteredItems<Item>& list, Id id) {
        // Turns a list into texts that compare in one step. Groups A with ids 1 and 2 and an empty
        // B give "A: 1 2", "B:" and "letters A B". Each letter from groupLetters must have a list,
        // even an empty one, since it is dereferenced without a check.
        Texts shape;
        for (const std::string& letter : list.groupLetters()) {
            std::string line = letter + ":";
            for (const auto& item : *list.items(letter))
                line += " " + id(*item).description();
            // Taking the description makes the id "1" and the number 1 read alike, so the shape
            // covers grouping and order but not the type of an id.
            shape.push_back(line);
        }
        std::string letters = "letters";
        for (const Value& letter : list.letters().items())
            letters += " " + letter.description();
        // A null letters value is kept apart from an empty one, which would give just "letters".
        shape.push_back(list.letters().isNull() ? "no letters" : letters);
        return shape;
    }
};

// ---------------------------------------------------------------------------
// Requests
// ---------------------------------------------------------------------------

TEST_F(AreaServiceTest, EveryCallAsksItsPathWithItsParametersInOrder) {
    // The call receives the service as an argument, so an entry needs to capture only the
    // parameters it shares with others.
    struct Case {
        const char* what;
        unsigned state;
        std::function<void(AreaService&)> call;
        std::string path;
        std::string query; // as the stand-in logged it
    };
    // Shared by two calls that name its fields differently: districts send agentId and agentKey as
    // they are, chains send them as agent_id and agent_md.
    const Value agent = Value::dictionary({{"cityId", "0101"}, {"agentId", "182"}, {"agentKey", "k1"}});
    // Missing values differ from call to call. Districts leave out the names as well and keep the
    // two separators between three parameters, while the gateway call writes "(null)" after each
    // name.
    const std::vector<Case> cases = {
        {"districts", AreaService::kCbdState, [&](AreaService& s) { s.getCbdList(agent); }, kCbdPath,
         "cityId=0101&agentId=182&agentKey=k1"},
        {"districts of nothing: the separators only", AreaService::kCbdState,
         [](AreaService& s) { s.getCbdList(Value::dictionary()); }, kCbdPath, "&&"},
        {"stations and airports", AreaService::kPilotStationState,
         [](AreaService& s) {
             // Both ids are given to show which one counts: cityOldId travels as cityid, and the 9
             // in cityId is not sent.
             s.getPilotStation(Value::dictionary({{"cityOldId", "0101"}, {"cityId", "9"}}));
         },
         kTrafficPath, "cityid=0101"},
        {"labelled points on the gateway", AreaService::kLableState,
         [](AreaService& s) {
             // The input keys are renamed on the way out, and method and classid are added by the
             // service itself, as they do not appear in this dictionary.
             s.getLableByAri(Value::dictionary({{"cid", "0101"}, {"agentid", "182"}, {"agentmd", "m1"}}));
         },
         kGatewayPath, "method=lable&cityid=0101&agent_id=182&agent_md=m1&classid=399"},
        {"labelled points of nothing: null texts", AreaService::kLableState,
         [](AreaService& s) { s.getLableByAri(Value::dictionary()); }, kGatewayPath,
         "method=lable&cityid=(null)&agent_id=(null)&agent_md=(null)&classid=399"},
        {"subway lines", AreaService::kSubwayState, [](AreaService& s) { s.getSubwayList(city()); },
         kSubwayLinePath, "cityid=0101"},
        {"subway stations", AreaService::kSubwayStationState,
         [](AreaService& s) {
             s.getSubWayStation(Value::dictionary({{"subWayId", "010101"}}));
         },
         kSubwayStationPath, "lineid=010101"},
        {"chains", AreaService::kBrandState, [&](AreaService& s) { s.getBrandList(agent); }, kChainPath,
         "cityid=0101&agent_id=182&agent_md=k1"},
        {"areas", AreaService::kAreaState, [](AreaService& s) { s.getAreaList(city()); }, kAreaPath,
         "cityId=0101"},
        {"suggestions: the typed word percent-encoded", AreaService::kSearchAutoState,
         [](AreaService& s) {
             // The word holds a space and an ampersand on purpose. They must go out as %20 and
             // %26, or the ampersand would end the parameter s early. The Chinese characters go
             // out as their UTF-8 bytes, three for each.
             s.getSearchAuto(Value::dictionary({{"cityId", "0101"}, {"searchData", "北京 东&站"}}));
         },
         kSuggestionPath, "ecityid=0101&s=%E5%8C%97%E4%BA%AC%20%E4%B8%9C%26%E7%AB%99"},
        {"suggestions without a word", AreaService::kSearchAutoState,
         [](AreaService& s) { s.getSearchAuto(city()); }, kSuggestionPath, "ecityid=0101&"},
    };
    for (const Case& c : cases) {
        // Several cases share a path, so the log is emptied first; otherwise the count of one
        // request would include those of earlier cases.
        server.clearRequests();
        EXPECT_EQ(run([&] { c.call(*service); }), finished(c.state)) << c.what;
        // This has to stop the test when it fails, because the lines below read the last request
        // and need one to exist.
        ASSERT_EQ(server.requestCount(c.path), 1u) << c.what;
        EXPECT_EQ(lastRequest(c.path).method, "GET") << c.what;
        EXPECT_EQ(lastRequest(c.path).rawQuery, c.query) << c.what;
    }
    // The gateway is its own host: its complete address, not the API host's.
    EXPECT_EQ(service->constants().apiHostNameNew(), server.baseAddress() + kGatewayPath);
    // Checked once after the loop, so an alert raised by any of the cases would show here.
    EXPECT_TRUE(alertMessages().empty());
}

// ---------------------------------------------------------------------------
// Replies from the stand-in
// ---------------------------------------------------------------------------

TEST_F(AreaServiceTest, TheStandInsPlacesOfACityBecomeItems) {
    auto districts = service->cityCbdDic(); // a screen keeps the containers
    EXPECT_EQ(run([&] { service->getCbdList(city()); }), finished(AreaService::kCbdState));
    // Counting across the groups proves that the loops really visited items; with no groups at all
    // the inner expectations would pass unseen.
    std::size_t count = 0;
    for (const std::string& letter : districts->groupLetters()) {
        for (const auto& district : *districts->items(letter)) {
            EXPECT_EQ(district->cbdNameFirst, Value(letter));
            EXPECT_EQ(district->cityId, Value("0101"));
            EXPECT_TRUE(district->cbdName.isString());
            ++count;
        }
    }
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(districts->letters().size(), districts->groupLetters().size());

    // Taken before the first call and used for three calls in a row, which works only while the
    // service refills this one list instead of replacing it.
    auto points = service->pilotArray();
    EXPECT_EQ(run([&] {
                  service->getPilotStation(Value::dictionary({{"cityOldId", "0101"}}));
              }),
              finished(AreaService::kPilotStationState));
    ASSERT_EQ(points->size(), 3u);
    EXPECT_EQ((*points)[0]->pilotName, Value("北京火车站"));
    EXPECT_EQ((*points)[0]->pilotType, Value("火车站/机场"));
    EXPECT_TRUE((*points)[0]->pilotBaiDuLat.isString());
    // The gateway's labels fill the same list: the later reply wins.
    EXPECT_EQ(run([&] {
                  service->getLableByAri(Value::dictionary({{"cid", "0101"}}));
              }),
              finished(AreaService::kLableState));
    // Six and not nine: the labels replace the three stations. Asking for the stations again
    // brings the list back to three, so neither call appends to what the other left.
    ASSERT_EQ(points->size(), 6u);
    EXPECT_EQ((*points)[0]->pilotType, Value("景点"));
    EXPECT_EQ(run([&] {
                  service->getPilotStation(Value::dictionary({{"cityOldId", "0101"}}));
              }),
              finished(AreaService::kPilotStationState));
    EXPECT_EQ(points->size(), 3u);

    EXPECT_EQ(run([&] { service->getSubwayList(city()); }), finished(AreaService::kSubwayState));
    ASSERT_EQ(service->citySubWayArray()->size(), 2u);
    // A reference into the service's own list. It stays usable for the station call below because
    // that call fills a different list; asking for the lines again before then could leave it
    // dangling.
    const SubwayItem& line = *(*service->citySubWayArray())[0];
    EXPECT_EQ(line.subWayId, Value("010101"));
    EXPECT_EQ(line.subWayName, Value("1号线"));
    EXPECT_EQ(line.cityId, Value("0101"));
    EXPECT_EQ(line.subWayType, Value("地铁"));

    EXPECT_EQ(run([&] {
                  // The id is passed on exactly as the line's item holds it, so this also checks
                  // that the result of one call can feed the next.
                  service->getSubWayStation(Value::dictionary({{"subWayId", line.subWayId}}));
              }),
              finished(AreaService::kSubwayStationState));
    ASSERT_EQ(service->subWayStationArray()->size(), 6u);
    EXPECT_EQ((*service->subWayStationArray())[0]->stationName, Value("拾光站"));
    EXPECT_EQ((*service->subWayStationArray())[0]->stationMapId, Value("010101"));
    EXPECT_EQ((*service->subWayStationArray())[0]->subWayName, Value("1号线"));

    EXPECT_EQ(run([&] { service->getBrandList(city()); }), finished(AreaService::kBrandState));
    // Without this check an empty reply would skip both loops and the test would pass without
    // looking at a single chain.
    ASSERT_FALSE(service->brandDic()->groupLetters().empty());
    for (const std::string& letter : service->brandDic()->groupLetters()) {
        for (const auto& chain : *service->brandDic()->items(letter)) {
            EXPECT_EQ(chain->brandNameFirst, Value(letter));
            EXPECT_GT(chain->brandHotels.intValue(), 0);
        }
    }

    EXPECT_EQ(run([&] { service->getAreaList(city()); }), finished(AreaService::kAreaState));
    ASSERT_EQ(service->cityAreaArray()->size(), 4u);
    EXPECT_EQ((*service->cityAreaArray())[0]->areaName, Value("青萝区"));

    EXPECT_EQ(run([&] {
                  service->getSearchAuto(Value::dictionary({{"cityId", "0101"}, {"searchData", "北京"}}));
              }),
              finished(AreaService::kSearchAutoState));
    // As with the chains, an empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(service->searchAutoArray()->empty());
    for (const auto& suggestion : *service->searchAutoArray())
        EXPECT_NE(suggestion->name.asString().find("北京"), std::string::npos);

    // Neither of these arrays is filled by the calls above: districts and chains arrive in the
    // lettered containers instead.
    EXPECT_TRUE(service->cbdArr()->empty());
    EXPECT_TRUE(service->brandArr()->empty());
}

// ---------------------------------------------------------------------------
// Reading replies
// ---------------------------------------------------------------------------

TEST_F(AreaServiceTest, LetteredListsFollowTheLettersOfTheReply) {
    // One reply serves both lettered lists, which is why the entries checked carry sid and id with
    // the same value.
    struct Case {
        const char* reply;
        Texts shape;
    };
    // "retHeader" and "retcode" decide nothing: the payload does.
    const std::vector<Case> cases = {
        {R"({"retHeader":{"retcode":"1"},"retcode":"1","reqdata":{"letters":["A","B"],
            "districts":{"A":[{"sid":"1","id":"1","abcd":"A","hotelnum":"3"},{"sid":2,"id":2}],"C":[{"sid":"9","id":"9"}]}}})",
         {"A: 1 2", "B:", "letters A B"}},
        {R"({"reqdata":{"letters":["B","A"],"districts":{"A":[{"sid":"1","id":"1"},"x",[3]],"B":{"sid":"5"}}}})",
         {"B:", "A: 1", "letters B A"}},
        {R"({"reqdata":{"districts":{"A":[{"sid":"1","id":"1"}]}}})", {"no letters"}},
        {R"({"retHeader":{},"reqdata":null})", {"no letters"}},
        {"not json", {"no letters"}},
    };
    // The two containers are kept across all cases, so each reply meets what the previous one
    // left. The last three expect no groups, which proves that old groups are removed even when
    // the reply cannot be read.
    auto districts = service->cityCbdDic();
    auto chains = service->brandDic();
    for (const Case& c : cases) {
        EXPECT_EQ(callReplying(kCbdPath, c.reply, [&] { service->getCbdList(city()); }),
                  finished(AreaService::kCbdState))
            << c.reply;
        // The letters array decides which groups exist and in what order. In the first reply B is
        // listed without districts and becomes an empty group, while C has a district but is not
        // listed and is dropped. In the second, entries that are not objects are skipped, and an
        // object in place of B's list counts as empty.
        EXPECT_EQ(shapeOf(*districts, [](const CBDItem& item) { return item.cbdId; }), c.shape) << c.reply;

        EXPECT_EQ(callReplying(kChainPath, c.reply, [&] { service->getBrandList(city()); }),
                  finished(AreaService::kBrandState))
            << c.reply;
        EXPECT_EQ(shapeOf(*chains, [](const BrandItem& item) { return item.brandId; }), c.shape) << c.reply;
    }
    // Compares the pointers, not the content: a screen that holds the container must keep seeing
    // new data.
    EXPECT_TRUE(districts == service->cityCbdDic()) << "refilled in place";

    // Items keep the values as the reply delivered them.
    callReplying(kCbdPath,
                 R"({"reqdata":{"letters":["A"],"districts":{"A":[{"sid":"1","cid":"0101","cbdName":"甲",
                     "hotelnum":3,"suoxie":"j","abcd":"A","pinyin":"jia"}]}}})",
                 [&] { service->getCbdList(city()); });
    ASSERT_EQ(districts->items("A")->size(), 1u);
    const CBDItem& district = *districts->items("A")->at(0);
    // The reply gives the number 3 without quotes, and the item holds a number too, not the text
    // "3".
    EXPECT_EQ(district.cbdHotels, Value(3));
    EXPECT_EQ(district.cbdName, Value("甲"));
    EXPECT_EQ(district.cbdNameAb, Value("j"));
    EXPECT_EQ(district.cbdNameFull, Value("jia"));
    // One entry for group A and one for the letters, so nothing from the earlier replies remains
    // in the container.
    EXPECT_EQ(districts->count(), 2u) << "the group and the letters";
}

TEST_F(AreaServiceTest, PointsAndSuggestionsChangeOnlyWithAListPlainListsEmptyOtherwise) {
    // The second entry has only a name and still becomes a point, with a null type; the bare "x"
    // is skipped, which leaves two.
    const std::string points = R"({"reqdata":[{"classname":"景点","name":"晴川公园","id":110,
        "baidu_lat":"31.232555","baidu_lng":"121.475717"},{"name":"鹿鸣古街"},"x"]})";
    callReplying(kTrafficPath, points, [&] { service->getPilotStation(Value::dictionary()); });
    ASSERT_EQ(service->pilotArray()->size(), 2u);
    EXPECT_EQ((*service->pilotArray())[0]->pilotId, Value(110));
    EXPECT_EQ((*service->pilotArray())[0]->pilotBaiDuLng, Value("121.475717"));
    EXPECT_TRUE((*service->pilotArray())[1]->pilotType.isNull());
    // These replies come through the gateway call although the points came from the traffic call.
    // Both write to the same list, so a reply without a list must spare the other call's points as
    // well.
    for (const char* reply :
         {R"({"retHeader":{"retcode":"1"},"reqdata":null})", R"({"reqdata":{}})", "not json"}) {
        EXPECT_EQ(callReplying(kGatewayPath, reply, [&] { service->getLableByAri(Value::dictionary()); }),
                  finished(AreaService::kLableState))
            << reply;
        EXPECT_EQ(service->pilotArray()->size(), 2u) << reply;
    }

    callReplying(kSuggestionPath, R"({"info":[{"type":"1","value":"北京火车站","id":"113"}]})",
                 [&] { service->getSearchAuto(city()); });
    ASSERT_EQ(service->searchAutoArray()->size(), 1u);
    EXPECT_EQ((*service->searchAutoArray())[0]->type, Value("1"));
    EXPECT_EQ((*service->searchAutoArray())[0]->name, Value("北京火车站"));
    EXPECT_EQ((*service->searchAutoArray())[0]->autoId, Value("113"));
    // Suggestions are read from "info", so the second reply's empty array under "reqdata" does not
    // count as a list and clears nothing.
    for (const char* reply : {R"({"info":"none"})", R"({"reqdata":[]})", "not json"}) {
        callReplying(kSuggestionPath, reply, [&] { service->getSearchAuto(city()); });
        EXPECT_EQ(service->searchAutoArray()->size(), 1u) << reply;
    }
    // An empty array is still a list, so this is the reply that does clear the suggestions.
    callReplying(kSuggestionPath, R"({"info":[]})", [&] { service->getSearchAuto(city()); });
    EXPECT_TRUE(service->searchAutoArray()->empty());

    // The size is a function because it must be read anew after each call; a number stored in the
    // table would be fixed before the first one.
    struct Plain {
        const char* path;
        std::function<void()> call;
        std::function<std::size_t()> size;
        const char* reply;
    };
    const std::vector<Plain> plain = {
        {kSubwayLinePath, [&] { service->getSubwayList(city()); },
         [&] { return service->citySubWayArray()->size(); },
         R"({"reqdata":[{"zhuantiid":"1","title":"1号线"},{"zhuantiid":"2"}]})"},
        {kSubwayStationPath, [&] { service->getSubWayStation(Value::dictionary()); },
         [&] { return service->subWayStationArray()->size(); }, R"({"reqdata":[{"id":"1"},{"id":"2"}]})"},
        {kAreaPath, [&] { service->getAreaList(city()); }, [&] { return service->cityAreaArray()->size(); },
         R"({"reqdata":[{"areaid":"106","hotelNum":"12"},{"areaid":"107"}]})"},
    };
    for (const Plain& p : plain) {
        callReplying(p.path, p.reply, p.call);
        EXPECT_EQ(p.size(), 2u) << p.path;
        for (const char* reply :
             {R"({"retHeader":{"retcode":"1"},"reqdata":null})", R"({"reqdata":{"id":"1"}})", "not json"}) {
            // The list is filled with two items before each bad reply, so the zero that follows is
            // the work of that reply and not left over from the one before.
            callReplying(p.path, p.reply, p.call);
            callReplying(p.path, reply, p.call);
            EXPECT_EQ(p.size(), 0u) << p.path << " " << reply;
        }
    }
    const std::string areas =
        R"({"reqdata":[{"areaid":"106","cityid":"0101","areaname":"青萝区","hotelNum":12}]})";
    callReplying(kAreaPath, areas, [&] { service->getAreaList(city()); });
    ASSERT_EQ(service->cityAreaArray()->size(), 1u);
    EXPECT_EQ((*service->cityAreaArray())[0]->areaHotels, Value(12));
    EXPECT_EQ((*service->cityAreaArray())[0]->areaName, Value("青萝区"));
}

TEST_F(AreaServiceTest, ARefusalFinishesQuietlyADroppedConnectionFails) {
    EXPECT_EQ(run([&] { service->getSubwayList(city("9999")); }), finished(AreaService::kSubwayState));
    EXPECT_EQ(lastRequest(kSubwayLinePath).status, 200);
    EXPECT_TRUE(service->citySubWayArray()->empty());
    EXPECT_TRUE(alertMessages().empty());

    server.dropConnection(kAreaPath);
    EXPECT_EQ(run([&] { service->getAreaList(city()); }), "failed 5");
    // Comparing the whole list of messages proves that one dropped connection raises exactly one
    // alert, with the hotline between the two fixed parts of the text.
    EXPECT_EQ(alertMessages(), std::vector<std::string>{
                                   std::string(ServiceBase::kConnectionFailedMessageStart) +
                                   Constants::bookingHotline() + ServiceBase::kConnectionFailedMessageEnd});
}

} // namespace
} // namespace lirvo::testing
