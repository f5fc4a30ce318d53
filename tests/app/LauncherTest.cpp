#include "launcher/Launcher.h"
#include "LauncherTestSupport.h"
#include "booking/BookingServer.h"
#include "core/UserDefaults.h"
#include "launcher/Command.h"
#include "launcher/Journeys.h"
#include "launcher/LauncherHelp.h"
#include "launcher/LauncherOptions.h"
#include "shell/AppDelegate.h"
#include "shell/AppNavigationController.h"
#include "shell/AppTabBarController.h"
#include "shell/HomeTabBarController.h"
#include "shell/LoadingAnimation.h"
#include "shell/ScreenFactory.h"
#include "support/TempDir.h"
#include "ui/Button.h"
#include "ui/ViewController.h"
#include "world/AppScreens.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <glob.h>
#include <netinet/in.h>
#include <set>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace lirvo::launcher {

using world::registerBuiltScreens;

namespace {

std::string scriptFile(const support::TempDir& dir, const std::string& commands) {
    const std::string path = dir.file("script.txt");
    std::ofstream(path) << commands;
    return path;
}

// A loopback port nobody listens on.
int unusedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

TEST(LauncherTest, APhoneWhoseProxyScriptSearchesWithoutEndStillRunsItsJourneyDirect) {
    // The phone's auto-proxy setting names a script whose every answer is a
    // string search of megabytes: each request goes direct once its script's
    // half second is over, and the journey shows what it shows without one.
    support::TempDir dir;
    std::ofstream(dir.file("search.pac"))
        << "function FindProxyForURL(u, h) { var a = 'a'.repeat(1 << 21), q = 'a'.repeat(1 << 20) + 'b'; "
           "a.indexOf(q); return 'PROXY 127.0.0.1:9'; }\n";
    const LauncherRun plain = runLauncher("--journey first-launch");
    LauncherRun scripted;
    scripted.out =
        support::runCommand("auto_proxy='file://" + dir.file("search.pac") + "' " + LIRVO_LAUNCHER +
                                " --journey first-launch 2>'" + dir.file("err") + "'",
                            &scripted.status);
    std::ifstream err(dir.file("err"));
    std::stringstream errText;
    errText << err.rdbuf();
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(scripted.status, 0) << errText.str();
    // The same screens and the same requests; two calls of one step may go
    // out the other way round, their scripts having taken their turns in
    // another order.
    auto split = [](const std::string& out) {
        std::pair<std::vector<std::string>, std::multiset<std::string>> parts;
        for (const std::string& line : lines(out)) {
            if (line.rfind("request: ", 0) == 0)
                parts.second.insert(line);
            else
                parts.first.push_back(line);
        }
        return parts;
    };
    EXPECT_EQ(split(scripted.out), split(plain.out)) << scripted.out;
}

TEST(LauncherTest, TheDefaultJourneyPrintsTheSameTranscriptTwice) {
    const LauncherRun first = runLauncher("");
    const LauncherRun second = runLauncher("");
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(first.out, second.out);
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(first.out.find("127.0.0.1"), std::string::npos);
    // The launch shows the guide, its last page builds the tabs, the tabs switch.
    EXPECT_EQ(first.out.rfind("== 1. launch == 2013-05-01 09:00:01\n", 0), 0u) << first.out;
    EXPECT_TRUE(hasLine(first.out, "over it: the guide (GuideView)"));
    EXPECT_TRUE(hasLine(first.out, "request: GET /v20/AppCheckUpdate.php version=2.1.1 os_name=iphone"));
    EXPECT_TRUE(hasLine(first.out, "analytics: POST /check_config_update (host 1) -> 200"));
    EXPECT_NE(first.out.find("imma=<uuid>"), std::string::npos);
    EXPECT_NE(first.out.find("== 4. tap [onStartButton:] =="), std::string::npos);
    EXPECT_TRUE(hasLine(first.out, "screen: RootViewController"));
    // The city picker finds 云溪 by the pinyin typed into its bar; the keyword picker offers 云溪's
    // districts.
    const std::size_t typed = first.out.find(" type \"yun\" == ");
    ASSERT_NE(typed, std::string::npos) << first.out;
    EXPECT_TRUE(hasLine(first.out.substr(typed, first.out.find("\n==", typed) - typed), "rows: 1. 云溪"));
    EXPECT_TRUE(hasLine(first.out, "request: GET /v20/checkByCity.php ecityid=0201 os=ios "
                                   "code=00eacb9b69b24b5a038fd2221bceb678"));
    // The home form as it opens searches its first city; the list shows the first page's rows, the
    // end of the table asks for the second page, a hotel opens its detail with the stay dates.
    // (Rows and texts read as one line each, as wrapped at the terminal's width they are not.)
    const std::string flat = unwrapped(first.out);
    auto section = [&](const std::string& step, bool last = false) {
        const std::size_t at = last ? flat.rfind(step) : flat.find(step);
        EXPECT_NE(at, std::string::npos) << step;
        return at == std::string::npos ? std::string() : flat.substr(at, flat.find("\n==", at) - at);
    };
    const std::string opened = section(" tap [selSearchButton:] == ");
    EXPECT_TRUE(hasLine(opened,
                        "request: GET /v20/search.php cityid=0101 page=1 tm1=2013-05-01 tm2=2013-05-02 "
                        "os=ios agent_id=182"))
        << opened;
    EXPECT_TRUE(hasLine(opened, "screen: HotelListViewController")) << opened;
    EXPECT_NE(opened.find("\nrows: 1. 曦湾度假(北京松涛店) 788 ￥ 8.1分 豪华型 ￥10 松涛商圈 | 2. "
                          "霁月酒店(北京暮雪店) 458 ￥ "
                          "8.3分 高档型 暮雪商圈 | 3. "),
              std::string::npos)
        << opened;
    EXPECT_NE(opened.find("距\"北京\"的酒店"), std::string::npos) << opened;
    const std::string paged = section(" scroll-to-end == ", true);
    EXPECT_TRUE(hasLine(paged,
                        "request: GET /v20/search.php cityid=0101 page=2 tm1=2013-05-01 tm2=2013-05-02 "
                        "os=ios agent_id=182"))
        << paged;
    EXPECT_NE(paged.find(" | 北京云岫大酒店 "), std::string::npos) << "the second page's first hotel\n"
                                                                   << paged;
    EXPECT_TRUE(hasLine(first.out, "request: GET /e/json_app.php hid=1009 tm1=2013-05-01 tm2=2013-05-02 "
                                   "orderfrom=182 ver=20"))
        << "the hotel tapped on the list opens its detail for the list's dates";
    // The price tab sorts cheapest first, then dearest first; the filter screen's brand, breakfast and
    // full-hotel switch search the list again in the last order.
    const std::string cheapest = section(" tap \"价格\" == ");
    const std::string dearest = section(" tap \"价格\" == ", true);
    EXPECT_TRUE(hasLine(cheapest, "request: GET /v20/search.php cityid=0101 page=1 tm1=2013-05-01 "
                                  "tm2=2013-05-02 px=1 os=ios agent_id=182"))
        << cheapest;
    EXPECT_TRUE(hasLine(dearest, "request: GET /v20/search.php cityid=0101 page=1 tm1=2013-05-01 "
                                 "tm2=2013-05-02 px=2 os=ios agent_id=182"))
        << dearest;
    EXPECT_TRUE(hasLine(first.out, "rows: 1. 价格/星级 不限 | 2. 酒店品牌 如归连锁 | 3. 商圈地标 不限 | 4. "
                                   "其他条件 含早餐 | 5. 显示满房"));
    const std::string filtered = section(" tap [sure] == ", true);
    EXPECT_TRUE(hasLine(filtered,
                        "request: GET /v20/search.php cityid=0101 page=1 tm1=2013-05-01 "
                        "tm2=2013-05-02 lsid=22 services=breakfast roomType=1 px=2 os=ios agent_id=182"))
        << filtered;
    EXPECT_TRUE(hasLine(filtered, "screen: HotelListViewController")) << filtered;
    EXPECT_NE(filtered.find("\nrows: 1. 如归连锁(北京暮雪店) 418 "), std::string::npos) << filtered;
    // The filtered list on its map: the hotels' pins fitted; a long press searches around its point
    // with the list's filters; a new hotel's pin opens its callout, whose button opens the hotel.
    const std::string mapped = section(" tap [mapButtonClicked:] == ");
    EXPECT_TRUE(hasLine(mapped, "map: center 39.909572,116.400204 span 0.044913x0.050081 zoom 13")) << mapped;
    EXPECT_TRUE(hasLine(mapped, "pin 1: place \"如归连锁(北京暮雪店)\" / \"北京市青萝区松涛路208号\" "
                                "image=mappin_bg.png"))
        << mapped;
    const std::string pressed = section(" long-press 120 400 == ");
    EXPECT_TRUE(hasLine(pressed, "request: GET /v20/search.php lng=116.393943 lat=39.902288 page=1 "
                                 "tm1=2013-05-01 tm2=2013-05-02 lsid=22 services=breakfast roomType=1 px=2 "
                                 "os=ios agent_id=182"))
        << pressed;
    EXPECT_TRUE(hasLine(pressed, "pin 1: point \"\" red pin")) << pressed;
    const std::string pinned = section(" tap-pin 2 == ");
    EXPECT_TRUE(hasLine(pinned, "callout: 如归连锁(北京暮雪店) 北京市青萝区松涛路208号 [pin_button:]"))
        << pinned;
    const std::string opened2 = section(" tap [pin_button:] == ");
    EXPECT_TRUE(hasLine(opened2, "screen: HotelDetailViewController")) << opened2;
    EXPECT_TRUE(hasLine(opened2, "request: GET /e/json_app.php hid=1051 tm1=2013-05-01 tm2=2013-05-02 "
                                 "orderfrom=182 ver=20"))
        << opened2;
    const std::string recommended = section(" tap \"推荐\" == ");
    EXPECT_NE(recommended.find("request: GET /v20/getRecommendHotelByCityId.php cityid=0101 tm1=2013-05-01 "
                               "tm2=2013-05-02"),
              std::string::npos)
        << recommended;
    EXPECT_NE(recommended.find("\nrows: 1. 霁月酒店(北京鹿鸣路店) 388 ￥ 9.5分 高档型 ￥10 归帆商圈 | 2. "),
              std::string::npos)
        << recommended;
    // The form, its city, district and stars chosen, searches again: two hotels and the closing row.
    const std::string searched = section(" tap [selSearchButton:] == ", true);
    EXPECT_TRUE(hasLine(searched, "request: GET /v20/search.php cityid=0201 page=1 tm1=2013-05-01 "
                                  "tm2=2013-05-02 esdid=116 rank=3,4 os=ios agent_id=182"))
        << searched;
    EXPECT_TRUE(hasLine(searched,
                        "rows: 1. 云溪鹿鸣酒店 408 ￥ 8.1分 舒适型 揽月商圈 | 2. 如归连锁(云溪揽月店) 318 ￥ "
                        "7.8分 舒适型 ￥30 揽月商圈 | 3. 没有更多酒店了!"))
        << searched;
    EXPECT_NE(searched.find("距\"揽月商圈\"的酒店"), std::string::npos) << searched;
    EXPECT_TRUE(hasLine(searched, "tab: 1 menu_search (bar hidden)")) << searched;
    // The journey ends on the favourites of a fresh home: none, the empty picture.
    const std::string favourites = section(" dump == ", true);
    EXPECT_TRUE(hasLine(favourites, "screen: MyStoreViewController")) << favourites;
    EXPECT_NE(favourites.find("UIImageView (0 0; 320 406) image=null_data_640_832_1.png"), std::string::npos)
        << favourites;
    EXPECT_TRUE(hasLine(first.out, "screen: UserInfoViewController"));
    EXPECT_TRUE(hasLine(first.out, "rows: 1. 酒店订单 | 2. 常住酒店 | 3. 常用入住人 | 4. 修改密码"))
        << "the road ends signed in";
    // Each screen of the tabs names its tab; the camera asks for a login before the photos.
    EXPECT_TRUE(hasLine(first.out, "tab: 3 menu_store"));
    EXPECT_TRUE(hasLine(first.out, "screen: LoginViewController"));
    EXPECT_TRUE(hasLine(first.out, "tab: 1 menu_search (bar hidden)"));
    EXPECT_TRUE(hasLine(first.out, "rows: 1. 手机号码 10012345601 | 2. 登录密码 ••••••••• | 3. 自动登录"));
    EXPECT_TRUE(hasLine(first.out, "alert: 提示 / 登录成功 [确定]"));
    // The login's code is worked out from the password: masked as the password is.
    EXPECT_TRUE(hasLine(first.out, "request: POST /v20/userLogin.php mobile=10012345601 password=*** "
                                   "code=*** os=ios"));
    EXPECT_EQ(first.out.find("lirvo1234"), std::string::npos) << "the password shows nowhere";
    EXPECT_TRUE(hasLine(first.out, "screen: CameraHotelListViewController"));
    EXPECT_TRUE(hasLine(first.out, "title: 选择酒店"));
    EXPECT_TRUE(hasLine(first.out, "posted: HandlePanFromEnd"));
}

// The tabs load their screens when first shown: a relaunch with a kept login
// shows the member's header on the user centre once the login's reply came;
// the guide tab's page is fetched only when that tab opens.
TEST(LauncherTest, TabsLoadTheirScreensWhenFirstShown) {
    support::TempDir dir;
    const LauncherRun run = runLauncher(
        "--script '" +
        scriptFile(dir, "scroll-to-end\ntap [onStartButton:]\nremember-login 10012345601 lirvo1234\n"
                        "relaunch\nwait 1\ntap-tab 4\ntap-tab 2\n") +
        "'");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    auto step = [&](const std::string& header, bool last = false) {
        const std::size_t at = last ? run.out.rfind(header) : run.out.find(header);
        EXPECT_NE(at, std::string::npos) << header;
        return at == std::string::npos ? std::string() : run.out.substr(at, run.out.find("\n==", at) - at);
    };
    const std::string centre = step(" tap-tab 4 == ");
    EXPECT_TRUE(hasLine(centre, "screen: UserInfoViewController")) << centre;
    // The signed-in header: the member's masked mobile, the balance and the log-out button.
    for (const char* text : {"| 100****5601 |", "| 余额 ￥120 |", "| 登出 |"})
        EXPECT_NE(centre.find(text), std::string::npos) << text << "\n" << centre;
    EXPECT_TRUE(hasLine(centre, "rows: 1. 酒店订单 | 2. 常住酒店 | 3. 常用入住人 | 4. 修改密码")) << centre;
    // The page of the guide tab: not at either launch, at its first showing.
    const std::string topic = "/topic/";
    const std::string launches[] = {step("== 1. launch =="), step(". launch == ", true)};
    EXPECT_NE(launches[0], launches[1]) << "the relaunch prints its own launch step";
    for (const std::string& launched : launches)
        EXPECT_EQ(launched.find(topic), std::string::npos) << launched;
    const std::string guide = step(" tap-tab 2 == ");
    EXPECT_TRUE(hasLine(guide, "screen: GuideViewController")) << guide;
    EXPECT_NE(guide.find(topic), std::string::npos) << guide;
}

// A new account: registered, its password reset with the code of the text
// message, and signed in with the new one; no password is ever printed.
TEST(LauncherTest, TheNewAccountJourneyReadsItsCodeFromTheTextMessage) {
    LauncherRun run = runLauncher("--journey account-new");
    ASSERT_EQ(run.status, 0) << run.err;
    run.out = unwrapped(run.out);
    EXPECT_TRUE(hasLine(run.out, "alert: 提示 / 注册成功 [确定]"));
    const std::size_t sms = run.out.find("sms to 10012345688: 验证码 ");
    ASSERT_NE(sms, std::string::npos);
    const std::string code = run.out.substr(sms + std::string("sms to 10012345688: 验证码 ").size(), 6);
    // The texted code is masked in the reset request, as the code worked out from it is.
    EXPECT_NE(run.out.find(" code=*** verifyCode=*** os=ios"), std::string::npos);
    EXPECT_EQ(run.out.find("verifyCode=" + code), std::string::npos);
    EXPECT_TRUE(hasLine(run.out, "alert: 提示 / 密码重置成功，请使用新密码登录 [确定]"));
    EXPECT_TRUE(hasLine(run.out, "alert: 提示 / 登录成功 [确定]"));
    EXPECT_TRUE(hasLine(run.out, "screen: CameraHotelListViewController"));
    for (const char* secret : {"first123", "second12"})
        EXPECT_EQ(run.out.find(secret), std::string::npos) << secret;
}

TEST(LauncherTest, TheAccountJourneyGoesThroughTheUserCentreAndItsLists) {
    LauncherRun run = runLauncher("--journey account");
    ASSERT_EQ(run.status, 0) << run.err;
    run.out = unwrapped(run.out);
    // Signed out, then the member's header and four rows at once.
    EXPECT_TRUE(hasLine(run.out, "rows: 1. 酒店订单 | 2. 我的常住酒店 | 3. 常用入住人"));
    EXPECT_TRUE(hasLine(
        run.out,
        "texts: [img: nav_menu_btn] | 我的Lirvo | 登出 | 100****5601 | 余额 ￥120 | [img: r_photo_wall] | "
        "[img: l_photo_wall] | 酒店订单 | 常住酒店 | 常用入住人 | 修改密码 | [img: menu_search] | "
        "[img: menu_guide] | [img: menu_camera] | [img: menu_store] | [img: menu_user_selected]"));
    // The history's second running page, the first finished page, an order's detail.
    const std::string list = "request: GET /v20/userOrderList.php userid=5001 key=*** os=ios "
                             "code=c9f60156613043aafdeeeb02245e03dc ";
    EXPECT_TRUE(hasLine(run.out, list + "status=on pagesize=10 page=1"));
    EXPECT_TRUE(hasLine(run.out, list + "status=on pagesize=10 page=2"));
    EXPECT_TRUE(hasLine(run.out, list + "status=off pagesize=10 page=1"));
    EXPECT_TRUE(hasLine(run.out, "screen: OrderDetailsViewController"));
    // The finished tab shows from its top (not at the running tab's offset): the stay tapped by name.
    EXPECT_NE(run.out.find("texts: [img: nav_back_btn] | 订单详情 | 订单ID：13030100007 | 已离店 |"),
              std::string::npos);
    // A frequent hotel opens for tonight; the guests and the password change.
    EXPECT_TRUE(hasLine(run.out,
                        "request: GET /e/json_app.php hid=1034 tm1=2013-05-01 tm2=2013-05-02 orderfrom=182 "
                        "ver=20"));
    const std::string guest = "userid=5001 key=*** ";
    EXPECT_NE(run.out.find("request: POST /v20/userAddCommonGuest.php " + guest + "name=张伟 "),
              std::string::npos);
    EXPECT_NE(run.out.find("request: POST /v20/userModifyCommonGuest.php " + guest), std::string::npos);
    EXPECT_NE(run.out.find("request: POST /v20/userDelCommonGuest.php " + guest), std::string::npos);
    EXPECT_TRUE(hasLine(run.out, "screen: ChoosePassViewController"));
    // The logout brings the three rows back (the screen in force after the last step).
    const std::string last = run.out.substr(run.out.rfind("\n== ") + 1);
    const std::vector<std::string> lastLines = lines(last);
    const std::vector<std::string> lastScreen =
        screenInForce(run.out, std::vector<std::string>(lastLines.begin() + 1, lastLines.end()));
    EXPECT_NE(std::find(lastScreen.begin(), lastScreen.end(),
                        "rows: 1. 酒店订单 | 2. 我的常住酒店 | 3. 常用入住人"),
              lastScreen.end())
        << last;
    EXPECT_EQ(run.out.find("lirvo1234"), std::string::npos);
}

// Stay photos: the camera's picture sent at its sending size as PNG, the query
// and the parts shown without bytes and with the login key masked.
TEST(LauncherTest, ThePhotosJourneyUploadsTheCameraPictureAndLeavesTheFlow) {
    LauncherRun run = runLauncher("--journey photos");
    ASSERT_EQ(run.status, 0) << run.err;
    run.out = unwrapped(run.out);
    EXPECT_TRUE(hasLine(run.out,
                        "texts: [img: nav_back_btn] | 青禾精选(北京归帆店) | \" 发布 \" | 标准间 | "
                        "[img: AddPhotoWenHao] | "
                        "入住:2013-03-07 | 上传照片可获 | 9元 | 奖金 | 已上传 | 0/9 | [img: addPhoto1]"));
    EXPECT_NE(run.out.find("request: POST /v20/postUserImage.php?x=120.1552&y=30.2741&devicename=LirvoCam2 "
                           "userid=5001 sid=221 orderid=13030100003 key=*** os=ios "
                           "code=c9f60156613043aafdeeeb02245e03dc comefrom=iphone "
                           "photos=<5001__221__13030100003__1367317800.000000 image/png "),
              std::string::npos);
    EXPECT_NE(run.out.find("image=bitmap 750x500 pixels 750x500@1"), std::string::npos)
        << "the photo as sent";
    EXPECT_NE(run.out.find("| 1/9 | [img: addPhoto1] | 客房全景"), std::string::npos);
    // The screen in force after the last step.
    const std::string last = run.out.substr(run.out.rfind("\n== ") + 1);
    const std::vector<std::string> lastLines = lines(last);
    const std::vector<std::string> lastScreen =
        screenInForce(run.out, std::vector<std::string>(lastLines.begin() + 1, lastLines.end()));
    const auto texts = std::find_if(lastScreen.begin(), lastScreen.end(),
                                    [](const std::string& line) { return line.rfind("texts: ", 0) == 0; });
    ASSERT_NE(texts, lastScreen.end()) << last;
    EXPECT_NE(texts->find(" | 酒店搜索 | "), std::string::npos) << "the flow closed";
}

TEST(LauncherTest, EveryJourneyIsListed) {
    const LauncherRun list = runLauncher("--list-journeys");
    ASSERT_EQ(list.status, 0);
    const auto listed = lines(list.out);
    ASSERT_EQ(listed.size(), Journeys::all().size());
    for (std::size_t i = 0; i < listed.size(); ++i)
        EXPECT_EQ(listed[i].substr(0, listed[i].find(' ')), Journeys::all()[i].name);
}

// Each journey runs, and prints the same on every run (one test a journey, so
// that each has its own time limit under the sanitizers).
class JourneyTest : public ::testing::TestWithParam<std::string> {};

TEST_P(JourneyTest, RunsAndPrintsTheSameTwice) {
    const std::string& name = GetParam();
    const LauncherRun run = runLauncher("--journey " + name);
    EXPECT_EQ(run.status, 0) << name << "\n" << run.err << run.out;
    const LauncherRun again = runLauncher("--journey " + name);
    EXPECT_EQ(again.status, 0) << name << "\n" << again.err << again.out;
#if !defined(__SANITIZE_ADDRESS__)
    // The bytes are compared in the normal build: under the sanitizers, on a loaded machine,
    // replies that race each other (a picture and a service call) may arrive either way.
    EXPECT_EQ(again.out, run.out) << name;
    EXPECT_EQ(again.err, run.err) << name;
#endif
}

// A journey that says it suits another screen, clock or a kept home runs that way.
TEST_P(JourneyTest, RunsTheWaysItSaysItSuits) {
    const Journey& journey = *Journeys::find(GetParam());
    std::string arguments = "--journey " + journey.name;
    if (!journey.needs.defaultScreen)
        arguments += " --screen 320x480";
    if (!journey.needs.defaultClock)
        arguments += " --now '2014-02-01 20:30'";
    support::TempDir home;
    if (!journey.needs.freshHome) {
        const LauncherRun first = runLauncher(arguments + " --home '" + home.path() + "/home'");
        ASSERT_EQ(first.status, 0) << first.err;
        arguments += " --home '" + home.path() + "/home'";
    }
    if (arguments == "--journey " + journey.name)
        GTEST_SKIP() << journey.name << " needs the default run";
    const LauncherRun run = runLauncher(arguments);
    EXPECT_EQ(run.status, 0) << arguments << "\n" << run.err;
}

INSTANTIATE_TEST_SUITE_P(Journeys, JourneyTest, ::testing::ValuesIn(journeyNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return asTestName(info.param);
                         });

// The Kite bridge's facade logs in through Kite (the layer's analytics tell the collector), then
// through the vendor's page in the layer's window, then the page is cancelled.
TEST(LauncherTest, TheKiteLoginJourneyLogsInThroughKiteAndThePage) {
    const LauncherRun run = runLauncher("--journey kite-login");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const std::string& out = run.out;
    EXPECT_TRUE(hasLine(out, "peer kite: the user answers: openid=0F1E2D3C4B5A69788796A5B4C3D2E1F0 "
                             "access_token=*** expires_in=7200 encrytoken=***"));
    EXPECT_TRUE(hasLine(out, "session: valid, open id 0F1E2D3C4B5A69788796A5B4C3D2E1F0"));
    EXPECT_NE(out.find("\"et\":1001,\"ky\":\"KCA100392817\",\"kite\":\"0F1E2D3C4B5A69788796A5B4C3D2E1F0\"}]"),
              std::string::npos);
    EXPECT_NE(out.find("\"et\":2,\"ky\":\"KCA100392817\""), std::string::npos);
    EXPECT_NE(out.find("request: GET /oauth2.0/m_authorize response_type=token client_id=100392817 "
                       "redirect_uri=auth://www.kite.example "),
              std::string::npos);
    EXPECT_TRUE(hasLine(out, "login window: up, moveIntoFrame"));
    EXPECT_TRUE(hasLine(out, "login window: gone, moveOutOfFrame"));
    EXPECT_TRUE(hasLine(out, "session: valid, open id OPENID0001"));
    const std::size_t successes = [&] {
        std::size_t count = 0;
        for (std::size_t at = out.find("posted: loginSuccessed"); at != std::string::npos;
             at = out.find("posted: loginSuccessed", at + 1))
            ++count;
        return count;
    }();
    EXPECT_EQ(successes, 2u);
    EXPECT_TRUE(hasLine(out, "posted: loginFailed"));
}

// The guide tab's page commands and the side menu's pages, end to end.
TEST(LauncherTest, TheExtrasJourneyFollowsPageCommandsAndTheMenuPages) {
    const LauncherRun run = runLauncher("--journey extras");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const std::string& out = run.out;
    EXPECT_TRUE(
        hasLine(out, "links: 曦湾度假(北京松涛店) | 全屏浏览 | 退出全屏 | 分享给好友 | 周末特惠 | 合作酒店"));
    EXPECT_TRUE(hasLine(out, "request: GET /e/json_app.php hid=1001 tm1=2013-05-01 tm2=2013-05-02 "
                             "orderfrom=182 ver=20"));
    EXPECT_TRUE(hasLine(out, "tab: 2 menu_guide (bar hidden)"));
    // The hotel link on another host name is a page, fetched from the service.
    EXPECT_NE(out.find("load: <service-by-name>/topic/index_bak.php?jump=1&id=1001"), std::string::npos);
    EXPECT_TRUE(hasLine(out, "rows: 1. 入住提醒 2013-05-01 09:00:00")) << "one of the two messages stays";
    EXPECT_TRUE(hasLine(out, "alert: 提示 / 清除缓存成功！ [确定]"));
    EXPECT_TRUE(hasLine(out, "alert: 提示 / 感谢您的反馈，我们会尽快处理 [确定]"));
    EXPECT_TRUE(
        hasLine(out, "url: com.lirvo.client -> com.phone.browser <service>/store/piao: YES, handled YES"));
}

// The share panel's channels on the default journey's hotel, then the guide's share: each answer
// comes back through the URL entry from its app.
TEST(LauncherTest, TheShareJourneyGoesThroughEveryChannel) {
    const LauncherRun run = runLauncher("--journey share");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const std::string& out = run.out;
    EXPECT_NE(out.find("想告诉谁 | 云雀知更"), std::string::npos);
    EXPECT_NE(out.find("| 云雀知更 | 雀信好友 | 朋友圈 | Kite | 短信 | E-MAIL"), std::string::npos);
    EXPECT_TRUE(
        hasLine(out, "peer robin: userInfo {\"ShareMessageFrom\": \"ViewController\", \"Other_Info_1\": 123, "
                     "\"Other_Info_2\": [\"obj1\", \"obj2\"], \"Other_Info_3\": {\"key1\": \"obj1\", "
                     "\"key2\": \"obj2\"}}"));
    EXPECT_TRUE(hasLine(out, "url: com.robin.microblog -> com.lirvo.client "
                             "rb381920457://response?id=<uuid>&sdkversion=2.2: YES, handled YES"));
    EXPECT_TRUE(hasLine(out, "peer robin: answers RBSendMessageToRobinResponse status -1"));
    EXPECT_TRUE(hasLine(out, "alert: / 分享失败 [OK]"));
    EXPECT_TRUE(hasLine(out,
                        "url: com.finch.messenger -> com.lirvo.client fn8a2c6e0b4d9f1357://platformId=finch: "
                        "YES, handled YES"));
    EXPECT_NE(out.find("\"mediaUrl\": \"<service>/hotel-1009.html?agent=182\", \"scene\": \"0\"}"),
              std::string::npos);
    EXPECT_NE(out.find("\"mediaUrl\": \"<service>/hotel-1009.html?agent=182\", \"scene\": \"1\"}"),
              std::string::npos);
    EXPECT_NE(out.find("\"thumbData\": <"), std::string::npos);
    // Kite: the first press makes the bridge (the policy asked for) and Kite reads the registered news;
    // without Kite the news goes to the vendor's share page; an order's text finds no Kite.
    EXPECT_TRUE(hasLine(out, "peer kite: share news from Kite05FBDF71"));
    EXPECT_TRUE(hasLine(out, "peer kite:   url: <service>/hotel-1009.html?agent=182"));
    EXPECT_TRUE(hasLine(out, "peer kite:   registered com.lirvo.client:Kite05FBDF71"));
    EXPECT_NE(out.find("request: GET /kiteconnectopen/openapi/policy_conf client_id=100392817 "),
              std::string::npos);
    EXPECT_NE(
        out.find("url: com.lirvo.client -> com.phone.browser http://openmobile.kite.example/api/check?"),
        std::string::npos);
    EXPECT_TRUE(hasLine(out, "alert: 提示 / 未安装手机Kite [取消]"));
    EXPECT_TRUE(hasLine(out, "composer: 新信息"));
    EXPECT_TRUE(hasLine(out, "alert: / 短信发送成功 [确定]"));
    EXPECT_TRUE(hasLine(out, "  subject: 我发现青禾精选(北京云岫店)不错哦"));
    // The guide's share: its page with the image of the guide.
    EXPECT_NE(out.find("\"title\": \"专题活动\", \"description\": \"本周推荐的酒店与特惠活动 "
                       "http://m.lirvo.example/topic/spring.php\""),
              std::string::npos);
    // No composer is left open, and "compose" refuses without one.
    support::TempDir dir;
    const LauncherRun none = runLauncher("--script '" + scriptFile(dir, "compose sent\n") + "'");
    EXPECT_NE(none.status, 0);
    EXPECT_NE(none.err.find("no composer is open: compose sent"), std::string::npos) << none.err;
}

TEST(LauncherTest, AShakeSearchesAroundThePositionAndTheTelephoneItemCallsTheHotline) {
    LauncherRun nearby = runLauncher("--journey nearby --position 30.2741,120.1552");
    ASSERT_EQ(nearby.status, 0) << nearby.err;
    nearby.out = unwrapped(nearby.out);
    const std::size_t shake = nearby.out.find(" shake == ");
    ASSERT_NE(shake, std::string::npos) << nearby.out;
    const std::string shaken = nearby.out.substr(shake, nearby.out.find("\n==", shake) - shake);
    EXPECT_TRUE(hasLine(shaken, "the phone vibrates")) << shaken;
    EXPECT_TRUE(hasLine(shaken, "request: GET /v20/search.php lng=120.155200 lat=30.274100 tm1=2013-05-01 "
                                "tm2=2013-05-02 os=ios agent_id=182"))
        << shaken;
    // The nearby list: its title, the distance tab and the nearest hotels first, with their distances.
    EXPECT_TRUE(hasLine(shaken, "screen: HotelListViewController")) << shaken;
    EXPECT_NE(shaken.find("\ntexts: [img: nav_back_btn] | 身边酒店 | [img: map_btn_571x69] | 距离 | 评分 "
                          "| \"筛选 \" | \"价格 \" | "),
              std::string::npos)
        << shaken;
    EXPECT_NE(shaken.find("\nrows: 1. 青禾精选(云溪望舒店) 438 ￥ 8.3分 高档型 ￥50 望舒商圈 1.49公里 | 2. "),
              std::string::npos)
        << shaken;

    // The distance tab's radius panel: "3公里内" searches around the same position within 3 km.
    EXPECT_TRUE(hasLine(nearby.out,
                        "request: GET /v20/search.php lng=120.155200 lat=30.274100 juli=3000 page=1 "
                        "tm1=2013-05-01 tm2=2013-05-02 os=ios agent_id=182"))
        << nearby.out;

    const LauncherRun call = runLauncher("--journey telephone");
    ASSERT_EQ(call.status, 0) << call.err;
    EXPECT_TRUE(hasLine(call.out, "sheet: 电话预订 [400-000-0000] [取消]")) << call.out;
    EXPECT_TRUE(hasLine(call.out,
                        "url: com.lirvo.client -> com.phone.telephone tel:%20400-000-0000: YES, handled YES"))
        << call.out;

    for (const char* position : {"91,0", "31.2", "31.2,abc", "31.2,121.4,5", "'31.2, 121.4'"}) {
        SCOPED_TRACE(position);
        const LauncherRun refused = runLauncher(std::string("--position ") + position);
        EXPECT_EQ(refused.status, Launcher::kUsage);
        EXPECT_EQ(refused.err.rfind("lirvo: --position is LAT,LNG in degrees", 0), 0u) << refused.err;
        EXPECT_EQ(refused.out, "");
    }
}

TEST(LauncherTest, TheCrashJourneySendsTheRecordOnceAtTheNextLaunch) {
    LauncherRun run = runLauncher("--journey crash-record");
    ASSERT_EQ(run.status, 0) << run.err;
    run.out = unwrapped(run.out);
    EXPECT_TRUE(hasLine(run.out, "the app ended: NSGenericException: index 9 beyond bounds [0 .. 3]"));
    std::size_t posts = 0;
    for (const auto& line : lines(run.out)) {
        if (line.rfind("request: POST /v20/app_error_feedback.php", 0) == 0) {
            ++posts;
            EXPECT_NE(
                line.find(
                    "title1=NSGenericException title2=<error = index 9 beyond bounds [0 .. 3]><soft = v"),
                std::string::npos)
                << line;
        }
    }
    EXPECT_EQ(posts, 1u);
}

TEST(LauncherTest, TheAnalyticsJourneyShowsUploadsTheSecondHostAndPolicySix) {
    LauncherRun run = runLauncher("--journey analytics");
    ASSERT_EQ(run.status, 0) << run.err;
    run.out = unwrapped(run.out);
    // The device id never prints as itself.
    EXPECT_TRUE(hasLine(run.out, "device id: <device-id> in org.SharedUDID.slot.0"));
    std::vector<std::string> uploads;
    for (const auto& line : lines(run.out))
        if (line.rfind("analytics: POST /app_logs", 0) == 0 || line.rfind("== ", 0) == 0)
            uploads.push_back(line.substr(0, line.find(" == 2013")));
    const auto at = [&](const std::string& step) {
        return std::find(uploads.begin(), uploads.end(), step) - uploads.begin();
    };
    const auto upload1 = std::string("analytics: POST /app_logs (host 1) -> 200");
    const auto upload2 = std::string("analytics: POST /app_logs (host 2) -> 200");
    // The exit and the next launch go in one upload at the foreground.
    EXPECT_EQ(uploads[at("== 6. foreground") + 1], upload1);
    EXPECT_EQ(uploads[at("== 6. foreground") + 2].rfind("== 7.", 0), 0u);
    // The first host's answer without the blank fails: the second host takes it.
    EXPECT_EQ(uploads[at("== 9. foreground") + 1], upload1);
    EXPECT_EQ(uploads[at("== 9. foreground") + 2], upload2);
    // Policy 6 with 30 s: nothing at the relaunch or the quick exit, then after 31 s.
    EXPECT_EQ(uploads[at("== 13. background") + 1].rfind("== 14.", 0), 0u);
    EXPECT_EQ(uploads[at("== 16. background") + 1], upload1);
    EXPECT_TRUE(hasLine(run.out, "job file: (none)"));
    // The app becomes active as soon as it has launched: the launch step
    // sends one upload with one launch record, made at the launch's second.
    int launchUploads = 0;
    std::vector<std::string> launchRecords;
    for (const auto& line : lines(run.out)) {
        if (line.rfind("== 2.", 0) == 0)
            break;
        if (line.rfind("analytics: POST /app_logs", 0) == 0)
            ++launchUploads;
        if (line.rfind("  launch: ", 0) == 0)
            launchRecords.push_back(line);
    }
    EXPECT_EQ(launchUploads, 1);
    ASSERT_EQ(launchRecords.size(), 1u);
    EXPECT_NE(launchRecords[0].find("\"time\":\"09:00:00\""), std::string::npos) << launchRecords[0];
}

TEST(LauncherTest, AFailedStepEndsTheRunWithOneLine) {
    struct Row {
        const char* script;
        int status;
        const char* line;
    };
    const Row rows[] = {
        {"expect \"RootViewController\"\n", Launcher::kStepFailed,
         "lirvo: expected \"RootViewController\" is not on the screen\n"},
        {"tap \"酒店搜索\"\n", Launcher::kStepFailed,
         "lirvo: nothing to tap on the screen for tap \"酒店搜索\"\n"},
        // The guide's pages take no drag of their own, and there is no menu beneath them.
        {"drag 60 300 -120 0\n", Launcher::kStepFailed, "lirvo: nothing follows a drag at 60 300 -120 0\n"},
        // The user cannot reach the tab bar under the telephone sheet.
        {"scroll-to-end\ntap [onStartButton:]\ntap [MengZhaoAction:]\ntap [navRightItemClicked:]\ntap-tab "
         "1\n",
         Launcher::kStepFailed,
         "lirvo: an alert is in the way of tap-tab 1: 电话预订 (press one of its buttons first)\n"},
        // So does every command a finger gives.
        {"scroll-to-end\ntap [onStartButton:]\ntap [MengZhaoAction:]\ntap [navRightItemClicked:]\n"
         "scroll-to-end\n",
         Launcher::kStepFailed,
         "lirvo: an alert is in the way of scroll-to-end: 电话预订 (press one of its buttons first)\n"},
        {"scroll-to-end\ntap [onStartButton:]\ntap [MengZhaoAction:]\ntap [navRightItemClicked:]\n"
         "tap \"酒店搜索\"\n",
         Launcher::kStepFailed,
         "lirvo: an alert is in the way of tap \"酒店搜索\": 电话预订 (press one of its buttons first)\n"},
        {"scroll-to-end\ntap [onStartButton:]\ntap [MengZhaoAction:]\ntap [navRightItemClicked:]\n"
         "tap-at 160 300\n",
         Launcher::kStepFailed,
         "lirvo: an alert is in the way of tap-at 160 300: 电话预订 (press one of its buttons first)\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        const LauncherRun run = runScript(row.script);
        EXPECT_EQ(run.status, row.status);
        EXPECT_EQ(run.err, row.line);
        // The failure names the script's line, the last one, and the transcript shows its header.
        const std::string script = row.script;
        EXPECT_EQ(run.failedLines,
                  std::vector<int>{static_cast<int>(std::count(script.begin(), script.end(), '\n'))});
        const std::string last = script.substr(script.rfind('\n', script.size() - 2) + 1);
        const std::size_t header = run.out.rfind("\n== ");
        ASSERT_NE(header, std::string::npos) << run.out;
        EXPECT_NE(run.out.substr(header, run.out.find('\n', header + 1) - header)
                      .find(". " + last.substr(0, last.size() - 1) + " == "),
                  std::string::npos)
            << run.out;
        // And the step, as that header numbers it.
        ASSERT_EQ(run.failedSteps.size(), 1u) << run.err;
        EXPECT_EQ(run.out.compare(header, 4 + std::to_string(run.failedSteps[0]).size() + 2,
                                  "\n== " + std::to_string(run.failedSteps[0]) + ". "),
                  0)
            << run.out;
    }
}

// Bad options, scripts and homes are refused with one line and a non-zero
// exit before the app launches (nothing on standard output); a step that
// cannot be done says why. "@" in a row stands for the row's folder.
TEST(LauncherTest, BadInputGetsAClearErrorAndANonZeroExit) {
    struct Row {
        const char* name;
        const char* arguments; // after the script's --script, when there is a script
        const char* script;    // nullptr: no --script
        int status;
        std::string line; // the first line on standard error
    };
    const std::string tooFar = "wait takes seconds, 0 to ten years (315360000): ";
    const Row rows[] = {
        {"a folder as the script", "--script '@'", nullptr, Launcher::kUsage,
         "lirvo: the script @ is a folder, not a file of commands"},
        {"a missing script", "--script '@/missing.txt'", nullptr, Launcher::kUsage,
         "lirvo: the script @/missing.txt does not exist"},
        {"an unknown command, by file and line", "", "expect \"GuideView\"\n\nfrobnicate\n", Launcher::kUsage,
         "lirvo: @/script.txt:3: unknown command: frobnicate (lirvo --help lists the commands)"},
        {"a mistyped command, with the one it most likely means", "", "tapp \"价格\"\n", Launcher::kUsage,
         "lirvo: @/script.txt:1: unknown command: tapp (did you mean tap? lirvo --help lists the commands)"},
        {"an unclosed text", "", "# first\ntap \"unclosed\n", Launcher::kUsage,
         "lirvo: @/script.txt:2: a quoted text must end with \" at the end of the line: tap \"unclosed"},
        {"a showing of 0", "", "tap \"4\" 0\n", Launcher::kUsage,
         "lirvo: @/script.txt:1: the showing (occurrence number) must be 1 or more: tap \"4\" 0"},
        {"wait without a number", "", "wait soon\n", Launcher::kUsage,
         "lirvo: @/script.txt:1: " + tooFar + "wait soon"},
        {"wait for ever", "", "wait inf\n", Launcher::kUsage,
         "lirvo: @/script.txt:1: " + tooFar + "wait inf"},
        {"wait not a number", "", "wait nan\n", Launcher::kUsage,
         "lirvo: @/script.txt:1: " + tooFar + "wait nan"},
        {"wait an absurd time", "", "wait 1e300\n", Launcher::kUsage,
         "lirvo: @/script.txt:1: " + tooFar + "wait 1e300"},
        {"wait backwards", "", "wait -1\n", Launcher::kUsage, "lirvo: @/script.txt:1: " + tooFar + "wait -1"},
        {"a clock past what it holds", "--now '2261-01-01 00:00'", nullptr, Launcher::kUsage,
         "lirvo: --now is \"yyyy-MM-dd HH:mm\" (Asia/Shanghai), a day from 1970 to 2260, not \"2261-01-01 "
         "00:00\""},
        {"a day that does not exist", "--now '2013-02-29 09:00'", nullptr, Launcher::kUsage,
         "lirvo: --now is \"yyyy-MM-dd HH:mm\" (Asia/Shanghai), a day from 1970 to 2260, not \"2013-02-29 "
         "09:00\""},
        {"a home below a plain file", "--home '@/script.txt/home'", "expect \"GuideView\"\n",
         Launcher::kUsage, "lirvo: the home folder @/script.txt/home cannot be made: Not a directory"},
        // Not even the super-user may add files to /proc.
        {"a home that cannot be written", "--home /proc", "expect \"GuideView\"\n", Launcher::kUsage,
         "lirvo: the home folder /proc cannot be written: "},
        {"a wait past the clock's end", "--now '2260-12-31 23:00'", "wait 86400\n", Launcher::kStepFailed,
         "lirvo: @/script.txt:1: step 2: wait would take the clock past the year 2260: wait 86400"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        support::TempDir dir;
        auto here = [&](std::string text) {
            for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1))
                text.replace(at, 1, dir.path());
            return text;
        };
        std::string arguments = here(row.arguments);
        if (row.script)
            arguments += " --script '" + scriptFile(dir, row.script) + "'";
        const LauncherRun run = runLauncher(arguments);
        EXPECT_EQ(run.status, row.status);
        const std::string line = run.err.substr(0, run.err.find('\n'));
        const std::string expected = here(row.line);
        if (expected.back() == ' ') { // the system's own reason follows
            EXPECT_EQ(line.rfind(expected, 0), 0u) << line;
        } else {
            EXPECT_EQ(line, expected);
        }
        if (row.status == Launcher::kUsage) {
            EXPECT_EQ(run.out, "") << "nothing runs";
        }
    }
}

// A journey run another way than it was made for refuses at once, naming
// what it needs; one that adapts runs.
TEST(LauncherTest, AJourneyRefusesARunItDoesNotSuit) {
    const LauncherRun screen = runLauncher("--screen 320x480");
    EXPECT_EQ(screen.status, Launcher::kUsage);
    EXPECT_EQ(screen.err, "lirvo: road needs the default screen (320x568); this run has --screen 320x480\n");
    EXPECT_EQ(screen.out, "");

    support::TempDir home;
    const LauncherRun first = runLauncher("--journey first-launch --home '" + home.path() + "/home'");
    ASSERT_EQ(first.status, 0) << first.err;
    const LauncherRun kept = runLauncher("--home '" + home.path() + "/home' --now '2014-02-01 20:30'");
    EXPECT_EQ(kept.status, Launcher::kUsage);
    // The road suits another clock, not a kept home.
    EXPECT_EQ(kept.err, "lirvo: road needs a fresh home; this run has a home (--home " + home.path() +
                            "/home) that holds an earlier run\n");
    EXPECT_EQ(kept.out, "");
}

// Each failure ends the run with the code the help names for it: the help's line of that code
// (with its continuation lines) names the failure.
TEST(LauncherTest, EachFailureEndsWithTheCodeTheHelpNamesForIt) {
    const LauncherRun help = runLauncher("--help");
    ASSERT_EQ(help.status, 0);
    auto helpLineOf = [&](int code) {
        const std::string head = "\n  " + std::to_string(code) + "  ";
        const std::size_t at = help.out.find(head);
        if (at == std::string::npos)
            return std::string();
        std::size_t end = help.out.find('\n', at + 1);
        while (end != std::string::npos && help.out.compare(end, 6, "\n     ") == 0)
            end = help.out.find('\n', end + 1);
        std::string text = help.out.substr(at + 1, end - at - 1);
        // Continuation lines read on as one sentence.
        for (std::size_t cut = text.find("\n     "); cut != std::string::npos; cut = text.find("\n     "))
            text.replace(cut, 6, " ");
        return text;
    };
    struct Row {
        const char* arguments;
        const char* script; // nullptr: no --script
        int status;
        const char* named; // what the help's line of that code says
    };
    const Row rows[] = {
        {"--frobnicate", nullptr, Launcher::kUsage, "an unknown option"},
        {"--now tomorrow", nullptr, Launcher::kUsage, "a bad or empty value of one"},
        {"--journey=", nullptr, Launcher::kUsage, "a bad or empty value of one"},
        {"", "frobnicate\n", Launcher::kUsage, "line is not a command"},
        {"", "tap-tab x\n", Launcher::kUsage, "has a bad argument"},
        {"--script '@/missing.txt'", nullptr, Launcher::kUsage, "a script that cannot be read"},
        {"--screen 320x480", nullptr, Launcher::kUsage, "a journey that needs what the options changed"},
        {"--home /proc", "expect \"GuideView\"\n", Launcher::kUsage, "a home that cannot be made or written"},
        {"", "expect \"nothing like this\"\n", Launcher::kStepFailed,
         "an expect whose text is not on the screen"},
        {"", "tap \"nothing like this\"\n", Launcher::kStepFailed, "nothing to tap"},
        {"", "back\n", Launcher::kStepFailed, "no back control"},
        {"--now '2260-12-31 23:00'", "wait 86400\n", Launcher::kStepFailed, "a wait past the year 2260"},
        {"--service http://127.0.0.1:1", "expect \"GuideView\"\n", Launcher::kServiceFailed,
         "the service cannot be reached"},
        {"", "crash \"on purpose\"\n", Launcher::kSuccess,
         "crash ends the app through the same handler, exit 0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.arguments) + " " + (row.script ? row.script : ""));
        support::TempDir dir;
        std::string arguments = row.arguments;
        for (std::size_t at = arguments.find('@'); at != std::string::npos; at = arguments.find('@', at + 1))
            arguments.replace(at, 1, dir.path());
        if (row.script)
            arguments += " --script '" + scriptFile(dir, row.script) + "'";
        const LauncherRun run = runLauncher(arguments);
        EXPECT_EQ(run.status, row.status) << run.err;
        // A crash the app's handler took is told under the code of a failure nobody caught.
        const int helpCode = row.status == Launcher::kSuccess ? int(Launcher::kUncaughtFailure) : row.status;
        EXPECT_NE(helpLineOf(helpCode).find(row.named), std::string::npos) << helpLineOf(helpCode);
    }
    EXPECT_NE(helpLineOf(0).find("every step ran"), std::string::npos);
    EXPECT_NE(helpLineOf(5).find("an invariant of --explore or --check broke"), std::string::npos);
    EXPECT_NE(help.out.find("\n  128+N  ended by signal N (130: Ctrl-C while a step runs"),
              std::string::npos);
}

// The default journey opens the side menu with a drag at the home root,
// opens two of its pages and closes it with its cover.
TEST(LauncherTest, TheRoadGoesThroughTheSideMenu) {
    LauncherRun run = runLauncher("");
    ASSERT_EQ(run.status, 0) << run.err;
    run.out = unwrapped(run.out);
    const std::string out = run.out;
    const std::size_t drag = out.find(" drag 60 300 120 0 == ");
    ASSERT_NE(drag, std::string::npos) << out;
    // The menu is closed before the finger comes (the screen in force after the step before the
    // drag): the tab stack's own drag opens it.
    const std::size_t dragHeader = out.rfind("\n==", drag);
    ASSERT_NE(dragHeader, std::string::npos);
    const std::size_t before = out.rfind("\n==", dragHeader - 1);
    ASSERT_NE(before, std::string::npos);
    std::vector<std::string> waitingStep = lines(out.substr(before + 1, dragHeader - before - 1));
    waitingStep.erase(waitingStep.begin());
    const std::vector<std::string> waiting = screenInForce(out, waitingStep);
    EXPECT_NE(std::find_if(waiting.begin(), waiting.end(),
                           [](const std::string& line) { return line.rfind("texts: ", 0) == 0; }),
              waiting.end())
        << out.substr(before, dragHeader - before);
    EXPECT_EQ(std::find_if(waiting.begin(), waiting.end(),
                           [](const std::string& line) { return line.rfind("over it:", 0) == 0; }),
              waiting.end())
        << out.substr(before, dragHeader - before);
    const std::string menu = out.substr(drag, out.find("\n==", drag) - drag);
    EXPECT_NE(menu.find("\nover it: the side menu's cover (a tap closes the menu)\n"), std::string::npos)
        << menu;
    // The menu's rows print among the home form's texts beside them.
    const std::size_t recommend = menu.find(" 应用推荐 | ");
    ASSERT_NE(recommend, std::string::npos) << menu;
    EXPECT_NE(menu.find(" 关于我们 | ", recommend), std::string::npos) << menu;
    EXPECT_TRUE(hasLine(out, "request: GET /v20/AppList.php os=ios code=7ffd7733c29f9515e90a339262f77a27"));
    EXPECT_TRUE(hasLine(out, "screen: AboutAppViewController"));
    // The touch on the cover closes the menu and takes the cover away.
    const std::size_t close = out.find(" tap-at 260 300 == ");
    ASSERT_NE(close, std::string::npos);
    const std::string closed = out.substr(close, out.find("\n==", close) - close);
    EXPECT_EQ(closed.find("over it:"), std::string::npos) << closed;
    EXPECT_NE(closed.find("\nscreen: RootViewController\n"), std::string::npos) << closed;
}

TEST(LauncherTest, ThePushJourneyEndsOnTheOrderOfTheAlert) {
    LauncherRun run = runLauncher("--journey push");
    ASSERT_EQ(run.status, 0) << run.err;
    run.out = unwrapped(run.out);
    // From the background the notification opens the app at its order, loaded by its id.
    EXPECT_TRUE(hasLine(run.out, "request: GET /v20/getOrderinfoById.php os=ios "
                                 "code=561b509d67e18abdb3c50f793c81ae4e orderid=13030100002"));
    EXPECT_NE(run.out.find("texts: [img: nav_back_btn] | 订单详情 | 订单ID：13030100002 | 已离店 |"),
              std::string::npos)
        << run.out;
    // While the app is in use it asks first, and clears the badge on the service.
    EXPECT_TRUE(hasLine(run.out, "alert: / 您的订单已入住 [关闭] [查看]"));
    // The token the journey delivered goes with the badge's clearing.
    EXPECT_TRUE(hasLine(run.out, "request: POST /utf-8/push/clear_badge.php "
                                 "dev_token=7b1c2d3e4f5061728394a5b6c7d8e9f00112233445566778899aabbccddeeff0 "
                                 "apitag=clearBadgeApi"));
    const std::string last = lastScreen(run.out);
    EXPECT_TRUE(hasLine(last, "screen: OrderDetailsViewController")) << last;
    EXPECT_NE(last.find("\nrows: 1. 订单ID：13030100001 已离店 |"), std::string::npos) << last;
}

// The home screen's price picker open when a notification leads to its order: back on the home
// screen the picker is as it was, its buttons in reach (the tab bar stays away while it shows), and
// its choice is made as before.
TEST(LauncherTest, ThePricePickerLeftOpenForANotificationIsInReachOnReturn) {
    const LauncherRun run = runScript(
        "scroll-to-end\ntap [onStartButton:]\ntap [MengZhaoAction:]\ntap [loadPriceViewControllerHandler:]\n"
        "tap [starButtonClicked:]\n"
        R"(push {"aps":{"alert":"您的订单已入住","type":"2","orderid":"13030100001","title":"入住提醒",)"
        R"("timer1":"2013-05-01 09:05"}})"
        "\npress \"查看\"\nexpect \"OrderDetailsViewController\"\ntap [back]\n"
        "expect \"RootViewController\"\ntap [doneButtonClick:]\nexpect \"[img: menu_search_selected]\"\n"
        "tap [loadPriceViewControllerHandler:]\ntap [cancelButtonClick:]\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto stepLines = [&run](const std::string& header) {
        const std::size_t at = run.out.find(header);
        return at == std::string::npos ? std::string() : run.out.substr(at, run.out.find("\n== ", at) - at);
    };
    const std::string back = stepLines(". tap [back] ==");
    EXPECT_TRUE(hasLine(back, "tab: 1 menu_search (bar hidden)")) << back;
    EXPECT_NE(back.find("| [img: price_cancel] | [img: price_done]"), std::string::npos) << back;
    const std::string done = stepLines(". tap [doneButtonClick:] ==");
    EXPECT_TRUE(hasLine(done, "tab: 1 menu_search")) << done;
    EXPECT_NE(done.find("| 酒店星级 | 不限 |"), std::string::npos) << "the star page's choice: " << done;
}

TEST(LauncherTest, TheBookingJourneySignsInByItselfAndSubmitsTheForm) {
    LauncherRun run = runLauncher("--journey booking");
    ASSERT_EQ(run.status, 0) << run.err;
    run.out = unwrapped(run.out);
    // The remembered login signs in at launch; the form offers the member's mobile.
    EXPECT_NE(run.out.find("request: POST /v20/userLogin.php mobile=10012345602 password=***"),
              std::string::npos);
    EXPECT_NE(
        run.out.find("\nrows: 1. 大床房 1间 | 2. 到店时间 18:00前 | 3. 入住人 姓名 | 4. 手机号 10012345602"),
        std::string::npos);
    EXPECT_NE(run.out.find("| 共2晚 |"), std::string::npos);
    EXPECT_NE(run.out.find("| ¥ | 返 ¥10 | 提交订单"), std::string::npos);
    EXPECT_TRUE(hasLine(run.out,
                        "request: POST /v20/postBook.php hid=1001 rid=100102 pid=1001021 tm1=2013-05-01 "
                        "tm2=2013-05-03 roomNum=1 guestname=张三 mobile=000012345678 uid=5002 agentid=182 "
                        "unionid=2.1.1 latetime=18:00 os=ios code=1aba0fd77af9cc4ba75d2eb27340ba91"));
    // The result: the order taken, stored, and its detail fetched.
    EXPECT_NE(
        run.out.find("texts: [img: nav_back_btn] | 订单结果 | [img: nav_phone_btn] | 您的订单已提交! | "
                     "我们会在30分钟内将相关信息通过短信与您联系确认。 | "
                     "订单ID: | 13050100001 | 待确认 | 曦湾度假(北京松涛店) | 大床房 | 订单金额: | 1736 | "
                     "¥10 | 订单详情 | 继续预订"),
        std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("rows: 1. 订单ID：13050100001 待确认 | 2. 曦湾度假(北京松涛店) 大床房  1间 | 3. "
                           "北京市青萝区望舒路169号 | 4. 订单金额： ￥1736 返： ￥10 |"),
              std::string::npos);
    // The pass: made for the record's "id" (the hotel's), offered by the phone and added.
    EXPECT_NE(run.out.find("request: POST /v20/passBook.php orderid=1001 guest=张三 mobile=000012345678 "
                           "price=1736 room=大床房 indate=2013-05-01 outdate=2013-05-03 "),
              std::string::npos);
    EXPECT_TRUE(hasLine(run.out, "screen: PKAddPassesViewController"));
    EXPECT_TRUE(hasLine(run.out, "call: PassLibrary offer 1001"));
    EXPECT_TRUE(hasLine(run.out, "call: PassLibrary add 1001"));
    // The order detail's four-button bar reads by its pictures.
    EXPECT_NE(run.out.find("[img: detail_tab_160_94_0] | [img: detail_tab_160_94_1] | "
                           "[img: detail_tab_160_94_2] | [img: detail_tab_160_94_3]"),
              std::string::npos);
    // Share lays the panel over the detail; directions go to the maps application.
    EXPECT_TRUE(hasLine(run.out, "over it: the share panel (ShareView)"));
    const std::size_t maps = run.out.find("\ncall: Maps from current location");
    ASSERT_NE(maps, std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" to 曦湾度假(北京松涛店) (39.892782,116.437383) mode=driving traffic=yes", maps),
              std::string::npos);
    // Cancelled with the masked key; the service's message; the button gone.
    EXPECT_TRUE(hasLine(run.out, "request: GET /v20/CancelOrder.php orderid=13050100001 key=***"));
    EXPECT_TRUE(hasLine(run.out, "alert: 提示 / 订单已取消 [确定]"));
    const std::string last = lastScreen(run.out);
    EXPECT_TRUE(hasLine(last, "screen: OrderDetailsViewController")) << last;
    EXPECT_NE(last.find("\ntexts: [img: nav_back_btn] | 订单详情 | 订单ID：13050100001 |"), std::string::npos)
        << last;
}

TEST(LauncherTest, ARefusedCardEndsOnTheReasonAndRetryReturnsToTheList) {
    LauncherRun run = runLauncher("--journey booking-refused");
    ASSERT_EQ(run.status, 0) << run.err;
    run.out = unwrapped(run.out);
    // The fourth hotel's guaranteed plan: the first hotel's one room is the guarantee journey's.
    EXPECT_NE(run.out.find("request: POST /v20/postBook.php hid=1004 rid=100401 pid=1004013 "),
              std::string::npos);
    EXPECT_NE(run.out.find(" pucardno=************0018 "), std::string::npos);
    EXPECT_TRUE(hasLine(
        run.out, "texts: [img: nav_back_btn] | 订单结果 | [img: nav_phone_btn] | 您的订单提交失败... | "
                 "信用卡信息有误，请核对后重新提交 | 重新预订"));
    // "重新预订" kept the first two screens.
    const std::string last = lastScreen(run.out);
    EXPECT_TRUE(hasLine(last, "screen: HotelListViewController")) << last;
}

TEST(LauncherTest, TheGuaranteeJourneysBookWithANewCardAndASavedOne) {
    LauncherRun run = runLauncher("--journey guarantee");
    ASSERT_EQ(run.status, 0) << run.err;
    run.out = unwrapped(run.out);
    // A member without saved cards: the card request, then the new-card form with its rows and total.
    EXPECT_TRUE(hasLine(run.out, "request: GET /v20/getUserCards.php uid=5002 key=*** os=ios "
                                 "code=27fa778eefb3b3c613380a2970436695"));
    EXPECT_TRUE(hasLine(run.out, "screen: AssureForm1ViewController")) << run.out;
    EXPECT_NE(run.out.find("UILabel (0 10; 194 30) text=\"担保总额 ¥788\""), std::string::npos);
    EXPECT_TRUE(hasLine(run.out,
                        "rows: 1. 所属银行 招商银行 | 2. 信用卡有效期 2013-7 | 3. 信用卡卡号 | 4. CVV2码 "
                        "位于信用卡签名区后三位数 | 5. 身份证号码 | 6. 姓名 | 7. 保持信用卡信息 "
                        "选择保存信用卡信息，将该卡保存为常用信用卡，下次预订时只需要选择银行并输入信用卡后四"
                        "位。 | 8. 担保规则：超过最晚到店时间或预订3间及以上需信用卡担保。"));
    // The card goes after the booking's fields; number, CVV2 and identity number masked in the dump.
    EXPECT_TRUE(hasLine(
        run.out, "request: POST /v20/postBook.php hid=1001 rid=100101 pid=1001013 tm1=2013-05-01 "
                 "tm2=2013-05-03 roomNum=1 guestname=张三 mobile=000012345678 uid=5002 agentid=182 "
                 "unionid=2.1.1 latetime=18:00 ishold=1 pucardno=************0019 puyear=2013 pumonth=07 "
                 "puname=张三 puidtype=0 puidno=*** pucode=*** bank=CMB has_card=0 os=ios "
                 "code=1aba0fd77af9cc4ba75d2eb27340ba91"))
        << run.out;
    for (const std::string& line : lines(run.out)) {
        if (line.rfind("request:", 0) == 0) {
            EXPECT_EQ(line.find("0900000000000019"), std::string::npos) << line;
            EXPECT_EQ(line.find("110101199001011234"), std::string::npos) << line;
            EXPECT_EQ(line.find("pucode=123"), std::string::npos) << line;
        }
    }
    // The submission ends on the result: the order taken.
    const std::string last = lastScreen(run.out);
    EXPECT_TRUE(hasLine(last, "screen: OrderViewController")) << last;
    EXPECT_NE(
        last.find(
            "您的订单已提交! | 我们会在30分钟内将相关信息通过短信与您联系确认。 | 订单ID: | 13050100001"),
        std::string::npos)
        << last;
    auto all = lines(run.out);

    const LauncherRun saved = runLauncher("--journey saved-card");
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_TRUE(hasLine(saved.out, "rows: 1. 招商银行 信用卡 | 2. 工商银行 信用卡")) << saved.out;
    EXPECT_TRUE(hasLine(saved.out,
                        "request: POST /v20/postBook.php hid=1004 rid=100401 pid=1004013 tm1=2013-05-01 "
                        "tm2=2013-05-03 roomNum=1 guestname=李四 mobile=000012345678 uid=5005 agentid=182 "
                        "unionid=2.1.1 latetime=18:00 last_four=0019 bank=CMB has_card=1 os=ios "
                        "code=a19cfc55d6cfabcef97113b75099fe90"))
        << saved.out;
    EXPECT_TRUE(hasLine(saved.out, "screen: OrderViewController"));
    EXPECT_NE(saved.out.find("| 订单ID: | 13050100001 |"), std::string::npos);
    // Another card: the new-card form without the rule, then back on the saved-card form.
    const std::size_t other = saved.out.find(" tap-at 160 183 == ");
    ASSERT_NE(other, std::string::npos);
    EXPECT_NE(saved.out.find("screen: AssureForm1ViewController", other), std::string::npos);
    EXPECT_NE(saved.out.find("screen: AssureForm2ViewController", saved.out.find("\n== ", other + 1)),
              std::string::npos)
        << "back on the saved-card form";
    // The result's back goes home.
    EXPECT_EQ(lastScreen(saved.out).rfind("\nscreen: RootViewController\n", 0), 0u) << saved.out;
}

TEST(LauncherTest, BookingSignedOutGoesThroughTheLoginAndTheStepsRefuseWhatTheyCannotDo) {
    const std::string toTheHotel =
        "scroll-to-end\ntap [onStartButton:]\ntap [MengZhaoAction:]\ntap [selSearchButton:]\nopen-hotel 1\n";
    support::TempDir dir;
    const LauncherRun run = runLauncher("--script '" + scriptFile(dir, toTheHotel + "book-plan 1\n") + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(hasLine(run.out, "screen: LoginViewController")) << run.out;
    // A bad argument is refused before the app launches (exit 2); the others when the step runs.
    struct Row {
        const char* script;
        const char* line;
        int status{Launcher::kStepFailed};
    };
    const Row rows[] = {
        {"book-plan 99\n", "lirvo: no book button on plan row 99\n"},
        {"back\nopen-hotel 10\n", "lirvo: no hotel list row 10 to open\n"},
        {"clear\n", "lirvo: no field being edited shows its clear button\n"},
        {"remember-login 100\n",
         "lirvo: remember-login takes a mobile number and a password: remember-login 100\n",
         Launcher::kUsage},
        {"remember-login 100 secret 3\n",
         "lirvo: remember-login takes a mobile number and a password: remember-login 100 *** ***\n",
         Launcher::kUsage},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        const LauncherRun refused = runScript(toTheHotel + row.script);
        EXPECT_EQ(refused.status, row.status);
        EXPECT_EQ(refused.err, row.line);
    }
}

TEST(LauncherTest, AServiceThatCannotBeReachedEndsTheRunWithOneLine) {
    const std::string address = "http://127.0.0.1:" + std::to_string(unusedPort());
    const LauncherRun run = runLauncher("--service " + address);
    EXPECT_EQ(run.status, Launcher::kServiceFailed);
    EXPECT_EQ(run.err, "lirvo: the service at " + address + " cannot be reached\n");
    EXPECT_EQ(run.out, "");
}

// Now, on the clock folders are stamped with.
timespec wallClockNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

// The folders a launcher of that process id made for its fresh home (the home and its world),
// changed at `since` or later: an earlier process of the same id may have left folders behind.
std::vector<std::string> temporaryFoldersOf(pid_t pid, const timespec& since) {
    std::vector<std::string> found;
    for (const char* root : {"/dev/shm", "/tmp"}) {
        const std::string pattern = std::string(root) + "/lirvo-home-" + std::to_string(pid) + "-*";
        glob_t matches{};
        if (glob(pattern.c_str(), 0, nullptr, &matches) == 0)
            for (std::size_t i = 0; i < matches.gl_pathc; ++i) {
                struct stat status {};
                if (stat(matches.gl_pathv[i], &status) != 0)
                    continue;
                const timespec& changed = status.st_ctim;
                if (changed.tv_sec > since.tv_sec ||
                    (changed.tv_sec == since.tv_sec && changed.tv_nsec >= since.tv_nsec))
                    found.emplace_back(matches.gl_pathv[i]);
            }
        globfree(&matches);
    }
    return found;
}

// Starts the launcher with these arguments, its output thrown away; its process id (-1 when
// it cannot be started).
pid_t startQuietLauncher(const std::vector<std::string>& arguments) {
    std::vector<std::string> words{"lirvo"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execv(LIRVO_LAUNCHER, argv.data());
        _exit(127);
    }
    return child;
}

// A run leaves neither of its folders behind when it ends: the picture cache's last write to
// the disk and the defaults' write are done before the home goes, not after.
TEST(LauncherTest, ARunLeavesNoTemporaryFoldersWhenItEnds) {
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        const timespec started = wallClockNow();
        const pid_t child = startQuietLauncher({"--journey", "hotel"});
        ASSERT_GE(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(temporaryFoldersOf(child, started), std::vector<std::string>());
    }
}

// A launcher ended by a signal while it waits for a service that takes the
// connection and never answers: its fresh home and world folder are gone, and
// it ends by that signal.
TEST(LauncherTest, ALauncherEndedBySignalRemovesItsTemporaryFolders) {
#if defined(__SANITIZE_ADDRESS__)
    // Under the sanitizers the child is too slow to have made its home when the signal comes.
    GTEST_SKIP() << "left to the normal build";
#endif
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(signal);
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(listener, 64), 0);
        socklen_t length = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        const std::string service = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));

        const timespec started = wallClockNow();
        const pid_t child = startQuietLauncher({"--service", service});
        ASSERT_GE(child, 0);
        // Both folders exist once the phone's world is set up, before the launch waits.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (temporaryFoldersOf(child, started).size() < 2 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(temporaryFoldersOf(child, started).size(), 2u);
        kill(child, signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(listener);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(temporaryFoldersOf(child, started), std::vector<std::string>());
    }
}

