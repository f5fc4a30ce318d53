#include "ServiceCallTest.h"

#include "service/HotelDetailService.h"
#include "support/TestSockets.h"

#include <functional>

namespace lirvo::testing {
namespace {

using core::Value;

// These paths serve twice, to queue a canned reply and to look up the request that was logged, so
// they must match what the service requests character for character.
const std::string kRoomPath = "/e/json_app.php";
const std::string kCommentPath = "/v20/getCommentByHotelId.php";
const std::string kPicturePath = "/v20/getHotelPic.php";
const std::string kIntroducePath = "/v20/getHotelInfo.php";
const std::string kAroundPath = "/v20/getAround.php";

class HotelDetailServiceTest : public ServiceCallTest {
protected:
    // GoogleTest builds a new fixture for each test, so a state or list left by one test cannot
    // reach the next.
    std::shared_ptr<HotelDetailService> service = make<HotelDetailService>();

    // Taking the operation as a member pointer lets tables and loops pass it as data. The returned
    // text ends in the state for a finished call, as in "finished 2 state 7", and in an error
    // number for a failed one, as in "failed 2 error 1".
    std::string call(void (HotelDetailService::*operation)(const Value&), const Value& dic) {
        return run([&] { ((*service).*operation)(dic); });
    }
    // The reply has to be queued before the operation runs, or the request would get the server's
    // ordinary answer. The dictionary holds the hotel id as well as a position, so the same
    // arguments suit both the calls that ask by hotel and the one that asks by latitude and
    // longitude.
    std::string callReplying(void (HotelDetailService::*operation)(const Value&), const std::string& path,
                             const std::string& reply) {
        nextReply(path, reply);
        return call(operation, Value::dictionary({{"hotelId", "1001"}, {"lat", "31.2"}, {"lng", "121.5"}}));
    }
    // The stay runs from 1 to 3 May, which is two nights; the check on the number of dated prices
    // in a plan relies on that length.
    static Value hotel1001() {
        return Value::dictionary(
            {{"hotelId", "1001"}, {"startTime", "2013-05-01"}, {"endTime", "2013-05-03"}});
    }
};

// Queries are compared as raw text, so parameter order and percent-encoding count as well as the
// values. The order comes from the service and not from the caller: the surroundings row gives
// key, lng, lat and expects lat, lng, key.
TEST_F(HotelDetailServiceTest, EachCallSendsItsParametersInOrderWithItsCode) {
    using S = HotelDetailService;
    // Expected code for the rows that ask by hotel id and give no code of their own.
    const std::string hotelCode = Constants::requestCode({"1001"});
    struct Case {
        void (S::*operation)(const Value&);
        Value dic;
        std::string path;
        // Percent-encoded as it travels, without the leading question mark.
        std::string query;
        // Checked twice, in the outcome text and through detailServiceState().
        unsigned state;
    };
    // The room rows fix the defaults: agentId 0, a text such as "no" or no agentId at all gives
    // orderfrom=182, while 245 is sent as it is, and ver is 20 unless the caller sets it. A
    // hotelId given as the number 1001 is sent like the text "1001", and a missing one drops its
    // parameter. For reviews the caller's os and code win over the defaults. Pictures ignore page.
    // The picture classes without a hotel id send an empty query, digest included.
    const std::vector<Case> cases = {
        {&S::getHotelRoomDetail, hotel1001(), kRoomPath,
         "hid=1001&tm1=2013-05-01&tm2=2013-05-03&orderfrom=182&ver=20", 0},
        {&S::getHotelRoomDetail, Value::dictionary({{"agentId", 0}, {"hotelId", 1001}}), kRoomPath,
         "hid=1001&orderfrom=182&ver=20", 0},
        {&S::getHotelRoomDetail, Value::dictionary({{"hotelId", "1001"}, {"agentId", 245}, {"ver", 21}}),
         kRoomPath, "hid=1001&orderfrom=245&ver=21", 0},
        {&S::getHotelRoomDetail, Value::dictionary({{"agentId", "no"}}), kRoomPath, "orderfrom=182&ver=20",
         0},
        {&S::getHotelComment, Value::dictionary({{"page", 2}, {"hotelId", "1001"}}), kCommentPath,
         "hid=1001&page=2&os=ios&code=" + hotelCode, 1},
        {&S::getHotelComment, Value::dictionary({{"hotelId", "1001"}}), kCommentPath,
         "hid=1001&os=ios&code=" + hotelCode, 1},
        {&S::getHotelComment, Value::dictionary(), kCommentPath,
         "os=ios&code=" + Constants::requestCode({""}), 1},
        {&S::getHotelComment, Value::dictionary({{"hotelId", "1001"}, {"os", "android"}, {"code", "abc"}}),
         kCommentPath, "hid=1001&os=android&code=abc", 1},
        {&S::getHotelImage, Value::dictionary({{"hotelId", "1001"}, {"page", 3}}), kPicturePath,
         "hid=1001&os=ios&code=" + hotelCode, 7},
        {&S::gethotelIntroduce, Value::dictionary({{"hotelId", "1001"}}), kIntroducePath,
         "hid=1001&os=ios&code=" + hotelCode, 10},
        {&S::gethotelAroundOtherInfo,
         Value::dictionary({{"key", "餐饮"}, {"lng", "116.437383"}, {"lat", "39.892782"}}), kAroundPath,
         "lat=39.892782&lng=116.437383&key=%E9%A4%90%E9%A5%AE&code=" +
             Constants::requestCode({"39.892782", "116.437383"}),
         9},
        {&S::gethotelAroundInfo,
         Value::dictionary({{"lat", "39.892782"}, {"lng", "116.437383"}, {"code", "x"}}), kAroundPath,
         "lat=39.892782&lng=116.437383&code=x", 8},
        {&S::getHotelInfo, Value::dictionary({{"hotelId", "1001"}}), "/utf-8/hotelinfo.php", "hotelId=1001",
         4},
        // The picture digest: MD5 of the hotel id and "TeroMo.kv".
        {&S::getHotelImageClass, Value::dictionary({{"hotelId", "1001"}}), "/utf-8/hotel.room.type.php",
         "hotelId=1001&md=164219d9ed251a9b42b91c3adea17616", 5},
        {&S::getHotelImageClass, Value::dictionary(), "/utf-8/hotel.room.type.php", "", 5},
        {&S::getHotelClassImage, Value::dictionary({{"imageClass", "前台"}, {"hotelId", "1001"}}),
         "/utf-8/hotel.picture.xinghao.php", "hotelId=1001&imageClass=%E5%89%8D%E5%8F%B0", 6},
        {&S::hotelUserImageByDic, Value::dictionary({{"hid", "1001"}}), "/utf-8/hotel_upfile.php",
         "hid=1001&md=164219d9ed251a9b42b91c3adea17616", 3},
    };
    // The rows share the fixture's service, so they also show that no parameter of an earlier call
    // leaks into a later query.
    for (const Case& c : cases) {
        // Several rows share a path, so the dictionary is added to tell them apart in a failure
        // message.
        std::string what = c.path + " " + c.dic.description();
        EXPECT_EQ(call(c.operation, c.dic), "finished 2 state " + std::to_string(c.state)) << what;
        booking::LoggedRequest sent = lastRequest(c.path);
        EXPECT_EQ(sent.method, "GET") << what;
        EXPECT_EQ(sent.rawQuery, c.query) << what;
        EXPECT_EQ(service->detailServiceState(), c.state) << what;
    }
}

// The picture call represents the API host here; the other operations are not repeated for this
// check.
TEST_F(HotelDetailServiceTest, RoomPricesGoToTheWwwHostAndEveryOtherCallToTheApiHost) {
    // The same stand-in under two names, so the Host header tells them apart.
    std::string www = "http://localhost:" + std::to_string(server.port());
    core::Settings::setOverride(Constants::kWWWAPIHostKey, Value(www));
    EXPECT_EQ(call(&HotelDetailService::getHotelRoomDetail, hotel1001()), "finished 2 state 0");
    EXPECT_EQ(call(&HotelDetailService::getHotelImage, hotel1001()), "finished 2 state 7");
    EXPECT_EQ(lastRequest(kRoomPath).header("Host"), "localhost:" + std::to_string(server.port()));
    EXPECT_EQ(lastRequest(kPicturePath).header("Host"), "127.0.0.1:" + std::to_string(server.port()));
}

TEST_F(HotelDetailServiceTest, RoomsCarryTheirPlansAsTheServiceSendsThem) {
    ASSERT_EQ(call(&HotelDetailService::getHotelRoomDetail, hotel1001()), "finished 2 state 0");
    const booking::Json& data = *server.catalog().hotel("1001");
    const auto& rooms = *service->roomsArray();
    // Must stop the test on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(rooms.size(), data["rooms"].size());
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        const RoomItem& room = *rooms[i];
        const booking::Json& dataRoom = data["rooms"][i];
        EXPECT_EQ(room.roomId.asString(), dataRoom["rid"].get<std::string>());
        EXPECT_EQ(room.roomName.asString(), dataRoom["title"].get<std::string>());
        EXPECT_EQ(room.roomBed.asString(), dataRoom["bed"].get<std::string>());
        EXPECT_EQ(room.roomSize.asString(), dataRoom["area"].get<std::string>());
        // The catalog holds this amount as an integer, so both sides are compared as text.
        EXPECT_EQ(room.availableAmount.asString(), std::to_string(dataRoom["amount"].get<int>()));
        // The kind and the emptiness are asserted first because at(0) below needs an array with an
        // element.
        ASSERT_TRUE(room.roomImage.isArray());
        ASSERT_FALSE(room.roomImage.empty());
        EXPECT_TRUE(room.roomImage.at(0)["spic"].isString());
        ASSERT_EQ(room.roomPlans.size(), dataRoom["plans"].size());
        for (const Value& plan : room.roomPlans.items()) {
            // Only the presence of each key is tested, so a plan may carry any value under it.
            for (const char* key :
                 {"planid", "planname", "totalprice", "priceCode", "iscard", "cardrule", "carddesc",
                  "jiangjin", "date", "description", "menshi", "status", "Garantee_Details"})
                EXPECT_TRUE(plan.contains(key)) << key;
            EXPECT_TRUE(plan["cardrule"].contains("romms"));
            // Two nights of prices, and arrival options with their guarantee flag; the hourly
            // plan has neither.
            ASSERT_TRUE(plan["Garantee_Details"].isArray());
            // Skipping the rest also keeps at(0) below away from an empty list.
            if (plan["Garantee_Details"].empty()) {
                EXPECT_TRUE(plan["date"].empty());
                continue;
            }
            // One entry per night: a stay from 2013-05-01 to 2013-05-03 covers the nights of the
            // 1st and the 2nd.
            EXPECT_EQ(plan["date"].size(), 2u);
            EXPECT_TRUE(plan["Garantee_Details"].at(0).contains("garantee"));
        }
    }
    // Index 2 is the third plan, so the first room in the catalog must keep at least three plans
    // in this order.
    EXPECT_EQ(rooms[0]->roomPlans.at(2)["iscard"], Value("1")) << "a plan that always needs a card";
}

TEST_F(HotelDetailServiceTest, RoomFieldsOfTheWrongKindAreLeftOutAndEveryReplyEmptiesTheRoomsFirst) {
    // Fetched once, before the first reply, and used to the end of the test. The checks hold only
    // if each reply changes this list in place.
    auto rooms = service->roomsArray();
    // Of three elements the plain text in the middle is dropped, which leaves two rooms. In the
    // first room, area and img are objects and AvailableAmount is a number, and each of those
    // fields stays null while the rest of the room is still read.
    ASSERT_EQ(
        callReplying(&HotelDetailService::getHotelRoomDetail, kRoomPath, R"({"isok":1,"result":{"rooms":[
        {"rid":7,"title":"大床房","adsl":1,"bed":"大床","area":{"m2":20},"floor":"3","status":"0","notes":"",
         "AvailableAmount":2,"img":{"spic":"x"},"plans":[{"planid":"71"}]},
        "no room",
        {"rid":"8","img":[{"spic":"/a.jpg"}],"plans":"none"}]}})"),
        "finished 2 state 0");
    ASSERT_EQ(rooms->size(), 2u);
    const RoomItem& first = *(*rooms)[0];
    // The id is not held to one kind: the number 7 stays a number here, and other replies give it
    // as text.
    EXPECT_EQ(first.roomId, Value(7)) << "the id as the reply gives it";
    EXPECT_EQ(first.roomName, Value("大床房"));
    EXPECT_TRUE(first.roomWifi.isNull());
    EXPECT_EQ(first.roomBed, Value("大床"));
    EXPECT_TRUE(first.roomSize.isNull());
    // An empty text is a valid value and is kept, unlike a value of the wrong kind, which becomes
    // null.
    EXPECT_EQ(first.roomNotes, Value(""));
    EXPECT_TRUE(first.availableAmount.isNull());
    EXPECT_TRUE(first.roomImage.isNull());
    EXPECT_EQ(first.roomPlans.at(0)["planid"], Value("71"));
    EXPECT_EQ((*rooms)[1]->roomImage.at(0)["spic"], Value("/a.jpg"));
    EXPECT_TRUE((*rooms)[1]->roomPlans.isNull());

    // In turn: a refusal, an empty list, a result that is an array, rooms given as an object, and
    // a body that is not JSON. The call still ends as finished with state 0 each time, so callers
    // cannot tell these cases from the outcome alone.
    for (const std::string reply :
         {R"({"isok":0,"msg":"酒店不存在"})", R"({"isok":1,"result":{"rooms":[]}})",
          R"({"isok":1,"result":[]})", R"({"isok":1,"result":{"rooms":{"rid":"1"}}})", "not json"}) {
        // Puts one room back before each reply. Without it the list would already be empty from
        // the round before and the check below would prove nothing.
        ASSERT_EQ(callReplying(&HotelDetailService::getHotelRoomDetail, kRoomPath,
                               R"({"isok":1,"result":{"rooms":[{"rid":"1"}]}})"),
                  "finished 2 state 0");
        ASSERT_EQ(rooms->size(), 1u);
        EXPECT_EQ(callReplying(&HotelDetailService::getHotelRoomDetail, kRoomPath, reply),
                  "finished 2 state 0");
        EXPECT_TRUE(rooms->empty()) << reply;
    }
}

