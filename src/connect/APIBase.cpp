/*
 * Carries one call from its parameters to its answer. Both open functions go through send(), which
 * completes the caller's parameters, replaces any earlier request and connects a new one with this
 * object as its delegate. The request later reports success or failure here, and either outcome
 * becomes an APIResponse that carries the call's sequence number and user data to the selector.
 * Callbacks can make the target let go of the call, so the methods that may trigger this first
 * take a shared pointer to themselves.
 */
#include "connect/APIBase.h"

#include "connect/HRAPIRequest.h"
#include "connect/HeronRequest.h"
#include "connect/HrApiTool.h"
#include "connect/URLExtend.h"
#include "core/ThreadCheck.h"

#include <atomic>

namespace lirvo {

namespace {

std::atomic<std::int32_t> gApiBaseSeq{0};

std::string decimal(std::int32_t value) {
    return std::to_string(value);
}

} // namespace

APIBase::APIBase(ConstructorKey, std::weak_ptr<APIBaseTarget> target, Selector selector,
                 std::string httpMethod, std::weak_ptr<APIBaseDelegate> delegate, core::Value userData)
    : m_target(std::move(target))
    , m_selector(std::move(selector))
    , m_httpMethod(std::move(httpMethod))
    , m_seq(getApiBaseSeq())
    , m_delegate(std::move(delegate))
    , m_userData(std::move(userData)) {}

APIBase::~APIBase() {
    if (m_request)
        m_request->cancel();
    // The request object outlives the call: it no longer belongs to the facade.
    if (m_cgiRequest) {
        m_cgiRequest->setRequestKey(std::nullopt);
        m_cgiRequest->setHeronOAuth({});
    }
}

std::shared_ptr<APIBase> APIBase::initWithTarget(std::weak_ptr<APIBaseTarget> target, Selector selector,
                                                 std::string httpMethod, core::Value userData) {
    return initWithTarget(std::move(target), std::move(selector), std::move(httpMethod), {},
                          std::move(userData));
}

std::shared_ptr<APIBase> APIBase::initWithTarget(std::weak_ptr<APIBaseTarget> target, Selector selector,
                                                 std::string httpMethod,
                                                 std::weak_ptr<APIBaseDelegate> delegate,
                                                 core::Value userData) {
    // The call must be owned by a shared_ptr from the start, because send() and the reply handlers
    // use shared_from_this().
    return std::make_shared<APIBase>(ConstructorKey{}, std::move(target), std::move(selector),
                                     std::move(httpMethod), std::move(delegate), std::move(userData));
}

std::int32_t APIBase::getApiBaseSeq() {
    return gApiBaseSeq.fetch_add(1) + 1;
}

std::shared_ptr<HeronRequest> APIBase::openUrl(const std::string& url,
                                               const std::optional<std::string>& token,
                                               const std::optional<std::string>& openid,
                                               const std::optional<std::string>& appid, HeronParams& params) {
    // The lambda may capture by reference because send() runs it before returning and does not
    // keep it. A missing token or open id adds nothing, so an entry the caller put under that key
    // stays.
    return send(url, appid, params, true, [&](HeronParams& sent) {
        if (token)
            sent.set("access_token", core::Value(*token));
        if (openid)
            sent.set("openid", core::Value(*openid));
    });
}

std::shared_ptr<HeronRequest> APIBase::openUrlBySkey(const std::string& url,
                                                     const std::optional<std::string>& skey,
                                                     const std::optional<std::string>& uin,
                                                     const std::optional<std::string>& appid,
                                                     HeronParams& params) {
    // Passing false makes send() reset and detach an attached cgi request object, where openUrl()
    // cancels it.
    return send(url, appid, params, false, [&](HeronParams& sent) {
        if (skey)
            sent.set("skey", core::Value(*skey));
        if (uin)
            sent.set("uin", core::Value(*uin));
    });
}

std::shared_ptr<HeronRequest> APIBase::send(const std::string& url, const std::optional<std::string>& appid,
                                            HeronParams& params, bool cancelsCgiRequest,
                                            const std::function<void(HeronParams&)>& addCredentials) {
    core::ThreadCheck::assertMainThread();
    // Cancelling an attached request object may make its facade drop this call.
    std::shared_ptr<APIBase> self = shared_from_this();
    // The caller's value is not a parameter for the server: it moves into m_userData and comes
    // back with the answer. Without this entry, the value given at construction or by
    // setUserData() stays in force.
    if (params.contains("userData")) {
        m_userData = params.value("userData");
        params.remove("userData");
    }
    const core::Value info = HrApiTool::SDKInfo();
    // The SDK's entries are set after the caller's, so they replace caller entries of the same
    // name; the format, app id and credentials that follow replace both in turn.
    for (std::size_t i = 0; i < info.size(); ++i)
        params.set(std::string(info.keyAt(i)), info.valueAt(i));
    params.set("format", core::Value("json"));
    if (appid)
        params.set("oauth_consumer_key", core::Value(*appid));
    addCredentials(params);
    // A call sent again no longer answers the request object it was made from.
    if (m_cgiRequest) {
        // On the cancelling path the member is not cleared here, since cancel() may itself lead
        // the facade to detach it. On the other path the object is reset first and then released.
        if (cancelsCgiRequest) {
            m_cgiRequest->cancel();
        } else {
            m_cgiRequest->reset();
            m_cgiRequest.reset();
        }
    }

    // A call has one request at a time: the earlier one is stopped before its successor takes its
    // place, so that two replies do not compete for the same sequence number.
    if (m_request)
        m_request->cancel();
    // Stored before connect(), so request() already answers the new object should a callback
    // arrive while connecting.
    m_request = HeronRequest::getRequestWithParams(
        params, m_httpMethod, std::static_pointer_cast<HeronRequestDelegate>(shared_from_this()), url);
    m_request->connect();
    return m_request;
}

void APIBase::cancel() {
    if (m_request)
        m_request->cancel();
    if (m_cgiRequest) {
        m_cgiRequest->reset();
        m_cgiRequest.reset();
    }
}

// Slashes and blanks are trimmed from both ends before the last slash is looked for.
// "/user/get_user_info/" becomes "user/get_user_info" and gives "get_user_info", but
// "/get_user_info" loses its one slash and gives none. As the trimmed text cannot end in a slash,
// a name that is found is never empty.
std::optional<std::string> APIBase::parsePermissionFromURL(const std::string& url) {
    std::string_view text = url;
    auto trimmable = [](char c) { return c == '/' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && trimmable(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && trimmable(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    const std::size_t slash = text.rfind('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    return std::string(text.substr(slash + 1));
}

void APIBase::requestDidLoad(HeronRequest& request, const core::Value& result, const core::Bytes& data) {
    // The target may drop this call from its table while it is told.
    std::shared_ptr<APIBase> self = shared_from_this();
    auto response = APIResponse::create();
    response->setSeq(m_seq);
    response->setUserData(m_userData);
    response->setMessage(HeronRequest::decodeText(data));
    // Anything but a dictionary with at least one entry counts as a bad reply: the code is 1 and
    // the parsed answer stays null, while the raw text set above is still delivered.
    if (result.isDictionary() && !result.empty()) {
        response->setRetCode(0);
        response->setJsonResponse(result);
    } else {
        response->setRetCode(1);
        response->setErrorMsg(std::string(kBadReplyMessage));
    }

    // Locking once keeps the target alive through the permission question, the deletion and the
    // selector call below.
    std::shared_ptr<APIBaseTarget> target = m_target.lock();
    auto* authorizing = dynamic_cast<APIBaseAuthorizingTarget*>(target.get());
    const std::optional<std::string> permission = parsePermissionFromURL(request.url());
    const core::Value& ret = response->jsonResponse()["ret"];
    // The question is put only when the target is an authorising one, the URL yields a permission
    // name and "ret" is the number 100030. Other replies, including those with a different "ret",
    // go straight to the selector.
    if (authorizing && permission && !permission->empty() && ret.isNumber() &&
        ret.asInteger() == kIncrementalAuthRet) {
        // True lets the same reply go on to the selector. False drops it: the target removes the
        // call from its table and the selector never hears of it.
        if (!authorizing->heronNeedPerformIncrAuth({*permission})) {
            authorizing->deleteAPIRequestBySeq(decimal(m_seq));
            return;
        }
    }
    if (m_selector) {
        if (target)
            m_selector(response);
        return;
    }
    // Reached only without a selector: nobody takes the answer, so the target is just told to
    // forget the call. With a selector, no deletion is made here.
    if (authorizing)
        authorizing->deleteAPIRequestBySeq(decimal(m_seq));
}

// Builds the same kind of record as a bad reply, with the error's own message as its text. The
// permission question is not asked on this path, and nothing is delivered when the selector or the
// target is gone.
void APIBase::requestDidFailWithError(HeronRequest& request, const core::Error& error) {
    std::shared_ptr<APIBase> self = shared_from_this();
    auto response = APIResponse::create();
    response->setRetCode(1);
    response->setErrorMsg(error.message);
    response->setSeq(m_seq);
    response->setUserData(m_userData);
    // The reply's bytes, where there were any, stay with the answer.
    if (!request.responseText().empty())
        response->setMessage(HeronRequest::decodeText(request.responseText()));
    std::shared_ptr<APIBaseTarget> target = m_target.lock();
    if (m_selector && target)
        m_selector(response);
}

void APIBase::requestDidSendBodyData(HeronRequest&, std::int64_t bytesWritten, std::int64_t totalBytesWritten,
                                     std::int64_t totalBytesExpectedToWrite) {
    if (auto delegate = m_delegate.lock())
        delegate->apiBaseDidSendBodyData(*this, bytesWritten, totalBytesWritten, totalBytesExpectedToWrite);
}

void APIBase::requestDidWriteData(HeronRequest&, std::int64_t bytesWritten, std::int64_t totalBytesWritten,
                                  std::int64_t expectedTotalBytes) {
    if (auto delegate = m_delegate.lock())
        delegate->apiBaseDidWriteData(*this, bytesWritten, totalBytesWritten, expectedTotalBytes);
}

} // namespace lirvo