// Against a running service the request lines are the client's own record:
// the same lines as with the stand-in in the process, secrets masked; the
// room prices go to their own host when one is given.
TEST(LauncherTest, ARunningServiceCanBeUsed) {
    booking::BookingServer server;
    ASSERT_TRUE(server.start());
    const LauncherRun run = runLauncher("--journey first-launch --service " + server.baseAddress());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(hasLine(run.out, "screen: RootViewController"));
    EXPECT_TRUE(server.waitForRequests("/v20/AppCheckUpdate.php", 1, 5));
    EXPECT_TRUE(hasLine(run.out, "request: GET /v20/AppCheckUpdate.php version=2.1.1 os_name=iphone"))
        << run.out;
    EXPECT_EQ(run.out.find(server.baseAddress()), std::string::npos);
    const LauncherRun embedded = runLauncher("--journey first-launch");
    ASSERT_EQ(embedded.status, 0) << embedded.err;
    auto requestLines = [](const std::string& out) {
        std::vector<std::string> found;
        for (const std::string& line : lines(out))
            if (line.rfind("request: GET /v20/", 0) == 0 || line.rfind("request: POST /v20/", 0) == 0)
                found.push_back(line);
        return found;
    };
    EXPECT_EQ(requestLines(run.out), requestLines(embedded.out)) << "the same lines from either side";

    booking::BookingServer rooms;
    ASSERT_TRUE(rooms.start());
    support::TempDir dir;
    const std::string toTheHotel = "scroll-to-end\ntap [onStartButton:]\ntap [MengZhaoAction:]\n"
                                   "tap [selSearchButton:]\nopen-hotel 1\n";
    const LauncherRun apart =
        runLauncher("--service " + server.baseAddress() + " --rooms-service " + rooms.baseAddress() +
                    " --script '" + scriptFile(dir, toTheHotel) + "'");
    ASSERT_EQ(apart.status, 0) << apart.err << apart.out;
    EXPECT_TRUE(rooms.waitForRequests("/e/json_app.php", 1, 5));
    EXPECT_EQ(server.requests("/e/json_app.php").size(), 0u);
    EXPECT_NE(apart.out.find("request: GET /e/json_app.php hid="), std::string::npos) << apart.out;
    EXPECT_EQ(apart.out.find(rooms.baseAddress()), std::string::npos);
    const LauncherRun unreachable =
        runLauncher("--service " + server.baseAddress() +
                    " --rooms-service http://127.0.0.1:" + std::to_string(unusedPort()));
    EXPECT_EQ(unreachable.status, Launcher::kServiceFailed);
    EXPECT_NE(unreachable.err.find("the rooms service at http://127.0.0.1:"), std::string::npos)
        << unreachable.err;
}

