/*
 * Runs one HTTP exchange at a time, from parameters to a parsed reply. connect() builds the engine
 * request, with GET parameters in the address and POST parameters in the body, and start()
 * installs it in m_connection with a listener and two progress blocks. A reply passes through
 * finished(), handleResponseData() and parseJsonResponse() to the delegate, while an engine
 * failure goes from failed() straight to failWithError(). Callbacks act only when their engine
 * request is still the one in m_connection, so a replaced exchange cannot report into its
 * successor.
 */
#include "connect/HeronRequest.h"

#include "connect/HROSDKJSON.h"
#include "connect/HeronRequestDelegate.h"
#include "connect/URLLoadingError.h"
#include "connect/URLTools.h"
#include "core/Log.h"
#include "core/PercentEscape.h"
#include "core/ThreadCheck.h"
#include "foundation/http/HTTPRequest.h"
#include "foundation/http/HTTPRequestDelegate.h"
#include "net/CharsetRegistry.h"
#include "ui/ImageRepresentation.h"

#include <vector>

namespace lirvo {

namespace {

// The text a request parameter travels as; none for values that have no
// text form here (containers, dates, null), which are left out.
std::optional<std::string> parameterText(const std::string& key, const HeronParams::Entry& entry) {
    // std::get throws for an entry that holds a picture, so callers test isFile() first.
    const core::Value& value = std::get<core::Value>(entry);
    if (value.isString())
        return value.asString();
    if (value.isNumber())
        return value.description();
    core::Log::line("HeronRequest: parameter \"" + key + "\" is neither text nor a number; not sent");
    return std::nullopt;
}

// Query and form escaping: the request object's set; bytes that are not
// UTF-8 are escaped one by one rather than lost.
std::string escapedValue(const std::string& text) {
    static constexpr core::PercentEscape::Kept kKept =
        core::PercentEscape::Kept::printableUrlCharacters().minus(URLTools::kRequestEscapeSet);
    return *core::PercentEscape::escape(text, kKept,
                                        {.notUtf8 = core::PercentEscape::NotUtf8::kEscapeEveryByte});
}

// The "key=value" pairs of the non-file parameters, in order.
std::vector<std::string> encodedPairs(const HeronParams& params) {
    std::vector<std::string> pairs;
    for (const auto& [key, entry] : params.entries()) {
        if (HeronParams::isFile(entry))
            continue;
        if (std::optional<std::string> text = parameterText(key, entry))
            pairs.push_back(key + "=" + escapedValue(*text));
    }
    return pairs;
}

// The mark goes before each pair but the first: no pairs give an empty text, two give "a=1&b=2".
std::string joined(const std::vector<std::string>& pairs) {
    std::string out;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (i > 0)
            out += "&";
        out += pairs[i];
    }
    return out;
}

bool hasQuery(const std::string& url) {
    return url.find('?') != std::string::npos;
}

// What the platform's error says when nothing more was given.
std::string defaultDescription(std::int64_t code) {
    // Code 10000 reads "(heronErrDomain error 10000.)" at the end.
    return "The operation couldn\u2019t be completed. (" + std::string(HeronRequest::kErrorDomain) +
           " error " + std::to_string(code) + ".)";
}

} // namespace

// Hears the engine for one HeronRequest, which it holds weakly: a request
// that is gone hears nothing.
class HeronRequest::EngineListener final : public HTTPRequestDelegate {
public:
    explicit EngineListener(std::weak_ptr<HeronRequest> owner)
        : m_owner(std::move(owner)) {}

    void requestDidReceiveResponseHeaders(HTTPRequest& request, const core::Value&) override {
        // Locking keeps the owner alive through the callback, and the comparison drops messages
        // from an engine request that start() has since replaced.
        if (auto owner = m_owner.lock(); owner && owner->m_connection.get() == &request) {
            owner->m_responseText.clear();
            if (auto delegate = owner->m_delegate.lock())
                delegate->requestDidReceiveResponse(*owner, request);
        }
    }
    void requestFinished(HTTPRequest& request) override {
        if (auto owner = m_owner.lock(); owner && owner->m_connection.get() == &request)
            owner->finished(request);
    }
    void requestFailed(HTTPRequest& request) override {
        if (auto owner = m_owner.lock(); owner && owner->m_connection.get() == &request)
            owner->failed(request);
    }

private:
    // Weak because the owner holds this listener in m_listener; a strong reference would keep both
    // alive for good.
    std::weak_ptr<HeronRequest> m_owner;
};

