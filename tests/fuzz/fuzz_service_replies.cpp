// Every service call of the hotel-booking web API with any reply: the first
// byte picks the call (and whether the reply comes as 200 or as an error
// status), the rest is the reply body. The request engine answers from the
// input (FuzzReplies.h), so the service parses it as the server's reply. No
// crash, no leak, no hang; the screen hears once that the call finished or
// failed; any alert it raises can be closed.
#include "booking/BookingServer.h"
#include "core/Settings.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzReplies.h"
#include "service/ActivityService.h"
#include "service/AreaService.h"
#include "service/Constants.h"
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
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using core::Value;
using fuzzing::check;
using namespace lirvo;

// Answers both failure forms: the search and detail services use only the one with the error.
// A call that changes the service tells its end as its outcome.
class Listener final : public ServiceFailedDelegate,
                       public ServiceFailedWithErrorDelegate,
                       public ChangeOutcomeDelegate {
public:
    // The int arguments are ignored: a finish, either form of failure and a change's outcome all
    // add one to the same counter. The target therefore learns how many ends were reported, not
    // which kind, and a call that reported both a finish and a failure would count 2.
    void serviceFinished(int) override { ++heard; }
    void serviceFailed(int) override { ++heard; }
    void serviceFailed(int, const std::optional<core::Error>&) override { ++heard; }
    void serviceChangeEnded(int, const ChangeOutcome&) override { ++heard; }
    // A plain int, written by the callbacks and read by the waiting conditions, so the reports
    // have to arrive on the thread that spins the main loop. It starts at 0 because each call gets
    // a new Listener.
    int heard{0};
};

// A dictionary with every key the calls read, so each call is sent.
Value callArguments() {
    // Numbers are given as text too, and one value stands under several spellings (hotelId and
    // hid, cityId and cityid) because the calls differ in the key they read. The values need not
    // exist anywhere, since the reply is the input whatever was asked. knownArguments() starts
    // from this dictionary, so a key added here also reaches the seed calls.
    return Value::dictionary({
        {"hotelId", Value("90100001")},
        {"hid", Value("90100001")},
        {"cityId", Value("0101")},
        {"cityid", Value("0101")},
        {"city", Value("北京")},
        {"page", Value("1")},
        {"pageSize", Value("10")},
        {"uid", Value("1001")},
        {"userId", Value("1001")},
        {"key", Value("k")},
        {"name", Value("张三")},
        {"tel", Value("10020000000")},
        {"mobile", Value("10020000000")},
        {"password", Value("secret")},
        {"orderId", Value("A1")},
        {"orderid", Value("A1")},
        {"lat", Value("39.9")},
        {"lng", Value("116.4")},
        {"keyword", Value("王府井")},
        {"imageClass", Value("1")},
        {"code", Value("123456")},
        {"start", Value("北京")},
        {"end", Value("上海")},
        {"content", Value("好")},
        {"mail", Value("me@lirvo.example")},
        {"months", Value("3")},
        {"trainName", Value("G101")},
    });
}

// S is named at each use, as in entry<AreaService>, and not deduced: a lambda converts to
// std::function only once the signature is known. That is also what lets the table's lambdas take
// auto& parameters.
template <class S> using Call = std::function<void(S&, const Value&)>;
// A call that changes the service, made with the listener that hears its outcome.
template <class S> using Change = std::function<void(S&, const Value&, const std::shared_ptr<Listener>&)>;

// One row of the call table. The service's class is hidden behind the function, so calls on
// unrelated services can sit in one vector and be picked by number.
struct Entry {
    // Makes the service, starts the call on it and hands the service back. The caller must hold
    // the result while the request runs, and sets the delegate on it only afterwards, so the call
    // has already been made by then.
    std::function<std::shared_ptr<ServiceBase>(const Value&, const std::shared_ptr<Listener>&)> start;
};

// For calls that report through the service's delegate. The listener argument is left unnamed
// because the caller connects it with setDelegate() once the service is returned.
template <class S> Entry entry(Call<S> call) {
    // The call is captured by copy: the parameter is gone when entry() returns, while the closure
    // lives as long as the table and runs many times.
    return Entry{[call](const Value& args, const std::shared_ptr<Listener>&) {
        // A new service for each run, so nothing kept in a service object passes from one input to
        // the next.
        auto service = std::make_shared<S>();
        call(*service, args);
        // The cast makes the closure return the base pointer whatever S is; every S used in the
        // table must therefore derive from ServiceBase.
        return std::static_pointer_cast<ServiceBase>(service);
    }};
}

