#include "MemberServiceTestSupport.h"

#include "core/Settings.h"
#include "foundation/encoding/UrlEncoding.h"
#include "foundation/json/Json.h"
#include "service/MyLirvoObject.h"

namespace lirvo::testing {
namespace {

using core::Value;
using Params = std::vector<std::pair<std::string, std::string>>;

const char* const kMasked = "***";

// Signs nobody in by itself. Tests that need real data call signIn(); those with canned replies
// get by with a made-up key.
class MyLirvoServiceTest : public MemberServiceTest {
protected:
    // The open alerts with the title "提示", by message.
    static std::vector<std::string> promptMessages() {
        // The alerts are only read here and not cleared, so a second call in the same test returns
        // the earlier prompts again.
        std::vector<std::string> messages;
        for (const auto& alert : ui::test::alerts()) {
            if (alert.title == MyLirvoService::kFailureAlertTitle) {
                // A mismatch fails the calling test, but the message is still collected and its
                // count stays right.
                EXPECT_EQ(alert.buttons, std::vector<std::string>{"确定"});
                messages.push_back(alert.message);
            }
        }
        return messages;
    }
};

// ---------------------------------------------------------------------------
// Requests
// ---------------------------------------------------------------------------

TEST_F(MyLirvoServiceTest, EachCallIsSentWithItsParametersInOrderAndItsCode) {
    Value member = signIn();
    const std::string userid = member["userid"].description();
    // The rows' calls run later, in the loop, and hold this helper and `member` by reference, so
    // both have to outlive the table. Each use copies the member, which keeps one row's extras out
    // of the next.
    auto with = [&](std::initializer_list<std::pair<std::string, Value>> extra) {
        Value dic = member.mutableCopy();
        for (const auto& [name, value] : extra)
            dic.set(name, value);
        return dic;
    };
    // Calls made for a member carry a code from the userid. The reset code request takes the
    // mobile for it and the order details take the order id.
    const std::string userCode = Constants::requestCode({userid});

    // The state is checked twice for each row: as the service's own state after the call and as
    // the number in the delegate's log line.
    struct Case {
        unsigned state;
        std::function<void(MyLirvoService&)> call;
        std::string method;
        std::string path;
        Params params; // as the stand-in logged them (secrets masked), in order
    };
    // The names are compared in order, so a row lists its parameters exactly as they are sent.
    // That order differs between calls: the login has code before os, the guest calls have os
    // before code.
    const std::vector<Case> cases = {
        {MyLirvoService::kUserLogin,
         [](MyLirvoService& s) {
             // For the login, the registration and the password reset the log masks the code as
             // well, so these rows show that a code was sent but not which one.
             s.userLogin(dict({{"mobile", "10012345603"}, {"password", "lirvo1236"}}));
         },
         "POST",
         "/v20/userLogin.php",
         {{"mobile", "10012345603"}, {"password", kMasked}, {"code", kMasked}, {"os", "ios"}}},
        {MyLirvoService::kUserRegister,
         [](MyLirvoService& s) {
             s.userRegister(
                 dict({{"mobile", "10030000001"}, {"password", "secret99"}, {"repassword", "secret99"}}),
                 heardBy(s));
         },
         "POST",
         "/v20/userRegister.php",
         {{"mobile", "10030000001"},
          {"password", kMasked},
          {"repassword", kMasked},
          {"code", kMasked},
          {"os", "ios"}}},
        {MyLirvoService::kSendResetPasswordCode,
         [](MyLirvoService& s) {
             s.sendResetPasswordCode(dict({{"mobile", "10012345604"}}), heardBy(s));
         },
         "GET",
         "/v20/sendResetPasswordCode.php",
         {{"mobile", "10012345604"}, {"os", "ios"}, {"code", Constants::requestCode({"10012345604"})}}},
        {MyLirvoService::kUserResetPassword,
         [](MyLirvoService& s) {
             // Two codes go out here: `code`, which the service adds to the request, and
             // `verifyCode`, which the caller passes on from the phone message.
             s.userResetPassword(dict({{"mobile", "10012345604"},
                                       {"password", "newpass1"},
                                       {"repassword", "newpass1"},
                                       {"verifyCode", "000000"}}),
                                 heardBy(s));
         },
         "POST",
         "/v20/userResetPassword.php",
         {{"mobile", "10012345604"},
          {"password", kMasked},
          {"repassword", kMasked},
          {"code", kMasked},
          {"verifyCode", kMasked},
          {"os", "ios"}}},
        {MyLirvoService::kUserGetCommonGuest,
         [&](MyLirvoService& s) { s.userGetCommonGuest(member); },
         "GET",
         "/v20/userGetCommonGuest.php",
         {{"userid", userid}, {"key", kMasked}, {"os", "ios"}, {"code", userCode}}},
        {MyLirvoService::kUserAddCommonGuest,
         [&](MyLirvoService& s) {
             s.userAddCommonGuest(with({{"name", "林小雨"}, {"mobile", "10020000002"}}), heardBy(s));
         },
         "POST",
         "/v20/userAddCommonGuest.php",
         {{"userid", userid},
          {"key", kMasked},
          {"name", "林小雨"},
          {"os", "ios"},
          {"code", userCode},
          {"mobile", "10020000002"}}},
        {MyLirvoService::kUserDelCommonGuest,
         [&](MyLirvoService& s) {
             // The id is just a text to be sent; none of the checks asks whether the member has
             // such a guest.
             s.userDelCommonGuest(with({{"gid", "777"}}), heardBy(s));
         },
         "POST",
         "/v20/userDelCommonGuest.php",
         {{"userid", userid}, {"key", kMasked}, {"gid", "777"}, {"os", "ios"}, {"code", userCode}}},
        {MyLirvoService::kUserModifyCommonGuest,
         [&](MyLirvoService& s) {
             // A changed name goes out as `newname`, while adding a guest sends it as `name`.
             s.userModifyCommonGuest(with({{"gid", "777"}, {"newname", "林小雨"}, {"mobile", "10020000003"}}),
                                     heardBy(s));
         },
         "POST",
         "/v20/userModifyCommonGuest.php",
         {{"userid", userid},
          {"key", kMasked},
          {"gid", "777"},
          {"newname", "林小雨"},
          {"os", "ios"},
          {"code", userCode},
          {"mobile", "10020000003"}}},
        {MyLirvoService::kMyPermanenHotels,
         [&](MyLirvoService& s) {
             // The caller gives no agent_id, so the service fills in "182". The next row gives
             // "200", and that is sent in its place.
             s.myPermanenHotels(with({{"page", 1}, {"pagesize", "10"}}));
         },
         "GET",
         "/v20/myPermanenHotels.php",
         {{"userid", userid},
          {"agent_id", "182"},
          {"page", "1"},
          {"key", kMasked},
          {"os", "ios"},
          {"code", userCode},
          {"pagesize", "10"}}},
        {MyLirvoService::kMyPermanenHotels,
         [&](MyLirvoService& s) {
             s.myPermanenHotels(with({{"agent_id", "200"}, {"page", 2}, {"pagesize", "10"}}));
         },
         "GET",
         "/v20/myPermanenHotels.php",
         {{"userid", userid},
          {"agent_id", "200"},
          {"page", "2"},
          {"key", kMasked},
          {"os", "ios"},
          {"code", userCode},
          {"pagesize", "10"}}},
        {MyLirvoService::kUserOrderList,
         [&](MyLirvoService& s) {
             // The status picks the list: "on" for running orders, "off" for finished ones.
             s.userOrderList(with({{"status", "on"}, {"pagesize", "10"}, {"page", 1}}));
         },
         "GET",
         "/v20/userOrderList.php",
         {{"userid", userid},
          {"key", kMasked},
          {"os", "ios"},
          {"code", userCode},
          {"status", "on"},
          {"pagesize", "10"},
          {"page", "1"}}},
        {MyLirvoService::kGetOrderinfoById,
         [](MyLirvoService& s) {
             // Neither userid nor login key is sent: the order id and a code made from it are
             // enough for this call.
             s.getOrderinfoById(dict({{"orderid", "13030100012"}}));
         },
         "GET",
         "/v20/getOrderinfoById.php",
         {{"os", "ios"}, {"code", Constants::requestCode({"13030100012"})}, {"orderid", "13030100012"}}},
        {MyLirvoService::kCancelOrder,
         [](MyLirvoService& s) {
             // The only row without os and code. Its `key` is not the member's login key but a
             // digest made from the order id, which the next test works out.
             s.CancelOrder(dict({{"orderid", "13030100013"}}), heardBy(s));
         },
         "GET",
         "/v20/CancelOrder.php",
         {{"orderid", "13030100013"}, {"key", kMasked}}},
        {MyLirvoService::kUserUpableHotelList,
         [&](MyLirvoService& s) {
             // Here pagesize follows page directly, while myPermanenHotels sends it last, after
             // the code.
             s.userUpableHotelList(with({{"page", 1}, {"pagesize", "10"}}));
         },
         "GET",
         "/v20/userUpableHotelList.php",
         {{"userid", userid},
          {"page", "1"},
          {"pagesize", "10"},
          {"key", kMasked},
          {"os", "ios"},
          {"code", userCode}}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " state " + std::to_string(c.state));
        // A new service for each row, so the state checked below cannot be left over from the row
        // before.
        auto service = make<MyLirvoService>();
        ASSERT_TRUE(finish([&] { c.call(*service); }));
        EXPECT_EQ(service->myLirvoServiceState(), c.state);
        // Calls report their end in different words, as the comment service's "finished 15 state
        // 0" and "ended 15 done state 1" show. answered() brings the last line into one form that
        // fits all rows.
        EXPECT_EQ(answered(log->back()), "answered 13 state " + std::to_string(c.state));

        booking::LoggedRequest sent = lastRequest(c.path);
        EXPECT_EQ(sent.method, c.method);
        std::vector<std::string> names;
        std::string rawQuery;
        for (const auto& [name, value] : c.params) {
            names.push_back(name);
            // The log masks a secret after the query arrived, without encoding the mask.
            rawQuery += (rawQuery.empty() ? "" : "&") + name + "=" +
                        (value == kMasked ? value : encoding::URLEncodedString(value));
            // The logged values are already decoded, so the table can hold 林小雨 as it is; only the
            // raw query needs the encoded form.
            EXPECT_EQ(sent.params().value(name), value) << name;
        }
        // Catches a parameter too many or in the wrong place, which the lookup by name in the loop
        // would miss.
        EXPECT_EQ(sent.paramNames(), names);
        // A GET carries its parameters in the URL, so its whole query can be compared. A POST has
        // them in the body, where the content type says how to read them.
        if (c.method == "GET")
            EXPECT_EQ(sent.rawQuery, rawQuery);
        else
            EXPECT_EQ(sent.contentType, "application/x-www-form-urlencoded; charset=utf-8");
        // This is the HTTP status and not the verdict in the body: the table is about the request,
        // and a row passes whether the call was accepted or refused.
        EXPECT_EQ(sent.status, 200);
    }
}

TEST_F(MyLirvoServiceTest, TheCancelKeyIsTheDigestOfThePrefixAndTheOrderIdFromTheSettings) {
    const std::string orderId = "13030100012";
    // For this order the digest is taken of "QZ#13030100012", prefix and id with nothing in
    // between.
    EXPECT_EQ(Constants::cancelKey(orderId), pythonMd5("QZ#" + orderId));

    // The stand-in takes the key: the order is cancelled. The call carries
    // no code and no os, and nothing of the member.
    auto service = make<MyLirvoService>();
    ASSERT_TRUE(finish([&] { service->CancelOrder(dict({{"orderid", orderId}}), heardBy(*service)); }));
    ASSERT_TRUE(service->request() && service->request()->url());
    EXPECT_EQ(service->request()->url()->query(),
              "orderid=" + orderId + "&key=" + pythonMd5("QZ#" + orderId));
    EXPECT_EQ(service->CancelOrder()["isok"].intValue(), 1);
    EXPECT_EQ(service->CancelOrder()["result"]["orderstatus"].description(), "已取消");

    // Another prefix in the settings signs with it; a service that still
    // expects the shipped prefix refuses the key.
    core::Settings::setOverride(Constants::kCancelKeyPrefixKey, Value("QZ!"));
    const std::string other = "13030100013";
    ASSERT_TRUE(finish([&] { service->CancelOrder(dict({{"orderid", other}}), heardBy(*service)); }));
    // The same service object signs with the new prefix at once, so the setting is looked up for
    // each call and not just when the service is made.
    EXPECT_EQ(service->request()->url()->query(), "orderid=" + other + "&key=" + pythonMd5("QZ!" + other));
    // The refusal also removes the reply kept for the first order; a caller cannot mistake that
    // one for the answer to this call.
    EXPECT_TRUE(service->CancelOrder().isNull());
    EXPECT_EQ(promptMessages().size(), 1u);
    EXPECT_EQ(server.withState([&](booking::ServiceState& state) { return state.order(other)->status; }),
              booking::kOrderConfirmed);
}

// ---------------------------------------------------------------------------
// Replies
// ---------------------------------------------------------------------------

TEST_F(MyLirvoServiceTest, AFailedLoginGivesNilAndThePromptWithTheRepliesMessage) {
    auto service = make<MyLirvoService>();
    ASSERT_TRUE(finish([&] {
        service->userLogin(dict({{"mobile", std::string(kMobile)}, {"password", "wrong-pass"}}));
    }));

    EXPECT_TRUE(service->loginDictionary().isNull());
    EXPECT_EQ(promptMessages(), std::vector<std::string>{"手机号或密码错误"});
    // The whole log can be compared because this test has signed nobody in before. A refused login
    // still counts as "finished": the exchange itself went through.
    EXPECT_EQ(*log, (EventLog{"started 13", "finished 13 state 0"}));
    EXPECT_FALSE(MyLirvoObject::sharedMyLirvoObject()->loginBool());

    // The right password: the whole reply is kept, and no alert is added.
    ASSERT_TRUE(finish([&] {
        service->userLogin(dict({{"mobile", std::string(kMobile)}, {"password", kPassword}}));
    }));
    const Value& reply = service->loginDictionary();
    EXPECT_EQ(reply["isok"].intValue(), 1);
    EXPECT_EQ(reply["msg"].description(), "登录成功");
    // Read as text, so the check does not depend on whether the reply gives the id as a number or
    // a string.
    EXPECT_EQ(reply["result"]["userid"].description(), kUserId);
    EXPECT_EQ(reply["result"]["key"].description(), server.loginKeyFor(kMobile));
    // Still the one prompt from the refused login, since the alerts were not cleared in between.
    EXPECT_EQ(promptMessages().size(), 1u);
}

// Only an isok with the integer value 0 is a refusal: 0, "0" and 0.0 drop the reply and show its
// msg. With 1, "1", 2, null or no isok at all the reply is kept. The comment service differs here
// and turns down a reply without isok.
TEST_F(MyLirvoServiceTest, IsokIsReadAsAnIntegerAndAMissingOneCountsAsSuccess) {
    struct Case {
        std::string body;
        bool kept;
        // Unset means that no prompt appears, which is not the same as an empty one: {"isok":0}
        // has no msg and still opens a prompt, with an empty text.
        std::optional<std::string> prompt;
    };
    const std::vector<Case> cases = {
        {R"({"isok":0,"msg":"手机号或密码错误"})", false, "手机号或密码错误"},
        {R"({"isok":"0","msg":"请稍后再试"})", false, "请稍后再试"},
        {R"({"isok":0.0,"msg":"零"})", false, "零"},
        {R"({"isok":0})", false, ""},
        {R"({"isok":1,"msg":"登录成功","result":{"userid":"5001"}})", true, std::nullopt},
        {R"({"isok":"1","msg":"ok"})", true, std::nullopt},
        {R"({"isok":2,"msg":"other"})", true, std::nullopt},
        {R"({"msg":"no verdict","result":{"userid":"5001"}})", true, std::nullopt},
        {R"({"isok":null,"msg":"null verdict"})", true, std::nullopt},
        // Not a reply object: nothing to keep and no message to show.
        {"<html>502 Bad Gateway</html>", false, std::nullopt},
        {"[1,2]", false, std::nullopt},
    };
    // One service for all rows, so the order matters: the two bodies that are no reply object come
    // after kept replies and have to clear them.
    auto service = make<MyLirvoService>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        server.replaceReply("/v20/userLogin.php", c.body, 1);
        const std::size_t promptsBefore = promptMessages().size();
        ASSERT_TRUE(finish([&] { service->userLogin(dict({{"mobile", "1"}, {"password", "2"}})); }));
        EXPECT_EQ(log->back(), "finished 13 state 0");
        if (c.kept) {
            // The expected value is the whole body parsed on its own, so msg and isok must be kept
            // along with the result.
            EXPECT_EQ(service->loginDictionary(), json::JSONValue(c.body));
        } else {
            EXPECT_TRUE(service->loginDictionary().isNull());
        }
        std::vector<std::string> prompts = promptMessages();
        if (c.prompt) {
            ASSERT_EQ(prompts.size(), promptsBefore + 1);
            EXPECT_EQ(prompts.back(), *c.prompt);
        } else {
            EXPECT_EQ(prompts.size(), promptsBefore);
        }
    }
}

// Runs each call twice on the same service: a good reply first, which must leave a result, then a
// refusal, which must clear it. Without the first half, a result that was never filled would pass
// as emptied.
TEST_F(MyLirvoServiceTest, AFailedReplyEmptiesTheResultOfItsCallAndOnlyTheAccountCallsTellTheUser) {
    // The replies are canned, so a made-up key will do, and the parameters a call would otherwise
    // need are simply left out.
    const Value member = dict({{"userid", kUserId}, {"key", "k"}});
    struct Case {
        std::string path;
        std::function<void(MyLirvoService&)> call;
        // Reads the result that belongs to the row's call. The lambdas have to return `auto&`:
        // with a plain `auto` they would return a copy, and the reference handed out by the
        // std::function would dangle.
        std::function<const Value&(const MyLirvoService&)> result;
        // False for the guest list, myPermanenHotels, the order list and the order details, which
        // fail silently. userUpableHotelList is a list as well, yet it does prompt.
        bool prompt;
    };
    const std::vector<Case> cases = {{"/v20/userLogin.php", [&](auto& s) { s.userLogin(member); },
                                      [](auto& s) -> auto& {return s.loginDictionary();
}
, true
} // namespace
, {"/v20/userRegister.php", [&](auto& s) { s.userRegister(member, heardBy(s)); },
   [](auto& s) -> auto& {return s.registernDictionary();
} // namespace lirvo::testing
, true
}
, {"/v20/sendResetPasswordCode.php", [&](auto& s) { s.sendResetPasswordCode(member, heardBy(s)); },
   [](auto& s) -> auto& {return s.sendResetPasswordCode();
}
, true
}
, {"/v20/userResetPassword.php", [&](auto& s) { s.userResetPassword(member, heardBy(s)); },
   [](auto& s) -> auto& {return s.userResetPassword();
}
, true
}
, {"/v20/userGetCommonGuest.php", [&](auto& s) { s.userGetCommonGuest(member); },
   [](auto& s) -> auto& {return s.userGetCommonGuestArray();
}
, false
}
, {"/v20/userAddCommonGuest.php", [&](auto& s) { s.userAddCommonGuest(member, heardBy(s)); },
   [](auto& s) -> auto& {return s.userAddCommonGuest();
}
, true
}
, {"/v20/userDelCommonGuest.php", [&](auto& s) { s.userDelCommonGuest(member, heardBy(s)); },
   [](auto& s) -> auto& {return s.userDelCommonGuest();
}
, true
}
, {"/v20/userModifyCommonGuest.php", [&](auto& s) { s.userModifyCommonGuest(member, heardBy(s)); },
   [](auto& s) -> auto& {return s.userModifyCommonGuest();
}
, true
}
, {"/v20/myPermanenHotels.php", [&](auto& s) { s.myPermanenHotels(member); },
   [](auto& s) -> auto& {return s.myPermanenHotelsArray();
}
, false
}
, {"/v20/userOrderList.php", [&](auto& s) { s.userOrderList(member); },
   [](auto& s) -> auto& {return s.userOrderList();
}
, false
}
, {"/v20/getOrderinfoById.php", [&](auto& s) { s.getOrderinfoById(member); },
   [](auto& s) -> auto& {return s.getOrderinfoById();
}
, false
}
, {"/v20/CancelOrder.php", [&](auto& s) { s.CancelOrder(member, heardBy(s)); },
   [](auto& s) -> auto& {return s.CancelOrder();
}
, true
}
, {"/v20/userUpableHotelList.php", [&](auto& s) { s.userUpableHotelList(member); },
   [](auto& s) -> auto& {return s.userUpableHotelList();
}
, true
}
,
}
;
// One reply serves all calls but the guest list: it has both hotels and orders, and page 1 of 1 is
// not taken for a page past the end.
const std::string succeeded =
    R"({"isok":1,"msg":"ok","result":{"curpage":1,"pages":1,"total":1,"hotels":[{"id":"1001"}],"orders":[{"orderid":"1"}]}})";
const std::string failedReply = R"({"isok":0,"msg":"服务繁忙"})";
// The guests' "result" is their list: any other kind is no answer (tested with the guest list).
const std::string guestsSucceeded = R"({"isok":1,"msg":"ok","result":[{"id":"300"}]})";

for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto service = make<MyLirvoService>();
    server.replaceReply(
        c.path, std::string(c.path) == "/v20/userGetCommonGuest.php" ? guestsSucceeded : succeeded, 1);
    ASSERT_TRUE(finish([&] { c.call(*service); }));
    ASSERT_FALSE(c.result(*service).isNull());

    // Counted after the good reply, so the difference below belongs to the refusal alone.
    const std::size_t promptsBefore = promptMessages().size();
    server.replaceReply(c.path, failedReply, 1);
    ASSERT_TRUE(finish([&] { c.call(*service); }));
    EXPECT_TRUE(c.result(*service).isNull());
    // Tests only the start of the line, because the state behind it differs from row to row.
    EXPECT_EQ(answered(log->back()).rfind("answered 13", 0), 0u) << log->back();
    // A silent call must add no prompt at all, so the count is checked for those rows too.
    EXPECT_EQ(promptMessages().size(), promptsBefore + (c.prompt ? 1 : 0));
    if (c.prompt) {
        EXPECT_EQ(promptMessages().back(), "服务繁忙");
    }
}
}

