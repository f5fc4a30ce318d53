#include "HRAPIRequestTestSupport.h"

#include "connect/HRAddAlbumDic.h"
#include "connect/HRAddOneBlogDic.h"
#include "connect/HRAddShareDic.h"
#include "connect/HRAddTopicDic.h"
#include "connect/HRCheckPageFansDic.h"
#include "connect/HRGetIntimateFriendsDic.h"
#include "connect/HRListPhotoDic.h"
#include "connect/HRMatchNickTipsDic.h"
#include "connect/HRSendStoryDic.h"
#include "connect/HRSetUserHeadpic.h"
#include "connect/HRUploadPicDic.h"
#include "connect/NestDisk_check_record_GET.h"
#include "connect/NestDisk_create_record_POST.h"
#include "connect/NestDisk_delete_music_GET.h"
#include "connect/NestDisk_delete_photo_GET.h"
#include "connect/NestDisk_delete_record_GET.h"
#include "connect/NestDisk_delete_video_GET.h"
#include "connect/NestDisk_download_music_GET.h"
#include "connect/NestDisk_download_photo_GET.h"
#include "connect/NestDisk_download_video_GET.h"
#include "connect/NestDisk_get_music_list_GET.h"
#include "connect/NestDisk_get_photo_list_GET.h"
#include "connect/NestDisk_get_photo_thumb_GET.h"
#include "connect/NestDisk_get_record_GET.h"
#include "connect/NestDisk_get_video_list_GET.h"
#include "connect/NestDisk_modify_record_POST.h"
#include "connect/NestDisk_query_all_record_GET.h"
#include "connect/NestDisk_upload_music_GET.h"
#include "connect/NestDisk_upload_photo_GET.h"
#include "connect/NestDisk_upload_video_GET.h"
#include "connect/RoBin_add_pic_t_POST.h"
#include "connect/RoBin_add_t_POST.h"