// The steps depend on their order: a page from the catalog comes first, then three canned replies,
// and the last of them is checked against values that the one before it set.
TEST_F(HotelDetailServiceTest, ReviewsCarryTheScoresAndThePicturesOfEachReview) {
    ASSERT_EQ(
        call(&HotelDetailService::getHotelComment, Value::dictionary({{"hotelId", "1001"}, {"page", 1}})),
        "finished 2 state 1");
    const booking::Json& scores = (*server.catalog().hotel("1001"))["scores"];
    EXPECT_EQ(service->zongfen().asString(), scores["zongfen"].get<std::string>());
    EXPECT_EQ(service->fuwu().asString(), scores["fuwu"].get<std::string>());
    EXPECT_EQ(service->sheshi().asString(), scores["sheshi"].get<std::string>());
    EXPECT_EQ(service->weisheng().asString(), scores["weisheng"].get<std::string>());
    EXPECT_EQ(service->huanjing().asString(), scores["huanjing"].get<std::string>());
    std::size_t reviews = server.catalog().comments("1001").size();
    // Rounds up to whole pages of ten: 21 reviews give (21 + 9) / 10 = 3. The reported total may
    // be larger, but never too small for the stored reviews.
    EXPECT_GE(service->totalPage().intValue(), static_cast<int>((reviews + 9) / 10));
    const auto& list = *service->hotelCommentArray();
    ASSERT_EQ(list.size(), 10u);
    const booking::Json& firstStored = server.catalog().comments("1001")[0];
    // The stored review is looked up by its content, not by position. The flag is needed because
    // the checks inside the loop would be skipped unnoticed if nothing matched.
    bool foundStored = false;
    for (const auto& review : list) {
        EXPECT_EQ(review->hotelId, Value("1001"));
        EXPECT_TRUE(review->zongfen.isString());
        if (review->content.asString() != firstStored["content"].get<std::string>())
            continue;
        foundStored = true;
        EXPECT_EQ(review->user.asString(), firstStored["username"].get<std::string>());
        // Asserted before the first picture is indexed. The two addresses below differ only in s,
        // which is 160 for the small picture and 500 for the large one.
        ASSERT_EQ(review->pic->size(), 2u);
        EXPECT_EQ((*review->pic)[0]->image_title, Value("客房"));
        EXPECT_EQ((*review->pic)[0]->image_pic160, Value("/interface/hotelpic.php?id=c1001_1_0&s=160"));
        EXPECT_EQ((*review->pic)[0]->image_pic500, Value("/interface/hotelpic.php?id=c1001_1_0&s=500"));
    }
    EXPECT_TRUE(foundStored) << "the newest stored review is on the first page";

    // An empty page still brings the scores; a refusal empties the list and keeps them.
    auto reviewsList = service->hotelCommentArray();
    ASSERT_EQ(callReplying(&HotelDetailService::getHotelComment, kCommentPath,
                           R"({"isok":1,"result":{"totalPage":"0","zongfen":"9.0","fuwu":"9","list":[]}})"),
              "finished 2 state 1");
    EXPECT_TRUE(reviewsList->empty());
    EXPECT_EQ(service->totalPage(), Value("0"));
    EXPECT_EQ(service->zongfen(), Value("9.0"));
    // The catalog page had set this score earlier in the test, so an accepted reply also clears
    // the scores it does not mention.
    EXPECT_TRUE(service->sheshi().isNull()) << "a score the reply left out";
    // The null review is dropped, leaving two of three. The number 5 among the first review's
    // pictures is dropped as well, so the entry with "s2" moves from third place to index 1.
    ASSERT_EQ(callReplying(&HotelDetailService::getHotelComment, kCommentPath,
                           R"({"isok":1,"result":{"totalPage":2,"zongfen":"8","list":[
                               {"username":"甲","pic":[{"title":"a","small":"s1","big":"b1"},5,{"small":"s2"}]},
                               {"username":"乙","pic":"none"}, null]}})"),
              "finished 2 state 1");
    ASSERT_EQ(reviewsList->size(), 2u);
    // The total keeps the kind the reply used: a number here, the text "0" in the reply before.
    EXPECT_EQ(service->totalPage(), Value(2));
    ASSERT_EQ((*reviewsList)[0]->pic->size(), 2u);
    EXPECT_EQ((*(*reviewsList)[0]->pic)[1]->image_pic160, Value("s2"));
    // Pictures of the wrong kind give an empty list and not a null one, so readers can dereference
    // pic without a test.
    EXPECT_TRUE((*reviewsList)[1]->pic->empty());
    // The refusal carries a total of 5 and a score of "1" on purpose. If they were read despite
    // isok 0, the values 2 and "8" checked below would be gone.
    ASSERT_EQ(callReplying(&HotelDetailService::getHotelComment, kCommentPath,
                           R"({"isok":0,"result":{"totalPage":5,"zongfen":"1"}})"),
              "finished 2 state 1");
    EXPECT_TRUE(reviewsList->empty());
    EXPECT_EQ(service->totalPage(), Value(2));
    EXPECT_EQ(service->zongfen(), Value("8"));
}

