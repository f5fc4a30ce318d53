#pragma once

#include "core/Error.h"
#include "core/Value.h"
#include "foundation/http/FormDataRequest.h"
#include "foundation/http/HTTPRequestDelegate.h"
#include "service/ChangeOutcome.h"
#include "service/ReadVerdict.h"
#include "service/ServiceDelegate.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace core {
class NotificationObserver;
class Timer;
} // namespace core

namespace lirvo {

// The base of every client of the hotel-booking web API. A service sends one
// call at a time to the service's hosts as a form request, hands the reply
// text to its subclass's parseJSON, and tells one delegate (the screen that
// owns it) by its handle number.
//
// How a subclass is written:
//
//   class HomeService final : public ServiceBase {
//   public:
//       HomeService() : ServiceBase(kHomeServiceHandle) {}  // results made here
//       unsigned homeServiceState() const { return callState(); }
//       void searchHotelList(const core::Value& dic) {
//           setCallState(0);                          // before the call is sent
//           InitCommonParamsWithURL(m_constants.searchAPI());
//           addParam("page", dic["page"]);            // null: only the separator
//           addParam("os", ReplyFields::valueOr(dic, "os", core::Value("ios")));
//           sendGet();
//       }
//   protected:
//       void parseJSON(const std::string& text) override;  // switch (callState())
//   };
//
// - The call state is remembered with each request when it is sent, and the
//   state of the request that answered is in force while parseJSON and the
//   delegate's serviceFinished or serviceFailed run: a reply to an earlier
//   call (a POST does not cancel the one before it) is parsed by that call's
//   parser and lands in that call's result, never in a later call's, and a
//   screen that reads callState() in serviceFailed learns which call failed.
// - Result containers are made in the subclass constructor and emptied and
//   refilled in place by later replies (screens may keep a reference).
// - Services are made with std::make_shared: requests and the busy-hold timer
//   reach the service through weak references.
//
// Everything runs on the main thread: the operations are called by screens,
// and the engine reports there (asserted in debug and sanitizer builds).
class ServiceBase : public HTTPRequestDelegate, public std::enable_shared_from_this<ServiceBase> {
public:
    // ---- handles ----
    static constexpr int kHomeServiceHandle = 0;
    static constexpr int kHotelServiceHandle = 1;
    static constexpr int kHotelDetailServiceHandle = 2;
    static constexpr int kLogonServiceHandle = 3;
    static constexpr int kOrderDetailServiceHandle = 4;
    static constexpr int kAreaServiceHandle = 5;
    static constexpr int kFeedBackServiceHandle = 6;
    static constexpr int kTrainServiceHandle = 7;
    static constexpr int kRecommendServiceHandle = 8;
    static constexpr int kActivityServiceHandle = 9;
    static constexpr int kUploadImageServiceHandle = 10;
    static constexpr int kLactionServiceHandle = 11;
    static constexpr int kSiftServiceHandle = 12;
    static constexpr int kMyLirvoServiceHandle = 13;
    static constexpr int kOtherServiceHandle = 14;
    static constexpr int kMyCommentServiceHandle = 15;
    static constexpr int kMyPhotoServiceHandle = 16;

    // ---- constants ----
    static constexpr double kGetTimeOutSeconds = 10.0;
    // How long a GET waits, once, while another request of the process is on the network.
    static constexpr double kBusyHoldSeconds = 3.0;
    static constexpr const char* kCancelRequestAllNotification = "CancelRequestAll";
    static constexpr const char* kPostContentType = "application/json;charset=utf-8";
    static constexpr const char* kRequestKey = "requestKey";
    static constexpr const char* kAlertButtonTitle = "确定";
    static constexpr const char* kNetworkUnavailableMessage = "网络不可用";
    static constexpr const char* kTimedOutMessage = "网络连接超时";
    static constexpr const char* kConnectionFailedMessageStart = "网络连接失败，您可以通过拨打";
    static constexpr const char* kConnectionFailedMessageEnd = "进行预订，同样有奖金哦";
    // handleState of a service whose failures stay silent.
    static constexpr int kSilentFailuresState = 1;