HeronRequest::~HeronRequest() {
    // Other owners may still hold the engine request, so it is cancelled explicitly rather than
    // just released.
    if (m_connection)
        m_connection->clearDelegatesAndCancel();
}

std::shared_ptr<HeronRequest> HeronRequest::create() {
    // Shared ownership is required: start() uses weak_from_this() and finished() uses
    // shared_from_this(), which throws for an object no shared_ptr owns.
    return std::make_shared<HeronRequest>(ConstructorKey{});
}

std::shared_ptr<HeronRequest> HeronRequest::getRequestWithParams(const HeronParams& params,
                                                                 std::string httpMethod,
                                                                 std::weak_ptr<HeronRequestDelegate> delegate,
                                                                 std::string requestURL) {
    auto request = create();
    request->m_delegate = std::move(delegate);
    request->m_url = std::move(requestURL);
    request->m_httpMethod = std::move(httpMethod);
    request->m_params.addEntries(params);
    return request;
}

std::string HeronRequest::serializeURL(const std::string& baseURL, const HeronParams& params) {
    return serializeURL(baseURL, params, "GET");
}

// The joining mark is written even without pairs, so base "u" becomes "u?". With the pair a=2,
// base "u?x=1" becomes "u?x=1&a=2".
std::string HeronRequest::serializeURL(const std::string& baseURL, const HeronParams& params,
                                       const std::string& /*httpMethod*/) {
    // Files are left out whatever the method: a URL cannot carry them.
    return baseURL + (hasQuery(baseURL) ? "&" : "?") + joined(encodedPairs(params));
}

// Turns a value that is not a dictionary into an empty one, so the caller can add fields directly
// through the reference.
core::Value& HeronRequest::httpHeaders() {
    if (!m_httpHeaders.isDictionary())
        m_httpHeaders = core::Value::dictionary();
    return m_httpHeaders;
}

void HeronRequest::utfAppendBody(core::Bytes& body, std::string_view text) {
    body.insert(body.end(), text.begin(), text.end());
}

// Same text as a GET query but without the leading mark. Files are skipped here; connect() picks
// generatePostBody() when there are some.
core::Bytes HeronRequest::generateOtherPostBody() const {
    return core::bytesFromString(joined(encodedPairs(m_params)));
}

// Writes the text parts in parameter order, then the file parts. Texts a and b with picture p
// give: opening boundary, a, separator, b, separator, p, closing boundary.
core::Bytes HeronRequest::generatePostBody() const {
    const std::string boundary = kBoundary;
    // The leading line break belongs to the boundary in the multipart format, not to the part
    // before it, so a part's data ends exactly where it should.
    const std::string separator = "\r\n--" + boundary + "\r\n";
    core::Bytes body;
    utfAppendBody(body, "--" + boundary + "\r\n");

    // Stays true until a part has really been written, so skipped entries leave no stray separator
    // behind.
    bool first = true;
    std::string fileName;
    // Points into m_params rather than copying pictures and byte blocks; the entries must not
    // change before the second loop has run.
    std::vector<const std::pair<std::string, HeronParams::Entry>*> files;
    for (const auto& item : m_params.entries()) {
        const auto& [key, entry] = item;
        if (HeronParams::isFile(entry)) {
            // Files wait for the second loop because the entry that names them may come later in
            // the order.
            files.push_back(&item);
            continue;
        }
        const core::Value& value = std::get<core::Value>(entry);
        // A text under this key is not sent as a part of its own but becomes the file name of
        // every file part; with several, the last one counts. A number under this key is sent as
        // an ordinary part.
        if (key == kFileNameKey && value.isString()) {
            fileName = value.asString();
            continue;
        }
        std::optional<std::string> text = parameterText(key, entry);
        if (!text)
            continue;
        if (!first)
            utfAppendBody(body, separator);
        utfAppendBody(body, "Content-Disposition: form-data; name=\"" + key + "\"\r\n\r\n");
        utfAppendBody(body, *text);
        first = false;
    }
    if (fileName.empty())
        fileName = kDefaultFileName;

    for (const auto* item : files) {
        const auto& [key, entry] = *item;
        core::Bytes data;
        if (std::holds_alternative<ui::ImagePtr>(entry)) {
            // A picture that yields no JPEG still gets its part, with empty data.
            std::optional<core::Bytes> jpeg =
                ui::ImageRepresentation::JPEGRepresentation(std::get<ui::ImagePtr>(entry), kJpegQuality);
            if (jpeg)
                data = std::move(*jpeg);
        } else {
            data = std::get<core::Value>(entry).asData();
        }
        if (!first)
            utfAppendBody(body, separator);
        utfAppendBody(body, "Content-Disposition: form-data; name=\"" + key + "\"; filename=\"" + fileName +
                                "\"\r\n");
        utfAppendBody(body, "Content-Type: image/jpeg\r\n\r\n");
        body.insert(body.end(), data.begin(), data.end());
        first = false;
    }
    // The two dashes after the boundary mark the end of the whole body.
    utfAppendBody(body, "\r\n--" + boundary + "--\r\n");
    return body;
}

