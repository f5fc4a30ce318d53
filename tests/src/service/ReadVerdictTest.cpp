/*
 * Checks how a reply becomes a verdict that a screen can show. The first test feeds
 * ReadVerdict::of a table of replies, acceptance flags and HTTP statuses directly. The second runs
 * the services' reading calls against the scripted server, pairing each call with each kind of
 * reply, and then asks the service that made the call for its verdict. Both reduce the result to a
 * small comparable struct, so a mismatch prints the kind and the reason together. A verdict
 * belongs to the call that ended last, so it is read only after the call has finished.
 */
#include "MemberServiceTestSupport.h"

#include "booking/ReplyScript.h"
#include "service/HomeService.h"
#include "service/HotelDetailService.h"
#include "service/LactionService.h"
#include "service/MyCommentService.h"
#include "service/MyLirvoService.h"
#include "service/MyPhotoService.h"
#include "service/OtherService.h"
#include "service/SiftService.h"

#include <functional>

namespace lirvo::testing {
namespace {

using core::Value;
using Kind = ReadVerdict::Kind;

// Every call that reads says what its reply said: the answer (an empty one
// included), the service's refusal with its reason, or nothing readable. A
// failed read never reaches a screen as an empty answer.
class ReadVerdictTest : public MemberServiceTest {};

// Holds the two parts of a ReadVerdict that the tests compare, so that a table row can spell its
// expectation as {Kind::Refused, "..."}.
struct Verdict {
    Kind kind;
    std::string reason;
};

// Lets the test framework print a mismatch in words. The name is looked up by the enumerator's
// integer value, so the list must keep the order of Kind and grow with it.
std::ostream& operator<<(std::ostream& out, const Verdict& verdict) {
    const char* kinds[] = {"answered", "refused", "unreadable"};
    return out << kinds[static_cast<int>(verdict.kind)] << " \"" << verdict.reason << "\"";
}

// The reason counts as well as the kind: a refusal that lost its text, or kept the text of an
// earlier one, is not equal to the expected one.
bool operator==(const Verdict& a, const Verdict& b) {
    return a.kind == b.kind && a.reason == b.reason;
}

// Takes the verdict the service holds at this moment, so call it only after the call under test
// has ended.
Verdict of(const ServiceBase& service) {
    return {service.readVerdict().kind(), service.readVerdict().reason()};
}

TEST(ReadVerdictRules, TheReplyDecidesWhatTheScreenTells) {
    struct Case {
        const char* what;
        Value reply;
        // What the caller made of the reply, passed beside the reply itself: an object without
        // isok arrives here as not accepted.
        bool accepted;
        int status;
        Verdict expected;
    };
    // The blanks around the text are deliberate: the rows that use it expect the reason without
    // them.
    const Value refusal = Value::dictionary({{"isok", 0}, {"msg", "  该城市暂不支持预订 "}});
    // A server error spoils an answer but not a refusal: isok 1 under 500 is unreadable, while the
    // refusal under 503 keeps its reason. A client error spoils neither, so isok 1 under 404 is
    // still answered. The text "0" and the number 2 both count as refusals.
    const Case cases[] = {
        {"an accepted reply", Value::dictionary({{"isok", 1}}), true, 200, {Kind::Answered, ""}},
        {"a refusal with its reason, trimmed", refusal, false, 200, {Kind::Refused, "该城市暂不支持预订"}},
        {"a refusal with blanks for a reason",
         Value::dictionary({{"isok", "0"}, {"msg", " \n"}}),
         false,
         200,
         {Kind::Refused, ""}},
        {"a refusal without a msg", Value::dictionary({{"isok", 2}}), false, 200, {Kind::Refused, ""}},
        {"a refusal under a server error keeps its reason",
         refusal,
         false,
         503,
         {Kind::Refused, "该城市暂不支持预订"}},
        {"no JSON", Value(), false, 200, {Kind::Unreadable, ""}},
        {"an object without isok the call turned down",
         Value::dictionary(),
         false,
         500,
         {Kind::Unreadable, ""}},
        {"an answer under a server error",
         Value::dictionary({{"isok", 1}}),
         true,
         500,
         {Kind::Unreadable, ""}},
        {"an answer under a client error", Value::dictionary({{"isok", 1}}), true, 404, {Kind::Answered, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadVerdict verdict = ReadVerdict::of(c.reply, c.accepted, c.status);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((Verdict{verdict.kind(), verdict.reason()}), c.expected);
        // A refusal whose msg is " \n" trims to an empty reason, so it must report that it has
        // none, just as an answer does.
        EXPECT_EQ(verdict.hasReason(), c.expected.kind == Kind::Refused && !c.expected.reason.empty());
    }
}

TEST_F(ReadVerdictTest, EveryReadingCallJudgesItsReply) {
    struct Read {
        const char* what;
        // Where the reply is scripted. It has to be the path the call really requests, or the call
        // would not meet the scripted reply.
        std::string path;
        std::string emptyAnswer; // "result" of a readable, empty answer
        // Captures the services and parameters by reference, so these locals must outlive the
        // loops below.
        std::function<void()> call;
        // Not owned: the handles made below keep the service alive while its verdict is read.
        const ServiceBase* service;
    };
    const Value member =
        Value::dictionary({{"userid", kUserId}, {"key", "k"}, {"page", "1"}, {"pagesize", "10"}});
    // The same id under three keys, so that one dictionary serves the search, suggestion and
    // filter calls.
    const Value city = Value::dictionary({{"ecityid", "0101"}, {"cityid", "0101"}, {"cityId", "0101"}});
    const Value hotel = Value::dictionary({{"hotelId", "1001"},
                                           {"startTime", "2013-05-01"},
                                           {"endTime", "2013-05-02"},
                                           {"page", "1"},
                                           {"lat", "39.9"},
                                           {"lng", "116.4"},
                                           {"key", "餐饮"}});
    auto home = make<HomeService>();
    auto detail = make<HotelDetailService>();
    auto lirvo = make<MyLirvoService>();
    auto comments = make<MyCommentService>();
    auto photos = make<MyPhotoService>();
    auto laction = make<LactionService>();
    auto sift = make<SiftService>();
    auto other = make<OtherService>();
    // Left open on purpose. A row appends its list and the closing brace, which gives, for
    // example, {"curpage":1,"pages":0,"total":0,"orders":[]}.
    const std::string page = R"({"curpage":1,"pages":0,"total":0)";

    // The empty answer differs in shape from call to call: a bare list, a bare object, or an
    // object with page counts around an empty list. Each row has to use the shape its own call
    // accepts, or the readable reply would not come out as answered.
    const std::vector<Read> reads = {
        {"search", "/v20/search.php", R"({"total":0,"pages":0,"hotels":[]})",
         [&] { home->searchHotelList(city); }, home.get()},
        {"recommended hotels", "/v20/getRecommendHotelByCityId.php", "[]",
         [&] { home->searchCommendHotelList(city); }, home.get()},
        {"rooms", "/e/json_app.php", R"({"rooms":[]})", [&] { detail->getHotelRoomDetail(hotel); },
         detail.get()},
        {"comments", "/v20/getCommentByHotelId.php", R"({"totalPage":0,"list":[]})",
         [&] { detail->getHotelComment(hotel); }, detail.get()},
        {"photos", "/v20/getHotelPic.php", "[]", [&] { detail->getHotelImage(hotel); }, detail.get()},
        {"introduction", "/v20/getHotelInfo.php", "{}", [&] { detail->gethotelIntroduce(hotel); },
         detail.get()},
        {"surroundings", "/v20/getAround.php", "[]", [&] { detail->gethotelAroundOtherInfo(hotel); },
         detail.get()},
        {"frequent guests", "/v20/userGetCommonGuest.php", "[]", [&] { lirvo->userGetCommonGuest(member); },
         lirvo.get()},
        {"frequent hotels", "/v20/myPermanenHotels.php", page + R"(,"hotels":[]})",
         [&] { lirvo->myPermanenHotels(member); }, lirvo.get()},
        {"orders", "/v20/userOrderList.php", page + R"(,"orders":[]})", [&] { lirvo->userOrderList(member); },
         lirvo.get()},
        {"one order", "/v20/getOrderinfoById.php", R"({"orderid":"9"})",
         [&] {
             lirvo->getOrderinfoById(Value::dictionary({{"orderid", "9"}}));
         },
         lirvo.get()},
        {"hotels open for photos", "/v20/userUpableHotelList.php", R"({"hotels":[]})",
         [&] { lirvo->userUpableHotelList(member); }, lirvo.get()},
        {"my comments", "/v20/userCommentList.php", R"({"pages":0,"lists":[]})",
         [&] { comments->getMyCommentList(member); }, comments.get()},
        {"photo wall", "/v20/getUpedImageByHotelid.php", R"({"pages":0,"orders":[]})",
         [&] { photos->getMyPhotoWallList(member); }, photos.get()},
        {"cities", "/v20/getCitylists.php", "[]", [&] { laction->getCityList(); }, laction.get()},
        {"suggestions", "/v20/getSuggestKeyOrHotel.php", "[]", [&] { laction->getSuggestKeyOrHotel(city); },
         laction.get()},
        {"district categories", "/v20/checkSqDibiao.php", "[]", [&] { sift->checkSqDibiao(city); },
         sift.get()},
        {"districts", "/v20/getShaiXuan.php", "[]", [&] { sift->getSaixuan(city); }, sift.get()},
        {"brand categories", "/v20/checkPinPaiByCity.php", "[]", [&] { sift->checkPinpaiByCity(city); },
         sift.get()},
        {"chains", "/v20/getLiansuoByCity.php", "[]", [&] { sift->getLiansuoByCity(city); }, sift.get()},
        {"recommended apps", "/v20/AppList.php", "[]", [&] { other->AppList(Value()); }, other.get()},
        {"notices", "/v20/AppListActivity.php", "[]", [&] { other->AppListActivity(Value()); }, other.get()},
    };
    struct Reply {
        const char* what;
        // Takes the read because the readable and the cut reply are built around that read's own
        // empty answer.
        std::function<booking::ScriptedReply(const Read&)> make;
        Verdict expected;
    };
    // Leaves the content type at its default; the HTML reply below sets its own.
    auto json = [](int status, std::string body) {
        booking::ScriptedReply reply;
        reply.status = status;
        reply.body = std::move(body);
        return reply;
    };
    const std::vector<Reply> replies = {
        {"readable and empty",
         [&](const Read& read) {
             // For the photos row the body becomes {"isok":1,"msg":"","result":[]}.
             return json(200, R"({"isok":1,"msg":"","result":)" + read.emptyAnswer + "}");
         },
         {Kind::Answered, ""}},
        {"refused with its reason",
         [&](const Read&) { return json(200, R"({"isok":0,"msg":"该城市暂不支持预订"})"); },
         {Kind::Refused, "该城市暂不支持预订"}},
        {"refused with a blank reason",
         [&](const Read&) { return json(200, R"({"isok":0,"msg":" "})"); },
         {Kind::Refused, ""}},
        {"not JSON", [&](const Read&) { return json(200, "Service Unavailable"); }, {Kind::Unreadable, ""}},
        {"a reply cut part-way",
         [&](const Read& read) {
             // Keeps half of the payload and leaves out the closing brace, so the text cannot be
             // valid JSON. With "[]" the body ends in "result":[ although isok 1 has already gone
             // by.
             return json(200, std::string(R"({"isok":1,"msg":"","result":)") +
                                  read.emptyAnswer.substr(0, read.emptyAnswer.size() / 2));
         },
         {Kind::Unreadable, ""}},
        {"500 {}", [&](const Read&) { return json(500, "{}"); }, {Kind::Unreadable, ""}},
        {"502 HTML",
         [&](const Read&) {
             booking::ScriptedReply html = json(502, "<html><body><h1>502 Bad Gateway</h1></body></html>");
             html.contentType = "text/html";
             return html;
         },
         {Kind::Unreadable, ""}},
    };
    // One service object lives through all its replies, so a verdict left over from an earlier
    // reply shows up: the refusal with a blank reason follows the one with a text, and must not
    // inherit it.
    for (const Read& read : reads) {
        for (const Reply& reply : replies) {
            SCOPED_TRACE(std::string(read.what) + ", " + reply.what);
            server.replaceReply(read.path, reply.make(read), 1);
            ASSERT_TRUE(finish(read.call));
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. Refused and unreadable replies end as finished too, which is why the screen
            // needs the verdict to tell them from an answer.
            EXPECT_EQ(log->back().rfind("finished", 0), 0u) << log->back();
            EXPECT_EQ(of(*read.service), reply.expected);
            server.clearScript(read.path);
        }
    }
}

} // namespace
} // namespace lirvo::testing
