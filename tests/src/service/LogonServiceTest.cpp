/*
 * Exercises LogonService, the client side of the older account interface, from both ends: the
 * addresses it builds and the values it holds after a reply. Most cases go through finish(), which
 * runs one call to its end and turns the outcome into a short text to compare. One service object
 * serves a whole test, and its lists and texts outlive a call, so the rows of some tables depend
 * on what earlier rows left behind. Expected signatures come from the digest constants, and a few
 * checks tie these back to the client's own signing functions.
 */
#include "ServiceCallTest.h"

#include "core/Log.h"
#include "service/LogonService.h"

namespace lirvo::testing {
namespace {

using core::Value;

// Digests of the older account interface, worked out apart from the client
// (python3's hashlib.md5 over the UTF-8 text), so that a slip in the client's
// signing and the same slip in the stand-in cannot agree by accident.
struct DigestVector {
    // The plain text is kept beside its digest so that the digest can be worked out again; it also
    // appears in failure messages.
    const char* text;
    const char* md5;
};
// Login and registration sign the mobile number, a fixed word and the password, joined in that
// order without separators.
constexpr DigestVector kLoginCode{"10012345601Vexumlirvo1234", "c91a9ef072211173f76009b8404a6be8"};
constexpr DigestVector kRegisterCode{"10012345699Vexumsecret99", "0c81490efe82bd33ecef4a0d0b7297b0"};
// A call that signs no password turns the order round: the fixed word first, then the number. The
// member code below has the same form.
constexpr DigestVector kResetCode{"Vexum10012345604", "b2198e2de7cc7c61668c97e1c53c1a53"};
constexpr DigestVector kMemberCode{"Vexum10012345601", "aa56ea1fa73cba33e93bbe6c799c1808"};
// Passwords are digested on their own, without number or fixed word, so equal passwords give equal
// digests for every member.
constexpr DigestVector kOldPassword{"lirvo1234", "79eb260725045ec1af319e81348e3c7c"};
constexpr DigestVector kNewPassword{"lirvo9999", "52092733b8c7e9b5b9d86c148118ca1f"};
// A cancellation signs a fixed prefix followed by the order number; no member and no password
// enter into it.
constexpr DigestVector kCancelKey{"QZ#13030100012", "f92b5c1e71bc510cb4b21767bcef5b2c"};
// Missing fields sign as empty texts.
constexpr DigestVector kLoginCodeWithoutFields{"Vexum", "d5bb77ea64de650eeeb2209931f28ae2"};
constexpr DigestVector kCancelKeyWithoutOrder{"QZ#", "80bdcf60afc986235eb0eb2aff3e50cb"};

const char* const kMobile = "10012345601";
const char* const kPassword = "lirvo1234";
const char* const kUserId = "5001";
const char* const kRunningOrder = "13030100012";

// Each test gets its own LogonService, and whatever one call leaves on it is there for the next
// call of the same test.
class LogonServiceTest : public ServiceCallTest {
protected:
    std::shared_ptr<LogonService> service = make<LogonService>();