    // The paths of the calls sent in this process that change the service and whose outcome a
    // screen waits on, each once, in the order first sent (main thread): what a walk over the app
    // holds to the list of changes it checks.
    static const std::vector<std::string>& changesSent();

    // A reply that reached the client but carries nothing to parse. The
    // codes lie outside the HTTP engine's (1 to 11), so a screen that reads
    // 1 as "connection failed" and 2 as "time-out" by the code alone never
    // mistakes such a reply for either. The error carries the delivery facts
    // (RequestDelivery::answered): the service had the whole request.
    static constexpr const char* kReplyErrorDomain = "ServiceReplyErrorDomain";
    static constexpr std::int64_t kReplyWithoutBody = 1001;
    static constexpr std::int64_t kReplyNotText = 1002;

    ~ServiceBase() override;
    ServiceBase(const ServiceBase&) = delete;
    ServiceBase& operator=(const ServiceBase&) = delete;

    // ---- the delegate ----
    // Held weakly. Its dynamic type is remembered: a delegate that is gone, or
    // is no longer of that type, is never called.
    void setDelegate(std::weak_ptr<ServiceDelegate> delegate);
    std::shared_ptr<ServiceDelegate> delegate() const;

    int handle() const { return m_handle; }
    // 1 marks a service whose failures never show an alert.
    int handleState() const { return m_handleState; }
    // The state of the call in flight; while a reply is parsed and reported,
    // the state of the call that reply answers.
    int callState() const { return m_callState; }

    // How many GETs of the process wait out the busy hold now: asked, not yet sent, and no
    // callback yet (main thread).
    static std::size_t callsWaitingOutTheBusyHold();
    // The address paths of those GETs, one for each (main thread).
    static std::vector<std::string> pathsWaitingOutTheBusyHold();

    // For a screen that tells a failure of its own: whether the service showed it (a connection
    // that failed, a time-out). Any other (a server error, an unreadable reply) the service leaves
    // to the screen.
    static bool showsKnownFailure(const std::optional<core::Error>& error);

    // What the last reply parsed said, for a call that reads: the answer,
    // the service's refusal, or nothing readable. Read in serviceFinished:
    // only an answer may show as "nothing there". A call that changes
    // something leaves it answered (its screen reads its own result).
    const ReadVerdict& readVerdict() const { return m_readVerdict; }

    // The request of the call in flight or of the last call; null before the
    // first call and after it was cleared.
    std::shared_ptr<FormDataRequest> request() const;
    // The GET address being built; none when no GET is being built.
    const std::optional<std::string>& urlString_get() const { return m_urlStringGet; }
    // The POST fields as "&name=value" pairs, beside the form; never sent.
    const std::optional<std::string>& urlString_post() const { return m_urlStringPost; }
    // True while the next GET parameter is the first one (it gets "?").
    bool FristaddParam() const { return m_fristAddParam; }
    // The pending busy-hold timer, if any.
    std::shared_ptr<core::Timer> requestTimer() const { return m_requestTimer; }

    // Cancels the request of the call without callbacks and forgets it (and
    // the GET being built); stops the busy-hold timer.
    void clearRequest();
    // The "CancelRequestAll" notification: a service with a call in flight
    // tells its delegate that the call failed, once, and cancels it.
    void cancelRequestAll();

    // ---- the HTTP engine's callbacks (main thread) ----
    void requestStarted(HTTPRequest& request) override;
    void requestFinished(HTTPRequest& request) override;
    void requestFailed(HTTPRequest& request) override;

protected:
    explicit ServiceBase(int handle);

    // The subclass's reply parser, run under the state of the call that sent
    // the request. The text is the whole reply body, never empty.
    virtual void parseJSON(const std::string& /*text*/) {}

    // The request code over the callers' values (Constants::requestCode): each
    // value's text, a missing (null) one contributing an empty text, never "(null)".
    static std::string requestCode(std::initializer_list<core::Value> fields);

    // For a reading call's parser: the verdict on its reply, given the
    // call's own success test (ReadVerdict::of, with the reply's HTTP status).
    void judgeRead(const core::Value& reply, bool accepted);