// Like entry(), but the listener also goes into the call itself, which is how a change reports its
// outcome. The callers still set the same listener as delegate, so a call that reported its end by
// both ways would count twice and fail the check on heard.
template <class S> Entry change(Change<S> call) {
    return Entry{[call](const Value& args, const std::shared_ptr<Listener>& listener) {
        auto service = std::make_shared<S>();
        call(*service, args, listener);
        return std::static_pointer_cast<ServiceBase>(service);
    }};
}

// The order is part of the corpus format: an input's first byte is an index into this list, and
// the seed files carry that index. A row put in the middle makes every later seed pick another
// call, while one added at the end leaves bytes below the old size as they were. With 83 rows each
// is within a byte's reach; beyond 256 some would not be.
std::vector<Entry> calls() {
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
        change<FeedBackService>(
            [](auto& s, auto& a, auto& l) { s.sendFeedBack(a["content"], a["tel"], a["mail"], l); }),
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
        entry<HotelService>([](auto& s, auto& a) { s.getHotelDetails(a["hotelId"]); }),
        entry<LactionService>([](auto& s, auto&) { s.getCityList(); }),
        entry<LactionService>([](auto& s, auto& a) { s.getJianChe(a); }),
        entry<LactionService>([](auto& s, auto& a) { s.getAddressByLatLng(a); }),
        entry<LactionService>([](auto& s, auto& a) { s.getSuggestKeyOrHotel(a); }),
        entry<LogonService>([](auto& s, auto& a) { s.loginByuser(a); }),
        change<LogonService>([](auto& s, auto& a, auto& l) { s.registerBymobile(a, l); }),
        entry<LogonService>([](auto& s, auto& a) { s.getUserInfoByuserId(a); }),
        change<LogonService>([](auto& s, auto& a, auto& l) { s.addMyHotelByuserid(a, l); }),
        change<LogonService>([](auto& s, auto& a, auto& l) { s.deleteMyHotelByuserid(a, l); }),
        entry<LogonService>([](auto& s, auto& a) { s.getMyHotelByUserId(a); }),
        entry<LogonService>([](auto& s, auto& a) { s.getCommonGuestByUserId(a); }),
        change<LogonService>([](auto& s, auto& a, auto& l) {
            // This call takes single values, not the dictionary, so they count by position: uid,
            // name, tel, key. All four expressions have the same type, and the compiler would
            // accept them in another order.
            s.deteleCommonGuestByUserId(a["uid"], a["name"], a["tel"], a["key"], l);
        }),
        change<LogonService>([](auto& s, auto& a, auto& l) { s.addCommonGuestBydic(a, l); }),
        change<LogonService>([](auto& s, auto& a, auto& l) { s.getCodeByphone(a, l); }),
        change<LogonService>([](auto& s, auto& a, auto& l) { s.sendmobile(a, l); }),
        change<LogonService>([](auto& s, auto& a, auto& l) { s.cancelOrderByorderId(a, l); }),
        entry<MyCommentService>([](auto& s, auto& a) { s.getMyCommentList(a); }),
        change<MyCommentService>([](auto& s, auto& a, auto& l) { s.submitMyComment(a, l); }),
        entry<MyCommentService>([](auto& s, auto& a) { s.getMyCommentByOrderId(a); }),
        entry<MyLirvoService>([](auto& s, auto& a) { s.userLogin(a); }),
        change<MyLirvoService>([](auto& s, auto& a, auto& l) { s.userRegister(a, l); }),
        change<MyLirvoService>([](auto& s, auto& a, auto& l) { s.sendResetPasswordCode(a, l); }),
        change<MyLirvoService>([](auto& s, auto& a, auto& l) { s.userResetPassword(a, l); }),
        entry<MyLirvoService>([](auto& s, auto& a) { s.userGetCommonGuest(a); }),
        change<MyLirvoService>([](auto& s, auto& a, auto& l) { s.userAddCommonGuest(a, l); }),
        change<MyLirvoService>([](auto& s, auto& a, auto& l) { s.userDelCommonGuest(a, l); }),
        change<MyLirvoService>([](auto& s, auto& a, auto& l) { s.userModifyCommonGuest(a, l); }),
        entry<MyLirvoService>([](auto& s, auto& a) { s.myPermanenHotels(a); }),
        entry<MyLirvoService>([](auto& s, auto& a) { s.userOrderList(a); }),
        entry<MyLirvoService>([](auto& s, auto& a) { s.getOrderinfoById(a); }),
        change<MyLirvoService>([](auto& s, auto& a, auto& l) { s.CancelOrder(a, l); }),
        entry<MyLirvoService>([](auto& s, auto& a) { s.userUpableHotelList(a); }),
        entry<MyPhotoService>([](auto& s, auto& a) { s.getMyPhotoHotelList(a); }),
        entry<MyPhotoService>([](auto& s, auto& a) { s.getMyPhotoWallList(a); }),
        change<OrderDetailService>([](auto& s, auto& a, auto& l) { s.getOrderDetailList(a, l); }),
        entry<OrderDetailService>([](auto& s, auto& a) { s.getUserCards(a); }),
        entry<OrderDetailService>([](auto& s, auto& a) { s.getHotelOrderPassBookStatus(a["orderId"]); }),
        entry<OrderDetailService>([](auto& s, auto& a) { s.getHotelOrderById(a["orderId"], a["key"]); }),
        entry<OrderDetailService>([](auto& s, auto& a) {
            // By position again: uid, key, months, pageSize. A key missing from callArguments()
            // would show up here as whatever the dictionary gives for an absent entry.
            s.getMyHotelOrderByUser(a["uid"], a["key"], a["months"], a["pageSize"]);
        }),
        entry<OrderDetailService>([](auto& s, auto& a) { s.getDataBaseOrderByids(a["orderId"], a["key"]); }),
        entry<OrderDetailService>(
            [](auto& s, auto& a) { s.getCommentHotelList(a["uid"], a["key"], a["pageSize"], a["page"]); }),
        change<OrderDetailService>([](auto& s, auto& a, auto& l) { s.postComment(a, l); }),
        entry<OrderDetailService>(
            [](auto& s, auto& a) { s.getUploadImageNamesByUid(a["uid"], a["orderId"]); }),
        change<OtherService>([](auto& s, auto& a, auto& l) { s.feedBack(a, l); }),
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
        entry<TrainService>([](auto& s, auto& a) { s.gettrainsBYTrainKey(a["trainName"]); }),
        entry<TrainService>([](auto& s, auto& a) { s.getTrainDetailByName(a["trainName"]); }),
        entry<LogonService>([](auto& s, auto& a) { s.getLivedHotelByUserId(a["uid"], a["key"]); }),
    };
}

