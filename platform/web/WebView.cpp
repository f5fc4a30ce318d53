/*
 * Loads a page through an HTTP stream on the main run loop and keeps what WebPage::read makes of
 * it. A navigation enters through startNavigation, which asks the delegate and calls fetch;
 * onStreamEvent gathers the body and ends in finish or fail, and finish may pass through redirect
 * back to fetch. closeStream undoes what fetch set up: the timer, the watcher's number and the
 * process-wide count and list of loads. Delegates may start or stop loads while they are being
 * called, so the stream is closed before they hear that a load has ended.
 */
#include "WebView.h"

#include "core/RunLoop.h"
#include "core/ThreadCheck.h"
#include "core/Timer.h"
#include "net/HttpMessage.h"
#include "net/HttpReadStream.h"
#include "net/HttpUrl.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

namespace web {

namespace {

constexpr unsigned kBytesEvent = 2;
constexpr unsigned kErrorEvent = 8;
constexpr unsigned kEndEvent = 16;
constexpr std::size_t kMaxPageBytes = 4 * 1024 * 1024; // bytes; the rest of a larger page is dropped

std::atomic<int> g_loadsInFlight{0};

// The addresses of the streams counted in g_loadsInFlight (main thread only).
std::vector<std::string>& loadingAddressList() {
    static std::vector<std::string> addresses;
    return addresses;
}

WebView::RequestWatcher& requestWatcher() {
    static WebView::RequestWatcher watcher;
    return watcher;
}

void forgetLoadingAddress(const std::string& url) {
    auto& addresses = loadingAddressList();
    // Several views can load the same address at once, so one ended load takes out one entry and
    // no more.
    if (auto it = std::find(addresses.begin(), addresses.end(), url); it != addresses.end())
        addresses.erase(it);
}

const char* typeName(NavigationType type) {
    switch (type) {
    case NavigationType::LinkClicked:
        return "link";
    case NavigationType::FormSubmitted:
        return "form";
    case NavigationType::BackForward:
        return "back-forward";
    case NavigationType::Reload:
        return "reload";
    case NavigationType::FormResubmitted:
        return "form-again";
    case NavigationType::Other:
        break;
    }
    return "other";
}

core::Error urlError(std::int64_t code, const std::string& message, const std::string& url) {
    return core::Error{WebView::kErrorDomain, code, message,
                       core::Value::dictionary({{"NSErrorFailingURLStringKey", core::Value(url)}})};
}

} // namespace

std::string WebView::LogEntry::description() const {
    std::string text =
        url + " " + typeName(type) + " " + (decision == Decision::Allowed ? "allowed" : "refused");
    switch (outcome) {
    case Outcome::Loading:
        return text + " loading";
    case Outcome::Finished:
        return text + " finished " + std::to_string(statusCode);
    case Outcome::Failed:
        return text + " failed (" + failure + ")";
    case Outcome::Stopped:
        return text + " stopped";
    case Outcome::Redirected:
        return text + " redirected " + std::to_string(statusCode);
    case Outcome::NotLoaded:
        break;
    }
    return text + " not loaded";
}

WebView::WebView(const ui::Rect& frame)
    : ui::View(frame)
    , m_scrollView(std::make_shared<ui::ScrollView>(ui::Rect{0, 0, frame.size.width, frame.size.height})) {
    addSubview(m_scrollView);
}

WebView::~WebView() {
    // This cannot go through stopLoading: fail calls shared_from_this, which throws once the last
    // owner is gone, and it would call the delegate. The request watcher still hears that its
    // request ended.
    closeStream();
}

int WebView::loadsInFlight() {
    return g_loadsInFlight.load();
}

void WebView::setRequestWatcher(RequestWatcher watcher) {
    requestWatcher() = std::move(watcher);
}

std::vector<std::string> WebView::loadingAddresses() {
    return loadingAddressList();
}

void WebView::loadRequest(const WebRequest& request) {
    startNavigation(request.url, NavigationType::Other);
}

void WebView::reload() {
    // m_requestURL is the address first asked for. Redirects do not change it, so a reload goes
    // through the whole chain again.
    if (!m_requestURL.empty())
        startNavigation(m_requestURL, NavigationType::Reload);
}

void WebView::navigateAsLink(const std::string& url) {
    startNavigation(url, NavigationType::LinkClicked);
}

bool WebView::tapLinkWithText(const std::string& text) {
    for (const WebLink& link : m_page.links) {
        if (link.text == text) {
            navigateAsLink(link.href);
            return true;
        }
    }
    return false;
}

void WebView::startNavigation(const std::string& url, NavigationType type) {
    core::ThreadCheck::assertMainThread();
    auto keep = shared_from_this(); // a delegate may let the view go
    LogEntry entry;
    entry.url = url;
    entry.type = type;
    auto delegate = m_delegate.lock();
    // The delegate is asked before the old load is stopped, so a refusal leaves that load running
    // and the page in place.
    if (delegate && !delegate->shouldStartLoadWithRequest(*this, WebRequest{url}, type)) {
        entry.decision = Decision::Refused;
        entry.outcome = Outcome::NotLoaded;
        m_log.push_back(std::move(entry));
        return;
    }
    // This must come before the new entry is logged, because fail writes its outcome to the last
    // entry and would mark the new load as stopped.
    if (isLoading())
        stopLoading();
    ++m_navigation;
    m_log.push_back(std::move(entry));
    m_requestURL = url;
    m_redirects = 0;
    if (delegate)
        delegate->webViewDidStartLoad(*this);
    fetch(url, 0);
}

void WebView::fetch(const std::string& url, int redirects) {
    // Must run while m_streamURL still names the old stream, since closeStream uses it to take the
    // address off the list. On a redirect the old stream is still open at this point.
    closeStream();
    m_streamURL = url;
    m_redirects = redirects;
    m_body.clear();
    std::shared_ptr<net::HttpMessage> request;
    if (net::HttpUrl::parse(url))
        request = net::HttpMessage::createRequest("GET", url, net::HttpMessage::kVersion1_1);
    std::shared_ptr<net::HttpReadStream> stream = request ? net::HttpReadStream::create(request) : nullptr;
    if (!stream) {
        // Reported on the next turn, as a failure to reach a server would be.
        m_pendingFailure = true;
        // Counted like a load on the wire, so those who wait on loadsInFlight do not miss it.
        // closeStream takes it back when it clears m_pendingFailure.
        ++g_loadsInFlight;
        loadingAddressList().push_back(url);
        std::weak_ptr<ui::Responder> weak = weak_from_this();
        core::RunLoop::main().perform([weak, url] {
            auto alive = std::static_pointer_cast<WebView>(weak.lock());
            if (!alive || !alive->m_pendingFailure)
                return;
            alive->fail(urlError(kUnsupportedURLCode, "unsupported URL", url));
        });
        return;
    }
    request->setHeaderField("Accept", "text/html,*/*");
    request->setHeaderField("Connection", "close");
    stream->setValidatesCertificateChain(true);
    std::weak_ptr<ui::Responder> weak = weak_from_this();
    stream->setClient(kBytesEvent | kErrorEvent | kEndEvent, [weak](net::HttpReadStream&, unsigned event) {
        if (auto alive = std::static_pointer_cast<WebView>(weak.lock()))
            alive->onStreamEvent(event);
    });
    stream->scheduleInRunLoop(core::RunLoop::main(), core::RunLoop::kDefaultMode);
    // Set before the stream is opened, since onStreamEvent ignores events while m_stream is null.
    m_stream = stream;
    ++g_loadsInFlight;
    loadingAddressList().push_back(url);
    if (requestWatcher().sent)
        m_watchedNumber = requestWatcher().sent("GET", url);
    // The timer is armed anew for each hop, so the 30 seconds count per request: a page behind two
    // redirects may take nearly 90 seconds in all.
    m_timeOut = core::Timer::scheduledSingleShot(kLoadTimeOutSeconds, [weak](core::Timer&) {
        auto alive = std::static_pointer_cast<WebView>(weak.lock());
        if (alive && alive->m_stream)
            alive->fail(urlError(kTimedOutCode, "The request timed out.", alive->m_streamURL));
    });
    stream->open();
}

void WebView::onStreamEvent(unsigned event) {
    if (!m_stream)
        return;
    // fail and finish call the delegate, which may drop the last reference to the view. finish and
    // redirect hold none of their own and rely on this one.
    auto keep = shared_from_this();
    // Bytes are read before the end or an error is handled, so an event that carries both, such as
    // 2 | 16 = 18, does not lose the last part of the body.
    if (event & kBytesEvent) {
        core::Bytes bytes;
        while (m_stream && m_stream->hasBytesAvailable()) {
            bytes.clear();
            if (m_stream->readAppending(bytes, net::HttpReadStream::kReadChunkBytes) <= 0)
                break;
            // The size is tested before appending, so the read that crosses the limit is kept
            // whole and the body can end above it. Later reads still empty the stream, but their
            // bytes are dropped.
            if (m_body.size() < kMaxPageBytes)
                m_body.append(bytes.begin(), bytes.end());
        }
    }
    if (!m_stream)
        return;
    if (event & kErrorEvent) {
        // Copied out before fail, which closes the stream and lets go of it.
        core::Error error = m_stream->streamError();
        fail(std::move(error));
        return;
    }
    if (event & kEndEvent)
        finish();
}

void WebView::finish() {
    std::shared_ptr<net::HttpMessage> head = m_stream ? m_stream->responseHeader() : nullptr;
    const int status = head ? head->statusCode() : 0;
    // A 304, or a redirect status without a Location, is read as a page. So is a 404 or a 500: it
    // counts as finished, with its status in the log.
    if (head && status >= 300 && status < 400 && status != 304) {
        std::optional<std::string> location = head->headerField("Location");
        if (location && !location->empty()) {
            // m_redirects is 0 for the first request and grows by one per hop, so ten redirects
            // are followed and the eleventh fails.
            if (m_redirects >= kMaxRedirects) {
                fail(urlError(kTooManyRedirectsCode, "too many HTTP redirects", m_streamURL));
                return;
            }
            redirect(WebPage::resolve(*location, m_streamURL), status);
            return;
        }
    }
    const std::string url = m_streamURL;
    // isLoading has to be false when the delegate is told, as it may start the next load right
    // there. Closing leaves m_body alone, so it can still be read afterwards.
    closeStream();
    m_page = WebPage::read(m_body, url);
    m_body.clear();
    if (!m_log.empty()) {
        m_log.back().outcome = Outcome::Finished;
        m_log.back().statusCode = status;
    }
    m_scrollView->setContentOffset({0, 0});
    // scrollHeight counts the lines in m_page, so this must follow the read.
    m_scrollView->setContentSize({frame().size.width, scrollHeight()});
    if (auto delegate = m_delegate.lock())
        delegate->webViewDidFinishLoad(*this);
}

void WebView::redirect(const std::string& next, int status) {
    if (!m_log.empty()) {
        m_log.back().outcome = Outcome::Redirected;
        m_log.back().statusCode = status;
    }
    LogEntry hop;
    hop.url = next;
    hop.type = NavigationType::Other;
    m_log.push_back(hop);
    // The answered stream stays open while the delegate is asked. If the delegate calls
    // stopLoading, m_stream is null afterwards; if it starts a load, m_navigation has grown. In
    // both cases this hop must not go on, so both are checked.
    const std::uint64_t navigation = m_navigation;
    if (auto delegate = m_delegate.lock()) {
        const bool allowed =
            delegate->shouldStartLoadWithRequest(*this, WebRequest{next}, NavigationType::Other);
        // The delegate started a load of its own (which ended this one): that one stands.
        if (navigation != m_navigation || !m_stream)
            return;
        if (!allowed) {
            closeStream();
            // This does not use fail, which would log the hop as failed although it was never
            // sent.
            m_log.back().decision = Decision::Refused;
            m_log.back().outcome = Outcome::NotLoaded;
            if (auto again = m_delegate.lock())
                again->didFailLoadWithError(
                    *this, core::Error{
                               kWebKitErrorDomain, kFrameLoadInterruptedCode, "Frame load interrupted",
                               core::Value::dictionary({{"NSErrorFailingURLStringKey", core::Value(next)}})});
            return;
        }
    }
    fetch(next, m_redirects + 1);
}

void WebView::fail(core::Error error) {
    auto keep = shared_from_this();
    closeStream();
    if (!m_log.empty()) {
        // Only the error tells a stop from a failure: -999 in NSURLErrorDomain counts as stopped,
        // even when it comes in through failLoad. m_page keeps the page read before.
        m_log.back().outcome =
            error.code == kCancelledCode && error.domain == kErrorDomain ? Outcome::Stopped : Outcome::Failed;
        m_log.back().failure = error.domain + " " + std::to_string(error.code);
    }
    if (auto delegate = m_delegate.lock())
        delegate->didFailLoadWithError(*this, error);
}

bool WebView::failLoad(const core::Error& error) {
    if (!isLoading())
        return false;
    fail(error);
    return true;
}

void WebView::stopLoading() {
    if (!isLoading())
        return;
    fail(urlError(kCancelledCode, "cancelled", m_streamURL));
}

// May be called when nothing is loading and more than once: each part is skipped when already
// cleared, so what fetch counted is taken back exactly once.
void WebView::closeStream() {
    if (m_timeOut) {
        m_timeOut->invalidate();
        m_timeOut.reset();
    }
    if (m_pendingFailure) {
        m_pendingFailure = false;
        --g_loadsInFlight;
        forgetLoadingAddress(m_streamURL);
    }
    if (!m_stream)
        return;
    if (m_watchedNumber != 0) {
        std::shared_ptr<net::HttpMessage> head = m_stream->responseHeader();
        if (requestWatcher().ended)
            requestWatcher().ended(m_watchedNumber, head ? head->statusCode() : 0);
        m_watchedNumber = 0;
    }
    std::shared_ptr<net::HttpReadStream> stream = std::move(m_stream);
    m_stream.reset();
    stream->setClient(0, {});
    stream->close();
    stream->unscheduleFromRunLoop(core::RunLoop::main(), core::RunLoop::kDefaultMode);
    --g_loadsInFlight;
    forgetLoadingAddress(m_streamURL);
    // The stream may be calling us back right now: it goes on a later turn.
    core::RunLoop::main().perform([stream = std::move(stream)]() mutable { stream.reset(); });
}

double WebView::scrollHeight() const {
    // Using scriptAnswer directly keeps this call out of m_evaluatedScripts. An answer set by a
    // test also decides the content height; one that is not a number gives 0.
    std::string answer = scriptAnswer(kScrollHeightScript);
    return std::atof(answer.c_str());
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) const {
    m_evaluatedScripts.push_back(script);
    return scriptAnswer(script);
}

std::string WebView::scriptAnswer(const std::string& script) const {
    auto set = m_scriptAnswers.find(script);
    if (set != m_scriptAnswers.end())
        return set->second;
    if (script == kTitleScript)
        return m_page.title;
    if (script != kScrollHeightScript)
        return {};
    // Three lines give 16 * 2 + 24 * 3 = 104, answered as "104" without decimals.
    const double height = kPageMargin * 2 + kLineHeight * static_cast<double>(m_page.texts.size());
    return std::to_string(static_cast<long long>(std::lround(height)));
}

void WebView::setScriptAnswer(const std::string& script, const std::string& answer) {
    m_scriptAnswers[script] = answer;
}

std::vector<std::string> WebView::shownTexts() const {
    return m_page.texts;
}

std::vector<std::string> WebView::dumpFields() const {
    std::vector<std::string> fields;
    if (!m_page.title.empty())
        fields.push_back("page \"" + m_page.title + "\"");
    if (isLoading())
        fields.push_back("loading");
    return fields;
}

} // namespace web
