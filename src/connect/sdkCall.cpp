/*
 * Keeps one process-wide bridge between the login facade and the rest of the application, and
 * turns the facade's callbacks into notifications. A function-local singleton holds the instance
 * and a count behind one mutex; the instance is built on the main thread together with its facade.
 * Login callbacks post a fixed name directly, while Open API answers go through postAnswer, which
 * looks up the notification name in a table and packs the answer with responseFields. The
 * permission callbacks post nothing and only return fixed answers.
 */
#include "connect/sdkCall.h"

#include "connect/APIResponse.h"
#include "connect/HeronOAuth.h"
#include "core/NotificationCenter.h"
#include "core/RunLoop.h"
#include "core/Settings.h"
#include "ui/AlertView.h"
#include "ui/ViewController.h"

#include <mutex>

namespace lirvo {

namespace {

// The count sits beside the instance because both change in the same locked step; resetting the
// instance leaves the count alone.
struct Singleton {
    std::mutex lock;
    std::shared_ptr<sdkCall> instance; // guarded by lock
    int made{0};                       // guarded by lock
};

Singleton& singleton() {
    static Singleton* s = new Singleton; // never destroyed: the bridge outlives every static
    return *s;
}

} // namespace

// Public because std::make_shared has to call it; the tag type's name cannot be written outside
// the class, which points callers to getinstance.
sdkCall::sdkCall(Private) {}

sdkCall::~sdkCall() = default;

// getinstance passes this id on only while making a bridge, so a setting changed later is not
// handed over until resetSDK and another getinstance.
std::string sdkCall::appId() {
    return core::Settings::string(HeronOAuth::kAppIdSetting, HeronOAuth::kDefaultAppId);
}

std::shared_ptr<sdkCall> sdkCall::getinstance() {
    Singleton& s = singleton();
    if (!core::RunLoop::isMainThread()) {
        {
            // The lock is scoped to this check: the main thread takes the same non-recursive mutex
            // to build the bridge, so waiting with it held would deadlock.
            std::lock_guard guard(s.lock);
            if (s.instance)
                return s.instance;
        }
        // The facade sends and hears on the main thread: it is made there
        // (the lock is not held while waiting for it).
        std::shared_ptr<sdkCall> made;
        // The nested call runs on the main thread and so takes the path below. It checks the
        // instance again under the lock, so two threads that both found none still end up with one
        // bridge. The wait is also what keeps the captured reference to the local valid.
        core::RunLoop::performOnMain([&made] { made = getinstance(); }, true);
        return made;
    }
    std::lock_guard guard(s.lock);
    if (!s.instance) {
        auto bridge = std::make_shared<sdkCall>(Private{});
        bridge->m_photos.reserve(1);
        bridge->m_thumbPhotos.reserve(1);
        // The bridge must already be owned by a shared_ptr to yield this weak one, and it is weak
        // because the bridge owns the facade. The lock is held here, so making the facade must not
        // call back into getinstance or existing on this thread.
        bridge->m_oauth = HeronOAuth::initWithAppId(appId(), std::weak_ptr<HeronSessionDelegate>(bridge));
        // Stored last: if a step above throws, the instance stays null, nothing is counted and the
        // next call tries again.
        s.instance = std::move(bridge);
        ++s.made;
    }
    return s.instance;
}

std::shared_ptr<sdkCall> sdkCall::existing() {
    Singleton& s = singleton();
    std::lock_guard guard(s.lock);
    return s.instance;
}

// Only the singleton's own reference is dropped; a caller still holding the pointer keeps the old
// bridge and its facade alive.
void sdkCall::resetSDK() {
    std::shared_ptr<sdkCall> old;
    {
        Singleton& s = singleton();
        std::lock_guard guard(s.lock);
        old = std::move(s.instance);
        s.instance.reset();
    }
    // Let go of outside the lock: the facade's teardown may reach the bridge.
    old.reset();
}

// A bridge made, reset and made again counts as 2.
int sdkCall::madeCount() {
    Singleton& s = singleton();
    std::lock_guard guard(s.lock);
    return s.made;
}

void sdkCall::showInvalidTokenOrOpenIDMessage() {
    ui::AlertView::create(kInvalidTokenTitle, kInvalidTokenMessage, {}, kInvalidTokenButton)->show();
}

// Posts without the singleton's lock, so an observer may call getinstance from its handler.
void sdkCall::post(const std::string& name, core::Value userInfo) {
    core::NotificationCenter::defaultCenter().post(name, this, std::move(userInfo));
}

// ---- login ----

void sdkCall::heronDidLogin() {
    post(kLoginSuccessed);
}

// The cancelled flag is dropped and a missing network posts the same name, so listeners cannot
// tell these cases apart.
void sdkCall::heronDidNotLogin(bool /*cancelled*/) {
    post(kLoginFailed);
}

void sdkCall::heronDidNotNetWork() {
    post(kLoginFailed);
}

std::optional<std::vector<std::string>> sdkCall::getAuthorizedPermissions(const std::vector<std::string>&,
                                                                          const core::Value&) {
    return std::nullopt;
}

// Agrees whatever permissions are named; the call has no other effect here.
std::optional<bool> sdkCall::heronNeedPerformIncrAuth(HeronOAuth&, const std::vector<std::string>&) {
    return true;
}

std::optional<bool> sdkCall::heronNeedPerformReAuth(HeronOAuth&) {
    return true;
}

// A missing app id or a null screen becomes an empty string, so both keys are present in either
// case.
void sdkCall::heronOAuthDoCloseViewController(HeronOAuth& facade,
                                              const std::shared_ptr<ui::ViewController>& screen) {
    post(kCloseWnd, core::Value::dictionary({
                        {"oauth", core::Value(facade.appId().value_or(""))},
                        {"UIViewController", core::Value(screen ? screen->className() : std::string())},
                    }));
}

// ---- Open API answers ----

const std::vector<std::pair<std::string, std::string>>& sdkCall::answerNotifications() {
    // Callback name first, notification name second. The two often differ, as with
    // getListAlbumResponse, which posts "getListResponse", so observers must register with the
    // second.
    static const std::vector<std::pair<std::string, std::string>> table = {
        {"getUserInfoResponse", "getUserInfoResponse"},
        {"getListAlbumResponse", "getListResponse"},
        {"getListPhotoResponse", "getListPhotoResponse"},
        {"checkPageFansResponse", "kCheckPageFansResponse"},
        {"addShareResponse", "addShareResponse"},
        {"addAlbumResponse", "kAddAlbumResponse"},
        {"uploadPicResponse", "uploadPicResponse"},
        {"addOneBlogResponse", "kAddOneBlogResponse"},
        {"addTopicResponse", "addTopicResponse"},
        {"setUserHeadpicResponse", "kSetUserHeadPicResponse"},
        {"getVipInfoResponse", "kGetVipInfoResponse"},
        {"getVipRichInfoResponse", "kGetVipRichInfoResponse"},
        {"matchNickTipsResponse", "kMatchNickTipsResponse"},
        {"getIntimateFriendsResponse", "kGetIntimateFriendResponse"},
        {"sendStoryResponse", "kSendStoryResponse"},
    };
    return table;
}

// A null answer gives a default Value. Otherwise the three numbers are present, while "errorMsg"
// and "jsonResponse" appear only when the answer has them, so listeners must check for those two.
core::Value sdkCall::responseFields(const std::shared_ptr<APIResponse>& response) {
    if (!response)
        return {};
    core::Value fields = core::Value::dictionary({
        {"retCode", core::Value(static_cast<std::int64_t>(response->retCode()))},
        {"detailRetCode", core::Value(static_cast<std::int64_t>(response->detailRetCode()))},
        {"seq", core::Value(static_cast<std::int64_t>(response->seq()))},
    });
    if (response->errorMsg())
        fields.set("errorMsg", core::Value(*response->errorMsg()));
    if (!response->jsonResponse().isNull())
        fields.set("jsonResponse", response->jsonResponse());
    return fields;
}

// Compares the text of the names. One that is not in the table posts nothing and reports nothing,
// so each literal passed below must match its table entry exactly.
void sdkCall::postAnswer(const char* callback, const std::shared_ptr<APIResponse>& response) {
    for (const auto& [name, notification] : answerNotifications()) {
        if (name == callback) {
            post(notification, core::Value::dictionary({{kResponseKey, responseFields(response)}}));
            return;
        }
    }
}

void sdkCall::getUserInfoResponse(const std::shared_ptr<APIResponse>& response) {
    postAnswer("getUserInfoResponse", response);
}
void sdkCall::getListAlbumResponse(const std::shared_ptr<APIResponse>& response) {
    postAnswer("getListAlbumResponse", response);
}
void sdkCall::getListPhotoResponse(const std::shared_ptr<APIResponse>& response) {
    postAnswer("getListPhotoResponse", response);
}
void sdkCall::checkPageFansResponse(const std::shared_ptr<APIResponse>& response) {
    postAnswer("checkPageFansResponse", response);
}
void sdkCall::addShareResponse(const std::shared_ptr<APIResponse>& response) {
    postAnswer("addShareResponse", response);
}
void sdkCall::addAlbumResponse(const std::shared_ptr<APIResponse>& response) {
    postAnswer("addAlbumResponse", response);
}
void sdkCall::uploadPicResponse(const std::shared_ptr<APIResponse>& response) {
    postAnswer("uploadPicResponse", response);
}
void sdkCall::addOneBlogResponse(const std::shared_ptr<APIResponse>& response) {
    postAnswer("addOneBlogResponse", response);
}
void sdkCall::addTopicResponse(const std::shared_ptr<APIResponse>& response) {
    postAnswer("addTopicResponse", response);
}
// The callback spells "Headpic" but its notification "HeadPic"; changing either spelling breaks
// the lookup or the listeners.
void sdkCall::setUserHeadpicResponse(const std::shared_ptr<APIResponse>& response) {
    postAnswer("setUserHeadpicResponse", response);
}
void sdkCall::getVipInfoResponse(const std::shared_ptr<APIResponse>& response) {
    postAnswer("getVipInfoResponse", response);
}
void sdkCall::getVipRichInfoResponse(const std::shared_ptr<APIResponse>& response) {
    postAnswer("getVipRichInfoResponse", response);
}
void sdkCall::matchNickTipsResponse(const std::shared_ptr<APIResponse>& response) {
    postAnswer("matchNickTipsResponse", response);
}
// Here the notification name is singular, "kGetIntimateFriendResponse".
void sdkCall::getIntimateFriendsResponse(const std::shared_ptr<APIResponse>& response) {
    postAnswer("getIntimateFriendsResponse", response);
}
void sdkCall::sendStoryResponse(const std::shared_ptr<APIResponse>& response) {
    postAnswer("sendStoryResponse", response);
}

} // namespace lirvo