// Pressing a button can raise a further alert, so the loop looks at the top one again after each
// press. The bound of 16 ends it even if every press brings up another alert.
void closeAlerts() {
    for (int i = 0; i < 16 && ui::test::topAlert(); ++i)
        ui::test::pressAlertButtonAtIndex(0);
}

// ---- seeds ----
// LIRVO_FUZZ_WRITE_SEEDS=<folder> makes the target write its seed corpus
// there and stop: each call made against the booking stand-in with values it
// knows (a member signed in, a hotel, a city, an order of hers), its reply as
// the stand-in gave it. The seeds follow the service's replies when they change.

// The values the stand-in's data holds, where callArguments() has invented
// ones (and no "code": the services work it out), with the member's login key.
Value knownArguments(const std::string& key) {
    // Starts from the invented arguments and overwrites them, so a key that is not listed below,
    // such as keyword or content, keeps its invented value.
    Value arguments = callArguments();
    arguments.set("code", Value());
    // Besides replacing values (uid goes from 1001 to 5001), the list adds spellings that
    // callArguments() lacks, among them hotelid, userid and fid. No row is called "key" or "code",
    // so the null set above and the key set below are not overwritten here.
    for (const auto& [name, value] :
         std::initializer_list<std::pair<const char*, const char*>>{{"hotelId", "1001"},
                                                                    {"hid", "1001"},
                                                                    {"hotelid", "1001"},
                                                                    {"uid", "5001"},
                                                                    {"userId", "5001"},
                                                                    {"userid", "5001"},
                                                                    {"mobile", "10012345601"},
                                                                    {"tel", "10012345601"},
                                                                    {"user", "10012345601"},
                                                                    {"password", "lirvo1234"},
                                                                    {"pass", "lirvo1234"},
                                                                    {"repassword", "lirvo1234"},
                                                                    {"newpwd", "lirvo1234"},
                                                                    {"verifyCode", "123456"},
                                                                    {"vcode", "123456"},
                                                                    {"orderId", "13030100001"},
                                                                    {"orderid", "13030100001"},
                                                                    {"fid", "13030100001"},
                                                                    {"ecityid", "0101"},
                                                                    {"cityOldId", "0101"},
                                                                    {"subWayId", "010101"},
                                                                    {"type", "1"},
                                                                    {"row", "10"},
                                                                    {"lat", "39.904200"},
                                                                    {"lng", "116.407400"},
                                                                    {"x", "116.407400"},
                                                                    {"y", "39.904200"},
                                                                    {"tm1", "2013-05-01"},
                                                                    {"tm2", "2013-05-02"},
                                                                    {"startTime", "2013-05-01"},
                                                                    {"endTime", "2013-05-02"},
                                                                    {"starttime", "2013-05-01"},
                                                                    {"endtime", "2013-05-02"},
                                                                    {"rid", "100101"},
                                                                    {"pid", "1001011"},
                                                                    {"rm", "1"},
                                                                    {"guest", "李明"},
                                                                    {"gid", "300"},
                                                                    {"newname", "李明"},
                                                                    {"startstation", "北京"},
                                                                    {"endstation", "上海"},
                                                                    {"straionName", "北京"},
                                                                    {"traintype", "G"},
                                                                    {"status", "0"}})
        arguments.set(name, Value(value));
    // With an empty key the invented "k" from callArguments() stays. That is the state a sign-in
    // is made in, before any login key is known.
    if (!key.empty())
        arguments.set("key", Value(key));
    return arguments;
}