namespace lirvo::testing {
namespace {

using CgiRequest = CgiRequestTest;

// Builds the concrete class but returns the base pointer, so requests of different classes fit in
// one table.
template <class T> std::shared_ptr<HRAPIRequest> make() {
    return std::make_shared<T>();
}

TEST_F(CgiRequest, ClassNamesGivePathMethodAndURL) {
    // The bundle's setting and the code's fallback agree.
    core::Settings::clearOverride(KiteHosts::kGraphHostSetting);
    // With the override cleared, the host in use must equal the constant in the code, and the
    // bundled setting must hold that same text.
    EXPECT_EQ(KiteHosts::graphHost(), KiteHosts::kDefaultGraphHost);
    EXPECT_EQ(core::Settings::string(KiteHosts::kGraphHostSetting), KiteHosts::kDefaultGraphHost);
    // From here on both hosts are fixed test names, so the expected URLs can be written out in
    // full.
    core::Settings::setOverride(KiteHosts::kGraphHostSetting, "https://graph.test");
    core::Settings::setOverride(KiteHosts::kOpenAPIHostSetting, "https://openapi.test");
    struct Case {
        std::string name;
        std::shared_ptr<HRAPIRequest> request;
        std::string path;
        std::string method;
        std::string url;
    };
    const std::string nest = "https://graph.test/nestdisk/";
    // The name is cut at both ends: "NestDisk_upload_photo_GET" loses the family prefix and
    // "_GET", which leaves the path "upload_photo". The URL joins the family's base, a slash and
    // the path. A root has no path, so its URL ends without a slash.
    const std::vector<Case> cases = {
        {"NestDisk_upload_photo_GET", make<NestDisk_upload_photo_GET>(), "upload_photo", "GET",
         nest + "upload_photo"},
        {"NestDisk_upload_video_GET", make<NestDisk_upload_video_GET>(), "upload_video", "GET",
         nest + "upload_video"},
        {"NestDisk_upload_music_GET", make<NestDisk_upload_music_GET>(), "upload_music", "GET",
         nest + "upload_music"},
        {"NestDisk_download_photo_GET", make<NestDisk_download_photo_GET>(), "download_photo", "GET",
         nest + "download_photo"},
        {"NestDisk_download_video_GET", make<NestDisk_download_video_GET>(), "download_video", "GET",
         nest + "download_video"},
        {"NestDisk_download_music_GET", make<NestDisk_download_music_GET>(), "download_music", "GET",
         nest + "download_music"},
        {"NestDisk_get_photo_thumb_GET", make<NestDisk_get_photo_thumb_GET>(), "get_photo_thumb", "GET",
         nest + "get_photo_thumb"},
        {"NestDisk_get_photo_list_GET", make<NestDisk_get_photo_list_GET>(), "get_photo_list", "GET",
         nest + "get_photo_list"},
        {"NestDisk_get_video_list_GET", make<NestDisk_get_video_list_GET>(), "get_video_list", "GET",
         nest + "get_video_list"},
        {"NestDisk_get_music_list_GET", make<NestDisk_get_music_list_GET>(), "get_music_list", "GET",
         nest + "get_music_list"},
        {"NestDisk_delete_photo_GET", make<NestDisk_delete_photo_GET>(), "delete_photo", "GET",
         nest + "delete_photo"},
        {"NestDisk_delete_video_GET", make<NestDisk_delete_video_GET>(), "delete_video", "GET",
         nest + "delete_video"},
        {"NestDisk_delete_music_GET", make<NestDisk_delete_music_GET>(), "delete_music", "GET",
         nest + "delete_music"},
        {"NestDisk_check_record_GET", make<NestDisk_check_record_GET>(), "check_record", "GET",
         nest + "check_record"},
        {"NestDisk_delete_record_GET", make<NestDisk_delete_record_GET>(), "delete_record", "GET",
         nest + "delete_record"},
        {"NestDisk_get_record_GET", make<NestDisk_get_record_GET>(), "get_record", "GET",
         nest + "get_record"},
        {"NestDisk_create_record_POST", make<NestDisk_create_record_POST>(), "create_record", "POST",
         nest + "create_record"},
        {"NestDisk_modify_record_POST", make<NestDisk_modify_record_POST>(), "modify_record", "POST",
         nest + "modify_record"},
        {"NestDisk_query_all_record_GET", make<NestDisk_query_all_record_GET>(), "query_all_record", "GET",
         nest + "query_all_record"},
        {"RoBin_add_t_POST", make<RoBin_add_t_POST>(), "add_t", "POST", "https://openapi.test/t/add_t"},
        {"RoBin_add_pic_t_POST", make<RoBin_add_pic_t_POST>(), "add_pic_t", "POST",
         "https://openapi.test/t/add_pic_t"},
        // Family roots and parameter records have none.
        {"NestDisk_BaseRequest", make<NestDisk_BaseRequest>(), "", "", "https://graph.test/nestdisk"},
        {"RoBin_baseRequest", make<RoBin_baseRequest>(), "", "", "https://openapi.test/t"},
    };
    for (const Case& c : cases) {
        // The registry is searched by name, and its entry is compared with the object built in the
        // table, so the two ways of reaching path and method cannot drift apart.
        const HRAPIRequestClass* registered = HRAPIRequestClass::find(c.name);
        ASSERT_NE(registered, nullptr) << c.name;
        EXPECT_EQ(registered->APIPath(), c.path) << c.name;
        EXPECT_EQ(registered->APIMethod(), c.method) << c.name;
        EXPECT_EQ(c.request->apiURL(), c.url) << c.name;
        EXPECT_EQ(c.request->method(), c.method) << c.name;
    }
    // With neither a URL nor a method, a record cannot be sent by itself; its entries are passed
    // as the parameters of some other call.
    EXPECT_EQ(HRSendStoryDic::dictionary()->apiURL(), "");
    EXPECT_EQ(HRSendStoryDic::dictionary()->method(), "");
}

TEST_F(CgiRequest, RegistrationFollowsTheNamePattern) {
    // The roots must be registered before the table names them as superclass, because a class with
    // an unregistered superclass is refused, as the last row shows.
    NestDisk_BaseRequest::requestClass();
    RoBin_baseRequest::requestClass();
    struct Case {
        std::string name;
        std::string superclass;
        std::optional<std::pair<std::string, std::string>> derived; // none: refused
        std::string error;
    };
    // A name needs the family prefix, a path that is not empty, and "_POST" or "_GET" at its end.
    // Upper and lower case count: "Robin_" does not match "RoBin_", and "_get" is no method. In
    // "NestDisk__GET" nothing is left between prefix and method.
    const std::vector<Case> cases = {
        {"NestDisk_rename_photo_GET", "NestDisk_BaseRequest",
         std::pair<std::string, std::string>{"rename_photo", "GET"}, ""},
        // "_POST" is looked for before "_GET".
        {"NestDisk_list_GET_POST", "NestDisk_BaseRequest",
         std::pair<std::string, std::string>{"list_GET", "POST"}, ""},
        {"RoBin_del_t_POST", "RoBin_baseRequest", std::pair<std::string, std::string>{"del_t", "POST"}, ""},
        {"NestDisk_rename_photo", "NestDisk_BaseRequest", std::nullopt,
         "Class name[NestDisk_rename_photo] isn't compatible with format: NestDisk_(cgi path)_(POST|GET)"},
        {"Robin_add_t_POST", "RoBin_baseRequest", std::nullopt,
         "Class name[Robin_add_t_POST] isn't compatible with format: RoBin_(cgi path)_(POST|GET)"},
        {"NestDisk_rename_photo_get", "NestDisk_BaseRequest", std::nullopt,
         "Class name[NestDisk_rename_photo_get] isn't compatible with format: NestDisk_(cgi "
         "path)_(POST|GET)"},
        {"NestDisk__GET", "NestDisk_BaseRequest", std::nullopt,
         "Class name[NestDisk__GET] isn't compatible with format: NestDisk_(cgi path)_(POST|GET)"},
        {"NestDisk_orphan_GET", "NestDisk_unknown_GET", std::nullopt,
         "Superclass[NestDisk_unknown_GET] of class[NestDisk_orphan_GET] isn't registered"},
    };
    for (const Case& c : cases) {
        std::string error;
        const HRAPIRequestClass* registered =
            HRAPIRequestClass::registerClass(c.name, c.superclass, {}, {}, &error);
        if (!c.derived) {
            EXPECT_EQ(registered, nullptr) << c.name;
            EXPECT_EQ(error, c.error) << c.name;
            // A refusal must leave no trace in the registry, or a later lookup would find a class
            // without a usable path.
            EXPECT_EQ(HRAPIRequestClass::find(c.name), nullptr) << c.name;
            continue;
        }
        ASSERT_NE(registered, nullptr) << c.name << ": " << error;
        EXPECT_EQ(registered->APIPath(), c.derived->first) << c.name;
        EXPECT_EQ(registered->APIMethod(), c.derived->second) << c.name;
        // The base URL is inherited from the superclass; the name supplies only path and method.
        EXPECT_EQ(registered->APIBaseURL(), HRAPIRequestClass::find(c.superclass)->APIBaseURL()) << c.name;
    }
    std::string error;
    // The first row above already registered this name, yet the error reported is about the
    // property. "file_id" is refused because a property must be called "param_" plus its key, here
    // "param_file_id".
    EXPECT_EQ(HRAPIRequestClass::registerClass("NestDisk_rename_photo_GET", "NestDisk_BaseRequest",
                                               {"file_id"}, {}, &error),
              nullptr);
    EXPECT_EQ(error, "Property[file_id] in class[NestDisk_rename_photo_GET] isn't named param_(name)");
}

TEST_F(CgiRequest, DictionaryBehaviourAndParamProperties) {
    auto thumb = std::make_shared<NestDisk_get_photo_thumb_GET>();
    thumb->setParam_file_id(core::Value("f-7"));
    thumb->setParam_thumb(core::Value("160"));
    EXPECT_EQ(thumb->count(), 2u);
    // The setter stores under the property's name without "param_", so param_file_id and the key
    // "file_id" are one entry.
    EXPECT_EQ(thumb->objectForKey("file_id").asString(), "f-7");
    EXPECT_EQ(thumb->keyEnumerator(), (std::vector<std::string>{"file_id", "thumb"}));
    // Setting a null value removes the entry instead of storing a null, so the count drops from 2
    // to 1 and the key would not be sent.
    thumb->setParam_file_id(core::Value());
    EXPECT_EQ(thumb->count(), 1u);
    EXPECT_FALSE(thumb->params().contains("file_id"));
    EXPECT_TRUE(thumb->param_file_id().isNull());
    // Set by key, read by property; a copy is a plain dictionary of its own.
    thumb->setObject("file_id", core::Value("f-8"));
    EXPECT_EQ(thumb->param_file_id().asString(), "f-8");
    // The copy is taken before the removal and must still hold "f-8" after it. The request itself
    // is left with just "thumb".
    HeronParams copy = thumb->mutableCopy();
    thumb->removeObjectForKey("file_id");
    EXPECT_EQ(copy.value("file_id").asString(), "f-8");
    EXPECT_EQ(thumb->count(), 1u);

    // User data is an entry too, and goes with null.
    thumb->setParamUserData(core::Value("mine"));
    EXPECT_EQ(thumb->objectForKey("userData").asString(), "mine");
    thumb->setParamUserData(core::Value());
    EXPECT_FALSE(thumb->params().contains("userData"));
}

TEST_F(CgiRequest, ParameterRecords) {
    auto story = HRSendStoryDic::dictionary();
    // This record does not start empty: "act" is already filled in with a default when the record
    // is created.
    EXPECT_EQ(story->keyEnumerator(), std::vector<std::string>{"act"});
    EXPECT_EQ(story->paramAct().asString(), "进入应用");
    story->setParamShareUrl(core::Value("http://lirvo.example/h/1"));
    EXPECT_EQ(story->objectForKey("shareurl").asString(), "http://lirvo.example/h/1");
    // Null removes the default as well, which leaves "shareurl" as the only entry.
    story->setParamAct(core::Value());
    EXPECT_EQ(story->count(), 1u);

    // One key per property; the same key in two records is set independently.
    auto blog = HRAddOneBlogDic::dictionary();
    auto album = HRAddAlbumDic::dictionary();
    auto photos = HRListPhotoDic::dictionary();
    auto upload = HRUploadPicDic::dictionary();
    // Title and album id are set in two records each with different values, so a key shared
    // between records by mistake would show up in the checks below.
    blog->setParamTitle(core::Value("游记"));
    upload->setParamTitle(core::Value("房间"));
    photos->setParamAlbumid(core::Value("a-1"));
    upload->setParamAlbumid(core::Value("a-2"));
    album->setParamAlbumname(core::Value("西湖"));
    album->setParamPriv(core::Value("1"));
    EXPECT_EQ(blog->objectForKey("title").asString(), "游记");
    EXPECT_EQ(upload->objectForKey("title").asString(), "房间");
    EXPECT_EQ(photos->objectForKey("albumid").asString(), "a-1");
    EXPECT_EQ(upload->paramAlbumid().asString(), "a-2");
    EXPECT_EQ(album->keyEnumerator(), (std::vector<std::string>{"albumname", "priv"}));

    // Keys do not follow from the property names by one rule: paramThirdSource becomes
    // "third_source", paramLbs_nm stays "lbs_nm", and paramFileName becomes "filename". Each
    // pairing therefore has to be checked for itself.
    auto topic = HRAddTopicDic::dictionary();
    topic->setParamLbs_nm(core::Value("杭州"));
    topic->setParamThirdSource(core::Value("3"));
    auto share = HRAddShareDic::dictionary();
    share->setParamNsrb(core::Value("1"));
    auto fans = HRCheckPageFansDic::dictionary();
    fans->setParamPage_id(core::Value("p-1"));
    auto tips = HRMatchNickTipsDic::dictionary();
    tips->setParamReqnum(core::Value("5"));
    auto friends = HRGetIntimateFriendsDic::dictionary();
    friends->setParamReqnum(core::Value("9"));
    auto head = HRSetUserHeadpic::dictionary();
    head->setParamFileName(core::Value("face.png"));
    head->setParamImage(ui::Image::imageWithColor(ui::Color::colorWithRGB255(10, 20, 30), {4, 4}, 1));
    EXPECT_EQ(topic->keyEnumerator(), (std::vector<std::string>{"lbs_nm", "third_source"}));
    EXPECT_EQ(share->objectForKey("nsrb").asString(), "1");
    EXPECT_EQ(fans->objectForKey("page_id").asString(), "p-1");
    EXPECT_EQ(tips->objectForKey("reqnum").asString(), "5");
    EXPECT_EQ(friends->objectForKey("reqnum").asString(), "9");
    // The picture set through paramImage is found under the key "pic", and it is read back as an
    // image rather than as a value.
    EXPECT_TRUE(head->imageForKey("pic"));
    EXPECT_EQ(head->objectForKey("filename").asString(), "face.png");
}

// The same record is posted first without and then with its picture. The content type depends on
// whether an image is among the parameters, not on the path or the method.
TEST_F(CgiRequest, UploadPicRecordIsMultipartOnlyWithItsPicture) {
    for (bool withPicture : {false, true}) {
        auto record = HRUploadPicDic::dictionary();
        record->setParamAlbumid(core::Value("a-1001"));
        record->setParamPhotodesc(core::Value("窗外"));
        if (withPicture)
            record->setParamPicture(
                ui::Image::imageWithColor(ui::Color::colorWithRGB255(200, 40, 40), {8, 6}, 1));
        // The call takes a plain parameter dictionary, so the record's entries are copied out, the
        // image included.
        HeronParams params = record->mutableCopy();
        ASSERT_TRUE(call("photo/upload_pic", params, "POST")) << withPicture;
    }
    auto sent = server.requests("/photo/upload_pic");
    // The log keeps the order of sending: index 0 is the round without a picture, index 1 the one
    // with it.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[0].contentType.find("application/x-www-form-urlencoded"), std::string::npos);
    EXPECT_TRUE(sent[0].files.empty());
    EXPECT_NE(sent[1].contentType.find("multipart/form-data"), std::string::npos);
    ASSERT_EQ(sent[1].files.size(), 1u);
    EXPECT_EQ(sent[1].files[0].field, "picture");
    // Text entries must survive the change to multipart and arrive beside the file part.
    EXPECT_EQ(sent[1].param("photodesc"), "窗外");
}

TEST_F(CgiRequest, SentOnceAnsweredOnceWithTheUserDataBack) {
    auto request = std::make_shared<NestDisk_get_photo_list_GET>();
    request->setParam_offset(core::Value("0"));
    request->setParam_number(core::Value("10"));
    // Kept in a variable because the response must hand back this very object, which is checked by
    // identity below.
    const core::Value userData = core::Value::dictionary({{"screen", "album"}});
    request->setParamUserData(userData);
    server.replaceReply("/nestdisk/get_photo_list", R"({"ret": 0, "photos": []})");

    std::shared_ptr<APIResponse> response = send(request);
    ASSERT_TRUE(response);
    EXPECT_EQ(request->state(), HRAPIRequest::kStateAnswered);
    EXPECT_EQ(response->retCode(), 0);
    EXPECT_EQ(response->detailRetCode(), 0);
    // A successful answer carries a message too, so the presence of a text must not be taken as a
    // sign of failure.
    EXPECT_EQ(response->errorMsg().value_or(""), "操作成功");
    EXPECT_TRUE(response->userData().isSameObject(userData));
    EXPECT_EQ(request->response(), response);
    // The call is forgotten, and with it the request's links.
    EXPECT_TRUE(facade->apiRequests.empty());
    EXPECT_FALSE(request->requestKey());
    EXPECT_FALSE(request->heronOAuth().lock());

    auto sent = server.requests("/nestdisk/get_photo_list");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].param("offset"), "0");
    EXPECT_EQ(sent[0].param("number"), "10");
    // User data is an entry of the request's dictionary but is meant for the caller, so it must be
    // taken out before the parameters are sent.
    EXPECT_FALSE(sent[0].has("userData"));

