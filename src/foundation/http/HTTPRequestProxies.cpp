// Proxies: the settings in force, the proxy auto-configuration file and its script.

#include "foundation/http/HTTPRequest.h"

#include "core/Log.h"
#include "core/OperationQueue.h"
#include "core/RunLoop.h"
#include "core/Timer.h"
#include "foundation/http/HTTPConnectionPool.h"
#include "foundation/http/HTTPRequestInternals.h"
#include "net/HttpMessage.h"
#include "net/HttpUrl.h"
#include "net/ProxySettings.h"

#include <utility>

namespace lirvo {

using namespace httprequest_internal;

bool HTTPRequest::configureProxies() {
    if (m_isPACFileRequest || !proxyHost().empty() || proxyPort() != 0)
        return true;
    if (PACurl()) {
        // Consulted once: the request goes on with what the script gave
        // (a direct connection when it gave nothing usable).
        if (m_PACConsulted)
            return true;
        fetchPACFile();
        return false;
    }
    // The message was built for this URL, which it has read already.
    std::optional<std::vector<net::ProxyEntry>> proxies;
    if (m_request) {
        net::ProxySettings::withSystem([this, &proxies](const net::ProxySettings& settings) {
            proxies = settings.proxiesForUrl(m_request->requestUrl());
        });
    }
    if (!proxies) {
        destroyReadStream();
        failWithError(makeError(HTTPRequestError::kInternalErrorWhileBuildingRequest,
                                "Unable to obtain information on proxy servers needed for request"));
        return false;
    }
    if (proxies->empty())
        return true;
    const net::ProxyEntry& first = proxies->front();
    if (first.type == net::ProxyEntry::Type::AutoConfigurationUrl) {
        setPACurl(core::Url::parse(first.autoConfigurationUrl));
        if (!PACurl())
            return true;
        fetchPACFile();
        return false;
    }
    useProxy(first);
    return true;
}

void HTTPRequest::sendOnceProxyDecided() {
    // Every way to the wire passes here once, whether the proxy was known at
    // once or its script ran, failed, could not be read or was given up: the
    // request is logged as sent and counts as gone out only now, so whoever
    // waits for the client to be at rest waits while the script runs, and
    // not a moment after.
    {
        // Cancelled meanwhile: it stays in (the cancel, on its way to this thread, ends it).
        std::lock_guard guard(m_goingOutLock);
        if (m_cancelAsked)
            return;
        if (std::optional<core::Url> requestURL = url())
            recordSent(*requestURL);
        m_goneOut = true;
    }
    startRequest();
}

void HTTPRequest::useProxy(const net::ProxyEntry& proxy) {
    const char* type = nullptr;
    switch (proxy.type) {
    case net::ProxyEntry::Type::None:
    case net::ProxyEntry::Type::AutoConfigurationUrl:
        return;
    case net::ProxyEntry::Type::Http:
        type = kProxyTypeHTTP;
        break;
    case net::ProxyEntry::Type::Https:
        type = kProxyTypeHTTPS;
        break;
    case net::ProxyEntry::Type::Socks:
        type = kProxyTypeSOCKS;
        break;
    }
    setProxyType(type);
    setProxyHost(proxy.host);
    setProxyPort(proxy.port);
}

std::shared_ptr<HTTPRequest> HTTPRequest::PACFileRequest() const {
    std::lock_guard lock(m_requestLock);
    return m_PACFileRequest;
}

void HTTPRequest::fetchPACFile() {
    std::optional<core::Url> script = PACurl();
    m_PACConsulted = true;
    std::string scheme = script ? core::text::toLowerAscii(script->scheme()) : std::string();
    if (scheme == "file") {
        // Read like any stream, never at once: the path may name a pipe that
        // never ends or a device that never stops giving bytes.
        std::optional<std::string> path = core::Url::percentUnescape(script->path());
        if (!path || path->empty()) {
            sayScriptFailedOnce(ProxyScriptFailures::Kind::NotRead,
                                "the proxy script could not be read (its address names no file)");
            sendOnceProxyDecided();
            return;
        }
        runProxyScript(std::nullopt, *path);
        return;
    }
    if (scheme != "http" && scheme != "https") {
        sendOnceProxyDecided();
        return;
    }
    std::shared_ptr<HTTPRequest> download = requestWithURL(*script);
    download->m_isPACFileRequest = true;
    download->setTimeOutSeconds(timeOutSeconds());
    download->setDownloadCache({});
    // Traffic of whoever the request's is: an outside library's report does
    // not make the app's network busy through its script either.
    download->setCountsAsNetworkActivity(m_countsAsNetworkActivity.load());
    // A larger script is one that cannot be read, as a local one is: its
    // download stops there (code 12) and the request goes direct.
    download->setMaxResponseBytesInMemory(ProxyScriptRunner::kMaxScriptBytes);
    if (m_isSynchronous) {
        download->startSynchronous();
        std::optional<std::string> text = downloadedScriptText(*download);
        download.reset(); // its body goes: the text is the copy that runs
        if (text)
            runPACScript(*text);
        sendOnceProxyDecided();
        return;
    }
    download->setQueuePriority(core::Operation::kPriorityHigh);
    std::weak_ptr<HTTPRequest> weak = self();
    std::weak_ptr<HTTPRequest> weakDownload = download;
    // The waiting request keeps its place in the shared queue: the queue
    // grows by one while the script downloads, and shrinks again once the
    // download ends, whether or not the waiting request is still there. The
    // place is made once the download is queued, so that it is the
    // download's (made before, it went to the next request in the queue).
    // Both happen under the connection lock, the growth only before the end.
    struct Widening {
        bool widened{false};
        bool ended{false};
    };
    auto widening = std::make_shared<Widening>();
    auto finished = [weak, weakDownload, widening] {
        {
            std::lock_guard connection(HTTPConnectionPool::shared().lock());
            widening->ended = true;
            if (std::exchange(widening->widened, false))
                sharedQueue().setMaxConcurrentOperationCount(sharedQueue().maxConcurrentOperationCount() - 1);
        }
        std::shared_ptr<HTTPRequest> request = weak.lock();
        std::shared_ptr<HTTPRequest> done = weakDownload.lock();
        if (request && done)
            request->performOnRequestThread([request, done] { request->finishedDownloadingPACFile(done); });
    };
    download->setCompletionBlock(finished);
    download->setFailedBlock(finished);
    {
        std::lock_guard lock(m_requestLock);
        m_PACFileRequest = download;
    }
    download->startAsynchronous();
    std::lock_guard connection(HTTPConnectionPool::shared().lock());
    if (!widening->ended) {
        widening->widened = true;
        sharedQueue().setMaxConcurrentOperationCount(sharedQueue().maxConcurrentOperationCount() + 1);
    }
}

void HTTPRequest::finishedDownloadingPACFile(const std::shared_ptr<HTTPRequest>& download) {
    std::unique_lock lock(m_requestLock);
    if (m_PACFileRequest != download)
        return;
    std::optional<std::string> text = downloadedScriptText(*download);
    m_PACFileRequest.reset();
    if (isCancelled() || hasError())
        return;
    if (!text) {
        sendOnceProxyDecided();
        return;
    }
    runProxyScript(std::move(text), std::string());
}

std::optional<std::string> HTTPRequest::downloadedScriptText(const HTTPRequest& download) const {
    if (std::optional<core::Error> error = download.error()) {
        sayScriptFailedOnce(ProxyScriptFailures::Kind::NotDownloaded,
                            "the proxy script could not be downloaded (" + error->message + ")");
        return std::nullopt;
    }
    return download.responseString();
}

void HTTPRequest::sayScriptFailedOnce(ProxyScriptFailures::Kind kind, const std::string& why) const {
    std::optional<core::Url> requestURL = url();
    if (ProxyScriptRunner::firstSaid(kind, proxyScriptAddress(),
                                     requestURL ? requestURL->absoluteString() : std::string()))
        core::Log::line("HTTPRequest: " + why + "; going direct");
}

void HTTPRequest::runProxyScript(std::optional<std::string> script, const std::string& localPath) {
    std::optional<core::Url> requestURL = url();
    const std::string address = requestURL ? requestURL->absoluteString() : std::string();
    const std::string scriptAddress = proxyScriptAddress();
    if (m_isSynchronous) {
        applyProxyScriptOutcome(
            ProxyScriptRunner::run(script, localPath, timeOutSeconds(), address, scriptAddress));
        sendOnceProxyDecided();
        return;
    }
    // The script runs elsewhere; this request waits (keeping its place in
    // the queue) and goes on when the answer comes, or direct once its
    // time-out passes: while a local script is still being read, and while
    // the script (local or downloaded) waits its turn behind other requests'
    // scripts on the runner's one thread.
    auto wait = std::make_shared<ProxyScriptRunner::Wait>();
    m_proxyScriptWait = wait;
    std::weak_ptr<HTTPRequest> weak = self();
    const bool local = !localPath.empty();
    if (timeOutSeconds() > 0) { // none: the request has no time-out to keep
        wait->timeOut = core::Timer::createSingleShot(timeOutSeconds(), [weak, wait, local](core::Timer&) {
            if (std::shared_ptr<HTTPRequest> request = weak.lock()) {
                ProxyScriptRunner::Outcome outcome;
                outcome.why =
                    local ? "the proxy script was not read in time" : "the proxy script was not run in time";
                outcome.sayOnceAs =
                    local ? ProxyScriptFailures::Kind::NotRead : ProxyScriptFailures::Kind::NotRunInTime;
                request->proxyScriptSettled(wait, std::move(outcome));
            }
        });
        core::RunLoop::current().addTimer(wait->timeOut, runLoopMode());
    }
    ProxyScriptRunner::runElsewhere(std::move(script), localPath, timeOutSeconds(), address, scriptAddress,
                                    wait, [weak, wait](ProxyScriptRunner::Outcome outcome) {
                                        std::shared_ptr<HTTPRequest> request = weak.lock();
                                        if (!request)
                                            return;
                                        request->performOnRequestThread(
                                            [request, wait, outcome = std::move(outcome)]() mutable {
                                                request->proxyScriptSettled(wait, std::move(outcome));
                                            });
                                    });
}

void HTTPRequest::proxyScriptSettled(const std::shared_ptr<ProxyScriptRunner::Wait>& wait,
                                     ProxyScriptRunner::Outcome outcome) {
    std::unique_lock lock(m_requestLock);
    if (m_proxyScriptWait != wait || wait->settled.exchange(true))
        return;
    m_proxyScriptWait.reset();
    if (wait->timeOut)
        wait->timeOut->invalidate();
    if (isCancelled() || hasError())
        return;
    applyProxyScriptOutcome(outcome);
    sendOnceProxyDecided();
}

void HTTPRequest::applyProxyScriptOutcome(const ProxyScriptRunner::Outcome& outcome) {
    if (!outcome.proxies) {
        if (outcome.toldAlready)
            return;
        if (outcome.sayOnceAs)
            sayScriptFailedOnce(*outcome.sayOnceAs, outcome.why);
        else
            core::Log::line("HTTPRequest: " + outcome.why + "; going direct");
        return;
    }
    applyProxyFromScript(*outcome.proxies);
}

void HTTPRequest::runPACScript(const std::string& script) {
    std::optional<core::Url> requestURL = url();
    if (script.empty() || !requestURL)
        return;
    applyProxyScriptOutcome(
        ProxyScriptRunner::run(script, std::string(), 0, requestURL->absoluteString(), proxyScriptAddress()));
}

std::string HTTPRequest::proxyScriptAddress() const {
    std::optional<core::Url> script = PACurl();
    return script ? script->absoluteString() : std::string();
}

void HTTPRequest::applyProxyFromScript(const std::vector<net::ProxyEntry>& proxies) {
    if (proxies.empty())
        return;
    useProxy(proxies.front());
}

} // namespace lirvo