// A reply the service took as a success goes further into its reader.
int worth(const std::string& body) {
    // The match is on exact text without spaces: {"isok":1} scores 2, while {"isok":0} or {"isok":
    // 1} scores 1. The several spellings cover the different ways the replies mark success.
    for (const char* success :
         {"\"isok\":1", "\"isok\":\"1\"", "\"retcode\":\"0\"", "\"status\":\"1\"", "\"IsError\":\"0\""})
        if (body.find(success) != std::string::npos)
            return 2;
    // An empty body scores 0, the same as a slot not yet filled, so writeSeeds() never stores one
    // in place of the other.
    return body.empty() ? 0 : 1;
}

// The reply of one call made with the arguments, and the request's file name.
std::pair<std::string, std::string> replyTo(const Entry& call, const Value& arguments) {
    // Declared before the service and so destroyed after it: the listener is there for as long as
    // the service may report to it.
    auto listener = std::make_shared<Listener>();
    std::shared_ptr<ServiceBase> service = call.start(arguments, listener);
    service->setDelegate(listener);
    // A shared pointer of its own, so the request can still be read whatever the service does with
    // its reference when the call ends.
    std::shared_ptr<HTTPRequest> request = service->request();
    if (!request)
        return {};
    // The result of the wait is not looked at. After 10 seconds without a report the function goes
    // on, and a request with no body then gives the empty pair below.
    support::spinMainUntil([&] { return listener->heard > 0; }, 10);
    closeAlerts();
    // Body and address are both taken before clearRequest(), while the request is still as the
    // finished call left it.
    const std::optional<SharedBytes> body = request->responseData();
    const std::optional<core::Url> url = request->url();
    service->clearRequest();
    if (!body || !url)
        return {};
    const std::string path = url->path();
    // The part after the last slash: "/a/list.php" gives "list.php". Without any slash rfind()
    // returns npos, npos + 1 wraps to 0 and the whole path is used. writeSeeds() compares this
    // name to recognise a sign-in and puts it in the seed's file name.
    return {std::string(reinterpret_cast<const char*>(body->data()), body->size()),
            path.substr(path.rfind('/') + 1)};
}

// The login key a reply holds ("key":"..."), as both interfaces write it.
std::string keyIn(const std::string& reply) {
    // Only the first "key" in the reply counts, and only when written without spaces. A reply
    // without one gives an empty string, which knownArguments() treats as no key.
    const std::size_t at = reply.find("\"key\":\"");
    if (at == std::string::npos)
        return {};
    // The searched text is 7 characters long. In {"key":"ab12"} it is found at 1, the value starts
    // at 8, the closing quote is at 12, and 12 - 8 gives the 4 characters ab12. If no closing
    // quote follows, substr() stops at the end of the reply.
    const std::size_t start = at + 7;
    return reply.substr(start, reply.find('"', start) - start);
}

