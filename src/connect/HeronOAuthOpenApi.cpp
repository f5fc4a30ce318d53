// The login facade's Open API operations: the table's calls, user info, the
// head picture, the story and the cgi request objects.
#include "connect/HeronOAuth.h"

#include "connect/APIBase.h"
#include "connect/APIResponse.h"
#include "connect/HRAPIRequest.h"
#include "connect/HRDataReport.h"
#include "connect/HROpenSDKErrorUtil.h"
#include "connect/HRWebViewKit.h"
#include "connect/HeronUiHost.h"
#include "connect/KiteHosts.h"
#include "connect/OpenApi.h"
#include "connect/URLExtend.h"
#include "connect/URLTools.h"
#include "core/BoundTo.h"
#include "core/Clock.h"
#include "core/Text.h"
#include "core/Timer.h"
#include "ui/ImageRepresentation.h"

#include <cctype>

namespace lirvo {

namespace {

// Takes its text by value, so the caller's string keeps its case. The cast to unsigned char is
// needed because std::toupper has undefined behaviour for negative values other than EOF, which a
// byte above 127 can give when char is signed.
std::string upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool urlContains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

// ===================================================================
// The table's operations
// ===================================================================

std::shared_ptr<APIBase>
HeronOAuth::sendCall(const std::string& path, const std::string& method, HeronParams params,
                     std::function<void(HeronOAuth&, const std::shared_ptr<APIResponse>&)> handler,
                     bool progress) {
    // The selector holds the facade weakly. A strong capture could let the facade and its own
    // pending call keep each other alive through m_apiRequests. An answer that arrives after the
    // facade is gone is dropped when lock() fails.
    std::weak_ptr<HeronOAuth> weak = weak_from_this();
    APIBase::Selector selector =
        [weak, handler = std::move(handler)](const std::shared_ptr<APIResponse>& response) {
            if (auto facade = weak.lock())
                handler(*facade, response);
        };
    std::shared_ptr<APIBase> api = progress ? APIBase::initWithTarget(weak, std::move(selector), method, weak)
                                            : APIBase::initWithTarget(weak, std::move(selector), method);
    // The path is appended straight to the base, with no separator added here. params is this
    // method's own copy, so whatever openUrl does with it cannot reach the caller's dictionary.
    api->openUrl(KiteHosts::openAPIBase() + path, m_accessToken, m_openId, m_appId, params);
    // The key is the sequence number as decimal text, so call 7 is stored under "7". answerCall
    // and the other response handlers rebuild the same key from response->seq(), and didCancelled
    // does so from the number it is given; all of these must keep one format.
    m_apiRequests[std::to_string(api->seq())] = api;
    return api;
}

// Common end of the table's calls. answer is a pointer to a HeronSessionDelegate method, which
// lets one function serve every operation. The pending entry is dropped before the delegate runs,
// so the delegate already finds this call gone from the facade's bookkeeping.
void HeronOAuth::answerCall(const std::shared_ptr<APIResponse>& response, Answer answer, bool converted) {
    if (!response)
        return;
    deleteAPIRequestBySeq(std::to_string(response->seq()));
    // Conversion changes the response object in place, so it has to come before the delegate call.
    // A response whose retCode is not 0 is passed on as it came.
    if (converted && response->retCode() == 0)
        HROpenSDKErrorUtil::apiResponseConvert(*response);
    if (auto session = sessionDelegate())
        ((*session).*answer)(response);
}

// Sends one table operation. False means nothing was sent because the session or the open id is
// not valid. True means just that the request went out; its result arrives later through
// answerCall at the delegate method given in answer.
bool HeronOAuth::openApiCall(const std::string& path, const std::string& method, const HeronParams& params,
                             Answer answer, bool converted, bool reported, bool progress) {
    if (!isSessionValid() || !isOpenIdValid())
        return false;
    // The lambda captures answer and converted by value because it runs after this method has
    // returned. It gets the facade as an argument from sendCall, which has already checked that it
    // still exists, so it must not capture this.
    sendCall(
        path, method, params,
        [answer, converted](HeronOAuth& facade, const std::shared_ptr<APIResponse>& response) {
            facade.answerCall(response, answer, converted);
        },
        progress);
    if (reported)
        HRDataReport::mhaReportApi(path);
    return true;
}

// Not routed through openApiCall because the answer can go to two places: the session delegate, or
// the head picture screen that needs the nick.
bool HeronOAuth::getUserInfo() {
    if (!isSessionValid() || !isOpenIdValid())
        return false;
    // The flag is a one-shot message from setUserHeadpicShowing. It is read into forUser and put
    // back to true before sending, so the next call counts as the user's own again. The lambda
    // keeps its own copy, so two overlapping calls, one of each kind, still reach the right
    // handlers.
    const bool forUser = m_userGetUserInfo;
    m_userGetUserInfo = true;
    sendCall(
        "user/get_user_info", "GET", HeronParams(),
        [forUser](HeronOAuth& facade, const std::shared_ptr<APIResponse>& response) {
            if (forUser)
                facade.getUserInfoResponse(response);
            else
                facade.getUserInfoNotUserResponse(response);
        },
        false);
    return true;
}

// In this and the following wrappers the three trailing flags are, in order, converted, reported
// and progress. They are all bool, so the compiler will not notice a swap. Here all three are off:
// the delegate gets the response unconverted, and the path is not passed to HRDataReport.
bool HeronOAuth::getListAlbum() {
    return openApiCall("photo/list_album", "GET", {}, &HeronSessionDelegate::getListAlbumResponse, false,
                       false, false);
}
bool HeronOAuth::getListPhotoWithParams(const HeronParams& params) {
    return openApiCall("photo/list_photo", "GET", params, &HeronSessionDelegate::getListPhotoResponse, false,
                       false, false);
}
// Has reported set, so the path "share/add_share" also goes to mhaReportApi, but only once the
// session checks have passed and the call has been sent.
bool HeronOAuth::addShareWithParams(const HeronParams& params) {
    return openApiCall("share/add_share", "POST", params, &HeronSessionDelegate::addShareResponse, false,
                       true, false);
}
// The one table call with progress set: sendCall then picks the initWithTarget form that is handed
// the facade a second time. It is reported as well.
bool HeronOAuth::uploadPicWithParams(const HeronParams& params) {
    return openApiCall("photo/upload_pic", "POST", params, &HeronSessionDelegate::uploadPicResponse, false,
                       true, true);
}
bool HeronOAuth::addAlbumWithParams(const HeronParams& params) {
    return openApiCall("photo/add_album", "POST", params, &HeronSessionDelegate::addAlbumResponse, false,
                       false, false);
}
bool HeronOAuth::addOneBlogWithParams(const HeronParams& params) {
    return openApiCall("blog/add_one_blog", "POST", params, &HeronSessionDelegate::addOneBlogResponse, false,
                       false, false);
}
bool HeronOAuth::checkPageFansWithParams(const HeronParams& params) {
    return openApiCall("user/check_page_fans", "GET", params, &HeronSessionDelegate::checkPageFansResponse,
                       false, false, false);
}
bool HeronOAuth::addTopicWithParams(const HeronParams& params) {
    return openApiCall("talktalk/add_topic", "POST", params, &HeronSessionDelegate::addTopicResponse, false,
                       true, false);
}
// From here to getIntimateFriends the converted flag is set, so a response with retCode 0 goes
// through apiResponseConvert before the delegate sees it.
bool HeronOAuth::getVipInfo() {
    return openApiCall("user/get_vip_info", "GET", {}, &HeronSessionDelegate::getVipInfoResponse, true, false,
                       false);
}
bool HeronOAuth::getVipRichInfo() {
    return openApiCall("user/get_vip_rich_info", "GET", {}, &HeronSessionDelegate::getVipRichInfoResponse,
                       true, false, false);
}
bool HeronOAuth::matchNickTips(const HeronParams& params) {
    return openApiCall("friends/match_nick_tips_robin", "GET", params,
                       &HeronSessionDelegate::matchNickTipsResponse, true, false, false);
}
bool HeronOAuth::getIntimateFriends(const HeronParams& params) {
    return openApiCall("friends/get_intimate_friends_robin", "GET", params,
                       &HeronSessionDelegate::getIntimateFriendsResponse, true, false, false);
}

// ===================================================================
// User info
// ===================================================================

namespace {

// Gives the nick with its HTML escapes replaced, or nullopt when the call failed or "nickname" is
// not a string. Callers assign m_userNick only when there is a value, so a failed answer leaves an
// earlier nick in place. An empty nickname is still a value and is stored.
std::optional<std::string> answeredNick(const APIResponse& response) {
    if (response.retCode() != 0)
        return std::nullopt;
    const core::Value& nick = response.jsonResponse().get("nickname");
    if (!nick.isString())
        return std::nullopt;
    return HeronOAuth::stringByHROSDKReplacingHtmlEscapes(nick.asString());
}

} // namespace

// Answer to a getUserInfo the user asked for. The nick is stored before the delegate is called, so
// a delegate that opens the head picture screen from here already has it.
void HeronOAuth::getUserInfoResponse(const std::shared_ptr<APIResponse>& response) {
    if (!response)
        return;
    deleteAPIRequestBySeq(std::to_string(response->seq()));
    if (auto nick = answeredNick(*response))
        m_userNick = std::move(nick);
    if (auto session = sessionDelegate())
        session->getUserInfoResponse(response);
}

// Answer to the request that setUserHeadpicShowing makes for itself. The session delegate is not
// told, since the application never asked for it; the nick goes to the screen instead, if there is
// a UI host.
void HeronOAuth::getUserInfoNotUserResponse(const std::shared_ptr<APIResponse>& response) {
    if (!response)
        return;
    deleteAPIRequestBySeq(std::to_string(response->seq()));
    if (auto nick = answeredNick(*response))
        m_userNick = std::move(nick);
    if (m_hrUiKit) {
        core::Value data = core::Value::dictionary();
        data.set("nick", m_userNick ? core::Value(*m_userNick) : core::Value());
        m_hrUiKit->setViewControllerData(data);
    }
}

// ===================================================================
// Head picture
// ===================================================================

bool HeronOAuth::ensureUiHost() {
    // The host is made on first use and then kept, so it holds the app id known at that moment. If
    // no maker is registered, or the maker returns null, the result is false and the next call
    // tries again.
    if (!m_hrUiKit) {
        if (const auto& maker = HeronUiHost::maker())
            m_hrUiKit = maker(m_appId.value_or(""));
    }
    return m_hrUiKit != nullptr;
}

bool HeronOAuth::setUserHeadpic(const HeronParams& params) {
    return setUserHeadpicShowing(params, nullptr);
}

bool HeronOAuth::setUserHeadpic(const HeronParams& params,
                                std::shared_ptr<ui::ViewController>* viewController) {
    // Null has a meaning in setUserHeadpicShowing: it makes the host pop up the screen itself. A
    // caller of this overload wants the controller handed back, so null is refused here rather
    // than silently changing the mode.
    if (!viewController)
        return false;
    return setUserHeadpicShowing(params, viewController);
}

bool HeronOAuth::setUserHeadpicShowing(const HeronParams& params,
                                       std::shared_ptr<ui::ViewController>* viewController) {
    if (!isSessionValid() || !isOpenIdValid())
        return false;
    ui::ImagePtr picture = params.image("pic");
    // Both sides are widened to 64 bits before multiplying. A picture of 50,000 by 50,000 has
    // 2,500,000,000 points, which is beyond a 32-bit int and could otherwise wrap to a value that
    // passes the limit. A size exactly at the limit fits.
    const bool fits = picture && static_cast<std::int64_t>(picture->size().width) *
                                         static_cast<std::int64_t>(picture->size().height) <=
                                     kMaxHeadPicturePoints;
    // Reached for a missing picture as well as one over the limit. The result is a locally built
    // response sent to the delegate during this call, so the delegate may run before the caller
    // sees the return value true.
    if (!fits) {
        auto response = APIResponse::create();
        response->setRetCode(1);
        response->setDetailRetCode(HROpenSDKErrorUtil::kPictureTooLarge);
        response->setErrorMsg(std::string(kPictureTooLargeMessage));
        if (auto session = sessionDelegate())
            session->setUserHeadpicResponse(response);
        return true;
    }
    if (!ensureUiHost())
        return true; // no picture screen in this build
    // The screen does not wait for the nick. It opens with whatever m_userNick holds now, and
    // getUserInfoNotUserResponse fills it in later. The flag must be cleared directly before
    // getUserInfo, which consumes it; the session checks above ensure that call does not return
    // early and leave it cleared.
    if (!m_userNick || m_userNick->empty()) {
        m_userGetUserInfo = false;
        getUserInfo();
    }
    const core::Value name = params.value("filename");
    std::optional<std::string> fileName =
        name.isString() ? std::optional<std::string>(name.asString()) : std::nullopt;
    // The screen gets the facade as a weak delegate, so an open screen does not keep the facade
    // alive.
    std::weak_ptr<setHeadImageDelegate> self =
        std::static_pointer_cast<setHeadImageDelegate>(shared_from_this());
    if (viewController)
        *viewController = m_hrUiKit->getHeadImageViewController(self, picture, fileName, m_userNick);
    else
        m_hrUiKit->popSetHeadImageViewWnd(self, picture, fileName, m_userNick);
    return true;
}

// Encodes the chosen picture and uploads it. The returned sequence number is the handle that
// didCancelled accepts to stop the upload; -1 means that no picture could be encoded and nothing
// was sent.
std::int32_t HeronOAuth::didFinishedSetUserLocalPic(ui::ViewController& /*screen*/, ui::ImagePtr image,
                                                    const std::string& fileName) {
    if (!image)
        return -1;
    std::optional<core::Bytes> data = ui::ImageRepresentation::PNGRepresentation(image);
    if (!data || data->empty())
        return -1;
    // PNG is preferred, and a block of exactly kMaxPngBytes is still sent as PNG. One byte more
    // switches to JPEG, encoded again from the image itself and not from the PNG data.
    if (data->size() > kMaxPngBytes) {
        data = ui::ImageRepresentation::JPEGRepresentation(image, kHeadPictureJpegQuality);
        if (!data || data->empty())
            return -1;
    }
    HeronParams params;
    params.set("picture", core::Value(std::move(*data)));
    params.set("filename", core::Value(fileName.empty() ? std::string(kDefaultPictureName) : fileName));
    std::shared_ptr<APIBase> api = sendCall(
        "user/set_user_face", "POST", std::move(params),
        [](HeronOAuth& facade, const std::shared_ptr<APIResponse>& response) {
            facade.setUserHeadpicResponse(response);
        },
        true);
    HRDataReport::mhaReportApi("user/set_user_face");
    return api->seq();
}

void HeronOAuth::setUserHeadpicResponse(const std::shared_ptr<APIResponse>& response) {
    if (!response)
        return;
    deleteAPIRequestBySeq(std::to_string(response->seq()));
    // The screen is given the response before conversion, the delegate after it. Both use the same
    // object, so swapping these steps would change what the screen reads.
    if (m_hrUiKit)
        m_hrUiKit->setViewControllerResponse(response);
    if (response->retCode() == 0)
        HROpenSDKErrorUtil::apiResponseConvert(*response);
    if (auto session = sessionDelegate())
        session->setUserHeadpicResponse(response);
}

void HeronOAuth::didCancelled(std::int32_t seq) {
    // An upload still in flight goes with the screen: nobody is left to show
    // its answer, and a later answer must not reach a closed screen.
    if (seq > 0)
        cancelWithRequestKey(std::to_string(seq));
    // A second cancel within the delay stops the first timer and starts the wait afresh, so the
    // close handler runs once and not twice. The timer is bound to a weak facade, like the request
    // selectors.
    if (m_closeTimer)
        m_closeTimer->invalidate();
    std::weak_ptr<HeronOAuth> weak = weak_from_this();
    m_closeTimer = core::Timer::scheduledSingleShot(kCloseWindowDelay,
                                                    core::boundTo(weak)(&HeronOAuth::onTimerCloseTcWindow));
}

void HeronOAuth::onTimerCloseTcWindow() {
    // The spent timer is released first. The delegate is then given the screen, or null without a
    // host, before doClose runs, so it can still work with the screen while it is open.
    m_closeTimer.reset();
    if (auto session = sessionDelegate())
        session->heronOAuthDoCloseViewController(*this, m_hrUiKit ? m_hrUiKit->headImageScreen() : nullptr);
    if (m_hrUiKit)
        m_hrUiKit->doClose();
}

// ===================================================================
// Story
// ===================================================================

bool HeronOAuth::checkSendStoryParam(const core::Value& params, const core::Value& /*friendList*/) {
    // The title must be a string with something left after trimming: " \n" fails just as a missing
    // title does. A failure shows an alert, so sendStory can simply return false without reporting
    // it again.
    const core::Value& title = params.get("title");
    if (title.isString() && !core::text::trimWhitespaceAndNewlines(title.asString()).empty())
        return true;
    ui::AlertView::create(kStoryFailedTitle, kStoryNoTitleMessage, {}, kAlertButton)->show();
    return false;
}

bool HeronOAuth::sendStory(const core::Value& params, const core::Value& friendList) {
    if (!isSessionValid() || !isOpenIdValid())
        return false;
    if (!checkSendStoryParam(params, friendList))
        return false;
    // An empty array counts as no friends: nothing is reported, and the newer Kitezone branch sets
    // no "receiver".
    const bool hasFriends = friendList.isArray() && friendList.size() > 0;
    if (hasFriends)
        HRDataReport::reportDataWithTime(0, core::Value(kStoryFriendsReportAction), m_appId,
                                         core::Clock::now().timeIntervalSince1970());

    core::Value story = params.isDictionary() ? params : core::Value::dictionary();
    story.set("source", core::Value("4"));
    for (const char* key : {"title", "summary", "description"}) {
        const core::Value& text = story.get(key);
        if (text.isString())
            story.set(key, core::Value(core::text::trimWhitespaceAndNewlines(text.asString())));
    }
    // Joins the string items with commas and skips the others, so "a", 5, "b" becomes "a,b".
    // Testing receivers rather than an index keeps a skipped first item from leaving a leading
    // comma. This text is used by the web page branch; the other branch passes the array itself.
    std::string receivers;
    if (friendList.isArray()) {
        for (const core::Value& item : friendList.items()) {
            if (!item.isString())
                continue;
            if (!receivers.empty())
                receivers += ",";
            receivers += item.asString();
        }
    }

    // Below version 2 the story is shown as a web page in the facade's own window; from version 2
    // on it is handed to OpenApi. The two take the same credentials under different keys, for
    // example "openid" here and "hopenid" there, so a change to one set does not carry over.
    if (OpenApi::kitezoneVersion() < 2) {
        story.set("platform", core::Value("ioskz"));
        story.set("access_token", core::Value(m_accessToken.value_or("")));
        story.set("keytype", core::Value("21"));
        story.set("openid", core::Value(m_openId.value_or("")));
        story.set("oauth_consumer_key", core::Value(m_appId.value_or("")));
        story.set("receiver", core::Value(receivers));
        const std::optional<std::string> url =
            URLTools::GetURLWithParam(KiteHosts::staticWebHost() + kStoryPagePath, story);
        // The facade is passed as the window's delegate because the page reports its result by
        // navigating. webViewKitShouldStartLoadWithRequest recognises the window by
        // kStoryWindowTitle, so the title given here is part of that check and not just display
        // text.
        if (url && ensureUiHost())
            m_hrUiKit->popWebViewWnd(*url, kStoryWindowTitle,
                                     std::static_pointer_cast<HRWebViewKitDelegate>(shared_from_this()));
    } else {
        story.set("keystr", core::Value(m_accessToken.value_or("")));
        story.set("keytype", core::Value("0x80"));
        story.set("hopenid", core::Value(m_openId.value_or("")));
        story.set("platform", core::Value("ioskz"));
        story.set("appid", core::Value(m_appId.value_or("")));
        story.set("type", core::Value("21"));
        if (hasFriends)
            story.set("receiver", friendList);
        OpenApi::shareWithKitezoneWithData(story);
    }
    HRDataReport::mhaReportApi("story");
    return true;
}

// Returns true to let a load go on. False is returned just for the result address of the story
// window, which carries an outcome and is not a page to show. For app id "123" that address must
// contain both "heron123" and "sendStory".
bool HeronOAuth::webViewKitShouldStartLoadWithRequest(HRWebViewKit& kit, const web::WebRequest& request,
                                                      web::NavigationType /*type*/) {
    const std::shared_ptr<HRWebViewKit> storyKit = m_hrUiKit ? m_hrUiKit->webViewKit() : nullptr;
    if (storyKit.get() != &kit || kit.webTitle() != kStoryWindowTitle || request.url.empty())
        return true;
    const std::string& url = request.url;
    if (!urlContains(url, "heron" + m_appId.value_or("")) || !urlContains(url, "sendStory"))
        return true;
    storyKit->doClose();
    std::shared_ptr<APIResponse> response;
    if (urlContains(url, "success")) {
        response = HROpenSDKErrorUtil::apiResponseFromErrorCode(0);
        response->setRetCode(0);
        response->setDetailRetCode(0);
    }
    if (urlContains(url, "cancel")) {
        response = HROpenSDKErrorUtil::apiResponseFromErrorCode(HROpenSDKErrorUtil::kUserCancelled);
        response->setRetCode(1);
    }
    if (urlContains(url, "fail")) {
        response = HROpenSDKErrorUtil::apiResponseFromErrorCode(HROpenSDKErrorUtil::kServerError);
        response->setRetCode(0);
    }
    // An address with none of the three words leaves response null: the window is already closed,
    // the load is still stopped, and the delegate hears nothing. Otherwise the fields after "?"
    // become the response's JSON, so the delegate can read what the page sent back.
    if (response) {
        response->setJsonResponse(url_extend::dictionaryByParseUrlFromSeparator(url, "?"));
        if (auto session = sessionDelegate())
            session->sendStoryResponse(response);
    }
    return false;
}

// ===================================================================
// Cgi request objects
// ===================================================================

std::shared_ptr<HRAPIRequest> HeronOAuth::cgiRequestWithURL(const std::string& url, const std::string& method,
                                                            const HeronParams& params,
                                                            std::weak_ptr<HRAPIRequestDelegate> callback) {
    // Builds the request, copies in each parameter and sends it at once. A null result means
    // sendAPIRequest refused it, so a caller never holds a request object that was not sent.
    auto request = HRAPIRequest::initWithURL(url, method);
    for (const auto& [key, entry] : params.entries())
        request->setObject(key, entry);
    if (!sendAPIRequest(request, std::move(callback)))
        return nullptr;
    return request;
}

bool HeronOAuth::sendAPIRequest(const std::shared_ptr<HRAPIRequest>& request,
                                std::weak_ptr<HRAPIRequestDelegate> callback) {
    // The order matters: the null test guards the later calls on request, and tryLoad comes last
    // so that it is not run for a request the session checks would refuse anyway.
    if (!request || !isSessionValid() || !isOpenIdValid() || !request->tryLoad())
        return false;
    // The method is compared and sent in upper case, so "post" is accepted as "POST". Anything but
    // GET and POST is refused.
    const std::string method = upper(request->method());
    if (request->apiURL().empty() || (method != "GET" && method != "POST"))
        return false;
    std::weak_ptr<HeronOAuth> weak = weak_from_this();
    auto api = APIBase::initWithTarget(weak, core::boundTo(weak)(&HeronOAuth::onCGIRequestDidResponse),
                                       method, request->paramUserData());
    HeronParams params = request->mutableCopy();
    api->openUrl(request->apiURL(), m_accessToken, m_openId, m_appId, params);
    api->setCgiRequest(request);
    // The request is told the same key that m_apiRequests uses, which ties the request object to
    // its pending call. Here too, the key is the decimal sequence number.
    const std::string key = std::to_string(api->seq());
    m_apiRequests[key] = api;
    request->setRequestKey(key);
    request->setHeronOAuth(std::static_pointer_cast<HRAPIRequestFacade>(shared_from_this()));
    request->setCallback(std::move(callback));
    return true;
}

void HeronOAuth::onCGIRequestDidResponse(const std::shared_ptr<APIResponse>& response) {
    if (!response)
        return;
    // Converted before the request object is told, so its callback works with the converted form.
    // If the key is no longer pending, the answer is dropped and no one is told.
    if (response->retCode() == 0)
        HROpenSDKErrorUtil::apiResponseConvert(*response);
    const std::string key = std::to_string(response->seq());
    auto found = m_apiRequests.find(key);
    if (found == m_apiRequests.end())
        return;
    std::shared_ptr<APIBase> api = found->second; // alive while its request is told
    if (std::shared_ptr<HRAPIRequest> request = api->cgiRequest())
        request->apiBaseDidResponse(api.get(), response);
    deleteAPIRequestBySeq(key);
}

// Cancels the first pending call whose user data equals the argument. If two calls share the same
// user data, one stays pending and needs another cancel. Null is refused because it would match
// calls that carry no user data.
bool HeronOAuth::cancel(const core::Value& userData) {
    if (userData.isNull())
        return false;
    for (const auto& [key, api] : m_apiRequests) {
        if (api->userData() == userData) {
            // key refers into the map entry, so it is copied before a call that may remove that
            // entry. Returning straight afterwards also keeps the loop from stepping on through a
            // changed map.
            const std::string found = key;
            cancelWithRequestKey(found);
            return true;
        }
    }
    return false;
}

// Passes upload progress on to the session delegate, adding the call's user data so that the
// application can tell which of its uploads moved.
void HeronOAuth::apiBaseDidSendBodyData(APIBase& api, std::int64_t bytesWritten,
                                        std::int64_t totalBytesWritten,
                                        std::int64_t totalBytesExpectedToWrite) {
    if (auto session = sessionDelegate())
        session->heronOAuthDidSendBodyData(*this, bytesWritten, totalBytesWritten, totalBytesExpectedToWrite,
                                           api.userData());
}

} // namespace lirvo
