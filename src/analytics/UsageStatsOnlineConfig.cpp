// The analytics facade's online configuration and update check: both post a form to their host
// (the second host when the first gives no answer) on the facade's queue.

#include "analytics/UsageStats.h"

#include "analytics/USTUtil.h"
#include "analytics/USTWorker.h"
#include "analytics/UsageStatsFacade.h"
#include "analytics/UsageStatsInternal.h"
#include "core/Log.h"
#include "core/NotificationCenter.h"
#include "core/RunLoop.h"
#include "core/UserDefaults.h"
#include "core/ValueText.h"
#include "ui/AlertView.h"
#include "ui/Application.h"

#include <cctype>
#include <cstring>
#include <mutex>

namespace lirvo {

using namespace usagestats_facade;

namespace {

// Gives nullopt both when the dictionary cannot be written as JSON and when the post brings no
// reply. Callers turn either into false, which sends them on to the second host.
std::optional<std::string> postForm(const std::string& url, const core::Value& dictionary, const char* what,
                                    std::string* jsonText) {
    std::optional<std::string> json = USTUtil::JSONFragment(dictionary);
    if (!json)
        return std::nullopt;
    *jsonText = *json;
    UsageStatsLog(std::string("(Request  ") + what + ") content=" + *json);
    // The JSON travels as one form field, so it must be encoded: a raw & inside a value, as in
    // {"a":"b&c"}, would end the field after b.
    const std::string body = "content=" + USTUtil::urlEncode(*json);
    std::optional<core::Error> error;
    std::optional<std::string> reply =
        USTWorker::post(url, {{"Content-Type", "application/x-www-form-urlencoded"}},
                        core::Bytes(body.begin(), body.end()), &error);
    // An error is logged only when there is no reply. The strcmp just picks the padding of the log
    // line: three spaces for OnlineConfig, four for the rest.
    if (!reply && error)
        UsageStatsLog(std::string(std::strcmp(what, "OnlineConfig") == 0 ? "(Error   " : "(Error    ") +
                      what + ") " + error->message);
    return reply;
}

bool isWebAddress(const std::string& url) {
    std::string lowered = url;
    // tolower is undefined for negative values other than EOF, and char may be signed, hence the
    // step through unsigned char.
    for (char& c : lowered)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered.rfind("http://", 0) == 0 || lowered.rfind("https://", 0) == 0;
}

} // namespace

// ===================================================================
// Online configuration and update check
// ===================================================================

void UsageStats::updateOnlineConfig() {
    auto f = facade();
    // The block keeps the facade it was queued for and does nothing if another has taken its place
    // before its turn comes.
    UsageStatsInternal::creatQueue().addOperationWithBlock([f] {
        if (facade() == f)
            updateOnlineConfigNow();
    });
}

void UsageStats::updateOnlineConfigNow() {
    // False means no reply came. A reply that cannot be parsed still counts as an answer, so the
    // second host is not asked then.
    if (!getOnlineConfigParams(
            USTWorker::urlFor(kConfigHostKey, "oc.usagestats.example", "/check_config_update")))
        getOnlineConfigParams(
            USTWorker::urlFor(kConfigSecondHostKey, "oc2.usagestats.example", "/check_config_update"));
    auto f = facade();
    // Posted whether or not a host answered. The parameters are read when the block runs, so after
    // a failed request observers get the ones stored earlier.
    core::RunLoop::main().perform([f] {
        if (facade() != f)
            return;
        core::NotificationCenter::defaultCenter().post(kOnlineConfigDidFinishedNotification,
                                                       notificationSender(), getConfigParams());
    });
}

bool UsageStats::getOnlineConfigParams(const std::string& url) {
    auto f = facade();
    auto shared = sharedInstance();
    core::Value request = core::Value::dictionary({
        {"package", core::Value(USTUtil::appPackageNameString())},
        {"sdk_version", core::Value(USTUtil::sdkVersionString())},
        {"appkey", core::Value(shared->appKeyValue())},
        {"sdk_type", core::Value(USTUtil::sdkTypeString())},
        {"type", core::Value("online_config")},
        {"channel", core::Value(shared->channelIdValue())},
        {"time", core::Value(USTUtil::timeString())},
    });
    // What an earlier answer stored goes back to the host as text; a key with nothing stored is
    // left out of the request.
    for (const char* key : {kReportPolicyKey, kLastConfigTimeKey}) {
        const core::Value stored = core::UserDefaults::standard().object(key);
        if (!stored.isNull())
            request.set(key, core::Value(describe(stored)));
    }
    std::string jsonText;
    std::optional<std::string> reply = postForm(url, request, "OnlineConfig", &jsonText);
    if (!reply)
        return false;
    // True keeps the caller from trying the second host, and nothing of this reply is stored.
    if (facade() != f)
        return true; // a fresh start took over
    // Taken after the wait: the defaults object may have been replaced meanwhile (a fresh start in tests).
    auto& defaults = core::UserDefaults::standard();
    std::optional<core::Value> parsed = USTUtil::JSONValue(*reply);
    UsageStatsLog("(Response OnlineConfig) " + (parsed ? parsed->description() : std::string("(null)")));
    if (!parsed || !parsed->isDictionary())
        return true;
    const core::Value& answer = *parsed;
    if (answer.contains("report_policy")) {
        const int policy = static_cast<int>(answer["report_policy"].intValue());
        defaults.setInteger(kReportPolicyKey, policy);
        defaults.synchronize();
        setReportPolicy(policy);
    }
    if (answer.contains("report_interval")) {
        std::int64_t interval = answer["report_interval"].intValue();
        // Both limits are themselves accepted. A value outside them on either side becomes the
        // minimum, so one above kMaxInterval is not cut down to kMaxInterval.
        if (interval < kMinInterval || interval > kMaxInterval)
            interval = static_cast<std::int64_t>(kMinInterval);
        defaults.setInteger(kReportIntervalKey, interval);
        defaults.synchronize();
        setLogSendInterval(static_cast<double>(interval));
    }
    // Policy and interval above apply without this flag; only the time and the parameters depend
    // on it. The match is exact: "Yes" here, but "YES" in the update reply.
    if (answer["config_update"].isString() && answer["config_update"].asString() == "Yes") {
        // An answer without a time clears the stored one, so the next request carries none.
        // Missing parameters, in contrast, leave the earlier ones in place.
        if (answer.contains(kLastConfigTimeKey))
            defaults.setObject(kLastConfigTimeKey, answer[kLastConfigTimeKey]);
        else
            defaults.removeObject(kLastConfigTimeKey);
        if (answer.contains(kOnlineParamsKey))
            defaults.setObject(kOnlineParamsKey, answer[kOnlineParamsKey]);
    }
    defaults.synchronize();
    return true;
}

core::Value UsageStats::getConfigParams() {
    core::Value params = core::UserDefaults::standard().object(kOnlineParamsKey);
    if (!params.isNull())
        UsageStatsLog("(online_params) " + params.description());
    return params;
}

// nullopt when nothing usable is stored or the key is absent; a value of another type comes back
// as its text.
std::optional<std::string> UsageStats::getConfigParams(const std::string& key) {
    const core::Value params = getConfigParams();
    if (!params.isDictionary() || !params.contains(key))
        return std::nullopt;
    return describe(params[key]);
}

void UsageStats::checkUpdate() {
    auto f = facade();
    std::string title, cancel, ok;
    {
        std::lock_guard guard(f->lock);
        title = f->updateTitle;
        cancel = f->updateCancel;
        ok = f->updateOK;
    }
    // The overload takes f->lock itself, so the block above has to release it first.
    checkUpdate(title, cancel, ok);
}

void UsageStats::checkUpdate(const std::string& title, const std::string& cancelButtonTitle,
                             const std::string& otherButtonTitle) {
    auto f = facade();
    {
        // The titles are stored, not handed to the queued check. The alert reads them when it is
        // built, so a later call's titles also show for a check still waiting.
        std::lock_guard guard(f->lock);
        f->updateTitle = title;
        f->updateCancel = cancelButtonTitle;
        f->updateOK = otherButtonTitle;
    }
    UsageStatsInternal::creatQueue().addOperationWithBlock([f] {
        if (facade() == f)
            checkAppUpdateResult();
    });
}

void UsageStats::checkUpdateWithDelegate(std::weak_ptr<UsageStatsDelegate> delegate,
                                         std::function<void(const core::Value&)> selector) {
    // A missing selector is only logged: it is stored empty and the check still runs.
    if (!selector)
        core::Log::line(
            "[UsageStats checkUpdate:selector] selector must have one parameter of NSDictionary * !");
    auto f = facade();
    {
        // Delegate and selector change under one lock, so checkAppUpdate cannot copy a new one
        // together with an old one.
        std::lock_guard guard(f->lock);
        f->delegate = std::move(delegate);
        f->updateSelector = std::move(selector);
    }
    checkUpdate();
}

void UsageStats::checkAppUpdateResult() {
    if (!checkAppUpdate(USTWorker::urlFor(kUpdateHostKey, "au.usagestats.example", "/api/check_app_update")))
        checkAppUpdate(
            USTWorker::urlFor(kUpdateSecondHostKey, "au2.usagestats.example", "/api/check_app_update"));
}

bool UsageStats::checkAppUpdate(const std::string& url) {
    auto shared = sharedInstance();
    core::Value request = core::Value::dictionary({
        {"package", core::Value(USTUtil::appPackageNameString())},
        {"current_version", core::Value(USTUtil::appVersionString())},
        {"appkey", core::Value(shared->appKeyValue())},
        {"sdk_type", core::Value(USTUtil::sdkTypeString())},
        {"type", core::Value("update")},
        {"time", core::Value(USTUtil::timeString())},
        {"channel", core::Value(shared->channelIdValue())},
    });
    std::string jsonText;
    std::optional<std::string> reply = postForm(url, request, "checkAppUpdate", &jsonText);
    if (!reply)
        return false;
    UsageStatsLog("(Response checkAppUpdate) " + *reply);
    std::optional<core::Value> parsed = USTUtil::JSONValue(*reply);
    // An unreadable reply becomes an empty dictionary, so a delegate or selector is still called,
    // with current_version alone.
    core::Value answer = parsed && parsed->isDictionary() ? parsed->mutableCopy() : core::Value::dictionary();
    answer.set("current_version", core::Value(USTUtil::appVersionString()));
    const bool update = answer["update"].isString() && answer["update"].asString() == "YES";
    auto f = facade();
    std::shared_ptr<UsageStatsDelegate> delegate;
    std::function<void(const core::Value&)> selector;
    std::weak_ptr<UsageStatsDelegate> weakDelegate;
    bool hasAppUpdate;
    {
        // Copied out so that the callbacks run without the lock; one that calls checkUpdate would
        // need it again.
        std::lock_guard guard(f->lock);
        hasAppUpdate = f->delegateHas[kHasAppUpdate];
        weakDelegate = f->delegate;
        selector = f->updateSelector;
    }
    // Only the first matching branch runs. Delegate and selector are told even when there is no
    // update; the alert needs "YES". If the delegate flag is set but the delegate is gone, the
    // other branches are not tried.
    if (hasAppUpdate) {
        if (auto alive = weakDelegate.lock())
            alive->appUpdate(answer);
    } else if (selector) {
        core::RunLoop::main().perform([weakDelegate, selector, answer] {
            if (weakDelegate.lock())
                selector(answer); // a delegate that is gone is not called
        });
    } else if (update) {
        core::RunLoop::main().perform([f, answer] {
            if (facade() == f)
                appUpdateWithAlert(answer);
        });
    }
    return true;
}

void UsageStats::appUpdateWithAlert(const core::Value& reply) {
    auto f = facade();
    std::string title, cancel, ok;
    {
        std::lock_guard guard(f->lock);
        // Kept in the facade because the click handler receives only the alert and a button index.
        f->updateURL = describe(reply["path"]);
        title = f->updateTitle;
        cancel = f->updateCancel;
        ok = f->updateOK;
    }
    const std::string version = core::textOrEmpty(reply["version"]);
    const std::string log = core::textOrEmpty(reply["update_log"]);
    auto alert = ui::AlertView::create(title + version, log, sharedInstance(), cancel, {ok});
    alert->show();
}

void UsageStats::alertViewClickedButtonAtIndex(ui::AlertView& /*alert*/, int buttonIndex) {
    // Only index 1, the button after cancel, opens the address.
    if (buttonIndex != 1)
        return;
    auto f = facade();
    std::optional<std::string> url;
    {
        std::lock_guard guard(f->lock);
        url = f->updateURL;
    }
    if (!url)
        return;
    // The address came from the host's reply, so other schemes are logged and dropped before
    // openURL.
    if (!isWebAddress(*url)) {
        core::Log::line("UsageStats: the update address is not a web address and is not opened: " + *url);
        return;
    }
    ui::Application::shared().openURL(*url);
}

} // namespace lirvo
