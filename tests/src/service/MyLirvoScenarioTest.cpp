#include "MemberServiceTestSupport.h"

#include "core/Log.h"
#include "service/MyLirvoObject.h"

namespace lirvo::testing {
namespace {

using core::Value;

// A traveller's way through the user centre against the stand-in: a new
// account, a forgotten password, frequent guests, the order list page by page
// and a cancelled order.
TEST_F(MemberServiceTest, RegisterLogInKeepGuestsListOrdersAndCancelOne) {
    // Nothing the journey does may write a password or a login key to the log.
    core::Log::Capture logged;
    const std::string mobile = "10031234567";
    auto service = make<MyLirvoService>();
    auto run = [&](const std::function<void()>& operation) { ASSERT_TRUE(finish(operation)); };

    // A new account, whose password is soon forgotten and reset with the
    // code the service sent to the phone.
    run([&] {
        service->userRegister(
            dict({{"mobile", mobile}, {"password", "travel88"}, {"repassword", "travel88"}}),
            heardBy(*service));
    });
    ASSERT_FALSE(service->registernDictionary().isNull());
    EXPECT_EQ(service->registernDictionary()["isok"].intValue(), 1);

    run([&] { service->sendResetPasswordCode(dict({{"mobile", mobile}}), heardBy(*service)); });
    ASSERT_FALSE(service->sendResetPasswordCode().isNull());
    EXPECT_EQ(service->sendResetPasswordCode()["isok"].intValue(), 1);
    const std::string verifyCode = server.resetCodeFor(mobile);
    ASSERT_EQ(verifyCode.size(), 6u);
    run([&] {
        service->userResetPassword(dict({{"mobile", mobile},
                                         {"password", "travel99"},
                                         {"repassword", "travel99"},
                                         {"verifyCode", verifyCode}}),
                                   heardBy(*service));
    });
    ASSERT_FALSE(service->userResetPassword().isNull());

    // The old password no longer opens the account; the new one does.
    run([&] { service->userLogin(dict({{"mobile", mobile}, {"password", "travel88"}})); });
    EXPECT_TRUE(service->loginDictionary().isNull());
    run([&] { service->userLogin(dict({{"mobile", mobile}, {"password", "travel99"}})); });
    ASSERT_FALSE(service->loginDictionary().isNull());
    auto user = MyLirvoObject::sharedMyLirvoObject();
    ASSERT_TRUE(user->fillFromLoginReply(service->loginDictionary()));
    EXPECT_TRUE(user->loginBool());
    EXPECT_EQ(user->username(), mobile);
    EXPECT_EQ(user->key(), server.loginKeyFor(mobile));
    const Value member = dict({{"userid", user->userid()}, {"key", user->key()}});
    auto withMember = [&](std::initializer_list<std::pair<std::string, Value>> extra) {
        Value dic = member.mutableCopy();
        for (const auto& [name, value] : extra)
            dic.set(name, value);
        return dic;
    };

    // Frequent guests: add, change, delete.
    run([&] { service->userGetCommonGuest(member); });
    ASSERT_TRUE(service->userGetCommonGuestArray().isArray());
    EXPECT_TRUE(service->userGetCommonGuestArray().empty());
    run([&] {
        service->userAddCommonGuest(withMember({{"name", "周一鸣"}, {"mobile", "10020000011"}}),
                                    heardBy(*service));
    });
    EXPECT_EQ(service->userAddCommonGuest()["isok"].intValue(), 1);
    run([&] { service->userGetCommonGuest(member); });
    ASSERT_EQ(service->userGetCommonGuestArray().size(), 1u);
    const Value guest = service->userGetCommonGuestArray().at(0);
    EXPECT_EQ(guest["name"].description(), "周一鸣");
    EXPECT_EQ(guest["phone"].description(), "10020000011");

    run([&] {
        service->userModifyCommonGuest(
            withMember({{"gid", guest["id"]}, {"newname", "周一明"}, {"mobile", "10020000012"}}),
            heardBy(*service));
    });
    EXPECT_EQ(service->userModifyCommonGuest()["isok"].intValue(), 1);
    run([&] { service->userGetCommonGuest(member); });
    ASSERT_EQ(service->userGetCommonGuestArray().size(), 1u);
    EXPECT_EQ(service->userGetCommonGuestArray().at(0)["name"].description(), "周一明");
    EXPECT_EQ(service->userGetCommonGuestArray().at(0)["phone"].description(), "10020000012");

    run([&] { service->userDelCommonGuest(withMember({{"gid", guest["id"]}}), heardBy(*service)); });
    EXPECT_EQ(service->userDelCommonGuest()["isok"].intValue(), 1);
    run([&] { service->userGetCommonGuest(member); });
    EXPECT_TRUE(service->userGetCommonGuestArray().empty());

    // No orders yet: page 1 of none arrives as an empty list, not as nil.
    auto ordersPage = [&](const char* status, int page) {
        run([&] {
            service->userOrderList(withMember({{"status", status}, {"pagesize", "10"}, {"page", page}}));
        });
        return service->userOrderList();
    };
    Value none = ordersPage("on", 1);
    ASSERT_FALSE(none.isNull());
    EXPECT_EQ(none["total"].intValue(), 0);
    EXPECT_TRUE(none["orders"].empty());

    // Twelve bookings later, the running orders come ten, then two, then no further page.
    server.withState([&](booking::ServiceState& state) {
        for (int i = 0; i < 12; ++i) {
            booking::Order order;
            order.userid = user->userid();
            order.hid = "1001";
            order.rid = "100101";
            order.pid = "1001011";
            order.tm1 = "2013-06-" + std::to_string(10 + i);
            order.tm2 = "2013-06-" + std::to_string(11 + i);
            order.guest = "周一明";
            order.mobile = mobile;
            order.status = booking::kOrderConfirmed;
            order.zPrice = "388";
            state.addOrder(order);
        }
    });
    Value first = ordersPage("on", 1);
    ASSERT_EQ(first["orders"].size(), 10u);
    EXPECT_EQ(first["pages"].intValue(), 2);
    EXPECT_EQ(first["total"].intValue(), 12);
    EXPECT_EQ(ordersPage("on", 2)["orders"].size(), 2u);
    EXPECT_TRUE(ordersPage("on", 3).isNull());

    // Cancel one: its status changes, and it moves to the finished orders.
    const std::string orderId = first["orders"].at(0)["orderid"].description();
    EXPECT_EQ(first["orders"].at(0)["orderstatus"].description(), "已确认");
    run([&] { service->CancelOrder(dict({{"orderid", orderId}}), heardBy(*service)); });
    ASSERT_FALSE(service->CancelOrder().isNull());
    EXPECT_EQ(service->CancelOrder()["result"]["orderstatus"].description(), "已取消");

    run([&] { service->getOrderinfoById(dict({{"orderid", orderId}})); });
    ASSERT_FALSE(service->getOrderinfoById().isNull());
    EXPECT_EQ(service->getOrderinfoById()["orderid"].description(), orderId);
    EXPECT_EQ(service->getOrderinfoById()["orderstatus"].description(), "已取消");

    EXPECT_EQ(ordersPage("on", 1)["total"].intValue(), 11);
    Value finished = ordersPage("off", 1);
    ASSERT_EQ(finished["orders"].size(), 1u);
    EXPECT_EQ(finished["orders"].at(0)["orderid"].description(), orderId);
    EXPECT_EQ(finished["orders"].at(0)["orderstatus"].description(), "已取消");

    // No call of the journey was refused, so no prompt was shown but the
    // one for the old password.
    std::vector<std::string> prompts;
    for (const auto& alert : ui::test::alerts())
        prompts.push_back(alert.message);
    EXPECT_EQ(prompts, std::vector<std::string>{"手机号或密码错误"});

    for (const std::string& secret : {std::string("travel88"), std::string("travel99"), user->key()})
        EXPECT_FALSE(logged.contains(secret)) << logged.text();

    // Logging out signs the user out everywhere.
    user->initializationAll();
    EXPECT_FALSE(MyLirvoObject::sharedMyLirvoObject()->loginBool());
    EXPECT_TRUE(MyLirvoObject::sharedMyLirvoObject()->key().empty());
}

} // namespace
} // namespace lirvo::testing
