// Every service call of the hotel-booking web API with any reply: the first
// byte picks the call (and whether the reply comes as 200 or as an error
// status), the rest is the reply body. The request engine answers from the
// input (FuzzReplies.h), so the service parses it as the server's reply. No
// crash, no leak, no hang; the screen hears once that the call finished or
// failed; any alert it raises can be closed.
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzReplies.h"
#include "service/ActivityService.h"
#include "service/AreaService.h"
#include "service/FeedBackService.h"
#include "service/HomeService.h"
#include "service/HotelDetailService.h"
#include "service/HotelService.h"
#include "service/LactionService.h"
#include "service/LogonService.h"
#include "service/MyCommentService.h"
#include "service/MyLirvoService.h"
#include "service/MyPhotoService.h"
#include "service/OrderDetailService.h"
#include "service/OtherService.h"
#include "service/RecommendService.h"
#include "service/ServiceDelegate.h"
#include "service/SiftService.h"
#include "service/TrainService.h"
#include "support/MainLoop.h"
#include "support/TempHome.h"
#include "uitest/Alerts.h"
#include "uitest/Environment.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace {

using core::Value;
using fuzzing::check;
using namespace lirvo;

// Answers both failure forms: the search and detail services use only the one with the error.
class Listener final : public ServiceFailedDelegate, public ServiceFailedWithErrorDelegate {
public:
    void serviceFinished(int) override { ++heard; }
    void serviceFailed(int) override { ++heard; }
    void serviceFailed(int, const std::optional<core::Error>&) override { ++heard; }
    int heard{0};
};

// A dictionary with every key the calls read, so each call is sent.
Value callArguments() {
    return Value::dictionary({
        {"hotelId", Value("90100001")},   {"hid", Value("90100001")},
        {"cityId", Value("0101")},        {"cityid", Value("0101")},
        {"city", Value("北京")},          {"page", Value("1")},
        {"pageSize", Value("10")},        {"uid", Value("1001")},
        {"userId", Value("1001")},        {"key", Value("k")},
        {"name", Value("张三")},          {"tel", Value("10020000000")},
        {"mobile", Value("10020000000")}, {"password", Value("secret")},
        {"orderId", Value("A1")},         {"orderid", Value("A1")},
        {"lat", Value("39.9")},           {"lng", Value("116.4")},
        {"keyword", Value("王府井")},     {"imageClass", Value("1")},
        {"code", Value("123456")},        {"start", Value("北京")},
        {"end", Value("上海")},           {"content", Value("好")},
    });
}

template <class S> using Call = std::function<void(S&, const Value&)>;

struct Entry {
    std::function<std::shared_ptr<ServiceBase>(const Value&)> start;
};

template <class S> Entry entry(Call<S> call) {
    return Entry{[call](const Value& args) {
        auto service = std::make_shared<S>();
        call(*service, args);
        return std::static_pointer_cast<ServiceBase>(service);
    }};
}