void HeronRequest::connect() {
    core::ThreadCheck::assertMainThread();
    // Told before anything is read from the properties, so changes the delegate makes here to the
    // URL, parameters or headers are still sent.
    if (auto delegate = m_delegate.lock())
        delegate->requestLoading(*this);

    // The match is exact. A method other than "GET" or "POST" goes out with the plain URL and no
    // parameters at all.
    const bool isGet = m_httpMethod == "GET";
    const std::string address = isGet ? serializeURL(m_url, m_params, m_httpMethod) : m_url;
    std::shared_ptr<HTTPRequest> request = HTTPRequest::requestWithURL(address);
    request->setCountsAsNetworkActivity(false); // the Kite library's own traffic, not the app's
    request->setTimeOutSeconds(kTimeOutSeconds);
    // A timeout therefore ends the exchange as a failure, and a POST is not repeated behind the
    // caller's back.
    request->setNumberOfTimesToRetryOnTimeout(0);
    // Our own "Cookie" below is the only one: the shared cookie store stays out.
    request->setUseCookiePersistence(false);
    request->setRequestMethod(m_httpMethod);
    request->addRequestHeader("User-Agent", kUserAgent);

    const core::Value skey = m_params.value("skey");
    const core::Value uin = m_params.value("uin");
    // Both must be non-empty texts; a uin given as a number adds no cookie. With uin "7" and skey
    // "K" the header is "_uin=7;_oskey=K". The two also travel as ordinary parameters.
    if (skey.isString() && !skey.asString().empty() && uin.isString() && !uin.asString().empty())
        request->addRequestHeader("Cookie", "_uin=" + uin.asString() + ";_oskey=" + skey.asString());
    if (m_httpHeaders.isDictionary()) {
        for (std::size_t i = 0; i < m_httpHeaders.size(); ++i) {
            const core::Value& value = m_httpHeaders.valueAt(i);
            // Values that are not text are skipped, not converted.
            if (value.isString())
                request->addRequestHeader(std::string(m_httpHeaders.keyAt(i)), value.asString());
        }
    }

    if (m_httpMethod == "POST") {
        // One file among the parameters is enough to turn the whole body into multipart.
        bool multipart = false;
        for (const auto& [key, entry] : m_params.entries())
            multipart = multipart || HeronParams::isFile(entry);
        if (multipart) {
            request->addRequestHeader("Content-Type",
                                      std::string("multipart/form-data; boundary=") + kBoundary);
            request->setPostBody(generatePostBody());
        } else {
            // The platform's loader labels a plain body so; the engine does not.
            request->addRequestHeader("Content-Type", "application/x-www-form-urlencoded");
            request->setPostBody(generateOtherPostBody());
        }
    }
    start(std::move(request));
}

