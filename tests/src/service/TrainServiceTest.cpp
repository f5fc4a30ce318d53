/*
 * Drives TrainService against a local test server and checks both ends: the address and query a
 * call sends, and the lists and message the service keeps from the reply. A test starts a call
 * through run, compares the text that run gives back, such as the one finished builds, and then
 * reads the service's lists. callReplying first sets the reply for a path; without it the server
 * answers with its own timetable. The lists stay in the service between calls, so several tests
 * depend on the order in which they fill and refill them.
 */
#include "ServiceCallTest.h"

#include "service/TrainService.h"

namespace lirvo::testing {
namespace {

using core::Value;
using Texts = std::vector<std::string>;

const char* const kStationsPath = "/wireless/v1.0/abcd.TrainHotCity.php";
// Shared by the four timetable calls, which differ in the m parameter of their queries; a count or
// a prepared reply for this path does not tell them apart.
const char* const kUnionPath = "/index.php";
// Station names as python's urllib.parse.quote(name, safe="") writes them.
const char* const kJichuan = "%E9%9C%81%E5%B7%9D"; // 霁川
// Each character is three UTF-8 bytes, hence six escapes for two characters. The queries are
// compared as raw text, so the capital hexadecimal digits matter.
const char* const kMolin = "%E5%A2%A8%E6%9E%97";   // 墨林

class TrainServiceTest : public ServiceCallTest {
protected:
    // Made once the hosts point at the stand-in: the union host's complete
    // address is taken when the service makes its endpoint table.
    void SetUp() override {
        ServiceCallTest::SetUp();
        service = make<TrainService>();
    }

    std::shared_ptr<TrainService> service;

