// Every endpoint answers a well-formed request with the reply fields the client
// reads: one row per call of the current interface, the push, image and page
// paths and the older interface.

#include "ServiceClient.h"

#include "booking/RequestCode.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace booking::test {
namespace {

// What the rows need to know about the seed member (10012345601) after login.
struct Context {
    // Both pointers refer to members of the fixture that also holds this Context, so they stay
    // valid for the length of one test and must not be kept beyond it.
    const ServiceClient* client{nullptr};
    // Gives rows what they can't get through the client: issued reset codes and entries of the
    // catalog.
    BookingServer* server{nullptr};
    std::string userid;
    // The key exactly as the login returned it. Some rows of the older interface send its MD5
    // digest instead, so check which form a row uses before copying it.
    std::string key;
    std::string commentedOrder;   // a stay with a comment and photos
    std::string photoHotel;       // the hotel of that stay
    std::string uncommentedOrder; // a stay without a comment yet
    std::string runningOrder;     // an order that can still be cancelled
    // The first catalog hotel whose comment list isn't empty. SetUp makes no assertion about it,
    // so it stays empty when no hotel has comments.
    std::string hotelWithComments;
    // Lets a row build its code parameter from the listed field values. The values must be the
    // same text that the row sends, and the rows list them in a fixed order, such as mobile before
    // password.
    std::string code(std::vector<std::string> fields) const { return client->code(fields); }
};

// IsokOne demands that the reply's isok equals 1. Shape leaves that check out, so such a row is
// judged by status 200, parseable JSON and the presence of its keys alone.
enum class Expect { IsokOne, Shape };

struct Row {
    // Becomes the last part of the test's name, so it must be unique in the table and consist of
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    // Compared with "GET" only; any other text makes the test send a POST.
    const char* method;
    const char* path;
    // A plain function pointer, which accepts only lambdas without captures. Whatever a row needs
    // at run time must therefore come through the Context. The call happens after SetUp, whereas
    // the table itself is built without any server to ask.
    Params (*params)(Context&);
    std::vector<std::string> keys; // dotted paths, "[0]" for the first element
    // Last and with a default, so that a row which leaves it out gets the stricter check.
    Expect expect{Expect::IsokOne};
};

// GoogleTest finds this function by argument-dependent lookup when it prints a parameter. Without
// it, a failing row would be shown as raw bytes.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.path;
}

// Resolves "result.hotels[0].hotelname" in a reply.
const nlohmann::ordered_json* at(const nlohmann::ordered_json& root, const std::string& path) {
    // For "result.hotels[0].hotelname" the loop sees the parts "result", "hotels[0]" and
    // "hotelname"; the middle one takes two steps, into the member and then into the element. A
    // missing member, a value of the wrong kind or an index past the end gives null. A JSON null
    // at the end of the path gives a valid pointer, so the caller has to test for that itself.
    const nlohmann::ordered_json* node = &root;
    std::stringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '.')) {
        std::size_t bracket = part.find('[');
        // Without a bracket the position is npos, and substr then takes the whole part as the
        // name.
        std::string name = part.substr(0, bracket);
        // The name is empty when a part begins with a bracket, as in "[0].id"; the index then
        // applies to the current node directly.
        if (!name.empty()) {
            // The member must be known to exist before the const operator[] below, which in
            // nlohmann::json doesn't insert and has no defined result for a missing key.
            if (!node->is_object() || !node->contains(name))
                return nullptr;
            node = &(*node)[name];
        }
        // Loops so that several indexes in a row, such as "a[0][1]", are followed one after the
        // other.
        while (bracket != std::string::npos) {
            std::size_t close = part.find(']', bracket);
            // In "hotels[0]" the brackets stand at 6 and 8, so one character from position 7 is
            // converted. The text between the brackets has to be digits: std::stoul throws on
            // anything it can't read as a number.
            std::size_t index = std::stoul(part.substr(bracket + 1, close - bracket - 1));
            // Index 0 of an empty array ends here, so a path with "[0]" also demands that the list
            // has at least one entry.
            if (!node->is_array() || node->size() <= index)
                return nullptr;
            node = &(*node)[index];
            bracket = part.find('[', close);
        }
    }
    // Points into the reply that was passed in, so it is valid only as long as that reply. An
    // empty path gives the root itself.
    return node;
}

// Prefixes each key with the same parent: under("result", {"id"}) gives "result.id". A key may be
// a path of its own, as "img[0].spic" under "result.rooms[0]" shows.
std::vector<std::string> under(const std::string& prefix, std::initializer_list<const char*> keys) {
    std::vector<std::string> paths;
    for (const char* key : keys)
        paths.push_back(prefix + "." + key);
    return paths;
}

// Concatenates the groups in order and keeps duplicates, which would only cause the same path to
// be checked twice. It lets a row combine paths with different parents.
std::vector<std::string> join(std::vector<std::vector<std::string>> groups) {
    std::vector<std::string> all;
    for (auto& group : groups)
        all.insert(all.end(), group.begin(), group.end());
    return all;
}

// Shared by the Search, Recommended and FrequentHotels rows, so a key added here is demanded of
// all three replies. The strings' backing array lives as long as this namespace-level object,
// which is why the list can be passed on to under() at any later time.
const std::initializer_list<const char*> kHotelKeys = {
    "id",   "hotelname", "picture",   "pic153",    "esdname",        "eareaname",    "xingji",   "min_jiage",
    "lng",  "lat",       "baidu_lat", "baidu_lng", "comment_scores", "ecityid",      "cityname", "juli",
    "wifi", "carpark",   "fanxian",   "shortname", "address",        "comment_count"};