    // Sent at most once; a cancel after the answer changes nothing.
    EXPECT_FALSE(request->tryLoad());
    EXPECT_FALSE(facade->sendAPIRequest(request, callback));
    request->cancel();
    EXPECT_EQ(request->state(), HRAPIRequest::kStateAnswered);
    EXPECT_EQ(request->response(), response);
    // The late cancel does not even reach the facade, which would otherwise have noted a key here.
    EXPECT_TRUE(facade->cancelledKeys.empty());
    // Gives a wrongly repeated send time to reach the server before the requests are counted.
    support::spinMainFor(0.05);
    EXPECT_EQ(server.requestCount("/nestdisk/get_photo_list"), 1u);
    EXPECT_EQ(callback->responses.size(), 1u);
}

TEST_F(CgiRequest, RefusedRequestsStayLoadingAndAreNeverSent) {
    struct Case {
        const char* name;
        std::shared_ptr<HRAPIRequest> request;
    };
    // One row for each ground of refusal: no URL, a method other than GET or POST, and a record
    // that has neither.
    const std::vector<Case> cases = {
        {"empty URL", HRAPIRequest::initWithURL("", "GET")},
        {"method PUT", HRAPIRequest::initWithURL(server.openApiAddress() + "/user/get_user_info", "PUT")},
        {"a parameter record", HRListPhotoDic::dictionary()},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(facade->sendAPIRequest(c.request, callback)) << c.name;
        // The state moves to loading even though nothing goes out, and a refused request is not
        // put back to its first state.
        EXPECT_EQ(c.request->state(), HRAPIRequest::kStateLoading) << c.name;
        EXPECT_FALSE(facade->sendAPIRequest(c.request, callback)) << c.name;
    }
    // A lower-case method goes out upper-cased.
    auto lower = HRAPIRequest::initWithURL(server.openApiAddress() + "/user/get_user_info", "get");
    ASSERT_TRUE(send(lower));
    EXPECT_EQ(server.requests("/user/get_user_info").at(0).method, "GET");
    // Counts requests on all paths. The one found is the lower-case request, which proves that the
    // three refused ones never reached the server.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(CgiRequest, CancelledRequestHearsNothing) {
    auto request = std::make_shared<NestDisk_delete_photo_GET>();
    request->setParam_file_id(core::Value("f-1"));
    server.holdReplies("/nestdisk/delete_photo");
    ASSERT_TRUE(facade->sendAPIRequest(request, callback));
    ASSERT_TRUE(server.waitForRequests("/nestdisk/delete_photo", 1, 10));
    // The key is read while the call is pending, since a request gives up its key when the call is
    // over. It is needed to check which call the facade was told to cancel.
    const std::string key = request->requestKey().value_or("");
    request->cancel();
    EXPECT_EQ(request->state(), HRAPIRequest::kStateCancelled);
    EXPECT_EQ(facade->cancelledKeys, std::vector<std::string>{key});
    // Cancelling clears both sides: the facade forgets the call and the request lets go of its
    // callback.
    EXPECT_TRUE(facade->apiRequests.empty());
    EXPECT_FALSE(request->callback().lock());
    server.releaseReplies("/nestdisk/delete_photo");
    support::spinMainFor(0.1);
    EXPECT_TRUE(callback->responses.empty());

    // An answer that reaches the request after all is kept but told to no one.
    request->setCallback(callback);
    auto late = APIResponse::create();
    request->apiBaseDidResponse(nullptr, late);
    EXPECT_EQ(request->response(), late);
    EXPECT_TRUE(callback->responses.empty());
    EXPECT_EQ(request->state(), HRAPIRequest::kStateCancelled);

    // A request cancelled before it was sent cannot be sent.
    auto unsent = std::make_shared<NestDisk_query_all_record_GET>();
    // Cancelling works from the unsent state too, and it is final: the facade refuses the request
    // and the server sees nothing.
    unsent->cancel();
    EXPECT_FALSE(facade->sendAPIRequest(unsent, callback));
    EXPECT_EQ(server.requestCount("/nestdisk/query_all_record"), 0u);
}