void HeronRequest::connectWithRequest(std::shared_ptr<HTTPRequest> request) {
    core::ThreadCheck::assertMainThread();
    if (auto delegate = m_delegate.lock())
        delegate->requestLoading(*this);
    // A null request starts nothing and leaves a running exchange alone, though the delegate has
    // already heard requestLoading().
    if (request)
        start(std::move(request));
}

void HeronRequest::start(std::shared_ptr<HTTPRequest> request) {
    // The old exchange loses its delegates before the new one takes its place, so its cancellation
    // is not reported as an outcome.
    if (m_connection)
        m_connection->clearDelegatesAndCancel();
    m_connection = std::move(request);
    m_responseText.clear();
    // The totals told to the delegate belong to one exchange and restart with it.
    m_bytesSent = 0;
    m_bytesReceived = 0;
    m_listener = std::make_shared<EngineListener>(weak_from_this());
    m_connection->setDelegate(m_listener);

    // The blocks are stored in the engine request that this object owns, so a strong capture would
    // form a cycle.
    std::weak_ptr<HeronRequest> weak = weak_from_this();
    // Serves only for comparison with m_connection and is never dereferenced in the blocks.
    const HTTPRequest* engine = m_connection.get();
    m_connection->setBytesSentBlock([weak, engine](std::uint64_t amount, std::uint64_t total) {
        auto self = weak.lock();
        if (!self || self->m_connection.get() != engine)
            return;
        // The engine gives the step, the delegate also gets the sum: steps of 100 and 50 are
        // reported as 100 of 100, then 50 of 150 written so far.
        self->m_bytesSent += static_cast<std::int64_t>(amount);
        if (auto delegate = self->m_delegate.lock())
            delegate->requestDidSendBodyData(*self, static_cast<std::int64_t>(amount), self->m_bytesSent,
                                             static_cast<std::int64_t>(total));
    });
    // Counts the reply's bytes as they come in; despite its name, requestDidWriteData() is about
    // receiving.
    m_connection->setBytesReceivedBlock([weak, engine](std::uint64_t amount, std::uint64_t total) {
        auto self = weak.lock();
        if (!self || self->m_connection.get() != engine)
            return;
        self->m_bytesReceived += static_cast<std::int64_t>(amount);
        if (auto delegate = self->m_delegate.lock())
            delegate->requestDidWriteData(*self, static_cast<std::int64_t>(amount), self->m_bytesReceived,
                                          static_cast<std::int64_t>(total));
    });
    // Comes last so that the listener and both blocks are in place before the engine can report
    // anything.
    m_connection->startAsynchronous();
}

void HeronRequest::cancel() {
    core::ThreadCheck::assertMainThread();
    if (!m_connection)
        return;
    m_connection->clearDelegatesAndCancel();
    m_delegate.reset();
    releaseConnection();
}

void HeronRequest::drop(std::shared_ptr<HeronRequest>& request) {
    if (!request)
        return;
    // Needed before cancel(), which returns early when idle and would leave the delegate set.
    request->setDelegate({});
    request->cancel();
    // Clears the owner's own pointer, which destroys the request if nobody else holds it.
    request.reset();
}

void HeronRequest::releaseConnection() {
    m_connection.reset();
    m_listener.reset();
}

void HeronRequest::finished(HTTPRequest& request) {
    // Keeps this object alive while the delegate runs, whatever it releases.
    std::shared_ptr<HeronRequest> self = shared_from_this();
    std::optional<SharedBytes> body = request.responseData();
    // A reply without a body is treated as empty bytes and still goes through the reporting steps.
    m_responseText = body ? core::Bytes(body->data(), body->data() + body->size()) : core::Bytes{};
    handleResponseData(m_responseText);
    m_responseText.clear();
    releaseConnection();
}

void HeronRequest::failed(HTTPRequest& request) {
    std::shared_ptr<HeronRequest> self = shared_from_this();
    // The bytes that arrived before the failure can be read through responseText() during the
    // failure call; requestDidLoadRawResponse() is not called on this path.
    std::optional<SharedBytes> body = request.rawResponseData();
    m_responseText = body ? core::Bytes(body->data(), body->data() + body->size()) : core::Bytes{};
    // Without an engine error a default one stands in, so the delegate hears of the failure either
    // way.
    const core::Error engineError = request.error().value_or(core::Error{});
    failWithError(url_loading_error::fromEngineError(engineError));
    m_responseText.clear();
    releaseConnection();
}