// GoogleTest constructs a new fixture for each row, so each row starts its own server and logs in
// anew. That is why several rows can use up the same order, for example by cancelling it or
// commenting on it.
class EndpointTableTest : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        context.client = &client;
        context.server = &server;
        // The server has to be running before this, since the login goes through the client. An
        // empty key counts as a failed login and ends the setup.
        std::tie(context.userid, context.key) = logIn(client, "10012345601", "lirvo1234");
        ASSERT_FALSE(context.key.empty());
        // Chooses the orders from the service's state instead of asking the order endpoints, so a
        // fault in one of those fails its own row and not this setup. Only ids are copied out; no
        // Order pointer outlives the callback.
        server.withState([&](ServiceState& state) {
            // One pass fills all the order fields. The empty() tests keep the first match in the
            // order that ordersOf gives, and later candidates are ignored.
            for (const Order* order : state.ordersOf(context.userid)) {
                bool stayed = order->status == kOrderCheckedOut;
                // One stay must have both a comment and photos, because the comment rows and the
                // photo rows share it. The hotel is taken from the same order so that PhotoWall
                // asks about the place where those photos belong.
                if (stayed && order->comment && !order->photos.empty() && context.commentedOrder.empty()) {
                    context.commentedOrder = order->orderid;
                    context.photoHotel = order->hid;
                }
                if (stayed && !order->comment && context.uncommentedOrder.empty())
                    context.uncommentedOrder = order->orderid;
                // The running order serves the order detail rows as well as both cancel rows.
                if (isOrderRunning(order->status) && context.runningOrder.empty())
                    context.runningOrder = order->orderid;
            }
            return 0;
        });
        for (const auto& hotel : server.catalog().hotels()) {
            if (!server.catalog().comments(hotel.value("id", "")).empty()) {
                context.hotelWithComments = hotel.value("id", "");
                break;
            }
        }
        // These stop a row from sending an empty order id and failing for a reason that has
        // nothing to do with its endpoint. photoHotel has no check of its own: it is filled in the
        // same branch as commentedOrder.
        ASSERT_FALSE(context.commentedOrder.empty());
        ASSERT_FALSE(context.uncommentedOrder.empty());
        ASSERT_FALSE(context.runningOrder.empty());
    }

    // The declaration order matters. The client is built from the server, so the server must come
    // first; destruction runs in reverse, and the client is gone before the server is.
    BookingServer server;
    ServiceClient client{server};
    Context context;
};

TEST_P(EndpointTableTest, AnswersWithTheFieldsTheClientReads) {
    const Row& row = GetParam();
    // Some rows send requests of their own while building their parameters, for instance to
    // register a device or to have a reset code issued. This must therefore be finished before the
    // row's main request goes out.
    Params params = row.params(context);
    Answer answer =
        std::string(row.method) == "GET" ? client.get(row.path, params) : client.post(row.path, params);
    ASSERT_EQ(answer.status, 200) << answer.body;
    // A discarded value is how nlohmann::json marks text that failed to parse. Stopping here keeps
    // the checks below from reporting every key as missing when the reply wasn't JSON at all.
    ASSERT_FALSE(answer.json.is_discarded()) << answer.body;
    if (row.expect == Expect::IsokOne) {
        EXPECT_EQ(answer.isok(), 1) << answer.body;
    }
    // Uses EXPECT so that one run lists all the missing paths of a reply. A JSON null counts as
    // missing, while an empty string, a zero or an empty list counts as present.
    for (const auto& path : row.keys) {
        const auto* value = at(answer.json, path);
        EXPECT_TRUE(value != nullptr && !value->is_null())
            << path << " missing in " << answer.body.substr(0, 600);
    }
}