// These lists follow another rule than rooms and reviews, which are emptied by a refusal: here a
// rejected reply changes nothing, and only an accepted one replaces the content.
TEST_F(HotelDetailServiceTest, PhotosIntroductionAndSurroundingsKeepWhatTheyHeldWhenAReplyFails) {
    ASSERT_EQ(call(&HotelDetailService::getHotelImage, hotel1001()), "finished 2 state 7");
    auto photos = service->hotelImagesArray();
    const booking::Json& pictures = (*server.catalog().hotel("1001"))["pictures"];
    ASSERT_EQ(photos->size(), pictures.size());
    EXPECT_EQ((*photos)[0]->image_title.asString(), pictures[0]["title"].get<std::string>());
    EXPECT_EQ((*photos)[0]->image_pic500, Value("/interface/hotelpic.php?id=h1001_1&s=500"));
    EXPECT_EQ((*photos)[0]->image_pic160, Value("/interface/hotelpic.php?id=h1001_1&s=160"));

    ASSERT_EQ(call(&HotelDetailService::gethotelIntroduce, hotel1001()), "finished 2 state 10");
    auto introduction = service->hotelIntroduceArray();
    // The introduction is a single object but is kept in a list of one.
    ASSERT_EQ(introduction->size(), 1u);
    const HotelIntroduce& intro = *(*introduction)[0];
    EXPECT_EQ(intro.content.asString(), (*server.catalog().hotel("1001"))["content"].get<std::string>());
    EXPECT_EQ(intro.services.size(), 7u);
    // Must stop on a mismatch, because index 2 is read below.
    ASSERT_EQ(intro.traffic->size(), 3u);
    EXPECT_EQ((*intro.traffic)[2]->traffic_name, Value("北京机场"));
    EXPECT_EQ((*intro.traffic)[2]->distance_km, Value("15.0"));
    EXPECT_EQ((*intro.traffic)[2]->time_minute, Value("37"));
    EXPECT_EQ((*intro.traffic)[2]->dayPrice_yuan, Value("45"));

    ASSERT_EQ(call(&HotelDetailService::gethotelAroundOtherInfo,
                   Value::dictionary({{"lat", "39.892782"}, {"lng", "116.437383"}, {"key", "餐饮"}})),
              "finished 2 state 9");
    auto around = service->hotelAroundInfoArray();
    ASSERT_FALSE(around->empty());
    // Starts below zero so that a first place at distance 0 passes. Equal neighbours pass too: 40,
    // 40, 120 is in order, 40, 30 is not.
    int previousDistance = -1;
    for (const auto& place : *around) {
        EXPECT_TRUE(place->infoName.isString());
        EXPECT_TRUE(place->infoTelephone.isString());
        EXPECT_GE(place->infoDistance.intValue(), previousDistance) << "nearest first";
        previousDistance = place->infoDistance.intValue();
        EXPECT_TRUE(place->infoId.isNull());
    }
    // Remembered as the yardstick for the rejected replies that follow.
    std::size_t places = around->size();

    // Replies that fail the test leave each list as it was.
    for (const std::string reply : {R"({"isok":0,"result":[{"title":"x"}]})", R"({"isok":1,"result":[]})",
                                    R"({"isok":1,"result":{"title":"x"}})", "<html></html>"}) {
        EXPECT_EQ(callReplying(&HotelDetailService::getHotelImage, kPicturePath, reply),
                  "finished 2 state 7");
        EXPECT_EQ(photos->size(), pictures.size()) << reply;
        EXPECT_EQ(callReplying(&HotelDetailService::gethotelAroundOtherInfo, kAroundPath, reply),
                  "finished 2 state 9");
        EXPECT_EQ(around->size(), places) << reply;
    }
    // The introduction expects an object as its result, so an array is the wrong kind here,
    // whereas for photos and surroundings an object is.
    for (const std::string reply : {R"({"isok":0,"result":{"content":"x"}})", R"({"isok":1,"result":[]})"}) {
        EXPECT_EQ(callReplying(&HotelDetailService::gethotelIntroduce, kIntroducePath, reply),
                  "finished 2 state 10");
        ASSERT_EQ(introduction->size(), 1u) << reply;
        // The size of one would also hold if a bare introduction had replaced the old one; the
        // three transport entries show that the old one is still there.
        EXPECT_EQ((*introduction)[0]->traffic->size(), 3u) << reply;
    }

    // Elements that are no objects are skipped; an introduction without
    // transport notes has an empty list of them.
    EXPECT_EQ(callReplying(&HotelDetailService::getHotelImage, kPicturePath,
                           R"({"isok":1,"result":[null,{"title":"大堂","pic500":"b","pic160":"s"},"x"]})"),
              "finished 2 state 7");
    // The whole earlier list is replaced, not extended, and null and "x" add nothing.
    ASSERT_EQ(photos->size(), 1u);
    EXPECT_EQ((*photos)[0]->image_title, Value("大堂"));
    EXPECT_EQ(
        callReplying(
            &HotelDetailService::gethotelAroundOtherInfo, kAroundPath,
            R"({"isok":1,"result":[{"name":"甲","lat":"1","lng":"2","telephone":"3","distance":"40"},7]})"),
        "finished 2 state 9");
    ASSERT_EQ(around->size(), 1u);
    EXPECT_EQ((*around)[0]->infoDistance, Value("40"));
    EXPECT_EQ(callReplying(&HotelDetailService::gethotelIntroduce, kIntroducePath,
                           R"({"isok":1,"result":{"services":"wifi","content":"小而美"}})"),
              "finished 2 state 10");
    ASSERT_EQ(introduction->size(), 1u);
    // The services were sent as a plain text, which is not accepted, yet the content beside them
    // is still taken.
    EXPECT_TRUE((*introduction)[0]->services.isNull());
    EXPECT_EQ((*introduction)[0]->content, Value("小而美"));
    EXPECT_TRUE((*introduction)[0]->traffic->empty());
}

