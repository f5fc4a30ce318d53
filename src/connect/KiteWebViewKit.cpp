/*
 * Shares a link to Kite by way of a web page and turns the page's return URL into a message.
 * shareToFriend builds the page's query and opens it in the browser; the answer comes back later
 * as a URL, which messageWithSafariUrl checks, splits into fields and maps to an error code and
 * text. The same return can arrive in the web window shown by loadWebViewKit, where the delegate
 * method closes that window. The app id in KiteApiDatastore must be set first, or neither the
 * share nor the window goes ahead.
 */
#include "connect/KiteWebViewKit.h"

#include "connect/HROSDKJSONParser.h"
#include "connect/HRWebViewKit.h"
#include "connect/HeronUiHost.h"
#include "connect/HrApiTool.h"
#include "connect/KiteApiDatastore.h"
#include "connect/KiteApiMessage.h"
#include "connect/KiteApiResultObject.h"
#include "connect/KiteApiURLObject.h"
#include "connect/KiteHosts.h"
#include "core/Log.h"
#include "core/RunLoop.h"
#include "core/Text.h"
#include "core/Timer.h"
#include "core/Url.h"
#include "device/DeviceFacts.h"
#include "ui/Application.h"

namespace lirvo {

namespace {
constexpr std::size_t kTitleCut = 40; // a title this long or longer is cut
constexpr std::size_t kTitleKept = 39;
constexpr std::size_t kSummaryCut = 200;
constexpr std::size_t kSummaryKept = 199;

// An empty part would be found in any text, so an unset app id or scheme must count as no match.
bool containsNonEmpty(const std::string& text, const std::string& part) {
    return !part.empty() && text.find(part) != std::string::npos;
}

std::shared_ptr<KiteWebViewKit>& sharedSlot() {
    static auto* slot = new std::shared_ptr<KiteWebViewKit>(); // kept to the end of the process
    return *slot;
}

} // namespace

KiteWebViewKit& KiteWebViewKit::instance() {
    // The slot owns the kit, so a reference taken here must not be kept across resetForTesting.
    return *sharedInstance();
}

std::shared_ptr<KiteWebViewKit> KiteWebViewKit::sharedInstance() {
    std::shared_ptr<KiteWebViewKit>& slot = sharedSlot();
    if (!slot)
        slot = std::make_shared<KiteWebViewKit>();
    return slot;
}

void KiteWebViewKit::resetForTesting() {
    sharedSlot().reset();
}

bool KiteWebViewKit::loadWebViewKit(const std::string& url, const std::string& title) {
    const std::string appId = KiteApiDatastore::instance().appId.value_or("");
    const HeronUiHost::Maker& make = HeronUiHost::maker();
    if (appId.empty() || !make)
        return false;
    // The host is made once, with the app id of that moment, and reused by later calls.
    if (!m_host)
        m_host = make(appId);
    // weak_from_this yields a usable pointer only while a shared_ptr owns the kit, as the one from
    // sharedInstance does. Being weak, it does not let window and kit keep each other alive.
    if (!m_host || !m_host->popWebViewWnd(url, title, weak_from_this()))
        return false;
    m_webViewKit = m_host->webViewKit();
    return m_webViewKit != nullptr;
}

void KiteWebViewKit::openWebKit() {
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
    // The copy keeps the window's kit alive while open runs, even if m_webViewKit is replaced
    // meanwhile.
    std::shared_ptr<HRWebViewKit> kit = m_webViewKit;
    if (!kit)
        return;
    core::RunLoop::main().perform([kit] { kit->open(); }, true);
}

bool KiteWebViewKit::webViewKitShouldStartLoadWithRequest(HRWebViewKit& kit, const web::WebRequest& request,
                                                          web::NavigationType /*type*/) {
    const std::string& url = request.url;
    const KiteApiDatastore& store = KiteApiDatastore::instance();
    const std::string appId = store.appId.value_or("");
    // The app id is tested by itself because "heron" joined to an empty id is still non-empty and
    // would match any URL with "heron" in it.
    const bool ours = (!appId.empty() && containsNonEmpty(url, "heron" + appId)) ||
                      containsNonEmpty(url, store.scheme.value_or("")) || containsNonEmpty(url, appId);
    if (!ours || !containsNonEmpty(url, KiteHosts::authCallbackHostName()))
        return true;
    core::Value fields = dictionaryByParseUrlFromSeparator(url, kReturnSeparator);
    if (fields.get("action").stringValue() != "shareToKite")
        return true;
    if (fields.get("result").stringValue() == "complete")
        core::Log::line(fields.get("response").stringValue());
    // A strong reference, so the window's kit outlives its own closing; the URL is still allowed
    // to load afterwards.
    std::shared_ptr<HRWebViewKit> keep = kit.shared_from_this();
    core::RunLoop::main().perform([keep] { keep->doClose(); }, true);
    return true;
}

void KiteWebViewKit::webViewKitDidFinishedWithError(HRWebViewKit& /*kit*/,
                                                    const std::optional<core::Error>& /*error*/) {}

void KiteWebViewKit::webViewKitDidLoadWithContentError(HRWebViewKit& /*kit*/, const core::Error& /*error*/) {}

void KiteWebViewKit::webViewKitDidLoadWithNetworkError(HRWebViewKit& /*kit*/, const core::Error& /*error*/) {}

int KiteWebViewKit::shareToFriend(const std::shared_ptr<KiteApiMessage>& message) {
    if (!message || !message->object)
        return 4;
    core::Value params = HrApiTool::SDKInfo();
    if (!message->object->isURL())
        return 1;
    // The cast relies on the isURL test just above; keep the two together.
    const auto& link = static_cast<const KiteApiURLObject&>(*message->object);
    std::string title = link.title.value_or("");
    if (title.empty())
        return 5;
    // Lengths are in UTF-16 units and the limit itself passes: a title of 40 units stays whole,
    // one of 41 is cut to 39. The summary works the same way, with 200 kept whole and 201 cut to
    // 199.
    if (core::text::utf16Length(title) > kTitleCut)
        title = core::text::utf16Truncate(title, kTitleKept);
    params.set("title", core::Value(title));
    if (link.description) {
        std::string summary = *link.description;
        if (core::text::utf16Length(summary) > kSummaryCut)
            summary = core::text::utf16Truncate(summary, kSummaryKept);
        params.set("summary", core::Value(summary));
    }
    std::string target = link.url.value_or("");
    if (target.empty())
        return 5;
    params.set("targeturl", core::Value(target));
    std::string appId = KiteApiDatastore::instance().appId.value_or("");
    if (appId.empty())
        return -1;
    params.set("appId", core::Value(appId));
    if (link.previewImageURL)
        params.set("imageUrl", core::Value(*link.previewImageURL));
    params.set("page", core::Value("shareindex.html"));
    params.set("style", core::Value("9"));
    std::optional<std::string> address =
        HrApiTool::GetURLWithParam(KiteHosts::openMobileHost() + "/api/check", params);
    ui::Application& app = ui::Application::shared();
    // The page answers through a "heron<app id>" URL, so the application must have that scheme
    // registered before the browser is opened, or the answer could not come back.
    if (!address || !HrApiTool::isRegistSchemeInfoPlistFile("heron" + appId) ||
        !device::DeviceFacts::isMultitaskingSupported() || !app.canOpenURL(*address))
        return 1;
    return app.openURL(*address) ? 0 : 1;
}

bool KiteWebViewKit::canHanleOpenUrlFromSafari(const std::optional<std::string>& url) {
    if (!url)
        return false;
    std::string appId = KiteApiDatastore::instance().appId.value_or("");
    return !appId.empty() && containsNonEmpty(*url, "heron" + appId) &&
           containsNonEmpty(*url, KiteHosts::authCallbackHostName());
}

// For "x?#action=shareToKite&result=cancel&a=b=c" with separator "?#", the dictionary gets action
// and result; "a=b=c" is dropped for its second "=". Without the separator, or with an empty one,
// the dictionary is empty.
core::Value KiteWebViewKit::dictionaryByParseUrlFromSeparator(std::string_view text,
                                                              std::string_view separator) {
    core::Value dictionary = core::Value::dictionary();
    std::size_t at = separator.empty() ? std::string_view::npos : text.find(separator);
    if (at == std::string_view::npos)
        return dictionary;
    std::string_view rest = text.substr(at + separator.size());
    while (true) {
        std::size_t end = rest.find('&');
        // On the last part end is npos, and substr then takes all that remains.
        std::string_view part = rest.substr(0, end);
        std::size_t equals = part.find('=');
        if (equals != std::string_view::npos && equals > 0 &&
            part.find('=', equals + 1) == std::string_view::npos) {
            auto key = core::Url::percentUnescape(part.substr(0, equals));
            // A value may be empty, so "k=" is kept as an empty string, while a key or value that
            // fails to unescape drops its pair.
            auto value = core::Url::percentUnescape(part.substr(equals + 1));
            if (key && value && !key->empty())
                dictionary.set(*key, core::Value(*value));
        }
        if (end == std::string_view::npos)
            break;
        rest = rest.substr(end + 1);
    }
    return dictionary;
}

// Gives none when parsing fails, after joining the parser's errors into one log line.
std::optional<core::Value> KiteWebViewKit::JSONValue(const std::optional<std::string>& text) {
    HROSDKJSONParser parser;
    std::optional<core::Value> value = parser.objectWithString(text);
    if (!value) {
        std::string trace;
        if (const auto& errors = parser.errorTrace())
            for (const auto& error : *errors)
                trace += error.description() + "; ";
        core::Log::line("-JSONValue failed. Error trace is: " + trace);
    }
    return value;
}

std::shared_ptr<KiteApiMessage> KiteWebViewKit::messageWithSafariUrl(const std::optional<std::string>& url) {
    if (!canHanleOpenUrlFromSafari(url))
        return nullptr;
    // The URL can be dereferenced because canHanleOpenUrlFromSafari has already refused none.
    core::Value fields = dictionaryByParseUrlFromSeparator(*url, kReturnSeparator);
    if (fields.get("action").stringValue() != "shareToKite")
        return nullptr;
    auto result = std::make_shared<KiteApiResultObject>();
    const std::string outcome = fields.get("result").stringValue();
    if (outcome == "cancel") {
        result->error = "-4";
        result->errorDescription = "the user give up the current operation";
    } else if (outcome == "complete") {
        std::string response = fields.get("response").stringValue();
        core::Log::line(response);
        // When the response does not parse, the result keeps the error fields it was constructed
        // with, and a message is still returned.
        if (std::optional<core::Value> reply = JSONValue(response)) {
            const core::Value& ret = reply->get("ret");
            if (!ret.isNull())
                result->error = ret.stringValue();
            if (reply->get("msg").isString())
                result->errorDescription = reply->get("msg").asString();
        }
    } else {
        // Reached for a missing "result" field as well as for an unfamiliar one.
        result->error = "-5";
        result->errorDescription = "unknown error";
    }
    return KiteApiMessage::messageWithObject(result, 6);
}

} // namespace lirvo
