#include "service/ServiceBase.h"

#include "core/BoundTo.h"
#include "core/Log.h"
#include "core/NotificationCenter.h"
#include "core/PercentEscape.h"
#include "core/Timer.h"
#include "foundation/delivery/RequestDelivery.h"
#include "foundation/http/HTTPRequestError.h"
#include "net/CharsetRegistry.h"
#include "service/Constants.h"
#include "ui/AlertView.h"

#include <algorithm>
#include <typeinfo>

namespace lirvo {

namespace {

// Characters a query value may carry as they are: the unreserved ones and
// the delimiters that mean nothing to a form decoder. "&", "=", "+", ";" and
// "#" would change which parameters the server reads, so they are escaped. A
// "%" that already starts a valid escape is kept, so text encoded by the
// caller goes out byte for byte.
std::string queryEscaped(std::string_view text) {
    static constexpr core::PercentEscape::Kept kKeptInQuery =
        core::PercentEscape::Kept::lettersAndDigits().plus("-._~!$'()*,:@/");
    return core::PercentEscape::escapeBytes(text, kKeptInQuery, true);
}

} // namespace

ServiceBase::ServiceBase(int handle)
    : m_handle(handle) {
    HTTPRequest::setShouldUpdateNetworkActivityIndicator(true);
    // The registration is revoked in the destructor, so `this` is never
    // called once the service is gone.
    m_cancelObserver = core::NotificationCenter::defaultCenter().addObserver(
        kCancelRequestAllNotification, nullptr, [this](const core::Notification&) { cancelRequestAll(); });
}

ServiceBase::~ServiceBase() {
    m_cancelObserver.reset();
    clearRequest();
    for (Call& call : m_earlierCalls)
        cancelQuietly(call);
    m_earlierCalls.clear();
}

// ===================================================================
// The delegate
// ===================================================================

void ServiceBase::setDelegate(std::weak_ptr<ServiceDelegate> delegate) {
    core::ThreadCheck::assertMainThread();
    m_delegate = std::move(delegate);
    if (std::shared_ptr<ServiceDelegate> live = m_delegate.lock())
        m_originalClass = std::type_index(typeid(*live));
    else
        m_originalClass.reset();
}

std::shared_ptr<ServiceDelegate> ServiceBase::delegate() const {
    std::shared_ptr<ServiceDelegate> live = m_delegate.lock();
    if (!live || !m_originalClass || std::type_index(typeid(*live)) != *m_originalClass)
        return nullptr;
    return live;
}

std::shared_ptr<FormDataRequest> ServiceBase::request() const {
    return m_current ? m_current->request : nullptr;
}

std::string ServiceBase::requestCode(std::initializer_list<core::Value> fields) {
    std::string text;
    for (const core::Value& field : fields) {
        if (!field.isNull())
            text += field.description();
    }
    return Constants::requestCode({text});
}

void ServiceBase::setCallState(int state) {
    core::ThreadCheck::assertMainThread();
    m_callState = state;
    ++m_callStateChanges;
}

std::shared_ptr<ServiceBase> ServiceBase::keepAlive() {
    return weak_from_this().lock();
}

bool ServiceBase::canSend() {
    if (weak_from_this().expired()) {
        core::Log::line("a service must be made with std::make_shared to send requests");
        return false;
    }
    return true;
}

// ===================================================================
// GET
// ===================================================================

void ServiceBase::startGetText(std::string base) {
    core::ThreadCheck::assertMainThread();
    clearRequest();
    m_urlStringGet = std::move(base);
    m_fristAddParam = true;
    m_callChangesState = false;
    m_callOutcomes.reset();
}

void ServiceBase::InitCommonParamsWithURL(const std::string& path) {
    startGetText(Constants::apiHost() + path);
}

void ServiceBase::InitCommonParamsWithURLNew(const std::string& path) {
    startGetText(Constants::apiHost() + path);
}

void ServiceBase::InitCommonParamsWithURL3W(const std::string& path) {
    startGetText(Constants::wwwApiHost() + path);
}

void ServiceBase::InitCommonParamsWithAddress(const std::string& address) {
    startGetText(address);
}

void ServiceBase::addParam(std::string_view name, const core::Value& value) {
    core::ThreadCheck::assertMainThread();
    if (!m_urlStringGet)
        return;
    *m_urlStringGet += m_fristAddParam ? "?" : "&";
    m_fristAddParam = false;
    if (!value.isNull())
        *m_urlStringGet += queryEscaped(name) + "=" + queryEscaped(value.description());
}

void ServiceBase::addParam(std::string_view name, const core::Value& value, bool /*addFirst*/) {
    core::ThreadCheck::assertMainThread();
    if (!m_urlStringGet)
        return;
    *m_urlStringGet += m_fristAddParam ? "?" : "&";
    m_fristAddParam = false;
    *m_urlStringGet += queryEscaped(name) + "=" + queryEscaped(value.description());
}

void ServiceBase::sendGet() {
    core::ThreadCheck::assertMainThread();
    if (!canSend())
        return;
    m_fristAddParam = true;
    std::shared_ptr<FormDataRequest> request = FormDataRequest::requestWithURL(m_urlStringGet.value_or(""));
    replaceCurrentCall(request);
    m_current->state = m_callState;
    m_current->changesState = m_callChangesState;
    m_current->outcomes = m_callOutcomes;

    request->setDefaultResponseEncoding(net::StringEncoding::kUTF8);
    request->setDelegate(weak_from_this());
    core::Value userInfo = core::Value::dictionary();
    if (std::optional<core::Url> url = request->url())
        userInfo.set(kRequestKey, url->lastPathComponent());
    request->setUserInfo(userInfo);
    request->setTimeOutSeconds(kGetTimeOutSeconds);
    if (m_callChangesState)
        request->setAllowsResend(false);
    noteChangeSent(*request);

    if (HTTPRequest::isNetworkInUse()) {
        startRequestTimer();
        return;
    }
    request->setRequestMethod("GET");
    m_current->sent = true;
    request->startAsynchronous();
}

// ===================================================================
// POST
// ===================================================================

void ServiceBase::startPostRequest(const std::string& path) {
    core::ThreadCheck::assertMainThread();
    std::shared_ptr<FormDataRequest> request = FormDataRequest::requestWithURL(Constants::apiHost() + path);
    replaceCurrentCall(request);
    m_callChangesState = false;
    m_callOutcomes.reset();
    HTTPRequest::setShouldUpdateNetworkActivityIndicator(false);
    request->addRequestHeader("Content-Type", kPostContentType);
    m_urlStringGet.reset();
    m_urlStringPost = std::string();
}

void ServiceBase::PostInitCommonParamsWithURL(const std::string& path) {
    startPostRequest(path);
}

void ServiceBase::PostUploadImageWithURL(const std::string& path) {
    startPostRequest(path);
    m_current->request->setShowAccurateProgress(true);
    m_current->request->setShouldContinueWhenAppEntersBackground(true);
}

void ServiceBase::postaddParam(const std::string& name, const core::Value& value) {
    core::ThreadCheck::assertMainThread();
    if (m_current && !value.isNull())
        m_current->request->setPostValue(value, name);
    if (m_urlStringPost)
        *m_urlStringPost += "&" + name + "=" + value.description();
}

void ServiceBase::postImageaddParam(const core::Value& value, const std::string& name) {
    postaddParam(name, value);
}

void ServiceBase::sendPost() {
    core::ThreadCheck::assertMainThread();
    if (!m_current || m_current->sent || !canSend())
        return;
    std::shared_ptr<FormDataRequest> request = m_current->request;
    request->setDelegate(weak_from_this());
    request->setRequestMethod("POST");
    if (m_callChangesState)
        request->setAllowsResend(false);
    // The service's replies are UTF-8 JSON; a reply that names no charset is read as such.
    request->setDefaultResponseEncoding(net::StringEncoding::kUTF8);
    m_current->state = m_callState;
    m_current->changesState = m_callChangesState;
    m_current->outcomes = m_callOutcomes;
    m_current->sent = true;
    noteChangeSent(*request);
    request->startAsynchronous();
}

namespace {
std::vector<std::string>& changesSentSoFar() {
    static std::vector<std::string> paths;
    return paths;
}
} // namespace

const std::vector<std::string>& ServiceBase::changesSent() {
    return changesSentSoFar();
}

void ServiceBase::noteChangeSent(const FormDataRequest& request) const {
    if (!m_callChangesState || !m_callOutcomes)
        return;
    const std::optional<core::Url> url = request.url();
    std::vector<std::string>& paths = changesSentSoFar();
    if (url && std::find(paths.begin(), paths.end(), url->path()) == paths.end())
        paths.push_back(url->path());
}

// ===================================================================
// Calls
// ===================================================================

void ServiceBase::replaceCurrentCall(std::shared_ptr<FormDataRequest> request) {
    stopRequestTimer();
    // A call still on the network goes on: its reply is still wanted. One
    // that never left (held by the busy rule) is dropped with the request.
    if (m_current && m_current->sent && !m_current->answered)
        m_earlierCalls.push_back(std::move(*m_current));
    m_current = Call{std::move(request), m_callState, false, false, false, std::nullopt};
}

void ServiceBase::cancelQuietly(Call& call) {
    // A request that never went to the engine has nothing to cancel.
    if (call.sent)
        call.request->clearDelegatesAndCancel();
}

void ServiceBase::clearRequest() {
    core::ThreadCheck::assertMainThread();
    stopRequestTimer();
    if (!m_current)
        return;
    cancelQuietly(*m_current);
    m_current.reset();
    forgetGetText();
}

void ServiceBase::forgetGetText() {
    if (!m_urlStringGet)
        return;
    m_fristAddParam = true;
    m_urlStringGet.reset();
}

ServiceBase::Call* ServiceBase::findCall(const HTTPRequest& request, bool* isCurrent) {
    if (m_current && m_current->request.get() == &request) {
        *isCurrent = true;
        return &*m_current;
    }
    *isCurrent = false;
    for (Call& call : m_earlierCalls) {
        if (call.request.get() == &request)
            return &call;
    }
    return nullptr;
}

void ServiceBase::forgetEarlierCall(const HTTPRequest& request) {
    std::erase_if(m_earlierCalls, [&](const Call& call) { return call.request.get() == &request; });
}

void ServiceBase::cancelRequestAll() {
    core::ThreadCheck::assertMainThread();
    std::shared_ptr<ServiceBase> keep = keepAlive();
    stopRequestTimer();
    const bool currentInFlight = m_current && !m_current->answered;
    if (!currentInFlight && m_earlierCalls.empty())
        return;

    std::optional<Call> current = m_current;
    std::vector<Call> earlier = std::move(m_earlierCalls);
    m_earlierCalls.clear();

    // The delegate hears once, under the state of the newest call cancelled:
    // a change as its outcome (the service may have had it once it went out).
    Call& told = currentInFlight ? *current : earlier.back();
    if (told.outcomes) {
        // Stopped before it is judged: a change that had not gone out by now never does, so "not
        // sent" is never told of one the network thread was about to send.
        cancelQuietly(told);
        tellChangeEnded(*told.outcomes, told.state,
                        ChangeOutcome::ofCancel(told.sent && told.request->hasGoneOut()));
    } else {
        tellFailed(told.state, told.request->error(), false);
    }

    for (Call& call : earlier)
        cancelQuietly(call);
    if (current) {
        cancelQuietly(*current);
        forgetEarlierCall(*current->request);
        // The delegate may have made a new call meanwhile; that one stays.
        if (m_current && m_current->request == current->request) {
            m_current.reset();
            forgetGetText();
        }
    }
}

// ===================================================================
// The busy hold
// ===================================================================

namespace {

// The services whose GET waits out the busy hold (main thread only).
std::vector<const ServiceBase*> g_waitingOutTheBusyHold;

} // namespace

std::size_t ServiceBase::callsWaitingOutTheBusyHold() {
    return g_waitingOutTheBusyHold.size();
}

std::vector<std::string> ServiceBase::pathsWaitingOutTheBusyHold() {
    std::vector<std::string> paths;
    for (const ServiceBase* service : g_waitingOutTheBusyHold) {
        std::optional<core::Url> url;
        if (service->m_current && service->m_current->request)
            url = service->m_current->request->url();
        paths.push_back(url ? url->path() : std::string());
    }
    return paths;
}

void ServiceBase::startRequestTimer() {
    stopRequestTimer();
    std::weak_ptr<ServiceBase> weakSelf = weak_from_this();
    m_requestTimer = core::Timer::scheduledSingleShot(kBusyHoldSeconds,
                                                      core::boundTo(weakSelf)(&ServiceBase::requestNext));
    g_waitingOutTheBusyHold.push_back(this);
}

void ServiceBase::stopRequestTimer() {
    if (!m_requestTimer)
        return;
    m_requestTimer->invalidate();
    m_requestTimer.reset();
    const auto waiting = std::find(g_waitingOutTheBusyHold.begin(), g_waitingOutTheBusyHold.end(), this);
    if (waiting != g_waitingOutTheBusyHold.end())
        g_waitingOutTheBusyHold.erase(waiting);
}

void ServiceBase::requestNext() {
    stopRequestTimer(); // the hold is over (the timer fired)
    if (!m_current || m_current->sent)
        return;
    if (HTTPRequest::isNetworkInUse()) {
        showAlert(kNetworkUnavailableMessage);
        // A change the screen waits on ends all the same: it was never sent.
        const std::optional<std::weak_ptr<ChangeOutcomeDelegate>> outcomes = m_current->outcomes;
        const int state = m_current->state;
        clearRequest();
        if (outcomes) {
            ChangeOutcome outcome = ChangeOutcome::ofCancel(false);
            outcome.messageShown = true;
            tellChangeEnded(*outcomes, state, std::move(outcome));
        }
        return;
    }
    m_current->request->setRequestMethod("GET");
    m_current->sent = true;
    m_current->request->startAsynchronous();
}

// ===================================================================
// The engine's callbacks
// ===================================================================

void ServiceBase::requestStarted(HTTPRequest& request) {
    core::ThreadCheck::assertMainThread();
    std::shared_ptr<ServiceBase> keep = keepAlive();
    bool isCurrent = false;
    if (!findCall(request, &isCurrent))
        return;
    if (std::shared_ptr<ServiceDelegate> live = delegate())
        live->serviceStarted(m_handle);
}

std::optional<ServiceBase::AnsweredCall> ServiceBase::takeAnsweredCall(const HTTPRequest& request) {
    bool isCurrent = false;
    Call* call = findCall(request, &isCurrent);
    if (!call)
        return std::nullopt;
    call->answered = true;
    AnsweredCall answered{call->request, call->state, isCurrent, call->changesState, call->outcomes};
    if (!isCurrent)
        forgetEarlierCall(request);
    return answered;
}

void ServiceBase::failAnsweredCall(const AnsweredCall& call, const std::optional<core::Error>& error,
                                   bool mayAlert) {
    if (call.outcomes) {
        failChange(call, error, mayAlert);
        return;
    }
    reportFailure(call.state, error, mayAlert, call.changesState);
    // Only the call that failed ends here; a newer call keeps running.
    if (call.isCurrent && m_current && m_current->request == call.request)
        clearRequest();
}

void ServiceBase::requestFinished(HTTPRequest& request) {
    core::ThreadCheck::assertMainThread();
    std::shared_ptr<ServiceBase> keep = keepAlive();
    std::optional<AnsweredCall> call = takeAnsweredCall(request);
    if (!call)
        return;
    if (call->outcomes) {
        finishChange(*call, request);
        return;
    }
    std::optional<SharedBytes> body = request.responseData();
    std::optional<std::string> text = request.responseString();
    if (!body || body->empty() || !text) {
        // Nothing to parse: the screen hears that the call failed, so no
        // loading overlay waits for a result that never comes. A reply came,
        // whatever its status, so the service had the whole request: what it
        // did is unknown, and a screen that changes something must not offer
        // the change again as if nothing had happened.
        core::Error error =
            body && !body->empty()
                ? core::Error{kReplyErrorDomain, kReplyNotText, "The reply could not be read as text",
                              core::Value()}
                : core::Error{kReplyErrorDomain, kReplyWithoutBody, "The reply has no body", core::Value()};
        failAnsweredCall(*call, RequestDelivery::answered(std::move(error)), false);
        return;
    }
    m_replyStatus = request.responseStatusCode();
    deliverReply(call->state, *text);
}

void ServiceBase::withCallState(int state, const std::function<void()>& report) {
    const int building = m_callState;
    setCallState(state);
    const std::uint64_t changes = m_callStateChanges;
    report();
    // Back to the call being made, unless the screen made a new one meanwhile.
    if (m_callStateChanges == changes)
        m_callState = building;
}

void ServiceBase::deliverReply(int state, const std::string& text) {
    withCallState(state, [&] {
        m_readVerdict = ReadVerdict::answered();
        parseJSON(text);
        if (std::shared_ptr<ServiceDelegate> live = delegate())
            live->serviceFinished(m_handle);
    });
}

void ServiceBase::requestFailed(HTTPRequest& request) {
    core::ThreadCheck::assertMainThread();
    std::shared_ptr<ServiceBase> keep = keepAlive();
    if (std::optional<AnsweredCall> call = takeAnsweredCall(request))
        failAnsweredCall(*call, request.error(), true);
}

bool ServiceBase::tellFailed(int state, const std::optional<core::Error>& error, bool errorFormOnly) {
    bool told = false;
    withCallState(state, [&] {
        std::shared_ptr<ServiceDelegate> live = delegate();
        if (!live)
            return;
        if (!errorFormOnly) {
            if (auto* failed = dynamic_cast<ServiceFailedDelegate*>(live.get())) {
                failed->serviceFailed(m_handle);
                told = true;
                return;
            }
        }
        if (auto* failedWithError = dynamic_cast<ServiceFailedWithErrorDelegate*>(live.get())) {
            failedWithError->serviceFailed(m_handle, error);
            told = true;
        }
    });
    return told;
}

void ServiceBase::reportFailure(int state, const std::optional<core::Error>& error, bool mayAlert,
                                bool changesState) {
    const bool outcomeUnknown = error && RequestDelivery::outcomeUnknown(*error);
    // The search and the detail services hear only the form with the error.
    const bool told =
        tellFailed(state, error, m_handle == kHomeServiceHandle || m_handle == kHotelDetailServiceHandle);
    if (m_handle == kHomeServiceHandle ||
        (m_handle == kHotelDetailServiceHandle && (m_handleState == kSilentFailuresState || !told)))
        return;
    if (!mayAlert || !error || error->domain != HTTPRequestError::kDomain)
        return;
    // The hotline text says the connection failed and invites a booking by
    // telephone: untrue for a change the service may have made (it had the
    // whole request), and an invitation to make it twice. A call that only
    // reads keeps it.
    if (error->code == HTTPRequestError::kConnectionFailure && !(outcomeUnknown && changesState))
        showAlert(std::string(kConnectionFailedMessageStart) + Constants::bookingHotline() +
                  kConnectionFailedMessageEnd);
    else if (error->code == HTTPRequestError::kRequestTimedOut)
        showAlert(kTimedOutMessage);
}

void ServiceBase::judgeRead(const core::Value& reply, bool accepted) {
    m_readVerdict = ReadVerdict::of(reply, accepted, m_replyStatus);
}

// ===================================================================
// The end of a change
// ===================================================================

void ServiceBase::finishChange(const AnsweredCall& call, HTTPRequest& request) {
    std::optional<SharedBytes> body = request.responseData();
    std::optional<std::string> text = body && !body->empty() ? request.responseString() : std::nullopt;
    ChangeOutcome outcome = ChangeOutcome::ofAnsweredRequest(
        request, [&](const core::Value& reply) { return replyNamesWhatTheCallNeeds(call.state, reply); });
    m_refusalShown = false;
    if (text && !text->empty())
        withCallState(call.state, [&] { parseJSON(*text); });
    outcome.messageShown = outcome.refused() && m_refusalShown;
    m_refusalShown = false;
    tellChangeEnded(*call.outcomes, call.state, std::move(outcome));
}

void ServiceBase::failChange(const AnsweredCall& call, const std::optional<core::Error>& error,
                             bool mayAlert) {
    ChangeOutcome outcome = ChangeOutcome::ofFailedRequest(*call.request);
    // Only a request that never went out whole keeps the service's alert (the
    // hotline text invites a booking by telephone: untrue, and a second
    // booking, for one the service may have had).
    if (outcome.notSent() && mayAlert && RequestDelivery::failedBeforeSending(error)) {
        if (error->code == HTTPRequestError::kConnectionFailure)
            showAlert(std::string(kConnectionFailedMessageStart) + Constants::bookingHotline() +
                      kConnectionFailedMessageEnd);
        else
            showAlert(kTimedOutMessage);
        outcome.messageShown = true;
    }
    tellChangeEnded(*call.outcomes, call.state, std::move(outcome));
    if (call.isCurrent && m_current && m_current->request == call.request)
        clearRequest();
}

void ServiceBase::tellChangeEnded(const std::weak_ptr<ChangeOutcomeDelegate>& outcomes, int state,
                                  ChangeOutcome outcome) {
    outcome.call = state;
    withCallState(state, [&] {
        if (std::shared_ptr<ChangeOutcomeDelegate> live = outcomes.lock())
            live->serviceChangeEnded(m_handle, outcome);
    });
}

bool ServiceBase::showsKnownFailure(const std::optional<core::Error>& error) {
    return error && HTTPRequestError::isConnectionFailureOrTimeOut(*error);
}

void ServiceBase::showAlert(const std::string& message) {
    ui::AlertView::create("", message, {}, std::string(kAlertButtonTitle))->show();
}

} // namespace lirvo