// Built on the first call and kept for the rest of the run. The parameterized suite and the
// coverage test both read this one table, so a row added here is run and counted as covered at
// once.
const std::vector<Row>& rows() {
    static const std::vector<Row> kRows = {
        // Hotel search and detail.
        { "Search", "GET", "/v20/search.php",
          [](Context&) -> Params { return { { "cityid", "0101" }, { "page", "1" }, { "os", "ios" }, { "agent_id", "182" } }; },
          join({ { "result.total", "result.pages", "result.keyname" }, under("result.hotels[0]", kHotelKeys),
                 { "result.hotels[0].isfull", "result.hotels[0].zhuangxiu" } }) },
        { "Recommended", "GET", "/v20/getRecommendHotelByCityId.php",
          [](Context& c) -> Params {
              // The code is made from the city id alone; the dates, the agent and the os are sent
              // but take no part in it.
              return { { "cityid", "0101" }, { "tm1", "2013-05-01" }, { "tm2", "2013-05-02" }, { "agent_id", "182" },
                       { "os", "ios" }, { "code", c.code({ "0101" }) } };
          },
          under("result[0]", kHotelKeys) },
        { "Rooms", "GET", "/e/json_app.php",
          [](Context&) -> Params {
              // From the 3rd to the 5th is a stay of two nights. The row reads the first room, its
              // first plan and the first entry of several lists inside them, so hotel 1001 must
              // keep a first room with a photo and a first plan with dates and arrival options.
              return { { "hid", "1001" }, { "tm1", "2013-05-03" }, { "tm2", "2013-05-05" }, { "orderfrom", "182" }, { "ver", "20" } };
          },
          join({ under("result.rooms[0]", { "rid", "title", "adsl", "bed", "area", "floor", "status", "notes",
                                            "AvailableAmount", "img[0].spic" }),
                 under("result.rooms[0].plans[0]",
                       { "planid", "planname", "totalprice", "priceCode", "iscard", "cardrule.romms", "carddesc",
                         "jiangjin", "date[0].price", "date[0].date", "description.GaranteeRule", "menshi", "status",
                         "Garantee_Details[0].garantee", "Garantee_Details[0].key", "Garantee_Details[0].value",
                         "Garantee_Details[0].money_rule" }) }) },
        { "HotelComments", "GET", "/v20/getCommentByHotelId.php",
          [](Context& c) -> Params {
              // Takes the hotel from the context because result.list[0] needs at least one
              // comment. The same id goes into the request and into the code.
              return { { "hid", c.hotelWithComments }, { "page", "1" }, { "os", "ios" }, { "code", c.code({ c.hotelWithComments }) } };
          },
          join({ under("result", { "totalPage", "zongfen", "fuwu", "sheshi", "weisheng", "huanjing" }),
                 under("result.list[0]", { "hotelid", "userid", "zongfen", "fuwu", "sheshi", "weisheng", "huanjing",
                                           "username", "time", "content", "pic" }) }) },
        { "HotelPictures", "GET", "/v20/getHotelPic.php",
          [](Context& c) -> Params { return { { "hid", "1001" }, { "os", "ios" }, { "code", c.code({ "1001" }) } }; },
          under("result[0]", { "title", "pic500", "pic160" }) },
        { "Introduction", "GET", "/v20/getHotelInfo.php",
          [](Context& c) -> Params { return { { "hid", "1001" }, { "os", "ios" }, { "code", c.code({ "1001" }) } }; },
          join({ { "result.services", "result.content" },
                 under("result.traffics[0]", { "distance_km", "time_minute", "dayPrice_yuan", "traffic_name" }) }) },
        { "Around", "GET", "/v20/getAround.php",
          [](Context& c) -> Params {
              // The coordinates are kept as text, so the code is computed from exactly the
              // characters that are sent, latitude first. The key is Chinese text passed as it is,
              // without percent-encoding by the row.
              return { { "lat", "39.904200" }, { "lng", "116.407400" }, { "key", "餐饮" }, { "code", c.code({ "39.904200", "116.407400" }) } };
          },
          under("result[0]", { "name", "lat", "lng", "telephone", "distance" }) },
        // Booking.
        { "Book", "POST", "/v20/postBook.php",
          [](Context& c) -> Params {
              // The three ids belong together: room 100101 starts with the hotel's 1001, and plan
              // 1001011 starts with the room's id. Change one and the others have to follow. The
              // code is made from the hotel id only, and the stay is a single night.
              return { { "hid", "1001" }, { "rid", "100101" }, { "pid", "1001011" }, { "tm1", "2030-05-06" },
                       { "tm2", "2030-05-07" }, { "roomNum", "1" }, { "guestname", "李明" }, { "mobile", "10098765400" },
                       { "uid", c.userid }, { "agentid", "182" }, { "unionid", "2.1.1" }, { "latetime", "18:00" },
                       { "os", "ios" }, { "code", c.code({ "1001" }) } };
          },
          under("result", { "order_id", "hotelname", "xinghao", "rooms", "formtime", "orderstatus", "z_price",
                            "Jiangjin", "key", "tm1", "tm2" }) },
        { "UserCards", "GET", "/v20/getUserCards.php",
          [](Context& c) -> Params { return { { "uid", c.userid }, { "key", c.key }, { "os", "ios" }, { "code", c.code({ c.userid }) } }; },
          { "result[0].bank" } },
        { "PassStatus", "POST", "/v20/is_addToPassbook.php",
          [](Context& c) -> Params { return { { "orderid", c.runningOrder } }; }, { "isok", "msg", "result.status" } },
        // Accounts.
        { "Login", "POST", "/v20/userLogin.php",
          [](Context& c) -> Params {
              // Logs in as a different member from the one in SetUp, so the row doesn't touch the
              // account whose key the context holds. The code combines mobile and password, in
              // that order.
              return { { "mobile", "10012345602" }, { "password", "lirvo1235" }, { "code", c.code({ "10012345602", "lirvo1235" }) }, { "os", "ios" } };
          },
          under("result", { "userid", "username", "key", "money", "nickname" }) },
        { "Register", "POST", "/v20/userRegister.php",
          [](Context& c) -> Params {
              // The number has to stay out of the seed users, or this would no longer register a
              // new account. The password is sent twice and both copies must be changed together,
              // as must the one inside the code.
              return { { "mobile", "10055500001" }, { "password", "secret12" }, { "repassword", "secret12" },
                       { "code", c.code({ "10055500001", "secret12" }) }, { "os", "ios" } };
          },
          { "isok", "msg" } },
        { "SendResetCode", "GET", "/v20/sendResetPasswordCode.php",
          [](Context& c) -> Params { return { { "mobile", "10012345603" }, { "os", "ios" }, { "code", c.code({ "10012345603" }) } }; },
          { "isok", "msg" } },
        { "ResetPassword", "POST", "/v20/userResetPassword.php",
          [](Context& c) -> Params {
              // A reset needs a code that was issued before, so the row requests one first and
              // ignores that reply. If the request failed, the row's own check would show it.
              c.client->get("/v20/sendResetPasswordCode.php", { { "mobile", "10012345603" }, { "os", "ios" }, { "code", c.code({ "10012345603" }) } });
              // Reads the issued code from the server object, since no text message arrives in a
              // test. It is used twice below: as verifyCode and as the last of the three fields in
              // the code.
              std::string verify = c.server->resetCodeFor("10012345603");
              return { { "mobile", "10012345603" }, { "password", "newpass1" }, { "repassword", "newpass1" },
                       { "code", c.code({ "10012345603", "newpass1", verify }) }, { "verifyCode", verify }, { "os", "ios" } };
          },
          { "isok", "msg" } },
        { "Guests", "GET", "/v20/userGetCommonGuest.php",
          [](Context& c) -> Params { return { { "userid", c.userid }, { "key", c.key }, { "os", "ios" }, { "code", c.code({ c.userid }) } }; },
          under("result[0]", { "id", "name", "phone" }) },
        { "AddGuest", "POST", "/v20/userAddCommonGuest.php",
          [](Context& c) -> Params {
              // For this call the code covers only the user id; the new guest's name and mobile
              // are sent beside it.
              return { { "userid", c.userid }, { "key", c.key }, { "name", "赵云舒" }, { "os", "ios" },
                       { "code", c.code({ c.userid }) }, { "mobile", "10098765499" } };
          },
          { "isok", "msg" } },
        { "DeleteGuest", "POST", "/v20/userDelCommonGuest.php",
          [](Context& c) -> Params {
              // Guest 300 is named here and in ModifyGuest. Both rows count on that guest
              // belonging to the seed member when their server starts.
              return { { "userid", c.userid }, { "key", c.key }, { "gid", "300" }, { "os", "ios" }, { "code", c.code({ c.userid }) } };
          },
          { "isok", "msg" } },
        { "ModifyGuest", "POST", "/v20/userModifyCommonGuest.php",
          [](Context& c) -> Params {
              // The guest is found by gid; newname and mobile carry the values to store. The row
              // checks only that the call reports success, not that the guest list changed.
              return { { "userid", c.userid }, { "key", c.key }, { "gid", "300" }, { "newname", "李明远" },
                       { "os", "ios" }, { "code", c.code({ c.userid }) }, { "mobile", "10098765401" } };
          },
          { "isok", "msg" } },
        { "FrequentHotels", "GET", "/v20/myPermanenHotels.php",
          [](Context& c) -> Params {
              // Reading result.hotels[0] means that the seed member must have at least one
              // frequent hotel in the data.
              return { { "userid", c.userid }, { "agent_id", "182" }, { "page", "1" }, { "key", c.key }, { "os", "ios" },
                       { "code", c.code({ c.userid }) }, { "pagesize", "10" } };
          },
          join({ { "result.curpage", "result.pages", "result.total" }, under("result.hotels[0]", kHotelKeys) }) },
        { "OrderList", "GET", "/v20/userOrderList.php",
          [](Context& c) -> Params {
              // The list is filtered by status, and result.orders[0] is read, so the seed member
              // needs at least one order that falls under "on".
              return { { "userid", c.userid }, { "key", c.key }, { "os", "ios" }, { "code", c.code({ c.userid }) },
                       { "status", "on" }, { "pagesize", "10" }, { "page", "1" } };
          },
          join({ { "result.curpage", "result.pages", "result.total" },
                 under("result.orders[0]", { "orderid", "hotelname", "orderstatus", "z_price", "fanxian", "rzTm1",
                                             "rzTm2", "pic153", "ecityid" }) }) },
        { "OrderInfo", "GET", "/v20/getOrderinfoById.php",
          [](Context& c) -> Params { return { { "os", "ios" }, { "code", c.code({ c.runningOrder }) }, { "orderid", c.runningOrder } }; },
          under("result", { "orderstatus", "orderId", "orderid", "id", "status", "hotelname", "xinghao", "rooms",
                            "address", "z_price", "fanxian", "uptime", "rzTm1", "rzTm2", "rzname", "rzmobile",
                            "arrivelatetime", "iscard", "lat", "lng", "picture", "pic153", "zhuangxiu" }) },
        { "CancelOrder", "GET", "/v20/CancelOrder.php",
          [](Context& c) -> Params { return { { "orderid", c.runningOrder }, { "key", md5Hex("QZ#" + c.runningOrder) } }; },
          { "isok", "msg", "result.orderstatus" } },
        { "StaysForPhotos", "GET", "/v20/userUpableHotelList.php",
          [](Context& c) -> Params {
              return { { "userid", c.userid }, { "page", "1" }, { "pagesize", "10" }, { "key", c.key }, { "os", "ios" }, { "code", c.code({ c.userid }) } };
          },
          under("result.hotels[0]", { "hotelname", "xinghao", "rztm", "picnums", "orderid" }) },
        // Comments and photos.
        { "MyComments", "GET", "/v20/userCommentList.php",
          [](Context& c) -> Params {
              // Asks for the status "off", and result.lists[0] has to exist, so the seed data must
              // hold at least one entry for that status.
              return { { "userid", c.userid }, { "page", "1" }, { "pagesize", "10" }, { "status", "off" }, { "key", c.key },
                       { "code", c.code({ c.userid }) }, { "os", "ios" } };
          },
          join({ { "result.pages" }, under("result.lists[0]", { "hotelname", "orderid", "jiangjin", "rztm1", "shenhe",
                                                                "time", "yuanyin", "haoping" }) }) },
        { "PostComment", "POST", "/v20/postUserComment.php",
          [](Context& c) -> Params {
              // Needs a stay that has no comment yet. The dates are fixed text and aren't taken
              // from the chosen order. OlderComment uses the same order, which works because the
              // two rows have separate fixtures.
              return { { "userid", c.userid }, { "key", c.key }, { "code", c.code({ c.userid }) }, { "orderid", c.uncommentedOrder },
                       { "tm1", "2013-02-01" }, { "tm2", "2013-02-02" }, { "haoping", "1" }, { "os", "ios" }, { "comefrom", "iphone" },
                       { "price", "5" }, { "facilities", "4" }, { "location", "5" }, { "health", "4" }, { "content", "干净安静，推荐。" } };
          },
          { "isok", "msg" } },
        { "CommentOfOrder", "GET", "/v20/getCommentByOrderid.php",
          [](Context& c) -> Params {
              // Uses the commented stay, so there is a comment whose fields can be read back.
              return { { "userid", c.userid }, { "key", c.key }, { "code", c.code({ c.userid }) }, { "orderid", c.commentedOrder }, { "os", "ios" } };
          },
          under("result", { "hotelname", "facilities", "price", "location", "health", "haoping", "content", "tm1", "tm2" }) },
        { "PhotoHotels", "GET", "/v20/userUpedHotelList.php",
          [](Context& c) -> Params {
              return { { "userid", c.userid }, { "page", "1" }, { "pagesize", "20" }, { "key", c.key }, { "code", c.code({ c.userid }) }, { "os", "ios" } };
          },
          join({ { "result.pages" }, under("result.hotels[0]", { "hid", "hotelname", "nums", "picture", "uptime" }) }) },
        { "PhotoWall", "GET", "/v20/getUpedImageByHotelid.php",
          [](Context& c) -> Params {
              // The path result.orders[0].pics[0] resolves only for a hotel where the member has
              // uploaded photos; SetUp picked the hotel from such a stay.
              return { { "userid", c.userid }, { "hotelid", c.photoHotel }, { "page", "1" }, { "pagesize", "20" },
                       { "key", c.key }, { "code", c.code({ c.userid }) }, { "os", "ios" } };
          },
          join({ { "result.pages" }, under("result.orders[0]", { "orderid", "rztm", "xinghao" }),
                 under("result.orders[0].pics[0]", { "bigpic", "pic", "jiangjin", "shenhe", "type", "yuanyin" }) }) },
        // Cities, keywords and filters.
        { "CityList", "GET", "/v20/getCitylists.php",
          [](Context& c) -> Params { return { { "os", "ios" }, { "code", c.code({}) } }; },
          under("result[0]", { "cname", "ecityid", "abcd", "pinyin", "suoxie" }) },
        { "KeywordCategories", "GET", "/v20/checkByCity.php",
          [](Context& c) -> Params { return { { "ecityid", "0101" }, { "os", "ios" }, { "code", c.code({ "0101" }) } }; },
          join({ under("result.location[0]", { "name", "key", "list[0].id", "list[0].name" }),
                 under("result.hotels[0]", { "name", "key", "list[0].id", "list[0].name" }) }) },
        { "PositionToCity", "GET", "/v20/getAddressByLatLng.php",
          [](Context& c) -> Params {
              // The same coordinates as in the Around row. The code is again made from latitude
              // and longitude as text, in that order.
              return { { "lat", "39.904200" }, { "lng", "116.407400" }, { "os", "ios" }, { "code", c.code({ "39.904200", "116.407400" }) } };
          },
          { "result.name", "result.ecityid" } },
        { "Suggestions", "GET", "/v20/getSuggestKeyOrHotel.php",
          [](Context& c) -> Params {
              // substr counts bytes, not characters. In a name that begins with Chinese text, six
              // bytes of UTF-8 are the first two characters, and a length that isn't a multiple of
              // three would cut one in half. Taking the word from the catalog guarantees that a
              // hotel name contains it, even after the data is regenerated.
              std::string word = c.server->catalog().hotels().front().value("hotelname", "").substr(0, 6);
              return { { "ecityid", "0101" }, { "row", "20" }, { "type", "2" }, { "key", word }, { "os", "ios" }, { "code", c.code({ "0101" }) } };
          },
          under("result[0]", { "id", "name" }) },
        { "BrandCategories", "GET", "/v20/checkPinPaiByCity.php",
          [](Context& c) -> Params { return { { "ecityid", "0101" }, { "code", c.code({ "0101" }) }, { "os", "ios" } }; },
          under("result[0]", { "name", "key" }) },
        { "ChainsOfCategory", "GET", "/v20/getLiansuoByCity.php",
          [](Context& c) -> Params { return { { "ecityid", "0101" }, { "type", "1" }, { "os", "ios" }, { "code", c.code({ "0101", "1" }) } }; },
          under("result[0]", { "id", "name" }) },
        { "AreaKinds", "GET", "/v20/checkSqDibiao.php",
          [](Context& c) -> Params { return { { "cityid", "0101" }, { "os", "ios" }, { "code", c.code({ "0101" }) } }; },
          under("result[0]", { "name", "key" }) },
        { "AreasOfKind", "GET", "/v20/getShaiXuan.php",
          [](Context& c) -> Params { return { { "type", "shangyequ" }, { "cityid", "0101" }, { "os", "ios" }, { "code", c.code({ "0101" }) } }; },
          under("result[0]", { "id", "name" }) },
        { "CrashRecord", "POST", "/v20/app_error_feedback.php",
          [](Context& c) -> Params {
              // The second title holds spaces, an equals sign and angle brackets, which a
              // URL-encoded form has to escape. The code is made from the agent id here, as in the
              // Feedback row, and not from the os.
              return { { "os", "ios" }, { "code", c.code({ "182" }) }, { "agent_id", "182" }, { "title1", "NSRangeException" },
                       { "title2", "<error = index 3 beyond bounds>" }, { "body", "0 CoreFoundation" } };
          },
          { "isok" } },
        // Promotions, apps, feedback, statistics, version.
        { "Activity", "GET", "/v20/AppActivity.php",
          [](Context& c) -> Params { return { { "os", "ios" }, { "code", c.code({ "ios" }) } }; },
          { "result.name", "result.pic", "result.url" } },
        { "Feedback", "POST", "/v20/feedBack.php",
          [](Context& c) -> Params {
              // content and tem_title are already percent-encoded in the value itself, unlike the
              // comment rows, which pass Chinese text as it is. The mobile field is sent with an
              // empty value instead of being left out.
              return { { "content", "%E5%BE%88%E5%A5%BD%20%E7%94%A8" }, { "agent_id", "182" }, { "code", c.code({ "182" }) },
                       { "os", "ios" }, { "soft_version", "v2.1.1" }, { "app_name", "Lirvo" }, { "tem_resol", "640*1136" },
                       { "tem_no", "iPhone5,2" }, { "tem_title", "%E8%8B%B9%E6%9E%9C" }, { "mobile", "" }, { "os_version", "IOS6.1" } };
          },
          { "isok", "msg" } },
        { "AppList", "GET", "/v20/AppList.php",
          [](Context& c) -> Params { return { { "os", "ios" }, { "code", c.code({ "ios" }) } }; },
          under("result[0]", { "app_name", "app_icon", "app_desc", "app_downurl" }) },
        { "About", "GET", "/v20/AppAppos.php",
          [](Context& c) -> Params { return { { "os", "ios" }, { "code", c.code({ "ios" }) } }; }, { "result.version" } },
        { "Activities", "GET", "/v20/AppListActivity.php",
          [](Context& c) -> Params { return { { "os", "ios" }, { "code", c.code({ "ios" }) } }; },
          under("result[0]", { "activity_name", "activity_url", "activity_starttime", "activity_endtime" }) },
        { "Statistics", "POST", "/v20/app_Tongji.php",
          [](Context& c) -> Params {
              // The code is made from the os value, as in the rows for the activity, the app list
              // and the version text. Only isok is checked, since the reply has nothing else that
              // the table asks for.
              return { { "os", "ios" }, { "code", c.code({ "ios" }) }, { "qudao", "182" }, { "imma", "0F0E" }, { "p_version", "2.1.1" },
                       { "pinpai", "Apple" }, { "xinghao", "iPhone5,2" }, { "fenbian", "640x1136" }, { "xitong", "ios" },
                       { "banben", "6.1" }, { "way", "WiFi" }, { "Operators", "WiFi" } };
          },
          { "isok" } },
        { "VersionCheck", "GET", "/v20/AppCheckUpdate.php",
          [](Context&) -> Params { return { { "version", "2.0.0" }, { "os_name", "iphone" } }; },
          under("result", { "isnew", "down_url", "ismustbe", "msg", "ver" }) },
        { "PlainImagePost", "POST", "/v20/uploadImage.php", [](Context&) -> Params { return { { "image", "bytes" } }; }, { "isok" } },
        // Push notifications.
        { "SaveDevice", "POST", "/utf-8/push/save_device.php",
          [](Context&) -> Params { return { { "dev_name", "iPhone5,2" }, { "dev_token", "f00dcafe" } }; },
          { "status", "apitag" }, Expect::Shape },
        { "ClearBadge", "POST", "/utf-8/push/clear_badge.php",
          [](Context& c) -> Params {
              // Registers the device first, so that the token sent below is one the server has
              // seen. Both calls must use the same token; the reply to this one is ignored.
              c.client->post("/utf-8/push/save_device.php", { { "dev_name", "iPhone5,2" }, { "dev_token", "f00dcafe" } });
              return { { "dev_token", "f00dcafe" }, { "apitag", "clearBadgeApi" } };
          },
          { "status", "apitag" }, Expect::Shape },
        // The older interface.
        { "OlderHotelInfo", "GET", "/utf-8/hotelinfo.php", [](Context&) -> Params { return { { "hid", "1001" } }; },
          { "retHeader", "retcode", "reqdata.hotelname" }, Expect::Shape },
        { "OlderImageClasses", "GET", "/utf-8/hotel.room.type.php",
          [](Context&) -> Params { return { { "hotelId", "1001" }, { "md", md5Hex("1001TeroMo.kv") } }; },
          { "data[0]", "imageClassArr[0]" }, Expect::Shape },
        { "OlderClassPictures", "GET", "/utf-8/hotel.picture.xinghao.php",
          [](Context&) -> Params { return { { "hotelId", "1001" } }; },
          under("reqdata[0]", { "imageRoomType", "imageSmall", "imageBig" }), Expect::Shape },
        { "OlderGuestPhotos", "GET", "/utf-8/hotel_upfile.php",
          [](Context& c) -> Params { return { { "hid", c.photoHotel }, { "md", md5Hex(c.photoHotel + "TeroMo.kv") } }; },
          under("reqdata.room_pic[0]", { "type", "title", "content", "xinghao", "nickname", "picurl", "picture", "uptime", "roomid" }),
          Expect::Shape },
        { "OlderOrderById", "GET", "/utf-8/u.myOrderInfo.php",
          [](Context& c) -> Params { return { { "fid", c.runningOrder }, { "key", c.key } }; },
          under("reqdata", { "id", "hotelid", "hotelname", "telphone", "address", "roomid", "xinghao", "rooms", "z_price",
                             "rzname", "rzmobile", "rztm1", "rztm2", "daily_price", "orderstatus", "formid", "jiangjin",
                             "confirmtype", "istel", "yuanyin", "uptime", "isdp", "notes", "uploadpic", "key",
                             "orderstatus_num", "lat", "lng" }),
          Expect::Shape },
        { "OlderMyOrders", "GET", "/utf-8/u.myOrder.php",
          [](Context& c) -> Params { return { { "uid", c.userid }, { "key", c.key }, { "month", "3" }, { "pagesize", "10" } }; },
          { "reqdata[0].id", "reqdata[0].hotelname" }, Expect::Shape },
        { "OlderOrdersByIds", "POST", "/utf-8/u.myOrderByIds.php",
          [](Context& c) -> Params { return { { "orderids", c.runningOrder + "," + c.commentedOrder }, { "key", md5Hex(c.key) } }; },
          { "data[1].id" } },
        { "OlderStaysToComment", "GET", "/utf-8/u.allowCorderList.php",
          [](Context& c) -> Params { return { { "uid", c.userid }, { "key", md5Hex(c.key) }, { "pagesize", "10" }, { "pg", "1" } }; },
          join({ { "retHeader.totalpg" }, under("reqdata[0]", { "hotelid", "hotelname", "roomid", "xinghao", "eid", "orderstatus",
                                                                "jiangjin", "rztm1", "picsum", "upnum", "iscomment" }) }),
          Expect::Shape },
        { "OlderComment", "POST", "/utf-8/u.allowComment.php",
          [](Context& c) -> Params {
              // The older interface gets the MD5 digest of the key where PostComment sends the key
              // itself. The order is the same uncommented stay.
              return { { "uid", c.userid }, { "key", md5Hex(c.key) }, { "orderid", c.uncommentedOrder }, { "tm1", "2013-02-01" },
                       { "tm2", "2013-02-02" }, { "haoping", "1" }, { "facilities", "4" }, { "health", "4" }, { "price", "4" },
                       { "location", "4" }, { "content", "不错" }, { "comefrom", "1" } };
          },
          { "isok", "msg" } },
        { "OlderUploadedPhotos", "GET", "/utf-8/u.uploadPicList.php",
          [](Context& c) -> Params { return { { "uid", c.userid }, { "key", md5Hex("QVertex@" + c.userid) }, { "orderid", c.commentedOrder } }; },
          join({ { "msg" }, under("info[0]", { "sheshi_id", "type", "status", "surl", "burl", "sh", "yuanyin" }) }), Expect::Shape },
        { "OlderLogin", "GET", "/utf-8/u.login.php",
          [](Context&) -> Params { return { { "user", "10012345602" }, { "pass", "lirvo1235" }, { "code", md5Hex("10012345602Vexumlirvo1235") } }; },
          under("userinfo", { "uid", "username", "RealName", "RegTime", "Money", "txMoney", "key", "checked", "MemberLevel", "sex" }),
          Expect::Shape },
        { "OlderRegistration", "GET", "/utf-8/u.reg.php",
          [](Context&) -> Params {
              // "(null)" is sent as ordinary text; it is what Objective-C string formatting prints
              // for nil. The code is a digest over the mobile and the password, so both have to
              // change together with it.
              return { { "u", "182" }, { "m", "(null)" }, { "mobile", "10055500002" }, { "password", "secret12" },
                       { "code", md5Hex("10055500002Vexumsecret12") } };
          },
          { "reginfo.uid", "reginfo.error" }, Expect::Shape },
        { "OlderUserInfo", "GET", "/utf-8/u.info.php", [](Context& c) -> Params { return { { "uid", c.userid }, { "key", c.key } }; },
          { "userinfo.uid", "userinfo.key" }, Expect::Shape },
        { "OlderAddFavourite", "GET", "/utf-8/u.addmyhotel.php",
          [](Context& c) -> Params { return { { "uid", c.userid }, { "hid", "1001" }, { "key", c.key } }; },
          { "isok", "uid", "hid", "note", "error" } },
        { "OlderDeleteFavourite", "GET", "/utf-8/u.delmyhotel.php",
          [](Context& c) -> Params {
              // Adds the favourite first, so that the deletion has something to remove and doesn't
              // depend on what the seed data lists.
              c.client->get("/utf-8/u.addmyhotel.php", { { "uid", c.userid }, { "hid", "1001" }, { "key", c.key } });
              return { { "uid", c.userid }, { "hid", "1001" }, { "key", c.key } };
          },
          { "isok", "error" } },
        { "OlderFavourites", "GET", "/utf-8/u.myhotel.php",
          [](Context& c) -> Params {
              // Reading reqdata[0].id needs a list with an entry, so the row adds one itself
              // before asking for the list.
              c.client->get("/utf-8/u.addmyhotel.php", { { "uid", c.userid }, { "hid", "1001" }, { "key", c.key } });
              return { { "uid", c.userid }, { "key", c.key } };
          },
          { "reqdata[0].id" }, Expect::Shape },
        { "OlderGuests", "GET", "/utf-8/u.myCommonGuest.php", [](Context& c) -> Params { return { { "uid", c.userid }, { "key", c.key } }; },
          { "isok", "msg", "rzr" } },
        { "OlderDeleteGuest", "GET", "/utf-8/u.myCommonGuestDel.php",
          [](Context& c) -> Params { return { { "uid", c.userid }, { "name", "李明" }, { "tel", "" }, { "key", c.key } }; },
          { "isok", "error" } },
        { "OlderAddGuest", "GET", "/utf-8/u.myCommonGuestAdd.php",
          [](Context& c) -> Params { return { { "uid", c.userid }, { "name", "钱多多" }, { "tel", "10098765402" }, { "key", c.key } }; },
          { "isok", "error" } },
        { "OlderSendCode", "GET", "/utf-8/u.sendGetPWDsms.php",
          [](Context&) -> Params { return { { "mobile", "10012345601" }, { "code", md5Hex("Vexum10012345601") } }; }, { "isok", "error" } },
        { "OlderResetPassword", "GET", "/utf-8/u.resetPassword.php",
          [](Context& c) -> Params {
              // The code must be issued before resetCodeFor can return it below. Unlike in
              // ResetPassword, the digest covers the mobile but not the new password, so both
              // calls send the same one. The member is also a different one from that row.
              c.client->get("/utf-8/u.sendGetPWDsms.php", { { "mobile", "10012345604" }, { "code", md5Hex("Vexum10012345604") } });
              return { { "mobile", "10012345604" }, { "code", md5Hex("Vexum10012345604") },
                       { "vcode", c.server->resetCodeFor("10012345604") }, { "newpwd", "another1" } };
          },
          { "isok", "error" } },
        { "OlderCancel", "GET", "/utf-8/a.CancelOrder.php",
          [](Context& c) -> Params { return { { "fid", c.runningOrder }, { "key", md5Hex("QZ#" + c.runningOrder) } }; },
          { "ResultCode", "ResultMessage" }, Expect::Shape },
        { "OlderChangeInfo", "GET", "/utf-8/user.rest.info.php",
          [](Context&) -> Params {
              // The real name is given percent-encoded, so the value that the row hands over
              // consists of plain ASCII characters.
              return { { "mobile", "10012345601" }, { "code", md5Hex("Vexum10012345601") }, { "sex", "1" }, { "realname", "%E6%97%85%E4%BA%BA" } };
          },
          { "isok", "error" } },
        { "OlderChangePassword", "GET", "/utf-8/user.rest.password.php",
          [](Context&) -> Params {
              // Both passwords are sent as digests, and the old one belongs to the password that
              // SetUp logs in with; if the seed password changes, both places have to follow. As a
              // Shape row it demands that isok is present but accepts any value other than null.
              return { { "mobile", "10012345601" }, { "code", md5Hex("Vexum10012345601") }, { "old_password", md5Hex("lirvo1234") },
                       { "newpwd", md5Hex("changed1") } };
          },
          { "isok", "error" }, Expect::Shape },
        { "OlderStayedHotels", "GET", "/utf-8/user.permanent.hotel.php",
          [](Context& c) -> Params { return { { "uid", c.userid }, { "key", c.key } }; }, { "status", "message", "data[0].id" }, Expect::Shape },
        { "OlderDistricts", "GET", "/wireless/v1.0/abcd.e_cbd.php",
          [](Context&) -> Params { return { { "cityId", "0101" }, { "agentId", "182" }, { "agentKey", "k" } }; },
          { "reqdata.letters[0]", "reqdata.districts" }, Expect::Shape },
        { "OlderStations", "GET", "/utf-8/traffic.php", [](Context&) -> Params { return { { "cityid", "0101" } }; },
          under("reqdata[0]", { "classname", "name", "id", "baidu_lat", "baidu_lng" }), Expect::Shape },
        { "GatewayLabels", "GET", "/api/gateway.php",
          [](Context&) -> Params {
              // The gateway has a single path, and the method parameter names the call. The
              // spelling "lable" is part of the request, so it must not be corrected here alone.
              return { { "method", "lable" }, { "cityid", "0101" }, { "agent_id", "182" }, { "agent_md", "m" }, { "classid", "399" } };
          },
          under("reqdata[0]", { "classname", "name", "id", "baidu_lat", "baidu_lng" }), Expect::Shape },
        { "OlderSubwayLines", "GET", "/utf-8/getSubwayLine.php", [](Context&) -> Params { return { { "cityid", "0101" } }; },
          under("reqdata[0]", { "zhuantiid", "title", "cityid", "cityname", "ecityid", "ecityname", "paixu", "typename" }), Expect::Shape },
        { "OlderSubwayStations", "GET", "/utf-8/getSubwayStation.php", [](Context&) -> Params { return { { "lineid", "010101" } }; },
          under("reqdata[0]", { "id", "title", "ditie", "ditietitle", "paixu", "cityid" }), Expect::Shape },
        { "OlderChains", "GET", "/wireless/v1.0/abcd.liansuo.php",
          [](Context&) -> Params { return { { "cityid", "0101" }, { "agent_id", "182" }, { "agent_md", "m" } }; },
          { "reqdata.letters[0]", "reqdata.districts" }, Expect::Shape },
        { "OlderAreas", "GET", "/utf-8/getArea.php", [](Context&) -> Params { return { { "cityId", "0101" } }; },
          under("reqdata[0]", { "areaid", "cityid", "areaname", "hotelNum" }), Expect::Shape },
        { "OlderSuggestions", "GET", "/utf-8/suggestion.php",
          [](Context& c) -> Params {
              // The same six-byte start of the first hotel's name as in Suggestions, with the same
              // need to end between two characters.
              std::string word = c.server->catalog().hotels().front().value("hotelname", "").substr(0, 6);
              return { { "ecityid", "0101" }, { "s", word } };
          },
          under("info[0]", { "type", "value", "id" }), Expect::Shape },
        { "OlderFeedback", "GET", "/v20/feedBack.php",
          [](Context&) -> Params {
              // Shares its path with the Feedback row and differs by HTTP method. The two are
              // separate endpoints with different parameters and replies, which is why the
              // coverage test compares method and path together.
              return { { "u", "182" }, { "m", md5Hex("182.feedback") }, { "lx", "意见建议" }, { "mobile", "" },
                       { "content", "很好用" }, { "email", "" } };
          },
          { "retmsg", "error", "reqdata" }, Expect::Shape },
        { "OlderAppList", "GET", "/utf-8/app.list.php", [](Context&) -> Params { return {}; },
          under("data[0]", { "id", "app_name", "app_desc", "app_icon", "app_downurl" }), Expect::Shape },
        { "RailwayCities", "GET", "/wireless/v1.0/abcd.TrainHotCity.php", [](Context&) -> Params { return {}; },
          { "reqdata.letters[1]", "reqdata.districts" }, Expect::Shape },
        { "TrainsBetween", "GET", "/index.php",
          [](Context& c) -> Params {
              // Takes the first two stops of the first train in their travelling order, so at
              // least that train connects them and TrainBacicInfoList[0] can exist. Swapping them
              // would ask for the opposite direction. The window from 00:00 to 24:00 keeps the
              // time filter from excluding it.
              const auto& stops = c.server->catalog().trains()["trains"][0]["stops"];
              return { { "m", "train.SelectTrainInfoByStartEnd" }, { "startstation", stops[0].value("StationName", "") },
                       { "endstation", stops[1].value("StationName", "") }, { "starttime", "00:00" }, { "endtime", "24:00" },
                       { "traintype", "0" }, { "pageindex", "1" }, { "pagesize", "50" } };
          },
          join({ { "IsError", "ErrorMessage", "CurPageIndex", "AllPageCount", "TrainListCnt" },
                 under("TrainBacicInfoList[0]", { "TrainName", "TrainCode", "Type", "StartStation", "EndStation", "StartTime",
                                                  "EndTime", "CostTime", "CostDays", "Distance", "HardSeat", "SoftSeat",
                                                  "HardSleep", "SoftSleep", "SeatA", "SeatB", "SeatSuper", "GJRW",
                                                  "LowPriceInfo" }) }),
          Expect::Shape },
        { "TrainStops", "GET", "/index.php",
          [](Context& c) -> Params {
              // Another call on /index.php, chosen by the m parameter. The train is the first one
              // of the catalog, so the name follows the data when it is regenerated.
              return { { "m", "train.GetStopTimes" }, { "trainname", c.server->catalog().trains()["trains"][0].value("TrainName", "") } };
          },
          join({ { "IsError", "StopTimeCnt" }, under("StopTimeList[0]", { "TrainName", "TrainCode", "StationNo", "StationName",
                                                                          "ArriveTime", "StartTime", "CostTime", "CostDays",
                                                                          "Distance", "Lat", "Lng" }) }),
          Expect::Shape },
    };
    return kRows;
}