// Three older replies, each with its own list: the room classes, the pictures of one class and the
// pictures sent in by guests.
TEST_F(HotelDetailServiceTest, TheOlderPictureCallsFillTheirOwnLists) {
    ASSERT_EQ(call(&HotelDetailService::getHotelImageClass, hotel1001()), "finished 2 state 5");
    ASSERT_EQ(service->imageClassArray()->size(), 1u);
    // The classes are not spread over the list: it holds one item, and that item carries the array
    // of all three.
    const Value& classes = (*service->imageClassArray())[0]->imageClassArr;
    ASSERT_TRUE(classes.isArray());
    EXPECT_EQ(classes.size(), 3u);

    ASSERT_EQ(call(&HotelDetailService::getHotelClassImage,
                   Value::dictionary({{"hotelId", "1001"}, {"imageClass", "前台"}})),
              "finished 2 state 6");
    ASSERT_EQ(service->hotelImageClassArray()->size(), 1u);
    const HotelImageItem& picture = *(*service->hotelImageClassArray())[0];
    EXPECT_EQ(picture.imageRoomType, Value("前台"));
    EXPECT_EQ(picture.imageSmall, Value("/interface/hotelpic.php?id=h1001_2&s=160"));
    EXPECT_EQ(picture.imageBig, Value("/interface/hotelpic.php?id=h1001_2&s=500"));

    // This reply is wrapped in retHeader and reqdata and has no isok. Its null element is dropped,
    // so one picture remains.
    nextReply("/utf-8/hotel_upfile.php", R"({"retHeader":{},"reqdata":{"room_pic":[
        {"type":"1","title":"标准间","content":"","xinghao":"标准间","nickname":"晚风","picurl":"b","picture":"s",
         "uptime":"2013-04-01","roomid":"100101"}, null]}})");
    ASSERT_EQ(call(&HotelDetailService::hotelUserImageByDic, Value::dictionary({{"hid", "1001"}})),
              "finished 2 state 3");
    ASSERT_EQ(service->hotelUserImg_arrs()->size(), 1u);
    EXPECT_EQ((*service->hotelUserImg_arrs())[0]->imageuser_nickname, Value("晚风"));
    EXPECT_EQ((*service->hotelUserImg_arrs())[0]->imageuser_roomid, Value("100101"));

    // The older hotel information is asked for and not kept.
    ASSERT_EQ(call(&HotelDetailService::getHotelInfo, hotel1001()), "finished 2 state 4");
    EXPECT_TRUE(service->hotelInfoArray().empty());
    EXPECT_TRUE(service->hotelImg_arrs()->empty());
}