void writeSeeds(const std::string& folder) {
    support::TempHome home;
    ui::test::resetKit();
    booking::BookingServer server;
    if (!server.start()) {
        std::fprintf(stderr, "the booking stand-in did not start\n");
        std::exit(1);
    }
    // All five hosts are pointed at the one local server, before the first call is made. The
    // address is asked for only after start() has succeeded.
    for (const char* key : {Constants::kAPIHostKey, Constants::kWWWAPIHostKey, Constants::kOpenGatewayHostKey,
                            Constants::kUnionAPIHostKey, Constants::kImageHostKey})
        core::Settings::setOverride(key, Value(server.baseAddress()));
    const std::vector<Entry> table = calls();
    // The member signs in through each interface in turn (a sign-in ends the
    // one before): each interface's calls take its own key.
    const std::vector<Entry> signIns = {
        entry<MyLirvoService>([](auto& s, auto& a) { s.userLogin(a); }),
        entry<LogonService>([](auto& s, auto& a) { s.loginByuser(a); }),
    };
    // One slot per table row, holding the reply and the request's file name under the row's own
    // index. A slot that stays empty means no reply with a body came in either round.
    std::vector<std::pair<std::string, std::string>> best(table.size());
    for (const Entry& signIn : signIns) {
        const std::pair<std::string, std::string> signedIn = replyTo(signIn, knownArguments(""));
        // When the sign-in gave no key this equals the arguments the sign-in itself used, and the
        // round still runs.
        Value arguments = knownArguments(keyIn(signedIn.first));
        for (std::size_t index = 0; index < table.size(); ++index) {
            std::pair<std::string, std::string> reply = replyTo(table[index], arguments);
            // The same sign-in among the calls gives the key the next calls take.
            if (const std::string key = keyIn(reply.first); !key.empty() && reply.second == signedIn.second)
                arguments.set("key", Value(key));
            // Strictly greater, so on a tie the reply from the earlier sign-in stays; the later
            // round replaces it only when it scores higher, for example a success over a refusal.
            // The reply is moved from here, so the key has to be read out of it beforehand.
            if (worth(reply.first) > worth(best[index].first))
                best[index] = std::move(reply);
        }
    }
    for (std::size_t index = 0; index < table.size(); ++index) {
        if (best[index].first.empty())
            continue;
        // The index keeps the names apart when two calls ask for the same file. Binary mode
        // matters because the content is an input to be read back byte for byte.
        std::ofstream out(folder + "/call_" + std::to_string(index) + "_" + best[index].second,
                          std::ios::binary);
        // This has to match how LLVMFuzzerTestOneInput reads its first byte. An index is below the
        // table's size, so the remainder picks the same row and the quotient is 0, which means
        // status 200.
        out.put(static_cast<char>(index));
        out << best[index].first;
    }
}

} // namespace

// libFuzzer calls this once, before the first input. An empty variable counts as unset, and
// fuzzing then starts as usual.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* folder = std::getenv("LIRVO_FUZZ_WRITE_SEEDS"); folder && *folder) {
        writeSeeds(folder);
        // Ends the process before any input is run. writeSeeds() has returned by now, so its
        // server and temporary home are already destroyed; std::exit() would not destroy the
        // locals of a function still running.
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built at the first input and kept for the whole run. It must come before the cache, whose
    // folder lies inside it.
    static support::TempHome home;
    static const auto cache = [] {
        ui::test::resetKit();
        return fuzzing::ReplyCache::install(home.path() + "/tmp");
    }();
    static const std::vector<Entry> table = calls();
    static const Value arguments = callArguments();
    // The first byte is read below, so there must be one. An input of exactly one byte is valid
    // and stands for an empty reply body.
    if (size == 0)
        return 0;
    const Entry& call = table[data[0] % table.size()];
    // With 83 rows, bytes 0 to 82 mean status 200, 83 to 165 mean 500, 166 to 248 mean 200 again
    // and the last seven 500. Byte 100 thus picks row 17 with a 500, since 100 / 83 is 1 and the
    // remainder is 17.
    const int status = (data[0] / table.size()) % 2 == 0 ? 200 : 500;
    // Set before the call starts, so the request can find no reply but this input's.
    cache->setReply(status, "application/json;charset=utf-8", core::Bytes(data + 1, data + size));

    auto listener = std::make_shared<Listener>();
    // Taken before the call starts, so an answer given at once is counted too. The comparison
    // below then shows that the reply came from the cache.
    const std::uint64_t before = cache->answered();
    std::shared_ptr<ServiceBase> service = call.start(arguments, listener);
    service->setDelegate(listener);
    // A call may end without making a request. There is then nothing to wait for, and only the
    // limit on the number of reports applies.
    if (service->request()) {
        // Thirty seconds without a report counts as a hang and fails the input, unlike the wait in
        // replyTo(), which merely gives up.
        check(support::spinMainUntil([&] { return listener->heard > 0; }, 30));
        check(cache->answered() > before);
    }
    // Another turn of the main loop before the count is read, so that a second report already
    // waiting there shows up in heard.
    support::spinMainFor(0);
    // At most one, not exactly one: a call that made no request may have reported nothing.
    check(listener->heard <= 1);
    // Alerts belong to the kit, which is reset only once per run, so one left open here would
    // still be on top when the next input starts.
    closeAlerts();
    service->clearRequest();
    return 0;
}