    // The text that run gives for a call that ended well. It carries the state, so comparing it
    // also tells which of the service's calls finished.
    static std::string finished(unsigned state) { return "finished 7 state " + std::to_string(state); }
    // The reply has to be in place before the call asks for it. Handing back what run reports lets
    // a test check the outcome first and the kept lists after it.
    std::string callReplying(const char* path, const std::string& reply, const std::function<void()>& call) {
        nextReply(path, reply);
        return run(call);
    }
    // Keeps the list's order, so comparing with a Texts value checks the sequence of trains as
    // well as their names.
    static Texts namesOf(const ItemList<TrainItem>& trains) {
        Texts names;
        for (const auto& train : trains)
            names.push_back(train->trainName.description());
        return names;
    }
};

// ---------------------------------------------------------------------------
// Requests
// ---------------------------------------------------------------------------

TEST_F(TrainServiceTest, EveryCallAsksItsAddressWithItsParametersInOrder) {
    // One call, the state it should finish with, and the address it should ask. The query is
    // compared whole, so a parameter that is extra, missing or in another place fails the row.
    struct Case {
        const char* what;
        unsigned state;
        std::function<void(TrainService&)> call;
        std::string path;
        std::string query;
    };
    const std::string byStartEnd = "m=train.SelectTrainInfoByStartEnd";
    const std::string byStation = "m=train.SelectTrainInfoByStation";
    const std::vector<Case> cases = {
        {"the stations", TrainService::kStationListState, [](TrainService& s) { s.getTrainList(); },
         kStationsPath, ""},
        {"between two stations: every kind of train, unsorted", TrainService::kTrainByStationsState,
         [](TrainService& s) {
             // A missing kind of train is sent as 0 and the sort parameters are left out when not
             // given. The station names are percent-encoded while the colons of 00:00 go as they
             // stand.
             s.getTrainByStraion(Value::dictionary({{"startstation", "霁川"},
                                                    {"endstation", "墨林"},
                                                    {"starttime", "00:00"},
                                                    {"endtime", "24:00"}}));
         },
         kUnionPath,
         byStartEnd + "&startstation=" + kJichuan + "&endstation=" + kMolin +
             "&starttime=00:00&endtime=24:00&traintype=0&pageindex=1&pagesize=50"},
        {"between two stations, sorted, of one kind", TrainService::kTrainByStationsState,
         [](TrainService& s) {
             s.getTrainByStraion(Value::dictionary({{"startstation", "霁川"},
                                                    {"endstation", "墨林"},
                                                    {"traintype", "G"},
                                                    {"SortBy", "StartTime"},
                                                    {"sortdirection", 1}}));
         },
         kUnionPath,
         byStartEnd + "&startstation=" + kJichuan + "&endstation=" + kMolin +
             "&starttime=(null)&endtime=(null)&traintype=G&SortBy=StartTime&sortdirection=1&pageindex=1&"
             "pagesize=50"},
        {"between nothing", TrainService::kTrainByStationsState,
         [](TrainService& s) { s.getTrainByStraion(Value::dictionary()); }, kUnionPath,
         byStartEnd + "&startstation=(null)&endstation=(null)&starttime=(null)&endtime=(null)&traintype=0"
                      "&pageindex=1&pagesize=50"},
        {"through a station", TrainService::kTrainByStationNameState,
         [](TrainService& s) {
             // Unlike the search between two stations, this one sends no traintype when none is
             // given, instead of 0.
             s.getTrainBYStraionName(Value::dictionary({{"straionName", "墨林"}}));
         },
         kUnionPath, byStation + "&stationname=" + kMolin + "&pageindex=1&pagesize=50"},
        {"through a station, sorted, of one kind", TrainService::kTrainByStationNameState,
         [](TrainService& s) {
             // The sort direction is text here and a number in the search between two stations;
             // both come out as a bare digit.
             s.getTrainBYStraionName(Value::dictionary({{"straionName", "墨林"},
                                                        {"traintype", "D"},
                                                        {"SortBy", "StartTime"},
                                                        {"sortdirection", "0"}}));
         },
         kUnionPath,
         byStation + "&stationname=" + kMolin +
             "&traintype=D&SortBy=StartTime&sortdirection=0&pageindex=1&pagesize=50"},
        {"by number: fifty and no page index", TrainService::kTrainByKeyState,
         [](TrainService& s) { s.gettrainsBYTrainKey(Value("G")); }, kUnionPath,
         "m=train.SelectTrainBasicInfo&trainname=G&pagesize=50"},
        {"by no number", TrainService::kTrainByKeyState,
         [](TrainService& s) { s.gettrainsBYTrainKey(Value()); }, kUnionPath,
         "m=train.SelectTrainBasicInfo&trainname=(null)&pagesize=50"},
        {"the stops", TrainService::kTrainDetailState,
         [](TrainService& s) { s.getTrainDetailByName(Value("G101")); }, kUnionPath,
         "m=train.GetStopTimes&trainname=G101"},
    };
    for (const Case& c : cases) {
        // The union calls share one path, so without clearing, the count of 1 would hold for the
        // first of them only.
        server.clearRequests();
        EXPECT_EQ(run([&] { c.call(*service); }), finished(c.state)) << c.what;
        ASSERT_EQ(server.requestCount(c.path), 1u) << c.what;
        EXPECT_EQ(lastRequest(c.path).method, "GET") << c.what;
        EXPECT_EQ(lastRequest(c.path).rawQuery, c.query) << c.what;
    }
    // The union host is its own: the timetable calls use its complete address.
    EXPECT_EQ(service->constants().apiTrainHost(), server.baseAddress() + kUnionPath);
    EXPECT_TRUE(alertMessages().empty());
}

// ---------------------------------------------------------------------------
// Replies from the stand-in
// ---------------------------------------------------------------------------

TEST_F(TrainServiceTest, TheStandInsTimetableBecomesItems) {
    EXPECT_EQ(run([&] { service->getTrainList(); }), finished(TrainService::kStationListState));
    const auto& byLetter = *service->stationDic();
    Texts letters = byLetter.groupLetters();
    ASSERT_GE(letters.size(), 2u);
    EXPECT_EQ(letters[0], "热门");
    EXPECT_EQ(byLetter.items("热门")->size(), 4u);
    EXPECT_EQ(byLetter.letters().size(), letters.size());
    // Each station once in the flat list, from the letter groups only.
    std::size_t lettered = 0;
    // Starts at 1 to leave out 热门, which comes first. Its 4 stations must not be added to the flat
    // list: the lettered groups hold 8 and the flat list has 8, not 12.
    for (std::size_t i = 1; i < letters.size(); ++i) {
        for (const auto& station : *byLetter.items(letters[i])) {
            EXPECT_EQ(station->abcd, Value(letters[i]));
            ++lettered;
        }
    }
    EXPECT_EQ(service->stationList()->size(), lettered);
    EXPECT_EQ(lettered, 8u);

    // The handle is taken before any search. It shows G101 after the first one and is empty after
    // the last, so the service must refill the same list object and not put a new one in its
    // place.
    auto trains = service->trainList(); // a screen keeps the list
    EXPECT_EQ(
        run([&] {
            service->getTrainByStraion(Value::dictionary({{"startstation", "霁川"}, {"endstation", "墨林"}}));
        }),
        finished(TrainService::kTrainByStationsState));
    ASSERT_EQ(namesOf(*trains), Texts{"G101"});
    const TrainItem& g101 = *(*trains)[0];
    EXPECT_EQ(g101.startStation, Value("霁川"));
    EXPECT_EQ(g101.endStation, Value("墨林"));
    EXPECT_EQ(g101.startTime, Value("08:58"));
    EXPECT_TRUE(g101.costTime.isString());
    EXPECT_TRUE(g101.distance.isString());
    EXPECT_EQ(g101.seatA, Value("883"));
    EXPECT_TRUE(g101.searchStation.isNull());
    EXPECT_EQ(service->train_error(), Value(""));

    EXPECT_EQ(run([&] {
                  service->getTrainBYStraionName(Value::dictionary({{"straionName", "墨林"}}));
              }),
              finished(TrainService::kTrainByStationNameState));
    EXPECT_EQ(namesOf(*service->trainListByName()),
              (Texts{"G101", "D312", "D3105", "K1187", "Z28", "G7011"}));
    for (const auto& train : *service->trainListByName()) {
        EXPECT_EQ(train->searchStation, Value("墨林"));
        EXPECT_TRUE(train->searchStationStartTime.isString());
        EXPECT_TRUE(train->costTime.isNull()) << "the through-station list has no running time";
        EXPECT_TRUE(train->distance.isNull());
    }

    EXPECT_EQ(run([&] { service->gettrainsBYTrainKey(Value("G")); }),
              finished(TrainService::kTrainByKeyState));
    EXPECT_EQ(namesOf(*service->trainListBykey()), (Texts{"G101", "G205", "G7011"}));
    EXPECT_EQ(namesOf(*trains), Texts{"G101"}) << "each timetable list is its own";

    EXPECT_EQ(run([&] { service->getTrainDetailByName(Value("G101")); }),
              finished(TrainService::kTrainDetailState));
    ASSERT_EQ(service->trainDetailArray()->size(), 4u);
    const TrainDetailItem& first = *(*service->trainDetailArray())[0];
    EXPECT_EQ(first.trainName, Value("G101"));
    EXPECT_EQ(first.stationNO, Value("1"));
    EXPECT_EQ(first.stationName, Value("霁川"));
    EXPECT_EQ(first.lat, Value("32.060300"));
    EXPECT_EQ((*service->trainDetailArray())[3]->stationName, Value("枕流"));

    // Nothing found: the list empties and the union host says why.
    EXPECT_EQ(
        run([&] {
            service->getTrainByStraion(Value::dictionary({{"startstation", "枕流"}, {"endstation", "北京"}}));
        }),
        finished(TrainService::kTrainByStationsState));
    EXPECT_TRUE(trains->empty());
    EXPECT_EQ(service->train_error(), Value("未找到车次"));
    EXPECT_TRUE(alertMessages().empty());
}

// ---------------------------------------------------------------------------
// Reading replies
// ---------------------------------------------------------------------------

TEST_F(TrainServiceTest, TheFirstStationGroupIsKeptOnlyByLetter) {
    // The two names under 热门 must stay out of the flat list, the second A station has nothing but
    // a name and must still be kept, and the stray x under B is no station and must be skipped. So
    // the flat list is 安澜, 安平, 白鹭.
    const std::string reply = R"({"retHeader":{"retcode":"0"},"reqdata":{
        "letters":["热门","A","B"],
        "districts":{
            "热门":[{"StationName":"云溪"},{"StationName":"澜屿"}],
            "A":[{"StationName":"安澜","StationCode":"ANL","StationShortBy":"AL","pinyin":"anlan","abcd":"A","suoxie":"al"},
                 {"StationName":"安平"}],
            "B":[{"StationName":"白鹭"},"x"]}}})";
    EXPECT_EQ(callReplying(kStationsPath, reply, [&] { service->getTrainList(); }),
              finished(TrainService::kStationListState));
    auto names = [](const ItemList<RailwayStationItem>& stations) {
        Texts list;
        for (const auto& station : stations)
            list.push_back(station->stationName.description());
        return list;
    };
    const auto& byLetter = *service->stationDic();
    EXPECT_EQ(byLetter.groupLetters(), (Texts{"热门", "A", "B"}));
    EXPECT_EQ(names(*byLetter.items("热门")), (Texts{"云溪", "澜屿"}));
    EXPECT_EQ(names(*byLetter.items("A")), (Texts{"安澜", "安平"}));
    EXPECT_EQ(names(*byLetter.items("B")), (Texts{"白鹭"}));
    EXPECT_EQ(byLetter.letters().size(), 3u);
    EXPECT_EQ(names(*service->stationList()), (Texts{"安澜", "安平", "白鹭"}));
    // The flat list and the groups hold the same items.
    EXPECT_EQ(service->stationList()->at(0), byLetter.items("A")->at(0));
    const RailwayStationItem& anlan = *service->stationList()->at(0);
    EXPECT_EQ(anlan.stationCode, Value("ANL"));
    EXPECT_EQ(anlan.stationShortBy, Value("AL"));
    EXPECT_EQ(anlan.pinyin, Value("anlan"));
    EXPECT_EQ(anlan.abcd, Value("A"));
    EXPECT_EQ(anlan.suoxie, Value("al"));

    // A reply that is not a station list empties both.
    for (const char* other : {R"({"reqdata":{"districts":{}}})", "not json"}) {
        // Fills the lists again in each round; otherwise the second odd reply would meet lists
        // that are already empty and prove nothing.
        callReplying(kStationsPath, reply, [&] { service->getTrainList(); });
        // Even text that is not JSON ends as finished, not as failed: the request itself went
        // through, and the empty lists are what shows.
        EXPECT_EQ(callReplying(kStationsPath, other, [&] { service->getTrainList(); }),
                  finished(TrainService::kStationListState));
        EXPECT_TRUE(service->stationList()->empty()) << other;
        EXPECT_TRUE(service->stationDic()->empty()) << other;
    }
}