// The name function makes a test appear as
// Endpoints/EndpointTableTest.AnswersWithTheFieldsTheClientReads/Search. With GoogleTest's default
// numbering, inserting a row would shift the names of all the rows after it.
INSTANTIATE_TEST_SUITE_P(Endpoints, EndpointTableTest, ::testing::ValuesIn(rows()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every endpoint the service knows has a row above or a test of its own, so a
// new endpoint cannot go untested.
TEST(EndpointCoverage, EveryEndpointIsInTheTable) {
    BookingServer server;
    ASSERT_TRUE(server.start());
    // Entries have the form "GET /v20/feedBack.php", so one path under two methods counts as two
    // endpoints. Rows that share both method and path, like the two for /index.php, become a
    // single entry: the second call could lose its row without this test noticing.
    std::set<std::string> covered;
    for (const auto& row : rows())
        covered.insert(std::string(row.method) + " " + row.path);
    // Exercised by their own tests: uploads, the wallet pass, pictures and pages.
    for (const char* other : {"POST /v20/postUserImage.php", "POST /utf-8/u.uploadCHotelPics.php",
                              "POST /v20/passBook.php", "GET /interface/hotelpic.php"})
        covered.insert(other);
    // The check runs in one direction, from the server's endpoints to the table. A row for an
    // endpoint that the server doesn't have isn't reported here; it fails in its own test, which
    // expects status 200.
    for (const auto& [method, path] : server.endpoints()) {
        if (method == "ANY")
            continue; // plain web pages, checked in MediaTest
        // The text must match exactly, including upper and lower case, so the key is put together
        // in the same way as the entries above. EXPECT lets one run name every endpoint without a
        // row.
        EXPECT_TRUE(covered.contains(method + " " + path)) << method << " " << path << " has no row";
    }
}

TEST(MediaTest, PicturesAndPages) {
    BookingServer server;
    ASSERT_TRUE(server.start());
    ServiceClient client(server);
    // The s parameter decides the format as well as the size: 500 is expected to give a JPEG, and
    // 153 a PNG.
    Answer large = client.get("/interface/hotelpic.php", {{"id", "h1001"}, {"s", "500"}});
    EXPECT_EQ(large.status, 200);
    EXPECT_EQ(large.contentType, "image/jpeg");
    // A JPEG begins with these three bytes, so the check looks at the data itself and not just at
    // the declared content type.
    EXPECT_EQ(large.body.substr(0, 3), "\xff\xd8\xff");
    Answer small = client.get("/interface/hotelpic.php", {{"id", "h1001"}, {"s", "153"}});
    EXPECT_EQ(small.contentType, "image/png");
    // The eight-byte PNG signature. It contains no zero byte, so comparing with a string literal
    // covers all of it.
    EXPECT_EQ(small.body.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // Asks for the same size as the small picture before it, so a difference in the bytes comes
    // from the picture id and not from another format.
    Answer other = client.get("/interface/hotelpic.php", {{"id", "h1002"}, {"s", "153"}});
    EXPECT_NE(other.body, small.body) << "each picture has its own bytes";
    EXPECT_EQ(client.get("/interface/hotelpic.php", {{"id", "missing_1"}}).status, 404);
    // An id that looks like a file path has to be answered like any unknown picture, with 404 and
    // not with the contents of a file.
    EXPECT_EQ(client.get("/interface/hotelpic.php", {{"id", "../etc/passwd"}}).status, 404);
    Answer page = client.get("/helper/index.php", {});
    EXPECT_EQ(page.status, 200);
    // Searches the raw UTF-8 bytes of the page, so the heading must be in the page as text and not
    // as HTML character references.
    EXPECT_NE(page.body.find("帮助中心"), std::string::npos);
    // Only the status is checked for this page; its content may change freely.
    EXPECT_EQ(client.get("/topic/index_bak.php", {{"os", "1"}}).status, 200);
}

} // namespace
} // namespace booking::test