// A service that takes the connection and never answers: the step ends
// after the limit, naming the requests it waited for (without their queries).
TEST(LauncherTest, AServiceThatNeverAnswersIsNamedWithTheRequests) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 64), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const KeptHome home;
    LauncherOptions options;
    options.home = home.path();
    options.service = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    options.requestLimitSeconds = 0.2;
    std::ostringstream out;
    std::ostringstream err;
    Launcher launcher(options, out, err);
    ASSERT_TRUE(launcher.prepare());
    EXPECT_FALSE(launcher.launchApp());
    close(listener);
    EXPECT_EQ(launcher.exitCode(), Launcher::kServiceFailed);
    EXPECT_EQ(err.str().rfind("lirvo: no answer within 0.2 s to ", 0), 0u) << err.str();
    EXPECT_NE(err.str().find(" <service>/v20/"), std::string::npos) << err.str();
    EXPECT_EQ(err.str().find('?'), std::string::npos) << err.str();
}

// The limit is per request, from when it is sent: every request delayed well under it makes a step
// of several rounds (a search, then its pictures four at a time: at least three rounds of 1.6 s)
// longer than the limit, which runs on; one delayed past it ends the run, naming it. (The limit
// once counted for the whole step.) The 2.9 s of margin hold the stand-in's wait for the client at
// rest (2 s at most) and a slow build's own time (the sanitizers on a loaded machine).
TEST(LauncherTest, TheAnswerLimitIsPerRequestFromItsSending) {
    struct Row {
        const char* delay;
        int exitCode;
        const char* says; // the start of standard error
    };
    const Row rows[] = {
        {"service delay * 1.6", Launcher::kSuccess, ""},
        {"service delay /v20/search.php 5", Launcher::kServiceFailed,
         "lirvo: step 6: no answer within 4.5 s to GET <service>/v20/search.php"},
    };
    registerBuiltScreens();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.delay);
        const KeptHome home;
        LauncherOptions options;
        options.home = home.path();
        options.requestLimitSeconds = 4.5;
        std::ostringstream out;
        std::ostringstream err;
        Launcher launcher(options, out, err);
        ASSERT_TRUE(launcher.prepare());
        ASSERT_TRUE(launcher.launchApp());
        for (const char* line : {"scroll-to-end", "tap [onStartButton:]", "tap [MengZhaoAction:]", row.delay})
            ASSERT_TRUE(launcher.runLine(line)) << err.str();
        const bool searched = launcher.runLine("tap [selSearchButton:]");
        EXPECT_EQ(searched, row.exitCode == Launcher::kSuccess) << err.str();
        EXPECT_EQ(launcher.exitCode(), row.exitCode) << err.str();
        EXPECT_EQ(err.str().rfind(row.says, 0), 0u) << err.str();
        if (row.exitCode == Launcher::kSuccess) {
            // The pictures went out after the search's answer, in rounds of four, each delayed: more
            // than four make at least two rounds, so the step took longer than the limit.
            std::size_t delayedPictures = 0;
            for (const std::string& line : lines(out.str()))
                if (line.rfind("request: GET /interface/hotelpic.php", 0) == 0 &&
                    line.find("[delayed 1.6 s]") != std::string::npos)
                    ++delayedPictures;
            EXPECT_GT(delayedPictures, 4u) << out.str();
        }
    }
}