TEST_F(TrainServiceTest, ATimetableReplyWithoutItsListKeepsThePreviousOne) {
    // G2 has only a name and x is no train, so two items are expected. SearchStation is in the
    // reply although the search between two stations does not take it over, which is checked
    // further down.
    const std::string two = R"({"IsError":"0","ErrorMessage":"","TrainBacicInfoList":[
        {"TrainName":"G1","CostTime":"01:00","Distance":120,"SearchStation":"x"},{"TrainName":"G2"},"x"]})";
    // list is the name under which the call's reply carries its trains, and trains fetches the
    // list that the call fills, so one loop can put the three searches through the same replies.
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* list;
        std::function<const ItemList<TrainItem>&()> trains;
    };
    const std::vector<Case> cases = {
        {"between two stations", [&] { service->getTrainByStraion(Value::dictionary()); },
         "TrainBacicInfoList", [&]() -> const ItemList<TrainItem>& { return *service->trainList(); }},
        {"through a station", [&] { service->getTrainBYStraionName(Value::dictionary()); },
         "TrainInfoStations", [&]() -> const ItemList<TrainItem>& { return *service->trainListByName(); }},
        {"by number", [&] { service->gettrainsBYTrainKey(Value("G")); }, "TrainBacicInfoList",
         [&]() -> const ItemList<TrainItem>& { return *service->trainListBykey(); }},
    };
    for (const Case& c : cases) {
        std::string listed = two;
        // 18 is the length of TrainBacicInfoList. The search through a station gets
        // TrainInfoStations in its place; for the other two the name is replaced by itself.
        listed.replace(listed.find("TrainBacicInfoList"), 18, c.list);
        callReplying(kUnionPath, listed, c.call);
        EXPECT_EQ(namesOf(c.trains()), (Texts{"G1", "G2"})) << c.what;
        EXPECT_EQ(service->train_error(), Value("")) << c.what;

        // Another state's list name is no list for this call.
        const std::string other =
            std::string(c.list) == "TrainInfoStations" ? "TrainBacicInfoList" : "TrainInfoStations";
        // The list and the message are read independently: G1 and G2 stay, yet the message changes
        // to 查询失败.
        callReplying(kUnionPath,
                     R"({"IsError":"1","ErrorMessage":"查询失败",")" + other + R"(":[{"TrainName":"X"}]})",
                     c.call);
        EXPECT_EQ(namesOf(c.trains()), (Texts{"G1", "G2"})) << c.what;
        EXPECT_EQ(service->train_error(), Value("查询失败")) << c.what;
        // Without an ErrorMessage the message becomes null; it neither keeps 查询失败 nor turns into
        // the empty text that a blank ErrorMessage gives.
        for (const char* reply : {R"({"IsError":"1"})", "not json"}) {
            callReplying(kUnionPath, reply, c.call);
            EXPECT_EQ(namesOf(c.trains()), (Texts{"G1", "G2"})) << c.what << " " << reply;
            EXPECT_TRUE(service->train_error().isNull()) << c.what << " " << reply;
        }
        // An empty list under the right name is still a list, so it clears the trains where a
        // missing one kept them. IsError is absent, so the clearing does not hang on it.
        callReplying(kUnionPath, std::string(R"({"ErrorMessage":"未找到车次",")") + c.list + R"(":[]})",
                     c.call);
        EXPECT_TRUE(c.trains().empty()) << c.what;
    }

    // Which fields each list sets.
    callReplying(kUnionPath, two, [&] { service->getTrainByStraion(Value::dictionary()); });
    // Carries running time and distance as the other reply does, so their being null in this list
    // shows that the call leaves them out, not that they were missing.
    callReplying(kUnionPath, R"({"TrainInfoStations":[{"TrainName":"G1","CostTime":"01:00","Distance":"120",
        "SearchStation":"墨林","SearchStationArriveTime":"10:00","SearchStationStartTime":"10:02"}]})",
                 [&] { service->getTrainBYStraionName(Value::dictionary()); });
    const TrainItem& between = *service->trainList()->at(0);
    EXPECT_EQ(between.costTime, Value("01:00"));
    EXPECT_EQ(between.distance, Value(120)) << "as the reply delivered it";
    EXPECT_TRUE(between.searchStation.isNull());
    const TrainItem& through = *service->trainListByName()->at(0);
    EXPECT_TRUE(through.costTime.isNull());
    EXPECT_TRUE(through.distance.isNull());
    EXPECT_EQ(through.searchStation, Value("墨林"));
    EXPECT_EQ(through.searchStationArriveTime, Value("10:00"));
    EXPECT_EQ(through.searchStationStartTime, Value("10:02"));

    // The stops keep theirs without a list, and never touch the message.
    callReplying(kUnionPath, R"({"IsError":"0","StopTimeCnt":"1","StopTimeList":[{"StationName":"霁川"}]})",
                 [&] { service->getTrainDetailByName(Value("G1")); });
    ASSERT_EQ(service->trainDetailArray()->size(), 1u);
    for (const char* reply : {R"({"IsError":"1","StopTimeCnt":"0","ErrorMessage":"无此车次"})", "not json"}) {
        callReplying(kUnionPath, reply, [&] { service->getTrainDetailByName(Value("G1")); });
        EXPECT_EQ(service->trainDetailArray()->size(), 1u) << reply;
    }
    // The last timetable reply was the one through a station, which had no ErrorMessage, so the
    // message is null. 无此车次 came with a reply about stops and must not show up here.
    EXPECT_EQ(service->train_error(), Value()) << "left as the last timetable reply set it";
}

TEST_F(TrainServiceTest, ADroppedConnectionFails) {
    server.dropConnection(kUnionPath);
    // A connection that breaks is reported as failed, without a state, whereas an unreadable reply
    // still counts as finished.
    EXPECT_EQ(run([&] { service->getTrainDetailByName(Value("G101")); }), "failed 7");
    EXPECT_TRUE(service->trainDetailArray()->empty());
}

} // namespace
} // namespace lirvo::testing
