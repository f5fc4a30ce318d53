#include "launcher/Journeys.h"

namespace lirvo::launcher {

namespace {

// What the journeys need where they differ from needing it all (a fresh home,
// the default screen and clock), as tried with --screen 320x480, --now
// "2014-02-01 20:30" and a home kept from a first run (tests/app runs each
// journey the ways it claims to suit). A journey missing here needs it all.
constexpr JourneyNeeds kAnyClock{.freshHome = true, .defaultScreen = true, .defaultClock = false};
constexpr JourneyNeeds kAnyScreen{.freshHome = true, .defaultScreen = false, .defaultClock = true};
constexpr JourneyNeeds kAnyScreenOrClock{.freshHome = true, .defaultScreen = false, .defaultClock = false};
constexpr JourneyNeeds kAnything{.freshHome = false, .defaultScreen = false, .defaultClock = false};
// Another clock on the first day of a month: the calendar's taps name its day numbers.
constexpr JourneyNeeds kAnyFirstOfMonth{
    .freshHome = true, .defaultScreen = true, .defaultClock = false, .firstOfMonth = true};
constexpr JourneyNeeds kAnyScreenOrFirstOfMonth{
    .freshHome = true, .defaultScreen = false, .defaultClock = false, .firstOfMonth = true};
// Taps at the points of system 7's layout.
constexpr JourneyNeeds kAnyScreenOnSeven{
    .freshHome = true, .defaultScreen = false, .defaultClock = true, .defaultSystem = true};
constexpr JourneyNeeds kAnyScreenOrClockOnSeven{
    .freshHome = true, .defaultScreen = false, .defaultClock = false, .defaultSystem = true};
constexpr JourneyNeeds kAnyScreenOrClockWithTheDefaultApps{
    .freshHome = true, .defaultScreen = false, .defaultClock = false, .defaultInstalled = true};

// One journey a line, so that branches adding one merge cleanly.
const std::pair<const char*, JourneyNeeds> kNeeds[] = {
    {"road", kAnyFirstOfMonth},
    {"account", kAnyClock},
    {"account-new", kAnyClock},
    {"photos", kAnyClock},
    {"albums", kAnyClock},
    {"hotel", kAnyClock},
    {"my-comments", kAnyClock},
    {"surroundings", kAnyClock},
    {"nearby", kAnyScreenOrClock},
    {"telephone", kAnyScreenOrClock},
    {"booking", kAnyScreenOrFirstOfMonth},
    {"booking-guests", kAnyScreenOrClock},
    {"frequent-guests", kAnyScreenOrClock},
    {"analytics", kAnything},
    {"guarantee", kAnyScreenOnSeven},
    {"saved-card", kAnyScreenOrFirstOfMonth},
    {"booking-refused", kAnyScreenOrClockOnSeven},
    {"first-launch", kAnyScreenOrClock},
    {"second-launch", kAnyScreenOrClock},
    {"crash-record", kAnyScreenOrClock},
    {"incoming-url", kAnyScreenOrClock},
    {"kite-request", kAnyScreenOrClock},
    {"kite-api", kAnyScreenOrClock},
    {"push", kAnyScreenOrClock},
    {"extras", kAnyClock},
    {"share", kAnyScreenOrClockWithTheDefaultApps},
    {"kite-login", kAnyScreenOrClockWithTheDefaultApps},
    {"robin-web-auth", kAnyScreenOrClockWithTheDefaultApps},
    {"inter-app", kAnyScreenOrClock},
};

// The journeys that change the service (book, upload, add a guest), one a line: a second run
// against the same service fails part-way (found by running each twice against one service).
const char* const kChangeTheService[] = {
    "booking",    "booking-refused", "booking-guests", "guarantee",
    "saved-card", "photos",          "my-comments",    "failures",
};

// The journeys that assume the booking stand-in's sample data, one a line: they sign in as its
// members, tap its hotels' names, rooms, plans or telephone numbers, or open its orders (found by
// running each against the stand-in with its members, hotels, orders and telephone numbers changed).
const char* const kOnTheSampleData[] = {
    "road",        "account",      "photos",          "albums",         "hotel",
    "my-comments", "surroundings", "booking",         "booking-guests", "frequent-guests",
    "guarantee",   "saved-card",   "booking-refused", "extras",         "share",
    "failures",    "push",
};

std::vector<Journey> withNeeds(std::vector<Journey> journeys) {
    for (Journey& journey : journeys) {
        for (const auto& [name, needs] : kNeeds)
            if (journey.name == name)
                journey.needs = needs;
        for (const char* name : kChangeTheService)
            if (journey.name == name)
                journey.needs.freshService = true;
        for (const char* name : kOnTheSampleData)
            if (journey.name == name)
                journey.needs.sampleData = true;
    }
    return journeys;
}

} // namespace

// Each journey starts on a fresh phone that has just launched the app (unless
// --home keeps an earlier one). Every screen that lands extends "road".
const std::vector<Journey>& Journeys::all() {
    static const std::vector<Journey> journeys = withNeeds({
        {"road",
         "the main road as far as it is built: first launch through the guide to the home screen, its "
         "search and the hotel list (a further page, a hotel, a price sort, a filter, the map with a long "
         "press and a pin's hotel, the recommended tab), "
         "the "
         "stay calendar, the "
         "tabs, the camera button's login and photos, the side menu and the favourites",
         {
             "expect \"GuideView\"",
             "scroll-to-end",
             "tap [onStartButton:]",
             "expect \"RootViewController\"",
             // The home form under its first-launch hint: the hint goes, two star classes are chosen in
             // the price and star pop-up, the form searches the booking service and the hotel list opens
             // with the form's values.
             "tap [MengZhaoAction:]",
             "expect \"位置/酒店关键字\"",
             // The form as it opens searches the first city: its hotel list, scrolled to the end, asks
             // for the second page; a hotel opens its detail with the stay dates; the recommended tab.
             "tap [selSearchButton:]",
             "expect \"HotelListViewController\"",
             "scroll-to-end",
             "tap \"青禾精选(北京云岫店)\"",
             "expect \"HotelDetailViewController\"",
             "back",
             // The list sorted by price twice (cheapest first, then dearest first), then filtered: a
             // brand, breakfast, full hotels left out; the confirmed filter searches the list again.
             "tap \"价格\"",
             "tap \"价格\"",
             "tap \"筛选\"",
             "expect \"SiftViewController\"",
             "tap \"酒店品牌\"",
             "expect \"JiuDianPinPaiViewController\"",
             "tap \"如归连锁\"",
             "tap [sure]",
             "tap \"其他条件\"",
             "expect \"QiTaTiaoJianViewController\"",
             "tap \"含早餐\"",
             "tap [sure:]",
             "tap \"[on]\"",
             "tap [sure]",
             "expect \"HotelListViewController\"",
             // The list turned over to its map: a long press sets a search point and searches around
             // it; a pin of the new hotels opens its callout, whose button opens the hotel.
             "tap [mapButtonClicked:]",
             "long-press 120 400",
             "tap-pin 2",
             "tap [pin_button:]",
             "expect \"HotelDetailViewController\"",
             "back",
             "tap [catButtonClicked:]",
             "tap \"推荐\"",
             "back",
             "expect \"RootViewController\"",
             // The city picker finds 云溪 by its pinyin; the keyword picker offers its districts.
             "tap [loadCityListViewControllerHandler:]",
             "expect \"CityListViewController\"",
             "type \"yun\"",
             "tap \"云溪\"",
             "expect \"RootViewController\"",
             "tap [loadHotelViewControllerHandler:]",
             "expect \"LactionAndHotelNameViewController\"",
             "tap \"揽月商圈\"",
             "expect \"RootViewController\"",
             "tap [loadPriceViewControllerHandler:]",
             "tap \"星级\"",
             "tap \"舒适型\"",
             "tap \"高档型\"",
             "tap [doneButtonClick:]",
             "expect \"舒适/高档\"",
             "tap [selSearchButton:]",
             "expect \"HotelListViewController\"",
             "back",
             "expect \"RootViewController\"",
             // The stay dates on the calendar: today's "今天" comes back once the check-in moves on; a
             // check-out 33 nights later brings the hotline alert, the 5th is taken and the form shows 3
             // nights.
             "tap \"住1晚\"",
             "expect \"日期选择\"",
             "dump",
             "tap \"2\"",
             "expect \"今天\"",
             "tap \"4\" 2",
             "press \"取消\"",
             "tap \"5\"",
             "expect \"住3晚\"",
             "tap-tab 2",
             "tap-tab 3",
             "tap-tab 4",
             "tap [MengZhaoAction:]",
             "tap-tab 1",
             "tap-tab camera",
             "expect \"LoginViewController\"",
             // The real login of a stand-in member; the alert's button dismisses it and opens the photos.
             "tap \"请输入注册的手机号码\"",
             "type \"10012345601\"",
             "tap \"请输入登录密码\"",
             "type \"lirvo1234\"",
             "tap [login]",
             "expect \"登录成功\"",
             "press \"确定\"",
             "expect \"CameraHotelListViewController\"",
             "tap [back]",
             "expect \"RootViewController\"",
             // At a tab root the stack's drag opens the side menu; its cover closes it.
             "drag-back 90",
             "tap-at 260 300",
             // A shake at the home root searches around the phone (--position) and opens the nearby list.
             "shake",
             "wait 1",
             "expect \"HotelListViewController\"",
             "back",
             // The side menu: dragged open by a finger at the home root, two of its pages, closed by its
             // cover.
             "drag 60 300 120 0",
             "tap \"应用推荐\"",
             "expect \"AppRecommendViewController\"",
             "back",
             "tap \"关于我们\"",
             "expect \"AboutAppViewController\"",
             "back",
             "tap-at 260 300",
             "expect \"RootViewController\"",
             // The favourites tab of a fresh home: none yet, its empty picture.
             "tap-tab 3",
             "expect \"收  藏\"",
             "dump",
             // The road ends in the user centre of the member signed in on the way.
             "tap-tab 4",
             "expect \"100****5601\"",
         }},
        {"account",
         "the user centre: signed out (three rows), a stand-in member's login, the order history (its "
         "second page, the finished orders, an order's detail), the frequent hotels (one opened for "
         "tonight), "
         "the frequent guests (one added, renamed, deleted), the password change, then the logout",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "tap-tab 4",
             "expect \"UserInfoViewController\"",
             "tap [MengZhaoAction:]",
             "expect \"我的常住酒店\"",
             "tap [login]",
             "expect \"LoginViewController\"",
             "tap \"请输入注册的手机号码\"",
             "type \"10012345601\"",
             "tap \"请输入登录密码\"",
             "type \"lirvo1234\"",
             "tap \"[img: login_300_47]\"", // the login picture button, as the screen reads
             "press \"确定\"",
             // The header and the four rows at once, through "LOGIN".
             "expect \"100****5601\"",
             "expect \"修改密码\"",
             // The running orders: ten, and the next page once scrolled to the end; the finished ones.
             "tap \"酒店订单\"",
             "expect \"HotelOrderHistoryViewController\"",
             "dump",
             "scroll-to-end",
             "tap \"已结束\"",
             "expect \"已离店\"",
             "tap \"北京青萝客栈\"",
             "expect \"OrderDetailsViewController\"",
             "back",
             "back",
             "expect \"UserInfoViewController\"",
             // The hotels stayed in: one opens for tonight.
             "tap \"常住酒店\"",
             "expect \"MyChangZhuHotelViewController\"",
             "tap-at 160 100",
             "expect \"HotelDetailViewController\"",
             "back",
             "back",
             // The frequent guests: one added, renamed and deleted.
             "tap \"常用入住人\"",
             "expect \"我的入住人\"",
             "tap \"新增入住人\"",
             "expect \"AddPeopleViewController\"",
             "tap \"手机号\"",
             "type \"000012345678\"",
             "tap \"姓名\"",
             "type \"张伟\"",
             "tap [submit]",
             "press \"确定\"",
             // The list again before its new row: a refusal (the name already there) fails here.
             "expect \"MyChangZhuPeopleViewController\"",
             "expect \"张伟\"",
             "tap [btn0Action:]", // the last guest's edit button
             "expect \"编辑入住人\"",
             "tap \"张伟\"",
             "clear",
             "type \"张大伟\"",
             "tap [submit]",
             "press \"确定\"",
             "expect \"MyChangZhuPeopleViewController\"",
             "expect \"张大伟\"",
             "tap [btn1Action:]", // the last guest's delete button
             "press \"确定\"",
             "expect \"MyChangZhuPeopleViewController\"",
             "back",
             "tap \"修改密码\"",
             "expect \"ChoosePassViewController\"",
             "back",
             "tap [rightLogout]",
             "expect \"我的常住酒店\"",
         }},
        {"account-new",
         "a new account: registered from the login, a reset code asked for and read from the text message, "
         "a new password set with it and signed in with",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "tap-tab camera",
             "expect \"LoginViewController\"",
             "tap [tenFastResgist]",
             "expect \"注册\"",
             "tap \"请输入注册的手机号码\"",
             "type \"10012345688\"",
             "tap \"请输入登录密码\"",
             "type \"first123\"",
             "tap \"请再次输入密码\"",
             "type \"first123\"",
             "tap [register1]",
             "press \"确定\"",
             "expect \"LoginViewController\"",
             "tap \"忘记密码\"",
             "expect \"设置新密码\"",
             "tap \"请输入注册的手机号码\"",
             "type \"10012345688\"",
             "tap [yanZhengMa]",
             "sms 10012345688",
             "tap-at 150 143", // the new password field (its placeholder reads as the title)
             "type \"second12\"",
             "tap \"确认新密码\"",
             "type \"second12\"",
             "tap \"请输入验证码\"",
             "type-sms 10012345688",
             "tap [choosePass]",
             "press \"确定\"",
             "tap \"请输入注册的手机号码\"",
             "type \"10012345688\"",
             "tap \"请输入登录密码\"",
             "type \"second12\"",
             "tap [login]",
             "press \"确定\"",
             "expect \"CameraHotelListViewController\"",
         }},
        {"photos",
         "stay photos: a member signs in from the camera tab, picks a finished stay, takes a photo with the "
         "camera, gives it a category and publishes it; the done badge, then the flow closes",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "tap-tab camera",
             "tap \"请输入注册的手机号码\"",
             "type \"10012345601\"",
             "tap \"请输入登录密码\"",
             "type \"lirvo1234\"",
             "tap [login]",
             "press \"确定\"",
             "expect \"选择酒店\"",
             "tap \"青禾精选(北京归帆店)\"",
             "expect \"0/9\"",
             "tap [addPhotoAction:]",
             "tap [openCermaAction]",
             "camera",
             "expect \"添加图片信息\"",
             "tap [photoAction:]",
             "expect \"照片类别\"",
             "tap \"客房全景\"",
             "tap [SureAction:]",
             "expect \"客房全景\"",
             "tap [submit]",
             "expect \"1/9\"",
             "dump",
             "tap [submit]",
             "expect \"RootViewController\"",
         }},
        {"albums",
         "the member's photo albums: the user centre's albums button, the hotels with their count badges, a "
         "hotel's photo wall (dates and review badges), the third photo of a stay of five in the viewer with "
         "its "
         "category and review text",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "tap-tab 4",
             "expect \"UserInfoViewController\"",
             "tap [MengZhaoAction:]",
             "tap [login]",
             "tap \"请输入注册的手机号码\"",
             "type \"10012345601\"",
             "tap \"请输入登录密码\"",
             "type \"lirvo1234\"",
             "tap [login]",
             "press \"确定\"",
             "tap [btn11Action]",
             "expect \"酒店相册\"",
             "tap \"北京青萝客栈\"",
             "expect \"已通过\"",
             "tap-at 260 210",
             "expect \"3/5\"",
             "expect \"卫生间全景\"",
             "dump",
             "tap [closeButtonClicked:]",
             "expect \"MyPhotoWallViewController\"",
         }},
        {"hotel",
         "a hotel's detail: a search of the first city, then from its list a hotel with its plans for the "
         "stay, "
         "a plan's room overlay, the favourite, the phone sheet, and a booking while signed out, which goes "
         "to "
         "the login",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "tap [MengZhaoAction:]",
             "tap [selSearchButton:]",
             "expect \"HotelListViewController\"",
             "act hotel 1003",
             "wait 2",
             "expect \"酒店详情\"",
             "scroll-to-end",
             "tap \"22平米 含早价\"",
             "tap [closeViewController:]",
             "wait 1",
             "tap [collectButtonClicked:]",
             "expect \"已收藏\"",
             "tap [navRightItemClicked:]",
             "press \"取消\"",
             "tap \"22平米 标准价\"",
             "tap \"预订\"",
             "expect \"LoginViewController\"",
             "back",
             // The plan's room overlay is still over the detail: closed first.
             "tap [closeViewController:]",
             "back",
             "expect \"HotelListViewController\"",
             // Another hotel's photos, its introduction with one traffic row open, and its comments: the
             // header's scores, a scroll that loads the second page, a review's photos in the viewer.
             "act hotel 1001",
             "wait 2",
             "tap [detailImageButtonClicked:]",
             "expect \"1/3\"",
             "dump",
             "tap [closeButtonClicked:]",
             "tap [detailButtonClicked:]",
             "expect \"  酒店设施\"",
             "tap \"北京火车站\"",
             "expect \"搭乘出租车约10分钟可到达，费用约15元\"",
             "back",
             "tap [commentButtonClicked:]",
             "expect \"性价比:10\"",
             "tap [imageButtonClicked:]",
             "expect \"ImageViewController\"",
             "back",
             "scroll-to-end",
             "back",
             "back",
             "expect \"HotelListViewController\"",
         }},
        {"my-comments",
         "a member's own reviews: signed in, the user centre's my comments, a waiting stay reviewed (the "
         "check-out through the date picker, four scores, a verdict, a text) and published, the waiting list "
         "reloaded, and a reviewed stay read back",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "tap [MengZhaoAction:]",
             "tap-tab camera",
             "tap \"请输入注册的手机号码\"",
             "type \"10012345601\"",
             "tap \"请输入登录密码\"",
             "type \"lirvo1234\"",
             "tap [login]",
             "press \"确定\"",
             "tap [back]",
             "tap-tab 4",
             "tap [MengZhaoAction:]",
             "tap [btn00Action]",
             "expect \"待点评酒店\"",
             "tap \"入住：2013-02-04\"",
             "expect \"离店：请选择离店时间\"",
             "tap [checkoutButton:]",
             "expect \"选择离店日期\"",
             "tap \"6\"",
             "expect \"离店：2013-02-06\"",
             // One face in each row: 4, 4, 3 and 5.
             "tap-at 230 196",
             "tap-at 230 225",
             "tap-at 193 254",
             "tap-at 267 283",
             "tap \"中评\"",
             "tap-at 150 380", // the text under its hint
             "type \"房间干净，早餐品种丰富，下次还来\"",
             "tap [submitCommont]",
             "expect \"发布成功！\"",
             "press \"知道了\"",
             "expect \"待点评酒店\"",
             "tap \"已点评酒店\"",
             "expect \"未通过审核\"",
             "tap \"待审核\"",
             "expect \"前台服务热情，办理入住很快。\"",
             "back",
         }},
        {"surroundings",
         "a hotel's surroundings map from the detail's address row: the hotel's pin and callout, the places "
         "of the food button, a place called from its callout, and driving directions from the hotel's "
         "callout handed to the maps application",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "tap [MengZhaoAction:]",
             "tap [selSearchButton:]",
             "expect \"HotelListViewController\"",
             "act hotel 1001",
             "wait 2",
             "expect \"酒店详情\"",
             "tap [areaButtonClicked:]",
             "expect \"酒店周边\"",
             "tap-at 290 101", // the food button, a picture
             "tap-pin 5",
             "tap [callPhone:]",
             "expect \"拨打电话\"",
             "press \"0000-51874343\"",
             "front",
             "tap-pin 1",
             "tap [pinMap_button:]",
             "back",
             "expect \"酒店详情\"",
         }},
        {"nearby",
         "a shake at the home screen: one vibration, a search around the phone's position (--position) and "
         "the nearby hotel list with its values, searched again within 3 km",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "tap [MengZhaoAction:]",
             "expect \"RootViewController\"",
             "shake",
             "expect \"HotelListViewController\"",
             // The distance tab opens the radius panel; its "3公里内" step searches within 3 km.
             "tap \"距离\"",
             "tap-at 160 127",
             "expect \"HotelListViewController\"",
         }},
        {"telephone",
         "booking by telephone: the home screen's telephone item, its sheet, and the hotline's number called",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "tap [MengZhaoAction:]",
             "tap [navRightItemClicked:]",
             "expect \"电话预订\"",
             "press \"400-000-0000\"",
             "expect \"RootViewController\"",
         }},
        {"keyword-search",
         "typed keywords and the keyboard's search key: the city picker's search, the home keyword picker's "
         "typed keyword searched from the form, the hotel list's keyword screen searching again",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "tap [MengZhaoAction:]",
             "tap [loadCityListViewControllerHandler:]",
             "expect \"CityListViewController\"",
             "type \"yun\"",
             "press-key search",
             "tap \"云溪\"",
             "expect \"RootViewController\"",
             "tap [loadHotelViewControllerHandler:]",
             "expect \"LactionAndHotelNameViewController\"",
             "type \"揽月\"",
             "press-key search",
             "expect \"RootViewController\"",
             "tap [selSearchButton:]",
             "expect \"HotelListViewController\"",
             "tap [searchButtonClicked:]",
             "expect \"SearchWordViewController\"",
             "type \"青禾\"",
             "press-key search",
             "expect \"HotelListViewController\"",
         }},
        {"booking",
         "a member without frequent guests, remembered from an earlier launch, signs in by itself, searches "
         "two nights, opens a hotel "
         "and books a plan without guarantee: guest typed, mobile replaced, order submitted",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "tap [MengZhaoAction:]",
             "tap \"住1晚\"",
             "tap \"1\"",
             "tap \"3\"",
             "expect \"住2晚\"",
             "tap [selSearchButton:]",
             "expect \"HotelListViewController\"",
             "open-hotel 1",
             "expect \"HotelDetailViewController\"",
             "scroll-to-end",
             "book-plan 4", // the second room's first plan, once scrolled into sight
             "expect \"共2晚\"",
             "expect \"提交订单\"",
             "tap \"姓名\"",
             "type \"张三\"",
             "tap \"10012345602\"",
             "clear",
             // The member's invented number fails the mobile rule; an invented one that passes.
             "type \"000012345678\"",
             "tap \"完成\"",
             "tap \"提交订单\"",
             "expect \"OrderViewController\"",
             // The result, stored locally; its detail fetched and shown with the four-button bar.
             "expect \"您的订单已提交!\"",
             "tap \"订单详情\"",
             "expect \"OrderDetailsViewController\"",
             "expect \"[img: detail_tab_160_94_0]\"", // the four-button bar: pass, directions, share, hotel
             // The pass: downloaded, offered by the phone's add screen, added.
             "tap-bar 1000",
             "expect \"PKAddPassesViewController\"",
             "tap \"添加\"",
             "expect \"OrderDetailsViewController\"",
             // The share panel over the detail, closed; then directions handed to the maps application.
             "tap-bar 1002",
             "tap [closeMaskView:]",
             "tap-bar 1001",
             // Cancelled at once; the service's message.
             "tap \"取消订单\"",
             "expect \"订单已取消\"",
             "press \"确定\"",
         },
         // What an earlier login left on the phone: the launch signs in by itself.
         {"remember-login 10012345602 lirvo1235"}},
        {"booking-guests",
         "a member with frequent guests books: the guest picker, a guest added by name and picked; the "
         "contacts (access granted), searched for \"zh\" and one picked for the mobile",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "tap [MengZhaoAction:]",
             "tap [selSearchButton:]",
             "expect \"HotelListViewController\"",
             "open-hotel 1",
             "expect \"HotelDetailViewController\"",
             "scroll-to-end",
             "book-plan 4",
             "expect \"提交订单\"",
             "tap \"入住人\"",
             "expect \"CustomerViewController\"",
             "tap \"姓名\"",
             "type \"周婷\"", // a name no other journey leaves behind
             "tap-at 290 96", // the add button of the first row
             "expect \"周婷\"",
             "tap-at 29 226", // the new guest's radio button (row 3)
             "expect \"OrderFormViewController\"",
             "expect \"周婷\"",
             "tap [addressButtonClicked:]",
             "expect \"AddressBookViewController\"",
             "tap-at 160 86", // the search bar
             "type \"zh\"",
             "tap \"Zhang Wei\"",
             "expect \"OrderFormViewController\"",
             "expect \"00020138001\"",
         },
         {"remember-login 10012345601 lirvo1234"}},
        {"frequent-guests",
         "a member's frequent guests as the user centre opens them: one added, renamed and deleted",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "tap [MengZhaoAction:]",
             "open-guests",
             "expect \"我的入住人\"",
             "tap \"新增入住人\"",
             "expect \"AddPeopleViewController\"",
             "tap \"手机号\"",
             "type \"000012345678\"",
             "tap \"姓名\"",
             "type \"张伟\"",
             "tap [submit]",
             "press \"确定\"",
             // The list again before its new row: a refusal (the name already there) fails here.
             "expect \"MyChangZhuPeopleViewController\"",
             "expect \"张伟\"",
             "tap [btn0Action:]", // the last guest's edit button
             "expect \"编辑入住人\"",
             "tap \"张伟\"",
             "clear",
             "type \"张大伟\"",
             "tap [submit]",
             "press \"确定\"",
             "expect \"MyChangZhuPeopleViewController\"",
             "expect \"张大伟\"",
             "tap [btn1Action:]", // the last guest's delete button
             "press \"确定\"",
             "expect \"MyChangZhuPeopleViewController\"",
         },
         {"remember-login 10012345603 lirvo1236"}},
        {"analytics",
         "usage analytics: the launch's upload, an exit and the next launch in one upload, the first host "
         "failing, a configuration reply setting policy 6 (send when 30 s have passed)",
         {
             "boards",
             "analytics",
             "background",
             "analytics",
             "foreground",
             "collector fail 1",
             "background",
             "foreground",
             "collector config {\"config_update\": \"Yes\", \"report_policy\": 6, \"report_interval\": 30, "
             "\"online_params\": {\"banner\": \"on\"}}",
             "relaunch",
             "analytics",
             "background",
             "foreground",
             "wait 31",
             "background",
             "foreground",
             "analytics",
         }},
        {"guarantee",
         "a member without saved cards books a plan that needs a guarantee: the new-card form, its bank and "
         "expiry pickers, card, CVV2, identity number and holder typed, the order submitted",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "tap [MengZhaoAction:]",
             "tap \"住1晚\"",
             "tap \"1\"",
             "tap \"3\"",
             "tap [selSearchButton:]",
             "open-hotel 1",
             "scroll-to-end",
             "book-plan 3", // the first room's guaranteed plan
             "expect \"需担保\"",
             "tap \"姓名\"",
             "type \"张三\"",
             "tap \"10012345602\"",
             "clear",
             "type \"000012345678\"",
             "tap \"完成\"",
             "tap \"担保\"",
             "expect \"AssureForm1ViewController\"",
             "dump",
             "expect \"担保总额 ¥788\"",
             "tap-at 160 96", // the bank's row
             "expect \"BankViewController\"",
             "scroll-to-end",
             "tap \"招商银行\"",
             "expect \"招商银行\"",
             "tap-at 160 139",           // the expiry's row
             "tap [doneButtonClicked:]", // the picker's first entry
             "expect \"2013-7\"",
             "tap-at 205 184", // the card number's field
             "type \"0900000000000019\"",
             "tap \"完成\"",
             "tap \"位于信用卡签名区后三位数\"",
             "type \"123\"",
             "tap \"完成\"",
             "tap-at 205 270", // the identity number's field: the form moves up
             "type \"110101199001011234\"",
             "tap-at 205 195", // the holder's field, further up
             "type \"张三\"",
             "tap-at 100 40", // beside the fields: the keyboard goes, the form comes back down
             "tap \"提交订单\"",
             "expect \"OrderViewController\"",
         },
         {"remember-login 10012345602 lirvo1235"}},
        {"saved-card",
         "a member with saved cards of two banks books a plan that needs a guarantee: the saved-card form, "
         "the row to another card opens the new-card form and back, then the bank among the saved ones and "
         "the last four digits, the order submitted and the result's back home",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "tap [MengZhaoAction:]",
             "tap \"住1晚\"",
             "tap \"1\"",
             "tap \"3\"",
             "tap [selSearchButton:]",
             // Not the first hotel, whose room the guarantee journey books out: the list's fourth,
             // whose first room has rooms for every journey that books it.
             "open-hotel 4",
             "scroll-to-end",
             "book-plan 3", // the first room's guaranteed plan
             "tap \"姓名\"",
             "type \"李四\"",
             "tap \"10012345605\"",
             "clear",
             "type \"000012345678\"",
             "tap \"完成\"",
             "tap \"担保\"",
             "expect \"AssureForm2ViewController\"",
             "tap-at 160 183", // 使用其他银行信用卡
             "expect \"AssureForm1ViewController\"",
             "back",
             "expect \"AssureForm2ViewController\"",
             "tap-at 160 96", // the bank's row: only the saved cards' banks
             "expect \"BankViewController\"",
             "tap \"招商银行\"",
             "tap \"后四位\"",
             "type \"0019\"",
             "tap \"完成\"",
             "tap \"提交订单\"",
             "expect \"OrderViewController\"",
             // The result's back goes home, not to the submitted form.
             "back",
             "expect \"RootViewController\"",
         },
         {"remember-login 10012345605 lirvo1238"}},
        {"booking-refused",
         "a member without saved cards books a plan that needs a guarantee; the service refuses the card "
         "(its check digit is wrong), the result says why and \"重新预订\" returns to the hotel list",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "tap [MengZhaoAction:]",
             "tap [selSearchButton:]",
             // Not the first hotel, whose room the guarantee journey books out: the list's fourth,
             // whose first room has rooms for every journey that books it.
             "open-hotel 4",
             "scroll-to-end",
             "book-plan 3", // the first room's guaranteed plan
             "expect \"需担保\"",
             "tap \"姓名\"",
             "type \"张三\"",
             "tap \"10012345607\"",
             "clear",
             "type \"000012345678\"",
             "tap \"完成\"",
             "tap \"担保\"",
             "expect \"AssureForm1ViewController\"",
             "tap-at 160 96", // the bank's row
             "scroll-to-end",
             "tap \"招商银行\"",
             "tap-at 160 139",           // the expiry's row
             "tap [doneButtonClicked:]", // the picker's first entry
             "tap-at 205 184",           // the card number's field
             "type \"0900000000000018\"",
             "tap \"完成\"",
             "tap \"位于信用卡签名区后三位数\"",
             "type \"123\"",
             "tap \"完成\"",
             "tap-at 205 270", // the identity number's field: the form moves up
             "type \"110101199001011234\"",
             "tap-at 205 195", // the holder's field, further up
             "type \"张三\"",
             "tap-at 100 40", // beside the fields: the keyboard goes, the form comes back down
             "tap \"提交订单\"",
             "expect \"您的订单提交失败...\"",
             "tap \"重新预订\"",
             "expect \"HotelListViewController\"",
         },
         // A member no other journey gives a saved card: the guarantee journey keeps its new card for
         // its own member, whose next guarantee then opens the saved-card form.
         {"remember-login 10012345607 lirvo1240"}},
        {"first-launch",
         "a fresh install: the guide, swiped to its last page and closed, then the tabs",
         {
             "scroll-to-end",
             "tap-at 160 300",
             "expect \"RootViewController\"",
         }},
        {"second-launch",
         "the next starts after the guide: the home search at once, and at the third start the rating "
         "prompt, whose 支持一下 opens the store page",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "relaunch",
             "expect \"RootViewController\"",
             "relaunch",
             "expect \"Lirvo订酒店\"",
             "press \"支持一下\"",
         }},
        {"crash-record",
         "a failure nobody caught is kept, sent at the next launch, and not sent again",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "crash \"index 9 beyond bounds [0 .. 3]\"",
             "relaunch",
             "expect \"RootViewController\"",
             "relaunch",
         }},
        {"incoming-url",
         "another app hands over URLs: Robin, Kite and Finch are asked in turn",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "open-url \"rb381920457://response?id=1&sdkversion=2.2\"",
             "open-url \"fn8a2c6e0b4d9f1357://pay/?returnKey=1\"",
         }},
        {"kite-request",
         "the Kitezone app sends the app a request over the general board: the app reads it once, leaving "
         "the item empty, and refuses the same URL opened again",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "install kitezone",
             "peer kitezone request",
             "boards",
             "peer kitezone open "
             "heron100392817.content://kHeroReqContent/kHeronReqContent?kPastboardName=com.apple."
             "UIKit.pboard.general&kPastboardType=b5a3f4427d8c770616963b81fdee6654",
         }},
        {"kite-api",
         "the Kite Open API with a session set directly: the user's info, a head picture chosen in the "
         "layer's own screen and set (its toast), a story through the vendor's page, a 1 MB cloud upload",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "kite session",
             "kite user-info",
             "kite head-picture",
             "expect \"选取\"",
             "tap \"选取\"",
             "wait 0.1",
             "expect \"设置成功\"",
             "wait 2",
             "kite story",
             "kite upload 1048576",
         }},
        {"push",
         "push notifications: the device token reported (once), one opens the app from the background at its "
         "order, one arrives while the app is in use and its alert opens the order",
         {
             "scroll-to-end",
             "tap-at 160 300",
             // The push service's token: reported once the service accepts it, not again.
             "device-token 7b1c2d3e4f5061728394a5b6c7d8e9f00112233445566778899aabbccddeeff0",
             "device-token 7b1c2d3e4f5061728394a5b6c7d8e9f00112233445566778899aabbccddeeff0",
             "background",
             "foreground",
             "background",
             R"(push {"aps":{"alert":"您的订单已确认","type":"2","orderid":"13030100002","title":"订单确认","timer1":"2013-05-01 09:00"}})",
             "expect \"OrderDetailsViewController\"",
             "back",
             R"(push {"aps":{"alert":"您的订单已入住","type":"2","orderid":"13030100001","title":"入住提醒","timer1":"2013-05-01 09:05"}})",
             "expect \"查看\"",
             "press \"查看\"",
             "expect \"OrderDetailsViewController\"",
         }},
        {"extras",
         "the guide tab's topics page and its link commands (a hotel, the tab bar, a link elsewhere, "
         "sharing), "
         "then the side menu's pages: the message centre with two pushed messages and an activity, settings, "
         "help, feedback, about and the recommended apps",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "tap [MengZhaoAction:]",
             // Two order messages with one timer, stored as they arrive.
             "background",
             R"(push {"aps":{"alert":"您的订单已确认","type":"2","orderid":"13030100002","title":"订单确认","timer1":"2013-05-01T09:00:00"}})",
             "expect \"OrderDetailsViewController\"",
             "back",
             R"(push {"aps":{"alert":"您的订单已入住","type":"2","orderid":"13030100001","title":"入住提醒","timer1":"2013-05-01T09:00:00"}})",
             "press \"查看\"",
             "back",
             // The topics page: a hotel opens without loading, the tab bar hides and shows, the same
             // hotel link on another host name loads as a page, the share link fills the panel.
             "tap-tab 2",
             "expect \"专题活动\"",
             "tap \"曦湾度假(北京松涛店)\"",
             "expect \"HotelDetailViewController\"",
             "back",
             "tap \"全屏浏览\"",
             "tap \"退出全屏\"",
             "tap \"合作酒店\"",
             "tap \"分享给好友\"",
             "tap-at 160 100",
             // The side menu's pages.
             "tap-tab 1",
             "drag 60 300 120 0",
             "tap \"消息中心\"",
             // The menu's cover still lies over the page's right side: a touch there takes it away.
             "tap-at 300 500",
             "expect \"订单确认\"",
             "swipe-row 1",
             "tap \"删除\"",
             "expect \"入住提醒\"",
             "tap \"活动\"",
             "tap \"周末特惠\"",
             "expect \"AppListActivityViewController\"",
             "back",
             "back",
             "drag 60 300 120 0",
             "tap \"软件设置\"",
             "tap-at 300 500",
             "tap \"清除缓存\"",
             "press \"确定\"",
             "back",
             "drag 60 300 120 0",
             "tap \"帮助中心\"",
             "tap-at 300 500",
             "expect \"HelpCenterViewController\"",
             "back",
             "drag 60 300 120 0",
             "tap \"意见反馈\"",
             "tap-at 300 500",
             "tap-at 160 150",
             "type \"房间很干净，服务也好。\"",
             "tap \"请输入验证码\"",
             "type-code",
             "tap \"完成\"",
             "tap [surefeedback]",
             "press \"确定\"",
             "drag 60 300 120 0",
             "tap \"关于我们\"",
             "tap-at 300 500",
             "tap \"关于Lirvo\"",
             "back",
             "back",
             "drag 60 300 120 0",
             "tap \"应用推荐\"",
             "tap-at 300 500",
             "tap [dowload:]",
             "expect \"AppRecommendViewController\"",
         }},
        {"share",
         "sharing the default journey's hotel through each channel of the share panel (Robin with a failed "
         "answer, Finch friend and moments, Kite, SMS sent, e-mail), then the guide tab's share; every "
         "answer "
         "arrives through the URL entry from its app",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "tap [MengZhaoAction:]",
             "tap [selSearchButton:]",
             "expect \"HotelListViewController\"",
             "scroll-to-end",
             "tap \"青禾精选(北京云岫店)\"",
             "expect \"HotelDetailViewController\"",
             "tap [shareButtonClicked:]",
             "expect \"想告诉谁\"",
             // Robin reads the request and answers 0 (nothing shows), then -1.
             "tap \"云雀知更\"",
             "peer robin answer -1",
             "tap \"云雀知更\"",
             "expect \"分享失败\"",
             "press \"OK\"",
             // Finch: the page with the hotel's link and thumbnail, to a friend and to the moments.
             "tap \"雀信好友\"",
             "tap \"朋友圈\"",
             // Kite: the first press makes the Kite bridge (the policy asked for, the app registered),
             // then the Kite app takes the hotel's news.
             "tap \"Kite\"",
             "tap \"短信\"",
             "expect \"新信息\"",
             "compose sent",
             "expect \"短信发送成功\"",
             "press \"确定\"",
             "tap \"E-MAIL\"",
             "expect \"新邮件\"",
             "compose cancelled",
             // Without the Kite app the hotel's news goes to the vendor's share page in the browser.
             "uninstall kite",
             "tap \"Kite\"",
             "tap [cancelButtonClicked:]",
             "back",
             "back",
             // The guide tab's share link fills the same panel.
             "tap-tab 2",
             "tap \"分享给好友\"",
             "expect \"想告诉谁\"",
             "tap \"雀信好友\"",
             "tap [cancelButtonClicked:]",
             // An order's share is text only: with no Kite app it cannot go anywhere.
             "background",
             R"(push {"aps":{"alert":"您的订单已确认","type":"2","orderid":"13030100002","title":"订单确认","timer1":"2013-05-01 09:00"}})",
             "expect \"OrderDetailsViewController\"",
             "tap-bar 2001",
             "tap \"Kite\"",
             "expect \"未安装手机Kite\"",
             "press \"取消\"",
             "tap [closeMaskView:]",
         }},
        {"kite-login",
         "the Kite bridge's login facade, driven by the launcher (the app starts no login itself): through "
         "the "
         "Kite app, then through the vendor's login page in the layer's own window, and a cancel there",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             // The Kite app learns to sign on (installed again with its new schemes) and will accept.
             "peer kite sso general",
             "install kite",
             "peer kite login accept",
             "kite-login",
             "uninstall kite",
             "kite-login",
             "kite-login cancel",
         }},
        {"robin-web-auth",
         "a microblog authorisation with the microblog app missing: its page over the app, granted, then "
         "denied; each answer reaches the share panel through the URL entry",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "uninstall robin",
             "robin-authorize",
             "tap \"授权\"",
             "press \"确定\"",
             "robin-authorize",
             "tap \"取消\"",
             "press \"确定\"",
         }},
        {"inter-app",
         "the phone around the app: a test app opened and answering, the app going to the background and "
         "back, the pasteboards, a URL nobody takes",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "install testapp",
             "peer testapp answer fn8a2c6e0b4d9f1357://platformId=finch",
             "open-url lirvotestapp://hello from com.lirvo.client",
             "peer testapp copy 复制的文字",
             "boards",
             "open-url heron100392817://kzapp/x/0?generalpastboard=1 from testapp",
             "uninstall testapp",
             "open-url lirvotestapp://again from com.lirvo.client",
             "open-url http://www.lirvo.example/activity from com.lirvo.client",
             "front",
         }},
        {"failures",
         "screens when the service fails or rewrites a reply (the service command): a further page "
         "given back by the recommended tab is asked again, a further page refused without a reason keeps "
         "the rows and offers the reload, a sort refused with its reason tells it and keeps the rows and "
         "their order, a "
         "failed "
         "date change on a hotel empties its plans, a login reply without a user or without the user's id "
         "is refused, a booking whose answer is lost is sent once, the form says the order may exist and "
         "asks before a second booking, and the order list then holds the one order; its cancel's answer "
         "lost, the detail reads the order again, says it was cancelled and the list's row shows it; a "
         "guest added while a gateway answers 500 {} after the service acted: the form reads the guests, "
         "says the guest was added and goes back to the list; feedback whose reply is cut after the service "
         "kept it may have arrived, "
         "and the screen closes; a registration a gateway's 502 page answers after the account was made "
         "may have gone through, and a second press asks first",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "tap [MengZhaoAction:]",
             "tap [selSearchButton:]",
             "expect \"HotelListViewController\"",
             // Page 2 is held while the user taps the recommended tab, whose call takes the page's
             // place: back on the whole list, the next scroll asks page 2 again.
             "service hold /v20/search.php",
             "scroll-to-end",
             "tap [tabRecommendButton1Clicked:]",
             "service release /v20/search.php",
             "tap [tabAllButtonClicked:]",
             "scroll-to-end",
             // Page 3 comes back refused without a reason: the rows stay and the alert offers the
             // reload, which brings page 3.
             R"(service reply /v20/search.php "{\"isok\":0,\"msg\":\"\"}" 1)",
             "service",
             "scroll-to-end",
             "press \"重新加载\"",
             // A sort the service refuses with its reason: the reason is told with 确定 alone, the
             // rows, their order and the sort bar stay.
             R"(service reply /v20/search.php "{\"isok\":0,\"msg\":\"系统繁忙\"}" 1)",
             "tap [tabBarViewPriceButtonClicked:]",
             "expect \"系统繁忙\"",
             "press \"确定\"",
             // A hotel's dates changed while its plans are refused: no plan of the old dates stays.
             "act hotel 1003",
             "wait 2",
             "expect \"酒店详情\"",
             "service fail /e/json_app.php 500 1",
             "tap [loadDateViewControllerHandler:]",
             "tap \"3\"",
             "tap \"8\"",
             "expect \"住5晚\"",
             "press \"取消\"",
             "back",
             "back",
             // A login whose reply says yes but names nobody: refused, nobody signed in.
             "tap-tab 4",
             "tap [MengZhaoAction:]",
             "tap [login]",
             "tap \"请输入注册的手机号码\"",
             "type \"10012345601\"",
             "tap \"请输入登录密码\"",
             "type \"lirvo1234\"",
             R"(service reply /v20/userLogin.php "{\"isok\":1,\"msg\":\"登录成功\"}" 1)",
             "tap [login]",
             "service",
             // A login reply whose user has no id: refused as well, nobody signed in, nothing
             // remembered for the next start.
             "press \"确定\"",
             R"(service reply /v20/userLogin.php "{\"isok\":1,\"msg\":\"登录成功\",\"result\":{}}" 1)",
             "tap [login]",
             "press \"确定\"",
             "back",
             "relaunch",
             // A booking whose answer is lost after the service made the order: sent once, the
             // form says the order may exist; a second tap asks first and 取消 sends nothing; the
             // member's order list, read again, holds the one order.
             "tap-tab 4",
             "tap [login]",
             "tap \"请输入注册的手机号码\"",
             "type \"10012345602\"",
             "tap \"请输入登录密码\"",
             "type \"lirvo1235\"",
             "tap [login]",
             "press \"确定\"",
             "tap-tab 1",
             "tap [selSearchButton:]",
             "expect \"HotelListViewController\"",
             "open-hotel 1",
             "expect \"HotelDetailViewController\"",
             "scroll-to-end",
             "book-plan 4",
             "expect \"提交订单\"",
             "tap \"姓名\"",
             "type \"张三\"",
             "tap \"10012345602\"",
             "clear",
             "type \"000012345678\"",
             "tap \"完成\"",
             "service lose /v20/postBook.php 1",
             "tap \"提交订单\"",
             "press \"确定\"",
             "tap \"提交订单\"",
             "press \"取消\"",
             "back",
             "press \"离开\"",
             "back",
             "back",
             "tap-tab 4",
             "tap \"酒店订单\"",
             "expect \"HotelOrderHistoryViewController\"",
             // Its cancel's answer lost after the service cancelled it: sent once, the detail reads
             // the order again (已取消, no cancel button), and the list's row shows that state.
             "tap \"曦湾度假(北京松涛店)\"",
             "expect \"OrderDetailsViewController\"",
             "service lose /v20/CancelOrder.php 1",
             "tap \"取消订单\"",
             "press \"确定\"",
             "back",
             // A guest added while a gateway answers 500 with "{}" after the service added it: the
             // outcome is unknown, so the form reads the guests, finds the guest and says it was
             // added; its 确定 goes back to the list.
             "back",
             "tap \"常用入住人\"",
             "expect \"我的入住人\"",
             "tap \"新增入住人\"",
             "expect \"AddPeopleViewController\"",
             "tap \"手机号\"",
             "type \"10020138000\"",
             "tap \"姓名\"",
             "type \"张伟\"",
             "service fail-after /v20/userAddCommonGuest.php 500 {} 1",
             "tap [submit]",
             "press \"确定\"",
             "expect \"张伟\"",
             "back",
             // Feedback whose reply comes back cut after the service kept it: it may have arrived,
             // the screen keeps the text, and a second press asks first (取消 sends nothing).
             "drag 60 300 120 0",
             "tap \"意见反馈\"",
             "tap-at 300 500",
             "tap-at 160 150",
             "type \"房间很干净，服务也好。\"",
             "tap \"请输入验证码\"",
             "type-code",
             "tap \"完成\"",
             "service cut-after /v20/feedBack.php 1",
             "tap [surefeedback]",
             "press \"确定\"",
             "tap [surefeedback]",
             "press \"取消\"",
             "back",
             // A registration answered by a gateway's 502 page after the service made the account:
             // it may exist, and a second press asks first (取消 sends nothing).
             "tap [rightLogout]",
             "tap [login]",
             "tap [tenFastResgist]",
             "expect \"注册\"",
             "tap \"请输入注册的手机号码\"",
             "type \"10012345689\"",
             "tap \"请输入登录密码\"",
             "type \"first123\"",
             "tap \"请再次输入密码\"",
             "type \"first123\"",
             "service fail-after /v20/userRegister.php 502 html 1",
             "tap [register1]",
             "press \"确定\"",
             "tap [register1]",
             "press \"取消\"",
             "back",
         }},
    });
    return journeys;
}

const Journey* Journeys::find(const std::string& name) {
    for (const Journey& journey : all()) {
        if (journey.name == name)
            return &journey;
    }
    return nullptr;
}

} // namespace lirvo::launcher