TEST(LauncherTest, AKeptHomeRemembersTheGuideAndTheScreenAndSystemAreSet) {
    const KeptHome home;
    const LauncherRun first = runLauncher("--journey first-launch --home '" + home.path() + "'");
    ASSERT_EQ(first.status, 0) << first.err;
    support::TempDir dir;
    const LauncherRun second = runLauncher("--home '" + home.path() +
                                           "' --screen 320x480 --system 6.1 --now '2014-02-01 20:30' "
                                           "--script '" +
                                           scriptFile(dir, "expect \"RootViewController\"\n") + "'");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out.rfind("== 1. launch == 2014-02-01 20:30:01\n", 0), 0u) << second.out;
    EXPECT_NE(second.out.find("fenbian=640x960"), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("banben=6.1"), std::string::npos);
}

TEST(LauncherTest, CommandLines) {
    struct Row {
        const char* line;
        const char* verb;
        Command::ArgumentKind kind;
        const char* argument;
    };
    using Kind = Command::ArgumentKind;
    const Row rows[] = {
        {"back", "back", Kind::None, ""},
        {"  tap \"搜索\"  ", "tap", Kind::Text, "搜索"},
        {"tap \"say \\\"hi\\\" \\\\ bye\"", "tap", Kind::Text, "say \"hi\" \\ bye"},
        {"tap [onStartButton:]", "tap", Kind::Action, "onStartButton:"},
        {"wait 1.5", "wait", Kind::Word, "1.5"},
        {"push {\"aps\": {\"type\": \"2\"}}", "push", Kind::Word, "{\"aps\": {\"type\": \"2\"}}"},
        {"tap-at 160 300", "tap-at", Kind::Word, "160 300"},
        {"background", "background", Kind::None, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        std::string error;
        auto command = Command::parse(row.line, &error);
        ASSERT_TRUE(command) << error;
        EXPECT_EQ(command->verb, row.verb);
        EXPECT_EQ(command->kind, row.kind);
        EXPECT_EQ(command->argument, row.argument);
        // A command prints as a line that reads back the same.
        auto again = Command::parse(command->text(), &error);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->argument, command->argument);
    }
    std::string error;
    EXPECT_FALSE(Command::parse("   ", &error));
    EXPECT_FALSE(Command::parse("# a comment", &error));
    EXPECT_EQ(error, "");
    EXPECT_FALSE(Command::parse("tap [unclosed", &error));
    EXPECT_EQ(error, "an action is written [name:]: tap [unclosed");

    // A text's N-th showing (a day number in two months); 1 is the text alone.
    const std::pair<const char*, std::size_t> occurrences[] = {
        {"tap \"4\" 2", 2}, {"tap \"4\"  12 ", 12}, {"tap \"4\" 1", 1}};
    for (const auto& [line, occurrence] : occurrences) {
        auto command = Command::parse(line, &error);
        ASSERT_TRUE(command) << line;
        EXPECT_EQ(command->argument, "4");
        EXPECT_EQ(command->occurrence, occurrence);
        auto again = Command::parse(command->text(), &error);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->occurrence, occurrence);
    }
    EXPECT_EQ(Command::parse("tap \"4\" 2", &error)->text(), "tap \"4\" 2");
    for (const char* line : {"tap \"4\" 0", "tap \"4\" two", "tap \"4\"2", "tap \"4\" -1", "tap \"4\" 2 3"}) {
        EXPECT_FALSE(Command::parse(line, &error)) << line;
        EXPECT_NE(error.find("occurrence number"), std::string::npos) << line;
    }
}