    // The member's current login key, after a login of the stand-in's own.
    std::string logIn(const std::string& mobile = kMobile) {
        return server.withState(
            [&](booking::ServiceState& state) { return state.logIn(*state.userByMobile(mobile)); });
    }
    // How the call's answer was heard, as "answered 3 state S": a read's "finished", a change's
    // outcome of whatever kind ("ended 3 done state S"). These cases look at the wire and the texts
    // a reply leaves; the outcomes of changes have their own table.
    std::string finish(const std::function<void()>& call) { return answered(run(call)); }
    // The address the client built for the call in flight or last made, as
    // sent (the stand-in's log masks passwords and keys).
    std::string sentAddress() const {
        // Empty while the service has no request or the request has no address, so a comparison
        // fails instead of a null pointer being followed.
        return service->request() && service->request()->url() ? service->request()->url()->absoluteString()
                                                               : std::string();
    }
    // The text finish() gives for a call that was answered in this state. Reads and changes share
    // it, so one table can hold both.
    static std::string finished(unsigned state) { return "answered 3 state " + std::to_string(state); }
};

// ---------------------------------------------------------------------------
// Requests
// ---------------------------------------------------------------------------

TEST_F(LogonServiceTest, EveryCallAsksItsPathWithItsParametersInOrder) {
    const std::string key = logIn();
    struct Case {
        const char* what;
        unsigned state;
        std::function<void(LogonService&)> call;
        std::string path;
        std::string query; // as the stand-in logged it: passwords and keys masked
    };
    const Value member = Value::dictionary({{"uid", kUserId}, {"key", key}});
    // Adds parameters to a copy, so that the hid of one row does not turn up in the dictionaries
    // of the others.
    auto with = [&](std::initializer_list<std::pair<std::string, Value>> more) {
        Value dic = member.mutableCopy();
        for (const auto& [name, value] : more)
            dic.set(name, value);
        return dic;
    };
    // Queries are compared as whole texts, so the order of parameters counts, and it is the call's
    // order rather than the dictionary's: member holds uid and key, hid is added last, yet the
    // query reads uid, hid, key.
    const std::vector<Case> cases = {
        {"login", LogonService::kLoginState,
         [](LogonService& s) {
             s.loginByuser(Value::dictionary({{"user", kMobile}, {"pass", kPassword}}));
         },
         "/utf-8/u.login.php", std::string("user=10012345601&pass=***&code=") + kLoginCode.md5},
        {"registration", LogonService::kRegisterState,
         [](LogonService& s) {
             // The dictionary brings only the number and the password; u and m in the expected
             // query are added by the client itself.
             s.registerBymobile(Value::dictionary({{"mobile", "10012345699"}, {"password", "secret99"}}),
                                heardBy(s));
         },
         "/utf-8/u.reg.php",
         std::string("u=182&m=(null)&mobile=10012345699&password=***&code=") + kRegisterCode.md5},
        {"details", LogonService::kUserInfoState, [&](LogonService& s) { s.getUserInfoByuserId(member); },
         "/utf-8/u.info.php", "uid=5001&key=***"},
        {"add a favourite", LogonService::kAddMyHotelState,
         [&](LogonService& s) {
             s.addMyHotelByuserid(with({{"hid", "1001"}}), heardBy(s));
         },
         "/utf-8/u.addmyhotel.php", "uid=5001&hid=1001&key=***"},
        {"favourites", LogonService::kMyHotelState, [&](LogonService& s) { s.getMyHotelByUserId(member); },
         "/utf-8/u.myhotel.php", "uid=5001&key=***"},
        {"delete a favourite", LogonService::kDeleteMyHotelState,
         [&](LogonService& s) {
             s.deleteMyHotelByuserid(with({{"hid", "1001"}}), heardBy(s));
         },
         "/utf-8/u.delmyhotel.php", "uid=5001&hid=1001&key=***"},
        {"guests", LogonService::kCommonGuestState,
         [&](LogonService& s) { s.getCommonGuestByUserId(member); }, "/utf-8/u.myCommonGuest.php",
         "uid=5001&key=***"},
        {"add a guest", LogonService::kAddCommonGuestState,
         [&](LogonService& s) {
             // The name has a space on purpose: it must go out as %20, not as a plus sign, with
             // the Chinese characters as percent-escaped UTF-8 bytes.
             s.addCommonGuestBydic(with({{"name", "林 小雨"}, {"tel", "10098765499"}}), heardBy(s));
         },
         "/utf-8/u.myCommonGuestAdd.php",
         "uid=5001&name=%E6%9E%97%20%E5%B0%8F%E9%9B%A8&tel=10098765499&key=***"},
        {"delete a guest", LogonService::kDeleteCommonGuestState,
         [&](LogonService& s) {
             s.deteleCommonGuestByUserId(Value(kUserId), Value("王芳"), Value("10098765401"), Value(key),
                                         heardBy(s));
         },
         "/utf-8/u.myCommonGuestDel.php", "uid=5001&name=%E7%8E%8B%E8%8A%B3&tel=10098765401&key=***"},
        {"a reset code", LogonService::kGetCodeState,
         [](LogonService& s) {
             s.getCodeByphone(Value::dictionary({{"mobile", "10012345604"}}), heardBy(s));
         },
         "/utf-8/u.sendGetPWDsms.php", std::string("mobile=10012345604&code=") + kResetCode.md5},
        {"cancel an order", LogonService::kCancelOrderState,
         [](LogonService& s) {
             // No uid or login key is passed: the key sent with a cancellation is the digest made
             // from the order number.
             s.cancelOrderByorderId(Value::dictionary({{"fid", kRunningOrder}}), heardBy(s));
         },
         "/utf-8/a.CancelOrder.php", "fid=13030100012&key=***"},
        {"change the details", LogonService::kChangeInfoState,
         [](LogonService& s) {
             // The arguments are number, name, sex and e-mail, while the query has the number and
             // its code, then e-mail, sex and name. The @ of the address is sent as it is.
             s.changeMyLirvoInfo(Value(kMobile), Value("林小猫"), Value("1"), Value("cat@example.com"),
                                 heardBy(s));
         },
         "/utf-8/user.rest.info.php",
         std::string("mobile=10012345601&code=") + kMemberCode.md5 +
             "&email=cat@example.com&sex=1&realname=%E6%9E%97%E5%B0%8F%E7%8C%AB"},
        {"change the password", LogonService::kChangePasswordState,
         [](LogonService& s) {
             // The new password comes before the old one here, while the query names the old one
             // first. Mixing them up would not show in this table, as both are masked; the next
             // test compares their digests.
             s.changePassWordBy(Value(kMobile), Value("lirvo9999"), Value(kPassword), heardBy(s));
         },
         "/utf-8/user.rest.password.php",
         std::string("mobile=10012345601&code=") + kMemberCode.md5 + "&old_password=***&newpwd=***"},
        {"stayed-in hotels", LogonService::kLivedHotelState,
         [&](LogonService& s) { s.getLivedHotelByUserId(Value(kUserId), Value(key)); },
         "/utf-8/user.permanent.hotel.php", "uid=5001&key=***"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(finish([&] { c.call(*service); }), finished(c.state)) << c.what;
        // Each path stands in one row only, so a count of one shows that the call was sent once
        // and that no other row touched its path. It is an ASSERT because the next line needs a
        // logged request.
        ASSERT_EQ(server.requestCount(c.path), 1u) << c.what;
        booking::LoggedRequest sent = lastRequest(c.path);
        EXPECT_EQ(sent.method, "GET") << c.what;
        EXPECT_EQ(sent.rawQuery, c.query) << c.what;
        // The state is still readable after the call has ended, and it must name the call that was
        // made last.
        EXPECT_EQ(service->logonServiceState(), c.state) << c.what;
    }
    EXPECT_TRUE(alertMessages().empty());
}

TEST_F(LogonServiceTest, PasswordDigestsAndKeysAreTheAccountInterfacesOwn) {
    // The stand-in's log masks them; the address the client sent carries them.
    EXPECT_EQ(finish([&] {
                  service->changePassWordBy(Value(kMobile), Value("lirvo9999"), Value(kPassword),
                                            heardBy(*service));
              }),
              finished(LogonService::kChangePasswordState));
    // Looks for both parameters as one piece of text, which fixes their order and ties each digest
    // to its own name.
    EXPECT_NE(
        sentAddress().find(std::string("&old_password=") + kOldPassword.md5 + "&newpwd=" + kNewPassword.md5),
        std::string::npos)
        << sentAddress();
    // The stand-in recognised the old password's digest: it only turns the
    // change itself down (see the reset instead).
    EXPECT_EQ(service->changePW_isok(), Value("0"));
    EXPECT_EQ(service->changePW_error(), Value("请通过找回密码设置新密码"));

    EXPECT_EQ(
        finish([&] {
            service->cancelOrderByorderId(Value::dictionary({{"fid", kRunningOrder}}), heardBy(*service));
        }),
        finished(LogonService::kCancelOrderState));
    EXPECT_NE(sentAddress().find(std::string("fid=13030100012&key=") + kCancelKey.md5), std::string::npos)
        << sentAddress();
    // Zero means success here, the opposite of the isok fields: a refused cancellation answers 1.
    EXPECT_EQ(service->cancel_ResultCode(), Value("0"));
    EXPECT_EQ(service->cancel_ResultMessage(), Value("订单已取消"));
    EXPECT_TRUE(server.withState([](booking::ServiceState& state) {
        return state.order(kRunningOrder)->status == booking::kOrderCancelled;
    }));

    // The vectors themselves against the client's own signing rules.
    EXPECT_EQ(Constants::accountCode("10012345601", "lirvo1234"), kLoginCode.md5) << kLoginCode.text;
    EXPECT_EQ(Constants::accountCode("10012345699", "secret99"), kRegisterCode.md5) << kRegisterCode.text;
    // With the number alone, accountCode() signs in the other order, the fixed word before the
    // number.
    EXPECT_EQ(Constants::accountCode("10012345604"), kResetCode.md5) << kResetCode.text;
    EXPECT_EQ(Constants::cancelKey(kRunningOrder), kCancelKey.md5) << kCancelKey.text;
}

// Tells three treatments of a missing value apart: the parameter is left out, it is sent as the
// text (null), or it is signed as an empty text. A login without fields sends nothing but a code,
// whereas a guest without a telephone sends tel=(null).
TEST_F(LogonServiceTest, MissingValuesAreLeftOutOrSentAsNullAsEachCallHasThem) {
    struct Case {
        const char* what;
        std::function<void(LogonService&)> call;
        std::string path;
        std::string address; // the query the client built (unmasked)
    };
    const Value none = Value::dictionary();
    const std::vector<Case> cases = {
        {"a login without anything: only the code, over empty fields",
         [&](LogonService& s) { s.loginByuser(none); }, "/utf-8/u.login.php",
         std::string("?code=") + kLoginCodeWithoutFields.md5},
        {"the fixed registration fields go out anyway",
         [&](LogonService& s) { s.registerBymobile(none, heardBy(s)); }, "/utf-8/u.reg.php",
         std::string("?u=182&m=(null)&code=") + kLoginCodeWithoutFields.md5},
        {"present-only parameters",
         [&](LogonService& s) {
             // The number 1001 goes out as its plain text, and the absent uid and key leave no
             // trace in the query.
             s.addMyHotelByuserid(Value::dictionary({{"hid", 1001}}), heardBy(s));
         },
         "/utf-8/u.addmyhotel.php", "?hid=1001"},
        {"a guest without telephone",
         [&](LogonService& s) {
             // Unlike the favourite above, this call names all its parameters, so whatever the
             // dictionary lacks appears as (null).
             s.addCommonGuestBydic(Value::dictionary({{"name", "李明"}}), heardBy(s));
         },
         "/utf-8/u.myCommonGuestAdd.php", "?uid=(null)&name=%E6%9D%8E%E6%98%8E&tel=(null)&key=(null)"},
        {"a guest deleted by nothing",
         [&](LogonService& s) {
             s.deteleCommonGuestByUserId(Value(), Value(), Value(), Value(), heardBy(s));
         },
         "/utf-8/u.myCommonGuestDel.php", "?uid=(null)&name=(null)&tel=(null)&key=(null)"},
        {"a reset without code and password",
         [&](LogonService& s) {
             // Only the number is signed, so the code is complete even though vcode and newpwd are
             // missing and left out.
             s.sendmobile(Value::dictionary({{"mobile", "10012345604"}}), heardBy(s));
         },
         "/utf-8/u.resetPassword.php", std::string("?mobile=10012345604&code=") + kResetCode.md5},
        {"a cancellation without order", [&](LogonService& s) { s.cancelOrderByorderId(none, heardBy(s)); },
         "/utf-8/a.CancelOrder.php", std::string("?key=") + kCancelKeyWithoutOrder.md5},
        {"an e-mail of one space is no e-mail",
         [&](LogonService& s) {
             // The numeric 0 for the sex is a value, not a gap, and goes out as sex=0, while the
             // e-mail parameter disappears altogether.
             s.changeMyLirvoInfo(Value(kMobile), Value("晚风"), Value(0), Value(" "), heardBy(s));
         },
         "/utf-8/user.rest.info.php",
         std::string("?mobile=10012345601&code=") + kMemberCode.md5 + "&sex=0&realname=%E6%99%9A%E9%A3%8E"},
        {"a missing e-mail goes out as null",
         [&](LogonService& s) { s.changeMyLirvoInfo(Value(kMobile), Value(), Value(), Value(), heardBy(s)); },
         "/utf-8/user.rest.info.php",
         std::string("?mobile=10012345601&code=") + kMemberCode.md5 +
             "&email=(null)&sex=(null)&realname=(null)"},
        {"empty passwords have no digest",
         [&](LogonService& s) { s.changePassWordBy(Value(kMobile), Value(""), Value(), heardBy(s)); },
         "/utf-8/user.rest.password.php",
         std::string("?mobile=10012345601&code=") + kMemberCode.md5 + "&old_password=(null)&newpwd=(null)"},
        {"stayed-in hotels of nobody", [&](LogonService& s) { s.getLivedHotelByUserId(Value(), Value()); },
         "/utf-8/user.permanent.hotel.php", "?uid=(null)&key=(null)"},
    };
    // rfind() starting at 0 returns 0 only when the text begins with "answered 3", so this is a
    // prefix test that leaves the state open; the address is what matters here.
    for (const Case& c : cases) {
        // The stand-in turns most of these down; the call still finishes.
        EXPECT_EQ(finish([&] { c.call(*service); }).rfind("answered 3", 0), 0u) << c.what;
        EXPECT_EQ(sentAddress(), server.baseAddress() + c.path + c.address) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Replies from the stand-in
// ---------------------------------------------------------------------------

TEST_F(LogonServiceTest, AMemberLogsInSeesDetailsAndResetsThePasswordByTextMessage) {
    auto members = service->userArr(); // a screen keeps the list
    EXPECT_EQ(finish([&] {
                  service->loginByuser(Value::dictionary({{"user", kMobile}, {"pass", kPassword}}));
              }),
              finished(LogonService::kLoginState));
    ASSERT_EQ(members->size(), 1u);
    // Copied out of the list, because later logins fill that list anew while this member's key is
    // still needed for the calls below.
    const MyLirvoItem member = *(*members)[0];
    EXPECT_EQ(member.uid, Value(kUserId));
    EXPECT_EQ(member.username, Value(kMobile));
    EXPECT_EQ(member.RealName, Value("旅行的猫"));
    EXPECT_EQ(member.Money, Value("120"));
    EXPECT_EQ(member.key, Value(server.loginKeyFor(kMobile)));
    // The e-mail is an empty text while the error below is null. A reader of these fields has to
    // expect both forms.
    EXPECT_EQ(member.email, Value(""));
    EXPECT_TRUE(member.error.isNull());

    const Value signedIn = Value::dictionary({{"uid", kUserId}, {"key", member.key}});
    EXPECT_EQ(finish([&] { service->getUserInfoByuserId(signedIn); }),
              finished(LogonService::kUserInfoState));
    ASSERT_EQ(service->lirvoInfo()->size(), 1u);
    EXPECT_EQ((*service->lirvoInfo())[0]->RealName, Value("旅行的猫"));
    EXPECT_EQ(members->size(), 1u) << "the details have a list of their own";

    EXPECT_EQ(finish([&] {
                  // With a single space for the e-mail the request carries no e-mail parameter at
                  // all; name and sex still go out.
                  service->changeMyLirvoInfo(Value(kMobile), Value("林小猫"), Value("1"), Value(" "),
                                             heardBy(*service));
              }),
              finished(LogonService::kChangeInfoState));
    EXPECT_EQ(service->changeInfo_isok(), Value("1"));
    EXPECT_EQ(finish([&] { service->getUserInfoByuserId(signedIn); }),
              finished(LogonService::kUserInfoState));
    EXPECT_EQ((*service->lirvoInfo())[0]->RealName, Value("林小猫"));

    // A new password through a code sent by text message.
    const Value phone = Value::dictionary({{"mobile", kMobile}});
    EXPECT_EQ(finish([&] { service->getCodeByphone(phone, heardBy(*service)); }),
              finished(LogonService::kGetCodeState));
    EXPECT_EQ(service->getCode_isok(), Value("1"));
    const std::string code = server.resetCodeFor(kMobile);
    ASSERT_FALSE(code.empty());
    EXPECT_EQ(finish([&] {
                  service->sendmobile(
                      Value::dictionary({{"mobile", kMobile}, {"vcode", code}, {"newpwd", "lirvo9999"}}),
                      heardBy(*service));
              }),
              finished(LogonService::kNewPasswordState));
    // The verification code shows in the log while the new password is masked. The signature
    // covers the number alone, so it equals the member code.
    EXPECT_EQ(lastRequest("/utf-8/u.resetPassword.php").rawQuery,
              std::string("mobile=10012345601&code=") + kMemberCode.md5 + "&vcode=" + code + "&newpwd=***");
    EXPECT_EQ(service->sendPW_isok(), Value("1"));
    EXPECT_EQ(service->sendPW_error(), Value(""));
    // Logging in with the new password shows that the reset took effect, which the reply's isok
    // alone would not.
    EXPECT_EQ(finish([&] {
                  service->loginByuser(Value::dictionary({{"user", kMobile}, {"pass", "lirvo9999"}}));
              }),
              finished(LogonService::kLoginState));
    // Read through the list taken before the first login: it was refilled in place, with one
    // member and not two. A screen may therefore hold on to it across logins.
    ASSERT_EQ(members->size(), 1u);
    EXPECT_EQ((*members)[0]->uid, Value(kUserId));

    // A new member.
    EXPECT_EQ(finish([&] {
                  service->registerBymobile(
                      Value::dictionary({{"mobile", "10012345699"}, {"password", "secret99"}}),
                      heardBy(*service));
              }),
              finished(LogonService::kRegisterState));
    EXPECT_EQ(service->register_error(), Value(""));
    EXPECT_TRUE(server.withState(
        [](booking::ServiceState& state) { return state.userByMobile("10012345699") != nullptr; }));
}

TEST_F(LogonServiceTest, FavouritesAndFrequentGuestsOfTheOlderInterface) {
    const std::string key = logIn();
    const Value member = Value::dictionary({{"uid", kUserId}, {"key", key}});
    const Value hotel = Value::dictionary({{"uid", kUserId}, {"hid", "1006"}, {"key", key}});

    // Fetched once and read again after later calls, so the checks also show that the service goes
    // on using this same list.
    auto hotels = service->myhotelArr();
    EXPECT_EQ(finish([&] { service->addMyHotelByuserid(hotel, heardBy(*service)); }),
              finished(LogonService::kAddMyHotelState));
    ASSERT_EQ(hotels->size(), 1u);
    // A copy, since the next call empties the list.
    const MyHotelItem added = *(*hotels)[0];
    EXPECT_EQ(added.addhotel_isok, Value("1"));
    EXPECT_EQ(added.addhotel_uid, Value(kUserId));
    EXPECT_EQ(added.addhotel_hid, Value("1006"));
    EXPECT_EQ(added.addhotel_note, Value("收藏成功"));
    EXPECT_EQ(added.addhotel_error, Value(""));
    EXPECT_TRUE(server.withState([](booking::ServiceState& state) {
        // Compares the whole list, so the hotel must have been stored once and no other favourite
        // may be there.
        return state.userById(kUserId)->favouriteHotels == std::vector<std::string>{"1006"};
    }));

    // The list's entries are not kept: the list only empties.
    EXPECT_EQ(finish([&] { service->getMyHotelByUserId(member); }), finished(LogonService::kMyHotelState));
    EXPECT_TRUE(hotels->empty());

    EXPECT_EQ(finish([&] { service->deleteMyHotelByuserid(hotel, heardBy(*service)); }),
              finished(LogonService::kDeleteMyHotelState));
    EXPECT_EQ(service->delHotel_isok(), Value("1"));
    // The same deletion again: this time it is refused, yet the call still ends as answered, and
    // only isok and the error text tell the difference.
    EXPECT_EQ(finish([&] { service->deleteMyHotelByuserid(hotel, heardBy(*service)); }),
              finished(LogonService::kDeleteMyHotelState));
    EXPECT_EQ(service->delHotel_isok(), Value("0"));
    EXPECT_EQ(service->delHotel_error(), Value("未收藏该酒店"));

    auto guests = service->nameArray();
    // Reads through the handle taken before any guest was fetched, so it shows whether the service
    // refills the list the screen already has.
    auto names = [&] {
        std::vector<std::string> list;
        for (const Value& guest : guests.items())
            list.push_back(guest["name"].asString() + "/" + guest["phone"].asString());
        return list;
    };
    EXPECT_EQ(finish([&] { service->getCommonGuestByUserId(member); }),
              finished(LogonService::kCommonGuestState));
    EXPECT_EQ(service->commonGuset_isok(), Value("1"));
    EXPECT_EQ(names(), (std::vector<std::string>{"李明/10098765400", "王芳/10098765401"}));

    EXPECT_EQ(finish([&] {
                  service->addCommonGuestBydic(
                      Value::dictionary(
                          {{"uid", kUserId}, {"name", "林 小雨"}, {"tel", "10098765499"}, {"key", key}}),
                      heardBy(*service));
              }),
              finished(LogonService::kAddCommonGuestState));
    EXPECT_EQ(service->addCommon_isok(), Value("1"));
    EXPECT_EQ(finish([&] {
                  service->deteleCommonGuestByUserId(Value(kUserId), Value("王芳"), Value("10098765401"),
                                                     Value(key), heardBy(*service));
              }),
              finished(LogonService::kDeleteCommonGuestState));
    EXPECT_EQ(service->deleteCommon_isok(), Value("1"));
    EXPECT_EQ(finish([&] { service->getCommonGuestByUserId(member); }),
              finished(LogonService::kCommonGuestState));
    // The deleted guest is gone, the added one stands last, and the space in that name has
    // survived being sent and read back.
    EXPECT_EQ(names(), (std::vector<std::string>{"李明/10098765400", "林 小雨/10098765499"}));

    EXPECT_EQ(finish([&] { service->getLivedHotelByUserId(Value(kUserId), Value(key)); }),
              finished(LogonService::kLivedHotelState));
    EXPECT_EQ(service->livedHotel_isok(), Value("1"));
    EXPECT_EQ(service->livedHotel_error(), Value(""));
}

TEST_F(LogonServiceTest, ARefusedCallFinishesWithItsTextsAndNoAlert) {
    struct Case {
        const char* what;
        unsigned state;
        std::function<void(LogonService&)> call;
        // Fetches the two values to compare with isok and error below. Login and details answers
        // have no isok, so their missing uid takes its place; a registration has neither and gives
        // a null.
        std::function<std::pair<Value, Value>(const LogonService&)> texts;
        Value isok, error;
    };
    const std::vector<Case> cases = {
        {"a wrong password", LogonService::kLoginState,
         [](LogonService& s) {
             s.loginByuser(Value::dictionary({{"user", kMobile}, {"pass", "wrong1"}}));
         },
         [](const LogonService& s) {
             // A refused login still puts one item into the list, with the error text but without
             // a uid. A list that is not empty is therefore no proof of a login.
             const MyLirvoItem& member = *s.userArr()->at(0);
             return std::pair{member.uid, member.error};
         },
         Value(), "用户名或密码错误"},
        {"a registered number", LogonService::kRegisterState,
         [](LogonService& s) {
             s.registerBymobile(Value::dictionary({{"mobile", kMobile}, {"password", "secret99"}}),
                                heardBy(s));
         },
         [](const LogonService& s) {
             // Only the error can be read back for a registration, so the first half of the pair
             // is a null that matches the row's empty Value.
             return std::pair{Value(), s.register_error()};
         },
         Value(), "该手机号已注册"},
        {"details with a stale key", LogonService::kUserInfoState,
         [](LogonService& s) {
             s.getUserInfoByuserId(Value::dictionary({{"uid", kUserId}, {"key", "stale"}}));
         },
         [](const LogonService& s) {
             const MyLirvoItem& member = *s.lirvoInfo()->at(0);
             return std::pair{member.uid, member.error};
         },
         Value(), "登录已失效，请重新登录"},
        {"a favourite with a stale key", LogonService::kAddMyHotelState,
         [](LogonService& s) {
             // The hotel and the member are valid, so the key is the only reason for the refusal.
             s.addMyHotelByuserid(Value::dictionary({{"uid", kUserId}, {"hid", "1001"}, {"key", "stale"}}),
                                  heardBy(s));
         },
         [](const LogonService& s) {
             const MyHotelItem& answer = *s.myhotelArr()->at(0);
             return std::pair{answer.addhotel_isok, answer.addhotel_error};
         },
         "0", "登录已失效，请重新登录"},
        {"guests with a stale key", LogonService::kCommonGuestState,
         [](LogonService& s) {
             s.getCommonGuestByUserId(Value::dictionary({{"uid", kUserId}, {"key", "stale"}}));
         },
         [](const LogonService& s) {
             return std::pair{s.commonGuset_isok(), s.commonGuset_error()};
         },
         "0", "登录已失效，请重新登录"},
        {"a code for an unknown number", LogonService::kGetCodeState,
         [](LogonService& s) {
             s.getCodeByphone(Value::dictionary({{"mobile", "10012345690"}}), heardBy(s));
         },
         [](const LogonService& s) {
             return std::pair{s.getCode_isok(), s.getCode_error()};
         },
         "0", "该手机号未注册"},
        {"a wrong verification code", LogonService::kNewPasswordState,
         [](LogonService& s) {
             s.sendmobile(
                 Value::dictionary({{"mobile", kMobile}, {"vcode", "000000"}, {"newpwd", "lirvo9999"}}),
                 heardBy(s));
         },
         [](const LogonService& s) {
             return std::pair{s.sendPW_isok(), s.sendPW_error()};
         },
         "0", "验证码错误"},
        {"a finished order", LogonService::kCancelOrderState,
         [](LogonService& s) {
             // An order that is already finished. Its refusal is ResultCode 1, where a cancelled
             // order gives 0.
             s.cancelOrderByorderId(Value::dictionary({{"fid", "13030100001"}}), heardBy(s));
         },
         [](const LogonService& s) {
             return std::pair{s.cancel_ResultCode(), s.cancel_ResultMessage()};
         },
         "1", "该订单当前状态不能取消"},
        {"a wrong old password", LogonService::kChangePasswordState,
         [](LogonService& s) {
             s.changePassWordBy(Value(kMobile), Value("lirvo9999"), Value("lirvo0000"), heardBy(s));
         },
         [](const LogonService& s) {
             return std::pair{s.changePW_isok(), s.changePW_error()};
         },
         "0", "原密码错误"},
        {"stayed-in hotels with a stale key", LogonService::kLivedHotelState,
         [](LogonService& s) { s.getLivedHotelByUserId(Value(kUserId), Value("stale")); },
         [](const LogonService& s) {
             return std::pair{s.livedHotel_isok(), s.livedHotel_error()};
         },
         "0", "登录已失效，请重新登录"},
    };
    // Gives the member a current key, so "stale" is refused for differing from an existing key,
    // not because nobody has logged in.
    logIn();
    for (const Case& c : cases) {
        EXPECT_EQ(finish([&] { c.call(*service); }), finished(c.state)) << c.what;
        auto [isok, error] = c.texts(*service);
        EXPECT_EQ(isok, c.isok) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
    // Refusals reach the screen only as texts on the service. An alert belongs to a failed
    // connection, as the next test shows.
    EXPECT_TRUE(ui::test::alerts().empty());
}

TEST_F(LogonServiceTest, ADroppedConnectionIsAFailureWithTheConnectionAlert) {
    server.dropConnection("/utf-8/u.login.php");
    EXPECT_EQ(finish([&] {
                  service->loginByuser(Value::dictionary({{"user", kMobile}, {"pass", kPassword}}));
              }),
              "failed 3");
    // Nothing was answered, so no item is made, unlike a refused login, which leaves one with an
    // error.
    EXPECT_TRUE(service->userArr()->empty());
    // The message is put together from a start, the booking hotline and an end, and must have been
    // shown exactly once.
    EXPECT_EQ(alertMessages(), std::vector<std::string>{
                                   std::string(ServiceBase::kConnectionFailedMessageStart) +
                                   Constants::bookingHotline() + ServiceBase::kConnectionFailedMessageEnd});
}

// ---------------------------------------------------------------------------
// Reading replies
// ---------------------------------------------------------------------------

TEST_F(LogonServiceTest, MemberRecordsKeepTextsAndOnlyStringErrorsAndAddresses) {
    struct Case {
        const char* reply;
        std::size_t members;
        Value uid, money, error, email;
    };
    // Numbers become texts for uid and Money, so 5001 reads "5001" and 12.5 reads "12.5", while an
    // error of 404 or an e-mail in an array becomes null. An empty userinfo object still makes one
    // member. The three replies without such an object make none, and as a member is left from the
    // row before them, they also show that the list is cleared.
    const std::vector<Case> cases = {
        {R"({"userinfo":{"uid":5001,"Money":12.5,"error":"","Email":"a@b.c"}})", 1, "5001", "12.5", "",
         "a@b.c"},
        {R"({"userinfo":{"uid":"5001","error":404,"Email":["a@b.c"]}})", 1, "5001", Value(), Value(),
         Value()},
        {R"({"userinfo":{}})", 1, Value(), Value(), Value(), Value()},
        {R"({"reginfo":{"uid":"5001"}})", 0, {}, {}, {}, {}},
        {R"({"userinfo":"none"})", 0, {}, {}, {}, {}},
        {"not json", 0, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        nextReply("/utf-8/u.login.php", c.reply);
        EXPECT_EQ(finish([&] {
                      service->loginByuser(Value::dictionary({{"user", kMobile}}));
                  }),
                  finished(LogonService::kLoginState))
            << c.reply;
        ASSERT_EQ(service->userArr()->size(), c.members) << c.reply;
        // The list is empty in these rows, so there is no item to compare.
        if (c.members == 0)
            continue;
        const MyLirvoItem& member = *service->userArr()->at(0);
        EXPECT_EQ(member.uid, c.uid) << c.reply;
        EXPECT_EQ(member.Money, c.money) << c.reply;
        EXPECT_EQ(member.error, c.error) << c.reply;
        EXPECT_EQ(member.email, c.email) << c.reply;
    }

    // The registration's error is kept only when it is a string.
    const char* const kRegister = "/utf-8/u.reg.php";
    // The number does not matter, as each answer is scripted.
    auto registration = [&] {
        service->registerBymobile(Value::dictionary({{"mobile", "1"}}), heardBy(*service));
    };
    nextReply(kRegister, R"({"reginfo":{"error":"请输入正确的手机号码"}})");
    finish(registration);
    EXPECT_EQ(service->register_error(), Value("请输入正确的手机号码"));
    // None of these four replies holds a string error, so the text of the first reply has to
    // survive each of them. register_error() may thus stem from an earlier registration than the
    // last one.
    for (const char* reply : {R"({"reginfo":{"error":1}})", R"({"reginfo":"x"})", "{}", "not json"}) {
        nextReply(kRegister, reply);
        finish(registration);
        EXPECT_EQ(service->register_error(), Value("请输入正确的手机号码")) << reply;
    }
}

TEST_F(LogonServiceTest, TheGuestListIsSplitIntoNamesAndTelephones) {
    const char* const kGuests = "/utf-8/u.myCommonGuest.php";
    auto guests = service->nameArray(); // a screen keeps the list
    struct Case {
        const char* reply;
        std::vector<std::string> guests; // name/phone, in order
        Value isok, error;
    };
    // The rows build on each other. The first fills the list; an empty, missing or numeric rzr
    // leaves these two guests in place, while isok and error follow each new reply. Entries are
    // parted at {^} and each entry at its hyphens, of which the first two pieces are kept:
    // Anne-Marie-10098765421 gives Anne and Marie, and the telephone is lost.
    const std::vector<Case> cases = {
        {R"({"isok":"1","msg":"","rzr":"李明-10098765400{^}王芳-10098765401"})",
         {"李明/10098765400", "王芳/10098765401"},
         "1",
         ""},
        {R"({"isok":1,"msg":"ok","rzr":""})", {"李明/10098765400", "王芳/10098765401"}, "1", "ok"},
        {R"({"isok":0,"msg":"登录已失效"})", {"李明/10098765400", "王芳/10098765401"}, "0", "登录已失效"},
        {R"({"isok":1,"rzr":123})", {"李明/10098765400", "王芳/10098765401"}, "1", Value()},
        // A guest written without "-" keeps the name; a trailing separator adds no guest;
        // a name with a "-" of its own loses the rest, as the list is written.
        {R"({"isok":1,"rzr":"赵磊{^}Anne-Marie-10098765421{^}"})", {"赵磊/", "Anne/Marie"}, "1", Value()},
        {"not json", {"赵磊/", "Anne/Marie"}, Value(), Value()},
    };
    for (const Case& c : cases) {
        nextReply(kGuests, c.reply);
        // The scripted reply is used whatever is asked, so the empty dictionary is enough.
        EXPECT_EQ(finish([&] { service->getCommonGuestByUserId(Value::dictionary()); }),
                  finished(LogonService::kCommonGuestState))
            << c.reply;
        std::vector<std::string> list;
        for (const Value& guest : guests.items())
            list.push_back(guest["name"].asString() + "/" + guest["phone"].asString());
        EXPECT_EQ(list, c.guests) << c.reply;
        EXPECT_EQ(service->commonGuset_isok(), c.isok) << c.reply;
        EXPECT_EQ(service->commonGuset_error(), c.error) << c.reply;
    }
}

TEST_F(LogonServiceTest, OutcomesFavouritesAndStayedInHotelsFollowTheirOwnFields) {
    // A favourite answer is always one item, even of a reply without fields.
    const char* const kAdd = "/utf-8/u.addmyhotel.php";
    auto add = [&] { service->addMyHotelByuserid(Value::dictionary(), heardBy(*service)); };
    // Numbers are kept as texts, so isok 1 and hid 1001 read back as "1" and "1001".
    nextReply(kAdd, R"({"isok":1,"uid":5001,"hid":1001,"note":"收藏成功","error":7})");
    finish(add);
    ASSERT_EQ(service->myhotelArr()->size(), 1u);
    EXPECT_EQ(service->myhotelArr()->at(0)->addhotel_isok, Value("1"));
    EXPECT_EQ(service->myhotelArr()->at(0)->addhotel_hid, Value("1001"));
    EXPECT_TRUE(service->myhotelArr()->at(0)->addhotel_error.isNull()) << "only a string error is kept";
    nextReply(kAdd, "not json");
    finish(add);
    // Still one item after two answers: the second replaced the first, and being unreadable it
    // left its fields null.
    ASSERT_EQ(service->myhotelArr()->size(), 1u);
    EXPECT_TRUE(service->myhotelArr()->at(0)->addhotel_isok.isNull());

    // The favourite list and the stayed-in hotels empty the list when they carry one.
    const char* const kList = "/utf-8/u.myhotel.php";
    const char* const kLived = "/utf-8/user.permanent.hotel.php";
    struct ListCase {
        const char* path;
        const char* reply;
        bool emptied;
    };
    // A text in reqdata leaves the list alone, while an array or an object with content empties
    // it. For the stayed-in hotels an empty array empties the list but an empty object does not.
    const std::vector<ListCase> lists = {
        {kList, R"({"reqdata":"none"})", false},
        {kList, R"({"reqdata":[{"id":"1001"}]})", true},
        {kList, R"({"reqdata":{"id":"1001"}})", true},
        {kLived, R"({"status":"1","data":{}})", false},
        {kLived, R"({"status":1,"message":"","data":[]})", true},
    };
    for (const ListCase& c : lists) {
        // Puts one item back into the list before each row, so that an empty list afterwards is
        // the work of the reply under test.
        nextReply(kAdd, R"({"isok":"1"})");
        finish(add);
        nextReply(c.path, c.reply);
        finish([&] {
            // Made a std::string so that the characters are compared; two plain pointers would
            // only be compared as addresses.
            if (std::string(c.path) == kList)
                service->getMyHotelByUserId(Value::dictionary());
            else
                service->getLivedHotelByUserId(Value("1"), Value("k"));
        });
        EXPECT_EQ(service->myhotelArr()->empty(), c.emptied) << c.reply;
    }
    // The value comes from "status" and not from a field named isok. The last row sent it as a
    // number.
    EXPECT_EQ(service->livedHotel_isok(), Value("1")) << "a number becomes its text";

    // The outcome pairs read "isok" and "error" as texts; a reply without them clears them.
    struct OutcomeCase {
        const char* path;
        std::function<void()> call;
        std::function<std::pair<Value, Value>()> texts;
    };
    // Every row gets the same two scripted replies, so the parameters can be empty. Cancelling is
    // checked apart because its reply has other field names.
    const std::vector<OutcomeCase> outcomes = {
        {"/utf-8/u.delmyhotel.php",
         [&] { service->deleteMyHotelByuserid(Value::dictionary(), heardBy(*service)); },
         [&] {
             return std::pair{service->delHotel_isok(), service->delHotel_error()};
         }},
        {"/utf-8/u.myCommonGuestDel.php",
         [&] { service->deteleCommonGuestByUserId(Value(), Value(), Value(), Value(), heardBy(*service)); },
         [&] {
             return std::pair{service->deleteCommon_isok(), service->deleteCommon_error()};
         }},
        {"/utf-8/u.myCommonGuestAdd.php",
         [&] { service->addCommonGuestBydic(Value::dictionary(), heardBy(*service)); },
         [&] {
             return std::pair{service->addCommon_isok(), service->addCommon_error()};
         }},
        {"/utf-8/u.sendGetPWDsms.php",
         [&] { service->getCodeByphone(Value::dictionary(), heardBy(*service)); },
         [&] {
             return std::pair{service->getCode_isok(), service->getCode_error()};
         }},
        {"/utf-8/u.resetPassword.php", [&] { service->sendmobile(Value::dictionary(), heardBy(*service)); },
         [&] {
             return std::pair{service->sendPW_isok(), service->sendPW_error()};
         }},
        {"/utf-8/user.rest.info.php",
         [&] { service->changeMyLirvoInfo(Value(), Value(), Value(), Value(), heardBy(*service)); },
         [&] {
             return std::pair{service->changeInfo_isok(), service->changeInfo_error()};
         }},
        {"/utf-8/user.rest.password.php",
         [&] { service->changePassWordBy(Value(), Value(), Value(), heardBy(*service)); },
         [&] {
             return std::pair{service->changePW_isok(), service->changePW_error()};
         }},
    };
    for (const OutcomeCase& c : outcomes) {
        nextReply(c.path, R"({"isok":0,"error":"已处理"})");
        finish(c.call);
        EXPECT_EQ(c.texts(), (std::pair<Value, Value>{"0", "已处理"})) << c.path;
        // The second reply has no error, so a text found afterwards would be left over from the
        // first. The pair must change to "1" and null.
        nextReply(c.path, R"({"isok":1})");
        finish(c.call);
        EXPECT_EQ(c.texts(), (std::pair<Value, Value>{"1", Value()})) << c.path;
    }
    // A cancellation answers with ResultCode and ResultMessage, and here too the number 0 is kept
    // as the text "0".
    nextReply("/utf-8/a.CancelOrder.php", R"({"ResultCode":0,"ResultMessage":"订单已取消"})");
    finish([&] { service->cancelOrderByorderId(Value::dictionary(), heardBy(*service)); });
    EXPECT_EQ(service->cancel_ResultCode(), Value("0"));
    // Each of the six calls above was also refused once, with isok 0, and none of that may raise
    // an alert.
    EXPECT_TRUE(alertMessages().empty());
}

TEST_F(LogonServiceTest, PasswordsAndTheirDigestsNeverReachALog) {
    // Must exist before the first call, so that the log lines of both calls fall within the
    // capture.
    core::Log::Capture captured;
    EXPECT_EQ(finish([&] {
                  service->loginByuser(Value::dictionary({{"user", kMobile}, {"pass", kPassword}}));
              }),
              finished(LogonService::kLoginState));
    EXPECT_EQ(finish([&] {
                  service->changePassWordBy(Value(kMobile), Value("lirvo9999"), Value(kPassword),
                                            heardBy(*service));
              }),
              finished(LogonService::kChangePasswordState));
    // The digests count as secrets like the passwords themselves, because the password change
    // sends them in place of the plain texts.
    for (const char* secret : {kPassword, kOldPassword.md5, "lirvo9999", kNewPassword.md5}) {
        EXPECT_FALSE(captured.contains(secret)) << "the client's log: " << secret;
        for (const booking::LoggedRequest& sent : server.requests())
            EXPECT_EQ(sent.rawQuery.find(secret), std::string::npos) << "the stand-in's log: " << secret;
    }
}

} // namespace
} // namespace lirvo::testing
