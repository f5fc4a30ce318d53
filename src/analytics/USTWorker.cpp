/*
 * Delivers one job's JSON to the log collector. main hands the text to postData, which tries a
 * first host and, when that attempt returns false, a second, then clears the job data and lowers
 * the running flag. Each attempt deflates the text, posts it and blocks until the reply is in. The
 * records and state objects are held from construction on, and a reply acts on them only while
 * both are still the shared ones. setJson has to come before main.
 */
#include "analytics/USTWorker.h"

#include "analytics/USTUtil.h"
#include "analytics/UsageStats.h"
#include "analytics/UsageStatsInternal.h"
#include "analytics/UsageStatsState.h"
#include "core/Settings.h"
#include "foundation/http/HTTPRequest.h"
#include "net/CharsetRegistry.h"

namespace lirvo {

namespace {

constexpr int kReloadIgnoringLocalCacheData = 1;

} // namespace

USTWorker::USTWorker(std::shared_ptr<UsageStatsInternal> internal, std::shared_ptr<UsageStatsState> state)
    : m_internal(std::move(internal))
    , m_state(std::move(state))
    , m_sent(m_internal->jobLists()) {}

std::string USTWorker::urlFor(const char* hostKey, const char* fallback, const std::string& path) {
    return "http://" + core::Settings::string(hostKey, fallback) + path;
}

// Blocks the calling thread until the request ends. A missing and an empty reply both give
// nullopt; judging any other text is left to the caller.
std::optional<std::string> USTWorker::post(const std::string& url,
                                           const std::vector<std::pair<std::string, std::string>>& headers,
                                           core::Bytes body, std::optional<core::Error>* error) {
    auto request = HTTPRequest::requestWithURL(url);
    if (!request) {
        if (error)
            *error = core::Error{"UsageStats", 1, "not an address: " + url, {}};
        return std::nullopt;
    }
    request->setRequestMethod("POST");
    request->setCountsAsNetworkActivity(false); // the analytics library's own traffic, not the app's
    request->setCachePolicy(kReloadIgnoringLocalCacheData);
    // The collector answers JSON, which is UTF-8 when its reply names no charset
    // (an update's log in Chinese would otherwise read as Latin-1).
    request->setDefaultResponseEncoding(net::StringEncoding::kUTF8);
    for (const auto& [name, value] : headers)
        request->addRequestHeader(name, value);
    request->setPostBody(std::move(body));
    request->startSynchronous();
    std::optional<std::string> text = request->responseString();
    if (!text || text->empty()) {
        if (error)
            *error = request->error();
        return std::nullopt;
    }
    return text;
}

// Compares object identity. Since this worker holds both objects, a new one cannot turn up at the
// same address.
bool USTWorker::stillCurrent() const {
    return UsageStatsInternal::sharedInternal() == m_internal && UsageStatsState::shared() == m_state;
}

void USTWorker::main() {
    if (!m_json.empty())
        postData();
}

// The data is cleared before the flag goes down: while the flag is up, tryBeginJob refuses a new
// job, so none is filled from half-cleared data.
void USTWorker::postData() {
    if (!postDataToServer(urlFor(UsageStats::kLogHostKey, "alog.usagestats.example", kPath)))
        postDataToServer(urlFor(UsageStats::kLogSecondHostKey, "alog2.usagestats.example", kPath));
    m_internal->clearJobData();
    m_state->setJobRunning(false);
}

bool USTWorker::postDataToServer(const std::string& url) {
    // Spaces and slashes separate the parts, so the app's name and version are escaped:
    // "iOS/2.2.0.SharedUDID My%20App/1.0 ...". The app key goes out as its MD5 digest.
    std::string sdk = USTUtil::sdkTypeString() + "/" + USTUtil::sdkVersionString() + " " +
                      USTUtil::urlEncode(USTUtil::appDisplayNameString()) + "/" +
                      USTUtil::urlEncode(USTUtil::appVersionString()) + " " + USTUtil::deviceModelString() +
                      "/" + USTUtil::osVersionString() + " " +
                      USTUtil::md5Value(UsageStats::sharedInstance()->appKeyValue());
    std::optional<core::Bytes> body = USTUtil::deflatedData(core::Bytes(m_json.begin(), m_json.end()));
    if (!body)
        return false;
    std::optional<core::Error> error;
    std::optional<std::string> reply = post(url,
                                            {{"Content-Type", "application/x-www-form-urlencoded"},
                                             {"X-UsageStats-Sdk", sdk},
                                             {"Content-encoding", "deflate"}},
                                            std::move(*body), &error);
    // Asked after the blocking post, because the takeover may happen during it. Returning true
    // also keeps postData from trying the second host.
    if (!stillCurrent())
        return true; // a fresh start took over: nothing of this job is ours to change
    if (reply) {
        UsageStatsLog("(Response Applog) " + *reply);
        // The match is exact, down to the space after the colon: {"success":"ok"} counts as a
        // failure.
        if (*reply == kSuccessText) {
            m_internal->jobSent(m_sent, m_state->jobPolicy() != UsageStatsInternal::kSendOnExitPolicy);
            return true;
        }
    } else if (error) {
        UsageStatsLog("(Error   Applog) " + error->message);
    }
    // Reached without a reply as well as with one that is not the success text.
    if (m_state->jobPolicy() == UsageStatsInternal::kSendOnExitPolicy)
        m_internal->removeInstanceDataInJobData();
    return false;
}

} // namespace lirvo