// Reports are made in each state by calling the delegate methods directly, with running totals of
// 10 before loading, 20 during it and 30 after the answer. Only the 20 may reach the callback.
TEST_F(CgiRequest, UploadProgressReachesTheCallerOnlyWhileLoading) {
    auto request = std::make_shared<RoBin_add_t_POST>();
    // This call is never opened; it only serves as the sender that the delegate methods require.
    auto api = APIBase::initWithTarget(target, target->selector(), "POST");
    request->setCallback(callback);
    request->apiBaseDidSendBodyData(*api, 10, 10, 30); // not sent yet
    ASSERT_TRUE(request->tryLoad());
    request->apiBaseDidSendBodyData(*api, 10, 20, 30);
    request->apiBaseDidWriteData(*api, 5, 5, 50); // download progress is not passed on
    // The answer ends the loading state, so the report after it must be dropped.
    request->apiBaseDidResponse(api.get(), APIResponse::create());
    request->apiBaseDidSendBodyData(*api, 10, 30, 30);
    EXPECT_EQ(callback->bytesSent, std::vector<std::int64_t>{20});
    EXPECT_EQ(callback->responses.size(), 1u);
}

// When a request already keeps an answer, the next one receives the kept dictionary under the key
// "jsonResponse" and then takes its place as the kept answer.
TEST_F(CgiRequest, ResponsesChainTheKeptAnswer) {
    auto request = std::make_shared<NestDisk_get_record_GET>();
    auto first = APIResponse::create();
    first->setJsonResponse(core::Value::dictionary({{"ret", 0}, {"data", "ticket"}}));
    request->responseProcess(first);
    EXPECT_EQ(request->response(), first);
    // There was nothing to chain yet, so the first answer stays as it was.
    EXPECT_FALSE(first->jsonResponse().contains("jsonResponse"));

    auto second = APIResponse::create(); // no dictionary of its own
    request->responseProcess(second);
    // An answer without a dictionary gets a new one that holds just the previous answer.
    EXPECT_EQ(second->jsonResponse(), core::Value::dictionary({{"jsonResponse", first->jsonResponse()}}));

    auto third = APIResponse::create();
    // Held separately so that the test can see whether the dictionary handed to the answer is
    // changed in place.
    const core::Value own = core::Value::dictionary({{"ret", 1}});
    third->setJsonResponse(own);
    request->responseProcess(third);
    EXPECT_EQ(third->jsonResponse()["ret"].asInteger(), 1);
    // The nesting grows by one level each time: the third answer contains the second, which in
    // turn contains the first.
    EXPECT_EQ(third->jsonResponse()["jsonResponse"], second->jsonResponse());
    EXPECT_EQ(own,
              core::Value::dictionary({{"ret", 1}})); // the new answer's dictionary is copied, not changed
}

