#include "service/Constants.h"

#include "booking/BookingServer.h"
#include "core/Digest.h"
#include "core/Settings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <memory>
#include <set>

using core::Settings;
using lirvo::Constants;

namespace {

class ConstantsTest : public ::testing::Test {
protected:
    // Overrides belong to Settings and not to a Constants object, so without this a salt or host
    // set in one test would still apply in the next.
    void TearDown() override { Settings::clearOverrides(); }
};

TEST_F(ConstantsTest, RequestCodeOfHotel1234AsPythonComputesIt) {
    // The expected digest comes from a separate MD5 implementation, so a mistake in Digest cannot
    // hide by appearing on both sides, as it could in the comparisons with md5Hex.
    std::string python = support::runCommand(
        "python3 -c \"import hashlib;print(hashlib.md5(b'1234portalkey&*!#@%vbnmq').hexdigest())\"");
    // Python's print ends its output with a newline, which is added to the code here so that the
    // texts match.
    EXPECT_EQ(Constants::requestCode({"1234"}) + "\n", python);
    // Fields are written one after the other; no time or counter enters the code.
    EXPECT_EQ(Constants::requestCode({"39.904200", "116.407400"}),
              Constants::requestCode({"39.904200116.407400"}));
    // With no fields at all, the signed text is the salt alone.
    EXPECT_EQ(Constants::requestCode({}), core::Digest::md5Hex("portalkey&*!#@%vbnmq"));
    EXPECT_EQ(Constants::requestCode({"1234"}), Constants::requestCode({"1234"}));
}

TEST_F(ConstantsTest, SigningRulesUseTheirKeysAndSettingsReplaceThem) {
    // The digests are computed while the table is built, before any override below, so they show
    // the default keys.
    struct Case {
        std::string actual;
        std::string signedText;
    };
    // The place of the key is part of each rule: after the id for pictures and feedback, before it
    // for cancelling and upload lists. The account code puts it before a single field but between
    // two, so "u" and "p" end up on either side of it.
    for (const Case& c : {Case{Constants::pictureDigest("1001"), "1001TeroMo.kv"},
                          Case{Constants::cancelKey("13030100012"), "QZ#13030100012"},
                          Case{Constants::accountCode("10012345601"), "Vexum10012345601"},
                          Case{Constants::accountCode("u", "p"), "uVexump"},
                          Case{Constants::uploadListKey("5001"), "QVertex@5001"},
                          Case{Constants::feedBackSign("182"), "182.feedback"}})
        EXPECT_EQ(c.actual, core::Digest::md5Hex(c.signedText)) << c.signedText;

    Settings::setOverride(Constants::kRequestCodeSaltKey, core::Value("another-salt-of-20ch"));
    Settings::setOverride(Constants::kCancelKeyPrefixKey, core::Value("XY!"));
    // The same call as in the test above now signs with the new salt, still written after the
    // field. This shows that the salt is read at each call and not kept from the first.
    EXPECT_EQ(Constants::requestCode({"1234"}), core::Digest::md5Hex("1234another-salt-of-20ch"));
    EXPECT_EQ(Constants::cancelKey("7"), core::Digest::md5Hex("XY!7"));
}

TEST_F(ConstantsTest, HostsAreSettingsWithTheirScheme) {
    // Must come before the overrides, since it checks the host that applies when nothing is set.
    EXPECT_EQ(Constants::apiHost(), Constants::kDefaultAPIHost);
    Settings::setOverride(Constants::kOpenGatewayHostKey, core::Value("https://gw.test"));
    Settings::setOverride(Constants::kUnionAPIHostKey, core::Value("http://127.0.0.1:8080"));
    Settings::setOverride(Constants::kImageHostKey, core::Value("http://127.0.0.1:8081"));
    Settings::setOverride(Constants::kAPIHostKey, core::Value("http://127.0.0.1:8082"));
    // Made only after the four overrides, because the object takes its hosts at construction.
    Constants constants;
    // Each of the four settings gets a different host or port, so an address built from the wrong
    // one would fail here.
    EXPECT_EQ(constants.apiHostNameNew(), "https://gw.test/api/gateway.php");
    EXPECT_EQ(constants.apiTrainHost(), "http://127.0.0.1:8080/index.php");
    EXPECT_EQ(constants.apiNewHotelImage(), "http://127.0.0.1:8081/interface/hotelpic.php");
    EXPECT_EQ(constants.apiNewHotelTraffic(), "http://127.0.0.1:8082/utf-8/traffic.php");
    // A table keeps the addresses it was made with.
    Settings::setOverride(Constants::kAPIHostKey, core::Value("http://elsewhere.test"));
    // The object still gives port 8082 after the setting has changed, while the static apiHost
    // below already returns the new host. A caller that should follow a new host needs a new
    // table.
    EXPECT_EQ(constants.apiNewHotelTraffic(), "http://127.0.0.1:8082/utf-8/traffic.php");
    EXPECT_EQ(Constants::apiHost(), "http://elsewhere.test");
}

using Path = const std::string& (Constants::*)() const;

// Every path of the table.
const std::vector<std::pair<const char*, Path>>& allPaths() {
    // Each name is used in failure messages and to look up entries to skip, so it must be spelled
    // exactly like its accessor; CancelOrder and cancelOrder are two separate entries. The list is
    // kept by hand, and a new accessor is covered by the tests below only once it is added here.
    static const std::vector<std::pair<const char*, Path>> kPaths = {
        {"searchAPI", &Constants::searchAPI},
        {"searchAPI2", &Constants::searchAPI2},
        {"searchCommendAPI", &Constants::searchCommendAPI},
        {"orderAPI", &Constants::orderAPI},
        {"orderPassBookStaus", &Constants::orderPassBookStaus},
        {"userCards", &Constants::userCards},
        {"hotelIntroduce", &Constants::hotelIntroduce},
        {"hotelAroundInfo", &Constants::hotelAroundInfo},
        {"activityImage", &Constants::activityImage},
        {"hotelCommentApi", &Constants::hotelCommentApi},
        {"hotelImages", &Constants::hotelImages},
        {"getAddressByLatLng", &Constants::getAddressByLatLng},
        {"getCitylists", &Constants::getCitylists},
        {"getJianChe", &Constants::getJianChe},
        {"getSuggestKeyOrHotel", &Constants::getSuggestKeyOrHotel},
        {"getHotelInfo", &Constants::getHotelInfo},
        {"checkPinpaiByCity", &Constants::checkPinpaiByCity},
        {"getLiansuoByCity", &Constants::getLiansuoByCity},
        {"checkSqDibiao", &Constants::checkSqDibiao},
        {"getSaixuan", &Constants::getSaixuan},
        {"userLogin", &Constants::userLogin},
        {"userRegister", &Constants::userRegister},
        {"sendResetPasswordCode", &Constants::sendResetPasswordCode},
        {"userResetPassword", &Constants::userResetPassword},
        {"userGetCommonGuest", &Constants::userGetCommonGuest},
        {"userAddCommonGuest", &Constants::userAddCommonGuest},
        {"userDelCommonGuest", &Constants::userDelCommonGuest},
        {"userModifyCommonGuest", &Constants::userModifyCommonGuest},
        {"myPermanenHotels", &Constants::myPermanenHotels},
        {"userOrderList", &Constants::userOrderList},
        {"userUpableHotelList", &Constants::userUpableHotelList},
        {"feedBack", &Constants::feedBack},
        {"AppList", &Constants::AppList},
        {"AppAppos", &Constants::AppAppos},
        {"getOrderinfoById", &Constants::getOrderinfoById},
        {"CancelOrder", &Constants::CancelOrder},
        {"AppActivity", &Constants::AppActivity},
        {"AppListActivity", &Constants::AppListActivity},
        {"app_error_feedback", &Constants::app_error_feedback},
        {"myCommentListAPI", &Constants::myCommentListAPI},
        {"myCommentFormAPI", &Constants::myCommentFormAPI},
        {"myCommentByOrderIdAPI", &Constants::myCommentByOrderIdAPI},
        {"myPhotoHotelListAPI", &Constants::myPhotoHotelListAPI},
        {"myPhotoWallListAPI", &Constants::myPhotoWallListAPI},
        {"roomAPI", &Constants::roomAPI},
        {"cityAPI", &Constants::cityAPI},
        {"brandAPI", &Constants::brandAPI},
        {"hotelAPI", &Constants::hotelAPI},
        {"commentAPI", &Constants::commentAPI},
        {"hotelInfo", &Constants::hotelInfo},
        {"hotelImageAPI", &Constants::hotelImageAPI},
        {"userImageAPI", &Constants::userImageAPI},
        {"registerAPI", &Constants::registerAPI},
        {"loginAPI", &Constants::loginAPI},
        {"myOrderInfo", &Constants::myOrderInfo},
        {"myOrder", &Constants::myOrder},
        {"dataBaseOrderAPI", &Constants::dataBaseOrderAPI},
        {"myUserInfo", &Constants::myUserInfo},
        {"addMyHotel", &Constants::addMyHotel},
        {"delMyhotel", &Constants::delMyhotel},
        {"myHotel", &Constants::myHotel},
        {"livedHotel", &Constants::livedHotel},
        {"myCommonGuest", &Constants::myCommonGuest},
        {"deleteCommonGuest", &Constants::deleteCommonGuest},
        {"addCommonGuest", &Constants::addCommonGuest},
        {"getCode", &Constants::getCode},
        {"setPassword", &Constants::setPassword},
        {"cancelOrder", &Constants::cancelOrder},
        {"changeMyLirvoInfo", &Constants::changeMyLirvoInfo},
        {"changePassWord", &Constants::changePassWord},
        {"recommendApp", &Constants::recommendApp},
        {"hotelImageClass", &Constants::hotelImageClass},
        {"hotelImageByClass", &Constants::hotelImageByClass},
        {"commentHotelList", &Constants::commentHotelList},
        {"postComment", &Constants::postComment},
        {"areaApi", &Constants::areaApi},
        {"subwayStationApi", &Constants::subwayStationApi},
        {"subwayLineApi", &Constants::subwayLineApi},
        {"trafficApi", &Constants::trafficApi},
        {"uploadImageName", &Constants::uploadImageName},
        {"searchAuto", &Constants::searchAuto},
        {"stationApi", &Constants::stationApi},
        {"cbdApi", &Constants::cbdApi},
        {"liansuoApi", &Constants::liansuoApi},
    };
    return kPaths;
}

TEST_F(ConstantsTest, PathsAreAbsoluteWithoutQueryAndSharedNamesAgree) {
    Constants constants;
    for (const auto& [name, path] : allPaths()) {
        const std::string& value = (constants.*path)();
        // Searching backwards from position 0 can match only the first character:
        // "/v20/search.php" gives 0, and a path without the leading slash gives npos.
        EXPECT_EQ(value.rfind('/', 0), 0u) << name;
        EXPECT_EQ(value.find('?'), std::string::npos) << name;
    }
    // These pairs are separate entries that must name the same call, so changing one path means
    // changing its partner too.
    EXPECT_EQ(constants.hotelAPI(), constants.hotelInfo());
    EXPECT_EQ(constants.hotelIntroduce(), constants.getHotelInfo());
    EXPECT_EQ(constants.activityImage(), constants.AppActivity());
    // Tables are values: each service's own copy stays intact when another goes.
    auto first = std::make_unique<Constants>();
    Constants second;
    // The older table is destroyed before the newer one is read, so a path that lived in storage
    // owned by the first would no longer be valid here.
    first.reset();
    EXPECT_EQ(second.searchAPI(), "/v20/search.php");
}

// The catalogue and the booking stand-in are built apart; every path a caller
// uses must be one the service answers.
TEST_F(ConstantsTest, EveryUsedPathIsAnsweredByTheService) {
    booking::BookingServer server;
    ASSERT_TRUE(server.start());
    httplib::Client client("127.0.0.1", server.port());
    // Entries that nothing reads; the service has no such call.
    const std::set<std::string> unused{"searchAPI2", "cityAPI", "brandAPI", "commentAPI", "hotelImageAPI"};
    Constants constants;
    for (const auto& [name, path] : allPaths()) {
        if (unused.contains(name))
            continue;
        // The list does not say which method a path expects, so both are tried. Neither may give
        // 404, but any other status passes, even a refusal for missing parameters.
        auto get = client.Get((constants.*path)());
        auto post = client.Post((constants.*path)(), "", "application/x-www-form-urlencoded");
        // A failed exchange leaves the result without a response, so the test has to stop here
        // before the status is read through it.
        ASSERT_TRUE(get && post) << name;
        EXPECT_TRUE(get->status != 404 && post->status != 404) << name << " " << (constants.*path)();
    }
    // These three paths belong to complete addresses with a host in front, so they are not in the
    // list above and are written out here.
    EXPECT_EQ(client.Get("/interface/hotelpic.php?id=h1001")->status, 200);
    EXPECT_NE(client.Get("/api/gateway.php?method=lable&cityid=0101")->status, 404);
    EXPECT_NE(client.Get("/index.php?m=train.GetStopTimes&trainname=G101")->status, 404);
}

} // namespace
