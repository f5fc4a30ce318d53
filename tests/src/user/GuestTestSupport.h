#pragma once

#include "src/user/AccountTestSupport.h"

#include "service/MyLirvoService.h"
#include "service/ServiceDelegate.h"
#include "storage/HotelContactModel.h"
#include "ui/ImageView.h"
#include "ui/TableView.h"
#include "uitest/Tables.h"
#include "user/AddPeopleViewController.h"
#include "user/CustomerViewController.h"
#include "user/ModifPeopleViewController.h"
#include "user/MyChangZhuPeopleViewController.h"

#include <string>
#include <vector>

namespace lirvo::testing {

constexpr const char* kGuestMember = "10012345601"; // two server guests: 李明 (300), 王芳 (301)
constexpr const char* kGuestMemberPassword = "lirvo1234";
constexpr const char* kGuestListPath = "/v20/userGetCommonGuest.php";
constexpr const char* kAddGuestPath = "/v20/userAddCommonGuest.php";
constexpr const char* kDeleteGuestPath = "/v20/userDelCommonGuest.php";
constexpr const char* kModifyGuestPath = "/v20/userModifyCommonGuest.php";

// The account screens' phone with the guest screens registered too, a
// member's sign-in and the phone's own guest table at hand.
class GuestScreenTest : public AccountScreenTest {
protected:
    void SetUp() override {
        AccountScreenTest::SetUp();
        CustomerViewController::registerScreen();
        MyChangZhuPeopleViewController::registerScreen();
        AddPeopleViewController::registerScreen();
        ModifPeopleViewController::registerScreen();
    }

    struct Waiter : ServiceFailedDelegate {
        bool finished{false};
        bool failed{false};
        void serviceFinished(int) override { finished = true; }
        void serviceFailed(int) override { failed = true; }
    };

    void signIn() {
        auto waiter = std::make_shared<Waiter>();
        auto service = std::make_shared<MyLirvoService>();
        service->setDelegate(std::weak_ptr<ServiceDelegate>(waiter));
        service->userLogin(
            core::Value::dictionary({{"mobile", kGuestMember}, {"password", kGuestMemberPassword}}));
        support::spinMainUntil([&] { return waiter->finished || waiter->failed; }, 10);
        ASSERT_TRUE(MyLirvoObject::sharedMyLirvoObject()->fillFromLoginReply(service->loginDictionary()));
    }

    // The member's guests at the service: 李明 10098765400 and 王芳 10098765401, under the ids given.
    void setServiceGuests(const std::string& first, const std::string& second) {
        server.withState([&](booking::ServiceState& state) {
            state.userByMobile(kGuestMember)->guests = {{first, "李明", "10098765400"},
                                                        {second, "王芳", "10098765401"}};
            return 0;
        });
    }

    // Stores guests in the phone's own table, as the booking form does for a guest without an account.
    static void storeLocalGuests(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            HotelContactModel guest;
            guest.name = name;
            guest.phone = "1002013800" + std::to_string(name.size() % 10);
            ASSERT_TRUE(DataFactory::shardDataFactory()->insertToDB(guest, DataFactory::kHotelContact));
        }
    }

    // The guest names in the phone's table as the sqlite3 tool reads them, in row order.
    static std::string storedGuestNames() {
        int status = -1;
        std::string out = support::runCommand("sqlite3 '" + DataFactory::databasePath() +
                                                  "' 'select name from HotelContact order by rowid'",
                                              &status);
        return status == 0 ? out : "unreadable";
    }

    // The picture name of the first image view in the view (the row's background).
    static std::string backgroundOf(ui::View& view) {
        for (const auto& image : ui::test::findViews<ui::ImageView>(view))
            return image->image() ? image->image()->name() : "<no picture>";
        return "<no image view>";
    }

    // The names of the requests sent on the path, and the form fields of each.
    std::vector<booking::LoggedRequest> sent(const std::string& path) const { return server.requests(path); }
};

} // namespace lirvo::testing