// A page is past the end when curpage is greater than pages and total is not 0. Page 3 of 2 gives
// null with a total of 15 but an empty list with a total of 0, so a caller can tell "no further
// page" from "nothing there".
TEST_F(MyLirvoServiceTest, APagePastTheEndIsNilUnlessTheListIsEmpty) {
    struct Case {
        int curpage;
        int pages;
        int total;
        bool nil;
    };
    const std::vector<Case> cases = {
        {1, 2, 15, false}, {2, 2, 15, false}, {3, 2, 15, true},
        {1, 0, 0, false},  {3, 2, 0, false},  {1, 1, 0, false},
    };
    auto service = make<MyLirvoService>();
    const Value member = dict({{"userid", kUserId}, {"key", "k"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "page " << c.curpage << " of " << c.pages << ", total " << c.total);
        // Numbers as texts, as a PHP service may send them: read as integers.
        const std::string result = R"({"curpage":")" + std::to_string(c.curpage) + R"(","pages":)" +
                                   std::to_string(c.pages) + R"(,"total":")" + std::to_string(c.total) +
                                   R"(","hotels":[],"orders":[]})";
        // The first row becomes
        // {"isok":1,"result":{"curpage":"1","pages":2,"total":"15","hotels":[],"orders":[]}}, with
        // texts and a plain number side by side. Both calls get this body, and each looks at its
        // own list in it.
        const std::string body = R"({"isok":1,"result":)" + result + "}";

        server.replaceReply("/v20/userOrderList.php", body, 1);
        ASSERT_TRUE(finish([&] { service->userOrderList(member); }));
        if (c.nil) {
            EXPECT_TRUE(service->userOrderList().isNull());
        } else {
            // The order list keeps the whole result with its page numbers, whereas the hotels
            // further down keep only their array.
            EXPECT_EQ(service->userOrderList(), json::JSONValue(result));
        }

        server.replaceReply("/v20/myPermanenHotels.php", body, 1);
        ASSERT_TRUE(finish([&] { service->myPermanenHotels(member); }));
        if (c.nil) {
            EXPECT_TRUE(service->myPermanenHotelsArray().isNull());
        } else {
            EXPECT_TRUE(service->myPermanenHotelsArray().isArray());
            EXPECT_TRUE(service->myPermanenHotelsArray().empty());
        }
    }
}