    // The state of the call being made; set before sendGet or sendPost.
    void setCallState(int state);
    void setHandleState(int state) { m_handleState = state; }

    // ---- building and sending a GET ----
    // Each cancels the call in flight without callbacks and starts a new
    // address: the API host's base address followed by the path...
    void InitCommonParamsWithURL(const std::string& path);
    void InitCommonParamsWithURLNew(const std::string& path);
    // ...the www API host's (room prices only)...
    void InitCommonParamsWithURL3W(const std::string& path);
    // ...or a complete address of another endpoint (the gateway, the union host).
    void InitCommonParamsWithAddress(const std::string& address);
    // "?" before the first parameter, "&" before the others; then
    // name=value, or nothing after the separator for a null value. Names and
    // values are percent-encoded for the query, keeping valid "%XX" escapes,
    // so values a caller encoded already go out as they are.
    void addParam(std::string_view name, const core::Value& value);
    // The same, but a null value is written as "(null)". The third argument
    // changes nothing.
    void addParam(std::string_view name, const core::Value& value, bool addFirst);
    // Sends the GET built so far (10-second time-out, UTF-8 replies). While
    // another request of the process is on the network it waits 3 seconds
    // once; when the network is still busy then, the call is dropped with
    // the alert "网络不可用" and the delegate hears nothing.
    void sendGet();
    void sendGet2() { sendGet(); }

    // ---- building and sending a POST ----
    // A new form request for the API host's base address + path. The call in
    // flight is not cancelled: its reply still arrives and is parsed under
    // its own state.
    void PostInitCommonParamsWithURL(const std::string& path);
    // Sets the form field (replacing one of that name); a null value adds no field.
    void postaddParam(const std::string& name, const core::Value& value);
    // As PostInitCommonParamsWithURL, with accurate upload progress.
    void PostUploadImageWithURL(const std::string& path);
    void postImageaddParam(const core::Value& value, const std::string& name);
    // Sends the POST at once (never held back), with the engine's time-out.
    void sendPost();

    // ---- calls that change the service's state ----
    // Marks the call being built (after its Init... and before its send) as
    // one that changes something on the service: a booking, a cancel, a
    // guest or account change, a message sent. Its request is never sent a
    // second time by the engine, whatever its method, and its end is told to
    // `outcomes` (held weakly; the caller's, handed to the operation) as one
    // of four outcomes (ChangeOutcome), decided here, in place of
    // serviceFinished and the failure forms; the reply is parsed first. Every
    // operation that changes the service takes its caller as a
    // ChangeOutcomeDelegate, so a caller that could not hear the outcome
    // does not compile.
    void markChangesServiceState(std::weak_ptr<ChangeOutcomeDelegate> outcomes) {
        m_callChangesState = true;
        m_callOutcomes = std::move(outcomes);
    }
    // Marks the call being built as a post in the background that no screen
    // waits on (the crash record): never sent a second time by the engine,
    // its end told through the plain callbacks.
    void markBackgroundPost() { m_callChangesState = true; }
    // Whether a yes to the call of `state` names what the call needs (a
    // booking its order number): a yes that names nothing leaves the outcome
    // unknown. True unless a service says otherwise.
    virtual bool replyNamesWhatTheCallNeeds(int /*state*/, const core::Value& /*reply*/) const {
        return true;
    }
    // The parser showed the reply's refusal to the user itself (its alert):
    // the screen adds nothing to it. Called while parseJSON runs.
    void noteRefusalShown() { m_refusalShown = true; }

    // ---- the busy hold ----
    void startRequestTimer();
    void stopRequestTimer();
    void requestNext();

private:
    // One call's request and the state it was sent under.
    struct Call {
        std::shared_ptr<FormDataRequest> request;
        int state{0};
        bool sent{false};         // handed to the engine
        bool answered{false};     // the engine reported its outcome
        bool changesState{false}; // marked with markChangesServiceState or markBackgroundPost
        // The caller that hears the outcome of a change a screen waits on; none for any other call.
        std::optional<std::weak_ptr<ChangeOutcomeDelegate>> outcomes;
    };