// A screen whose button throws: the failure reaches the crash handler, the
// run ends with one line and the record waits for the next launch.
class ThrowingScreen final : public ui::ViewController {
public:
    void viewDidLoad() override {
        auto button = ui::Button::buttonWithType(ui::ButtonType::RoundedRect);
        button->setFrame({10, 100, 300, 44});
        button->setTitle(std::string("boom"), ui::controlState::kNormal);
        button->addAction(
            "boom:", [](ui::Control&, const ui::Event*) { throw std::runtime_error("row 7 of 3"); },
            ui::controlEvent::kTouchUpInside);
        view()->addSubview(button);
    }
};

TEST(LauncherTest, AnUncaughtFailureInTheAppEndsTheRunWithOneLine) {
    const RealHomeScreenAfterwards realHome;
    ScreenFactory::shared().registerScreen(
        "RootViewController", [](const ScreenValues&) { return std::make_shared<ThrowingScreen>(); });
    const KeptHome home;
    LauncherOptions options;
    options.home = home.path();
    std::ostringstream out;
    std::ostringstream err;
    Launcher launcher(options, out, err);
    ASSERT_TRUE(launcher.prepare());
    ASSERT_TRUE(launcher.launchApp());
    ASSERT_TRUE(launcher.step("scroll-to-end"));
    ASSERT_TRUE(launcher.step("tap [onStartButton:]"));
    EXPECT_EQ(launcher.visibleScreenName(), "ThrowingScreen");
    EXPECT_FALSE(launcher.step("tap \"boom\""));
    EXPECT_EQ(launcher.exitCode(), Launcher::kUncaughtFailure);
    EXPECT_EQ(err.str(), "lirvo: uncaught failure in the app: runtime_error: row 7 of 3\n");
    const core::Value record = core::UserDefaults::standard().object("NSException");
    EXPECT_EQ(record["reason"], core::Value("row 7 of 3"));
}