TEST_F(MyLirvoServiceTest, TheMembersOrdersAndHotelsComePageByPageFromTheService) {
    Value member = signIn();
    auto service = make<MyLirvoService>();
    auto page = [&](const char* status, int number) {
        Value dic = member.mutableCopy();
        dic.set("status", status);
        dic.set("pagesize", "10");
        dic.set("page", number);
        // EXPECT and not ASSERT, because ASSERT leaves with a plain return and this lambda has to
        // return a value.
        EXPECT_TRUE(finish([&] { service->userOrderList(dic); }));
        return service->userOrderList();
    };
    // Eleven finished orders: ten, then one, then nothing more.
    Value first = page("off", 1);
    EXPECT_EQ(first["orders"].size(), 10u);
    EXPECT_EQ(first["pages"].intValue(), 2);
    EXPECT_EQ(first["total"].intValue(), 11);
    EXPECT_EQ(page("off", 2)["orders"].size(), 1u);
    EXPECT_TRUE(page("off", 3).isNull());
    // Thirteen running orders: a full first page, with the keys the list screen reads.
    Value running = page("on", 1);
    // An assert, since the loop below reads the first order and needs one to be there.
    ASSERT_EQ(running["orders"].size(), 10u);
    EXPECT_EQ(running["total"].intValue(), 13);
    for (const char* key :
         {"orderid", "hotelname", "orderstatus", "z_price", "fanxian", "rzTm1", "rzTm2", "pic153", "ecityid"})
        EXPECT_TRUE(running["orders"].at(0).contains(key)) << key;

    // Serves both hotel calls below, which take the same page parameters.
    Value hotels = member.mutableCopy();
    hotels.set("page", 1);
    hotels.set("pagesize", "10");
    ASSERT_TRUE(finish([&] { service->myPermanenHotels(hotels); }));
    ASSERT_TRUE(service->myPermanenHotelsArray().isArray());
    EXPECT_FALSE(service->myPermanenHotelsArray().empty());
    for (const char* key : {"id", "hotelname", "shortname", "address", "pic153", "min_jiage", "lat", "lng"})
        EXPECT_TRUE(service->myPermanenHotelsArray().at(0).contains(key)) << key;

    ASSERT_TRUE(finish([&] { service->userUpableHotelList(hotels); }));
    // This call keeps the whole reply, so the hotels are found under result, while
    // myPermanenHotelsArray() is already the list. The reference points into the service's result
    // and is read before another call can replace it.
    const Value& stays = service->userUpableHotelList()["result"]["hotels"];
    ASSERT_FALSE(stays.empty());
    EXPECT_FALSE(stays.at(0)["hotelname"].description().empty());
    EXPECT_TRUE(stays.at(0).contains("xinghao"));
}

} // namespace
} // namespace lirvo::testing