void HeronRequest::handleResponseData(const core::Bytes& data) {
    if (std::shared_ptr<HeronRequestDelegate> delegate = m_delegate.lock())
        delegate->requestDidLoadRawResponse(*this, data);
    // Read again: the raw-response call may have cancelled this request.
    // Only a delegate that takes the outcome has the reply parsed.
    if (!std::dynamic_pointer_cast<HeronRequestResultDelegate>(m_delegate.lock()))
        return;
    std::optional<core::Error> error;
    const core::Value parsed = parseJsonResponse(data, &error);
    // The error decides, even when a result came with it: the delegate gets either the failure or
    // the result, not both.
    if (error)
        failWithError(*error);
    else if (auto delegate = std::dynamic_pointer_cast<HeronRequestResultDelegate>(m_delegate.lock()))
        delegate->requestDidLoad(*this, parsed, data);
}

void HeronRequest::failWithError(const core::Error& error) {
    // A delegate that is not of the result kind hears nothing of failures.
    if (auto delegate = std::dynamic_pointer_cast<HeronRequestResultDelegate>(m_delegate.lock()))
        delegate->requestDidFailWithError(*this, error);
}

std::optional<std::string> HeronRequest::decodeText(const core::Bytes& data) {
    const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
    // UTF-8 must be tried first: its multi-byte sequences can often be read as GB 18030 too, and
    // would then give the wrong characters.
    if (URLTools::isValidUTF8(bytes))
        return std::string(bytes);
    return net::CharsetRegistry::decode(bytes, net::StringEncoding::kGB18030);
}

core::Error HeronRequest::formError(std::int64_t code, core::Value userInfo) {
    core::Error error;
    error.domain = kErrorDomain;
    error.code = code;
    error.message = defaultDescription(code);
    error.userInfo = std::move(userInfo);
    return error;
}

// Result and error are separate answers. A null result without an error means the reply could not
// be read as a dictionary or array, and handleResponseData() still reports that as loaded. Callers
// that pass a null error pointer get the result alone.
core::Value HeronRequest::parseJsonResponse(const core::Bytes& data, std::optional<core::Error>* error) {
    // Clears what an earlier call left, so a value afterwards comes from this reply.
    if (error)
        error->reset();
    std::optional<std::string> text = decodeText(data);
    if (!text)
        return {};
    // The whole text must match, without surrounding spaces. A bare truth value is neither
    // dictionary nor array and would otherwise end as null.
    if (*text == "true")
        return core::Value::dictionary({{"result", "true"}});
    if (*text == "false") {
        if (error)
            *error =
                formError(kGeneralErrorCode,
                          core::Value::dictionary({{"error_msg", "This operation can not be completed"}}));
        return {};
    }
    HROSDKJSON parser;
    std::optional<core::Value> parsed = parser.objectWithString(*text, nullptr);
    if (!parsed)
        return {};
    // Returned before the error checks, which look for dictionary keys.
    if (parsed->isArray())
        return *parsed;
    if (!parsed->isDictionary())
        return {};
    const core::Value& reply = *parsed;
    // Checked ahead of "error_code", so a reply with both gets the general code 10000 and not its
    // own.
    if (reply.contains("error")) {
        if (error)
            *error = formError(kGeneralErrorCode, reply);
        return {};
    }
    if (reply.contains("error_code")) {
        // The key's presence decides, not its value: "error_code": 7 gives an error with code 7,
        // and 0 gives one too. The whole reply goes along as user info.
        if (error)
            *error = formError(reply["error_code"].intValue(), reply);
        return {};
    }
    // The one case that sets an error and still returns the reply.
    if (error && (reply.contains("error_msg") || reply.contains("error_reason")))
        *error = formError(kGeneralErrorCode, reply);
    return reply;
}

} // namespace lirvo