// Order matters here: the picture call has to fail once before the room price call and once after
// it to show the change.
TEST_F(HotelDetailServiceTest, AfterARoomPriceCallTheServiceFailsSilently) {
    std::string nowhere = "http://127.0.0.1:" + std::to_string(support::sockets::closedLoopbackPort());
    // Both hosts must be redirected, because room prices and pictures go to different ones.
    core::Settings::setOverride(Constants::kAPIHostKey, Value(nowhere));
    core::Settings::setOverride(Constants::kWWWAPIHostKey, Value(nowhere));

    // A fresh service alerts on a connection failure...
    EXPECT_EQ(call(&HotelDetailService::getHotelImage, hotel1001()), "failed 2 error 1");
    EXPECT_EQ(alertMessages().size(), 1u);
    // 0 goes with the alert counted above; the room price call turns it into 1, and no later call
    // here turns it back.
    EXPECT_EQ(service->handleState(), 0);
    // Drops the alert recorded so far, so the final check counts only the two calls that follow.
    ui::test::resetKit();

    // ...the room prices never, nor any later call of the same service.
    EXPECT_EQ(call(&HotelDetailService::getHotelRoomDetail, hotel1001()), "failed 2 error 1");
    EXPECT_EQ(service->handleState(), 1);
    EXPECT_EQ(call(&HotelDetailService::getHotelImage, hotel1001()), "failed 2 error 1");
    EXPECT_TRUE(alertMessages().empty());
}

} // namespace
} // namespace lirvo::testing
