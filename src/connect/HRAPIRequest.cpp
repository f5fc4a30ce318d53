/*
 * Holds the parameters of one call and guards its outcome with an atomic state. tryLoad claims the
 * request for sending, then either apiBaseDidResponse or cancel takes it out of loading, and
 * whichever swap succeeds decides whether the callback hears the answer. Responses are kept apart
 * from that race, each new one carrying the earlier one's JSON inside it.
 */
#include "connect/HRAPIRequest.h"

#include "connect/APIBase.h"

namespace lirvo {

namespace {

constexpr const char* kUserDataKey = "userData";
constexpr const char* kChainedResponseKey = "jsonResponse";

// Adds a slash only when the base lacks one: "a/b" and "a/b/" with "c" both give "a/b/c". An empty
// part on either side returns the base unchanged.
std::string appendingPathComponent(std::string base, const std::string& component) {
    if (base.empty() || component.empty())
        return base;
    if (base.back() != '/')
        base += '/';
    return base + component;
}

} // namespace

HRAPIRequest::HRAPIRequest(const HRAPIRequestClass& requestClass)
    : HRAPIRequest(appendingPathComponent(requestClass.APIBaseURL(), requestClass.APIPath()),
                   requestClass.APIMethod()) {}

HRAPIRequest::HRAPIRequest(std::string url, std::string method)
    : m_apiURL(std::move(url))
    , m_method(std::move(method)) {}

HRAPIRequest::~HRAPIRequest() = default;

std::shared_ptr<HRAPIRequest> HRAPIRequest::initWithURL(std::string url, std::string method) {
    return std::make_shared<HRAPIRequest>(std::move(url), std::move(method));
}

void HRAPIRequest::setObject(const std::string& key, HeronParams::Entry value) {
    m_params.set(key, std::move(value));
}

void HRAPIRequest::removeObjectForKey(const std::string& key) {
    m_params.remove(key);
}

std::vector<std::string> HRAPIRequest::keyEnumerator() const {
    std::vector<std::string> keys;
    for (const auto& [key, entry] : m_params.entries())
        keys.push_back(key);
    return keys;
}

void HRAPIRequest::setParamUserData(core::Value value) {
    // Copied here first, because the next line moves the value away.
    m_paramUserData = value;
    m_params.set(kUserDataKey, std::move(value));
}

bool HRAPIRequest::tryLoad() {
    std::int32_t expected = kStateNew;
    return m_state.compare_exchange_strong(expected, kStateLoading);
}

void HRAPIRequest::cancel() {
    std::int32_t fromNew = kStateNew;
    std::int32_t fromLoading = kStateLoading;
    // New must be tried before loading: a tryLoad slipping in between is then still caught by the
    // second swap. Each swap needs its own variable, since a failed one overwrites its expected
    // value with the current state, and reusing it could cancel an answered request.
    if (!m_state.compare_exchange_strong(fromNew, kStateCancelled) &&
        !m_state.compare_exchange_strong(fromLoading, kStateCancelled))
        return;
    std::shared_ptr<HRAPIRequestFacade> facade = m_heronOAuth.lock();
    if (facade && m_requestKey) {
        // The facade clears our links while it forgets the call: keep the key.
        const std::string key = *m_requestKey;
        facade->cancelWithRequestKey(key);
    }
    // Also covers a request that was never sent or whose facade is gone.
    reset();
}

void HRAPIRequest::reset() {
    m_heronOAuth.reset();
    m_requestKey.reset();
    m_callback.reset();
}

void HRAPIRequest::responseProcess(const std::shared_ptr<APIResponse>& response) {
    if (!response)
        return;
    if (m_response) {
        const core::Value& latest = response->jsonResponse();
        // A reply that is not a dictionary is replaced by an empty one, so that the earlier JSON
        // can be attached. After {"a":1} and then {"b":2} the result is
        // {"b":2,"jsonResponse":{"a":1}}, and a third reply nests one level deeper. The passed
        // response object itself is changed.
        core::Value chained = latest.isDictionary() ? latest.mutableCopy() : core::Value::dictionary();
        chained.set(kChainedResponseKey, m_response->jsonResponse());
        response->setJsonResponse(std::move(chained));
    }
    m_response = response;
}

void HRAPIRequest::apiBaseDidResponse(APIBase* /*api*/, const std::shared_ptr<APIResponse>& response) {
    // Keeps this object alive while the callback runs, whatever it releases.
    std::shared_ptr<HRAPIRequest> self = weak_from_this().lock();
    responseProcess(response);
    std::int32_t expected = kStateLoading;
    // When cancel won, the response has been kept but the callback stays untold. Once this swap
    // succeeds, a later cancel does nothing.
    if (!m_state.compare_exchange_strong(expected, kStateAnswered))
        return;
    if (std::shared_ptr<HRAPIRequestDelegate> callback = m_callback.lock())
        callback->cgiRequestDidResponse(*this, m_response);
}

void HRAPIRequest::apiBaseDidSendBodyData(APIBase&, std::int64_t bytesWritten, std::int64_t totalBytesWritten,
                                          std::int64_t totalBytesExpectedToWrite) {
    // Only reads the state, so progress can be reported repeatedly without using up the single
    // answer.
    if (state() != kStateLoading)
        return;
    if (std::shared_ptr<HRAPIRequestDelegate> callback = m_callback.lock())
        callback->cgiRequestDidSendBodyData(*this, bytesWritten, totalBytesWritten,
                                            totalBytesExpectedToWrite);
}

void HRAPIRequest::apiBaseDidWriteData(APIBase&, std::int64_t, std::int64_t, std::int64_t) {
    // Download progress of a cgi call is not passed on.
}

} // namespace lirvo