std::vector<Entry> calls() {
    const Value v("1");
    return {
        entry<ActivityService>([](auto& s, auto& a) { s.getActivity(a); }),
        entry<AreaService>([](auto& s, auto& a) { s.getCbdList(a); }),
        entry<AreaService>([](auto& s, auto& a) { s.getPilotStation(a); }),
        entry<AreaService>([](auto& s, auto& a) { s.getLableByAri(a); }),
        entry<AreaService>([](auto& s, auto& a) { s.getSubwayList(a); }),
        entry<AreaService>([](auto& s, auto& a) { s.getSubWayStation(a); }),
        entry<AreaService>([](auto& s, auto& a) { s.getBrandList(a); }),
        entry<AreaService>([](auto& s, auto& a) { s.getAreaList(a); }),
        entry<AreaService>([](auto& s, auto& a) { s.getSearchAuto(a); }),
        entry<FeedBackService>([v](auto& s, auto&) { s.sendFeedBack(v, v, v); }),
        entry<HomeService>([](auto& s, auto& a) { s.searchHotelList(a); }),
        entry<HomeService>([](auto& s, auto& a) { s.searchCommendHotelList(a); }),
        entry<HotelDetailService>([](auto& s, auto& a) { s.getHotelRoomDetail(a); }),
        entry<HotelDetailService>([](auto& s, auto& a) { s.getHotelComment(a); }),
        entry<HotelDetailService>([](auto& s, auto& a) { s.getHotelImage(a); }),
        entry<HotelDetailService>([](auto& s, auto& a) { s.gethotelIntroduce(a); }),
        entry<HotelDetailService>([](auto& s, auto& a) { s.gethotelAroundOtherInfo(a); }),
        entry<HotelDetailService>([](auto& s, auto& a) { s.gethotelAroundInfo(a); }),
        entry<HotelDetailService>([](auto& s, auto& a) { s.getHotelInfo(a); }),
        entry<HotelDetailService>([](auto& s, auto& a) { s.getHotelImageClass(a); }),
        entry<HotelDetailService>([](auto& s, auto& a) { s.getHotelClassImage(a); }),
        entry<HotelDetailService>([](auto& s, auto& a) { s.hotelUserImageByDic(a); }),
        entry<HotelService>([v](auto& s, auto&) { s.getHotelDetails(v); }),
        entry<LactionService>([](auto& s, auto&) { s.getCityList(); }),
        entry<LactionService>([](auto& s, auto& a) { s.getJianChe(a); }),
        entry<LactionService>([](auto& s, auto& a) { s.getAddressByLatLng(a); }),
        entry<LactionService>([](auto& s, auto& a) { s.getSuggestKeyOrHotel(a); }),
        entry<LogonService>([](auto& s, auto& a) { s.loginByuser(a); }),
        entry<LogonService>([](auto& s, auto& a) { s.registerBymobile(a); }),
        entry<LogonService>([](auto& s, auto& a) { s.getUserInfoByuserId(a); }),
        entry<LogonService>([](auto& s, auto& a) { s.addMyHotelByuserid(a); }),
        entry<LogonService>([](auto& s, auto& a) { s.deleteMyHotelByuserid(a); }),
        entry<LogonService>([](auto& s, auto& a) { s.getMyHotelByUserId(a); }),
        entry<LogonService>([](auto& s, auto& a) { s.getCommonGuestByUserId(a); }),
        entry<LogonService>([v](auto& s, auto&) { s.deteleCommonGuestByUserId(v, v, v, v); }),
        entry<LogonService>([](auto& s, auto& a) { s.addCommonGuestBydic(a); }),
        entry<LogonService>([](auto& s, auto& a) { s.getCodeByphone(a); }),
        entry<LogonService>([](auto& s, auto& a) { s.sendmobile(a); }),
        entry<LogonService>([](auto& s, auto& a) { s.cancelOrderByorderId(a); }),
        entry<MyCommentService>([](auto& s, auto& a) { s.getMyCommentList(a); }),
        entry<MyCommentService>([](auto& s, auto& a) { s.submitMyComment(a); }),
        entry<MyCommentService>([](auto& s, auto& a) { s.getMyCommentByOrderId(a); }),
        entry<MyLirvoService>([](auto& s, auto& a) { s.userLogin(a); }),
        entry<MyLirvoService>([](auto& s, auto& a) { s.userRegister(a); }),
        entry<MyLirvoService>([](auto& s, auto& a) { s.sendResetPasswordCode(a); }),
        entry<MyLirvoService>([](auto& s, auto& a) { s.userResetPassword(a); }),
        entry<MyLirvoService>([](auto& s, auto& a) { s.userGetCommonGuest(a); }),
        entry<MyLirvoService>([](auto& s, auto& a) { s.userAddCommonGuest(a); }),
        entry<MyLirvoService>([](auto& s, auto& a) { s.userDelCommonGuest(a); }),
        entry<MyLirvoService>([](auto& s, auto& a) { s.userModifyCommonGuest(a); }),
        entry<MyLirvoService>([](auto& s, auto& a) { s.myPermanenHotels(a); }),
        entry<MyLirvoService>([](auto& s, auto& a) { s.userOrderList(a); }),
        entry<MyLirvoService>([](auto& s, auto& a) { s.getOrderinfoById(a); }),
        entry<MyLirvoService>([](auto& s, auto& a) { s.CancelOrder(a); }),
        entry<MyLirvoService>([](auto& s, auto& a) { s.userUpableHotelList(a); }),
        entry<MyPhotoService>([](auto& s, auto& a) { s.getMyPhotoHotelList(a); }),
        entry<MyPhotoService>([](auto& s, auto& a) { s.getMyPhotoWallList(a); }),
        entry<OrderDetailService>([](auto& s, auto& a) { s.getOrderDetailList(a); }),
        entry<OrderDetailService>([](auto& s, auto& a) { s.getUserCards(a); }),
        entry<OrderDetailService>([v](auto& s, auto&) { s.getHotelOrderPassBookStatus(v); }),
        entry<OrderDetailService>([v](auto& s, auto&) { s.getHotelOrderById(v, v); }),
        entry<OrderDetailService>([v](auto& s, auto&) { s.getMyHotelOrderByUser(v, v, v, v); }),
        entry<OrderDetailService>([v](auto& s, auto&) { s.getDataBaseOrderByids(v, v); }),
        entry<OrderDetailService>([v](auto& s, auto&) { s.getCommentHotelList(v, v, v, v); }),
        entry<OrderDetailService>([](auto& s, auto& a) { s.postComment(a); }),
        entry<OrderDetailService>([v](auto& s, auto&) { s.getUploadImageNamesByUid(v, v); }),
        entry<OtherService>([](auto& s, auto& a) { s.feedBack(a); }),
        entry<OtherService>([](auto& s, auto& a) { s.AppList(a); }),
        entry<OtherService>([](auto& s, auto& a) { s.AppAppos(a); }),
        entry<OtherService>([](auto& s, auto& a) { s.AppActivity(a); }),
        entry<OtherService>([](auto& s, auto& a) { s.AppListActivity(a); }),
        entry<RecommendService>([](auto& s, auto&) { s.getRecommendApp(); }),
        entry<SiftService>([](auto& s, auto& a) { s.checkPinpaiByCity(a); }),
        entry<SiftService>([](auto& s, auto& a) { s.getLiansuoByCity(a); }),
        entry<SiftService>([](auto& s, auto& a) { s.checkSqDibiao(a); }),
        entry<SiftService>([](auto& s, auto& a) { s.getSaixuan(a); }),
        entry<SiftService>([](auto& s, auto& a) { s.app_error_feedback(a); }),
        entry<TrainService>([](auto& s, auto&) { s.getTrainList(); }),
        entry<TrainService>([](auto& s, auto& a) { s.getTrainByStraion(a); }),
        entry<TrainService>([](auto& s, auto& a) { s.getTrainBYStraionName(a); }),
        entry<TrainService>([v](auto& s, auto&) { s.gettrainsBYTrainKey(v); }),
        entry<TrainService>([v](auto& s, auto&) { s.getTrainDetailByName(v); }),
    };
}

void closeAlerts() {
    for (int i = 0; i < 16 && ui::test::topAlert(); ++i)
        ui::test::pressAlertButtonAtIndex(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static support::TempHome home;
    static const auto cache = [] {
        ui::test::resetKit();
        return fuzzing::ReplyCache::install(home.path() + "/tmp");
    }();
    static const std::vector<Entry> table = calls();
    static const Value arguments = callArguments();
    if (size == 0)
        return 0;
    const Entry& call = table[data[0] % table.size()];
    const int status = (data[0] / table.size()) % 2 == 0 ? 200 : 500;
    cache->setReply(status, "application/json;charset=utf-8", core::Bytes(data + 1, data + size));

    auto listener = std::make_shared<Listener>();
    const std::uint64_t before = cache->answered();
    std::shared_ptr<ServiceBase> service = call.start(arguments);
    service->setDelegate(listener);
    if (service->request()) {
        check(support::spinMainUntil([&] { return listener->heard > 0; }, 30));
        check(cache->answered() > before);
    }
    support::spinMainFor(0);
    check(listener->heard <= 1);
    closeAlerts();
    service->clearRequest();
    return 0;
}