    // A call the engine has reported the outcome of.
    struct AnsweredCall {
        std::shared_ptr<FormDataRequest> request; // kept alive while the outcome is handled
        int state{0};
        bool isCurrent{false};
        bool changesState{false};
        std::optional<std::weak_ptr<ChangeOutcomeDelegate>> outcomes;
    };

    std::shared_ptr<ServiceBase> keepAlive();
    bool canSend();
    void startGetText(std::string base);
    void replaceCurrentCall(std::shared_ptr<FormDataRequest> request);
    void startPostRequest(const std::string& path);
    // The call of a request this service still has: the current one or an
    // earlier one still running. `isCurrent` tells which.
    Call* findCall(const HTTPRequest& request, bool* isCurrent);
    void forgetEarlierCall(const HTTPRequest& request);
    // Marks the request's call answered and takes it off the earlier calls;
    // none when the request is no call of this service any more.
    std::optional<AnsweredCall> takeAnsweredCall(const HTTPRequest& request);
    // Reports the call's failure, and clears it when it is still the current call.
    void failAnsweredCall(const AnsweredCall& call, const std::optional<core::Error>& error, bool mayAlert);
    // ---- the end of a call that changes the service, told as its outcome ----
    // A reply came: parsed, then told as done, refused or unknown.
    void finishChange(const AnsweredCall& call, HTTPRequest& request);
    // The request failed: told as not sent or unknown; the service's own
    // alert only for a connection that failed or timed out before it went
    // out whole. The call is cleared when it is still the current call.
    void failChange(const AnsweredCall& call, const std::optional<core::Error>& error, bool mayAlert);
    // Tells the call's caller, under the call's state (unless it is gone).
    void tellChangeEnded(const std::weak_ptr<ChangeOutcomeDelegate>& outcomes, int state,
                         ChangeOutcome outcome);
    // Detaches the call's request and cancels it: no callback comes of it.
    static void cancelQuietly(Call& call);
    // Forgets the GET address being built; the next one starts with "?".
    void forgetGetText();
    // Tells the delegate that the call of `state` failed, under that state:
    // serviceFailed(handle) when the delegate answers it (unless only the
    // error form will do), else the error form. False when nobody was told.
    bool tellFailed(int state, const std::optional<core::Error>& error, bool errorFormOnly);
    // `changesState`: the call changes something on the service (its
    // outcome matters once the service may have had it).
    void reportFailure(int state, const std::optional<core::Error>& error, bool mayAlert, bool changesState);
    void deliverReply(int state, const std::string& text);
    // Runs `report` with the state of the call it concerns in force, then
    // puts back the state of the call being made (unless the delegate made a
    // new call meanwhile).
    void withCallState(int state, const std::function<void()>& report);
    void showAlert(const std::string& message);
    // Notes the path of `request`, sent as a change a screen waits on, in changesSent.
    void noteChangeSent(const FormDataRequest& request) const;

    const int m_handle;
    int m_handleState{0};
    int m_callState{0};
    std::uint64_t m_callStateChanges{0};

    // The screen that owns the service; never owned here.
    std::weak_ptr<ServiceDelegate> m_delegate;
    std::optional<std::type_index> m_originalClass;

    std::optional<Call> m_current;
    // Calls replaced by a newer one while still running; kept until they answer.
    std::vector<Call> m_earlierCalls;

    bool m_callChangesState{false}; // the call being built; cleared by each Init...
    // The call being built: the caller that hears its outcome; cleared by each Init...
    std::optional<std::weak_ptr<ChangeOutcomeDelegate>> m_callOutcomes;
    // The HTTP status of the reply being parsed, and what it said to a read.
    int m_replyStatus{0};
    ReadVerdict m_readVerdict;
    bool m_refusalShown{false}; // while a reply is parsed: its parser showed the refusal
    std::optional<std::string> m_urlStringGet;
    std::optional<std::string> m_urlStringPost;
    bool m_fristAddParam{true};

    // Owned by the main run loop too until it fires or is invalidated.
    std::shared_ptr<core::Timer> m_requestTimer;
    // The registration for "CancelRequestAll"; revoked when the service goes.
    std::shared_ptr<core::NotificationObserver> m_cancelObserver;
};

} // namespace lirvo