// The tabs' commands on a home stack three screens deep: a drag takes the
// top screen away (the location search hears "touchBack"), back slides the
// next one away (a placeholder's own back), the overlay shows on the screen.
TEST(LauncherTest, DragBackAndBackWorkTheVisibleStack) {
    ScreenFactory::resetForTesting();
    const KeptHome home;
    LauncherOptions options;
    options.home = home.path();
    std::ostringstream out;
    std::ostringstream err;
    Launcher launcher(options, out, err);
    ASSERT_TRUE(launcher.prepare());
    ASSERT_TRUE(launcher.launchApp());
    ASSERT_TRUE(launcher.step("scroll-to-end"));
    ASSERT_TRUE(launcher.step("tap [onStartButton:]"));
    auto tabs = std::dynamic_pointer_cast<AppTabBarController>(
        AppDelegate::shared()->tabbarController()->viewControllers()[0]);
    ASSERT_TRUE(tabs);
    auto stack = std::dynamic_pointer_cast<AppNavigationController>(tabs->viewControllers()[0]);
    stack->pushViewController(ScreenFactory::shared().create("HotelDetailViewController"));
    stack->pushViewController(ScreenFactory::shared().create("LactionAndHotelNameViewController"));
    ASSERT_TRUE(launcher.step("wait 1"));
    EXPECT_EQ(launcher.visibleScreenName(), "LactionAndHotelNameViewController");

    out.str("");
    ASSERT_TRUE(launcher.step("drag-back 200"));
    EXPECT_TRUE(hasLine(out.str(), "posted: touchBack")) << out.str();
    EXPECT_FALSE(hasLine(out.str(), "posted: HandlePanFromEnd"));
    EXPECT_TRUE(hasLine(out.str(), "screen: HotelDetailViewController (placeholder)"));
    // A placeholder shows no back control: its test action goes back.
    EXPECT_FALSE(launcher.step("back"));
    EXPECT_EQ(
        err.str(),
        "lirvo: no back control on the screen of HotelDetailViewController (no back arrow or back button "
        "shows; drag-back drags the screen from the left edge instead, which on a first screen uncovers the "
        "side menu)\n");
    err.str("");
    ASSERT_TRUE(launcher.step("act back"));
    EXPECT_EQ(launcher.visibleScreenName(), "RootViewController");
    EXPECT_TRUE(stack->showImageList().empty());

    out.str("");
    loadingAnimation::startLoadingAnimation(*stack->topViewController()->view());
    ASSERT_TRUE(launcher.step("tap-tab 2"));
    EXPECT_FALSE(hasLine(out.str(), "loading: 加载中")) << "the overlay stayed with the home screen";
    ASSERT_TRUE(launcher.step("tap-tab 1"));
    EXPECT_TRUE(hasLine(out.str(), "loading: 加载中")) << out.str();
    EXPECT_EQ(err.str(), "");
}