TEST_F(CgiRequest, MicroblogPictureGoesAsMultipartUnderT) {
    auto request = std::make_shared<RoBin_add_pic_t_POST>();
    request->setParam_content(core::Value("住在西湖边"));
    request->setParam_clientip(core::Value("10.0.0.8"));
    // The picture is a plain image object made from a colour, with no file behind it, so it has to
    // be encoded on the way out.
    request->setParam_pic(ui::Image::imageWithColor(ui::Color::colorWithRGB255(20, 90, 160), {8, 6}, 1));
    // The scripted reply carries an "id", which shows that fields beyond "ret" come through to the
    // response.
    server.replaceReply("/t/add_pic_t", R"({"ret": 0, "id": "t-1"})");
    std::shared_ptr<APIResponse> response = send(request);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->jsonResponse()["id"].asString(), "t-1");
    auto sent = server.requests("/t/add_pic_t");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].secure);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_NE(sent[0].contentType.find("multipart/form-data"), std::string::npos);
    EXPECT_EQ(sent[0].param("content"), "住在西湖边");
    EXPECT_EQ(sent[0].param("clientip"), "10.0.0.8");
    ASSERT_EQ(sent[0].files.size(), 1u);
    EXPECT_EQ(sent[0].files[0].field, "pic");
    // The image is sent as JPEG, under the property's key "pic" as its field name.
    EXPECT_EQ(sent[0].files[0].contentType, "image/jpeg");
}

} // namespace
} // namespace lirvo::testing