TEST(LauncherTest, TheShellCommandsRefuseWhatTheyCannotDo) {
    // A bad argument is refused before the app launches (exit 2); the others when the step runs.
    struct Row {
        const char* script;
        const char* line;
        int status{Launcher::kStepFailed};
    };
    const Row rows[] = {
        {"tap-tab 5\n", "lirvo: tap-tab takes 1 to 4 (the tab bar's tabs) or camera: tap-tab 5\n",
         Launcher::kUsage},
        {"back\n",
         "lirvo: no back control on the screen of RootViewController (no back arrow or back button shows; "
         "drag-back drags the screen from the left edge instead, which on a first screen uncovers the side "
         "menu)\n"},
        {"drag-back far\n", "lirvo: drag-back takes the points to drag: drag-back far\n", Launcher::kUsage},
        {"act\n", "lirvo: act takes NAME ARGS...: act\n", Launcher::kUsage},
        {"act dates 2013-05-02 2013-05-04\n",
         "lirvo: act: the screen RootViewController is no placeholder with test actions\n"},
        // The first-launch hint covers the home form until it is tapped away.
        {"tap [selSearchButton:]\n", "lirvo: nothing to tap on the screen for tap [selSearchButton:]\n"},
        {"tap-tab 4\nact dates 2013-05-02\n",
         "lirvo: act: the screen UserInfoViewController is no placeholder with test actions\n"},
        {"sms 10012345601\n", "lirvo: the service sent no text message to 10012345601\n"},
        {"act hotel 1003\n", "lirvo: act: hotel: the hotel list is not on the screen\n"},
        {"tap [MengZhaoAction:]\ntap [selSearchButton:]\nact hotel 1129\n",
         "lirvo: act: hotel: the list shows no hotel 1129 (it shows: 1001 1002 1003 1004 1005 1006 1007 1008 "
         "1009 "
         "1010)\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        const LauncherRun run = runScript(std::string("scroll-to-end\ntap [onStartButton:]\n") + row.script);
        EXPECT_EQ(run.status, row.status);
        EXPECT_EQ(run.err, row.line);
    }
    // Before the tabs are built, nothing takes a drag.
    const LauncherRun guide = runScript("drag-back\n");
    EXPECT_EQ(guide.err, "lirvo: drag-back: no stack on the screen takes a drag of its own\n");
}

} // namespace
} // namespace lirvo::launcher
