#include "foundation/image/WebImageDownloader.h"

#include "core/NotificationCenter.h"
#include "core/Operation.h"
#include "core/RunLoop.h"
#include "core/Text.h"
#include "foundation/http/CacheDelegate.h"
#include "foundation/http/HTTPRequest.h"
#include "foundation/http/HTTPRequestError.h"
#include "foundation/image/WebImageDownloaderDelegate.h"
#include "ui/Image.h"

#include <algorithm>
#include <mutex>

namespace lirvo {

namespace {

bool isWebAddress(const core::Url& url) {
    std::string scheme = core::text::toLowerAscii(url.scheme());
    return (scheme == "http" || scheme == "https") && !url.host().empty();
}

// "Content-Length" as a whole number; 0 when absent, negative or not a number.
std::uint64_t contentLength(const core::Value& headers) {
    for (const auto& [name, value] : headers.entries()) {
        if (core::text::equalsIgnoringCase(name, "Content-Length")) {
            std::int64_t length = core::text::integerValue(value.stringValue());
            return length > 0 ? static_cast<std::uint64_t>(length) : 0;
        }
    }
    return 0;
}

void post(const char* name) {
    core::NotificationCenter::defaultCenter().post(name);
}

core::Error pictureError(std::int64_t code, std::string description) {
    core::Error error;
    error.domain = WebImageDownloader::kErrorDomain;
    error.code = code;
    error.message = description;
    error.userInfo = core::Value::dictionary({{"NSLocalizedDescription", std::move(description)}});
    return error;
}

core::Error tooLargeError() {
    return pictureError(WebImageDownloader::kPictureTooLargeError,
                        "The picture is larger than " + std::to_string(WebImageDownloader::kMaxPictureBytes) +
                            " bytes");
}

constexpr std::uint64_t kPieceBytes = 64 * 1024;

// Whether the request has already failed for bytes past the picture's limit.
bool passedTheLimit(const HTTPRequest& request) {
    std::optional<core::Error> error = request.error();
    return error && error->domain == HTTPRequestError::kDomain &&
           error->code == HTTPRequestError::kResponseTooLarge;
}

// The downloads running, each with its request: an entry goes before its
// downloader lets go of the request, so the request outlives it.
struct RunningDownload {
    const WebImageDownloader* owner;
    const HTTPRequest* request;
    std::string address;
};

std::mutex& runningLock() {
    static std::mutex& lock = *new std::mutex();
    return lock;
}

std::vector<RunningDownload>& running() {
    static std::vector<RunningDownload>& list = *new std::vector<RunningDownload>();
    return list;
}

} // namespace

std::vector<WebImageDownloader::Unanswered> WebImageDownloader::unansweredDownloads() {
    std::lock_guard guard(runningLock());
    std::vector<Unanswered> downloads;
    downloads.reserve(running().size());
    for (const RunningDownload& download : running())
        downloads.push_back(
            {download.address, download.request->isExecuting() || download.request->isFinished()});
    return downloads;
}

void WebImageDownloader::beginRun() {
    m_selfWhileRunning = shared_from_this();
    std::lock_guard guard(runningLock());
    running().push_back({this, m_connection.get(), m_url.absoluteString()});
}

std::shared_ptr<WebImageDownloader> WebImageDownloader::endRun() {
    {
        std::lock_guard guard(runningLock());
        std::erase_if(running(), [this](const RunningDownload& download) { return download.owner == this; });
    }
    return std::move(m_selfWhileRunning);
}

std::shared_ptr<WebImageDownloader>
WebImageDownloader::downloaderWithURL(core::Url url, std::weak_ptr<WebImageDownloaderDelegate> delegate,
                                      core::Value userInfo, bool lowPriority) {
    auto downloader = std::make_shared<WebImageDownloader>(ConstructorKey{}, std::move(url));
    downloader->m_delegate = std::move(delegate);
    downloader->m_userInfo = std::move(userInfo);
    downloader->m_lowPriority = lowPriority;
    core::RunLoop::performOnMain([downloader] { downloader->start(); }, true);
    return downloader;
}

void WebImageDownloader::setMaxConcurrentDownloads(int /*count*/) {}

WebImageDownloader::WebImageDownloader(ConstructorKey, core::Url url)
    : m_url(std::move(url)) {}

WebImageDownloader::~WebImageDownloader() {
    // Only reached once no request runs for it (a running one holds it), but
    // a request left behind must not outlive its downloader.
    if (m_connection)
        m_connection->clearDelegatesAndCancel();
}

void WebImageDownloader::start() {
    if (m_connection)
        return;
    if (!isWebAddress(m_url)) {
        failWithoutConnection();
        return;
    }
    std::shared_ptr<HTTPRequest> request = HTTPRequest::requestWithURL(m_url);
    request->setTimeOutSeconds(kTimeOutSeconds);
    // Pictures are cached as decoded images by the image cache, never as HTTP responses.
    request->setDownloadCache({});
    request->setCachePolicy(CachePolicy::kDoNotReadFromCache | CachePolicy::kDoNotWriteToCache);
    request->setValidatesSecureCertificate(true);
    request->setQueuePriority(m_lowPriority ? core::Operation::kPriorityLow
                                            : core::Operation::kPriorityNormal);
    // The pictures' bytes reach the delegate as they are, gzip or not.
    request->setShouldWaitToInflateCompressedResponses(false);
    // A gzip picture is stopped where it is inflated, on the network thread:
    // checked only here, a small body could inflate to gigabytes queued for
    // the main thread before the first check ran.
    request->setMaxInflatedBytes(kMaxPictureBytes);
    request->setDelegate(weak_from_this());

    m_connection = request;
    beginRun();
    m_redirectPhase = RedirectPhase::None;
    m_fileSize = 0;
    m_imageData.emplace();
    dropPieces();
    request->startAsynchronous();
    post(kStartNotification);
}

void WebImageDownloader::failWithoutConnection() {
    // Reported on a later turn: the caller of start() records the download
    // first, and only then can it pass the failure on to whoever waits.
    std::shared_ptr<WebImageDownloader> self = shared_from_this();
    core::RunLoop::main().perform([self] {
        if (std::shared_ptr<WebImageDownloaderDelegate> delegate = self->m_delegate.lock())
            delegate->imageDownloaderDidFailWithError(*self, HTTPRequest::unableToCreateRequestError());
    });
}

void WebImageDownloader::cancel() {
    if (!m_connection)
        return;
    std::shared_ptr<WebImageDownloader> self = endRun();
    m_connection->clearDelegatesAndCancel();
    m_connection.reset();
    post(kStopNotification);
}

void WebImageDownloader::setLowPriority(bool lowPriority) {
    m_lowPriority = lowPriority;
    // A request still waiting in the queue moves up (or down) at once.
    if (m_connection)
        m_connection->setQueuePriority(lowPriority ? core::Operation::kPriorityLow
                                                   : core::Operation::kPriorityNormal);
}

std::optional<std::string> WebImageDownloader::progressText(std::uint64_t received, std::uint64_t expected) {
    if (expected == 0)
        return std::nullopt;
    // Both sides as 32-bit floating point, as the views read the text back.
    float fraction = static_cast<float>(received) / static_cast<float>(expected);
    return core::text::formatF(fraction);
}

void WebImageDownloader::requestRedirected(HTTPRequest& request) {
    if (isCurrent(request))
        m_redirectPhase = RedirectPhase::AwaitingRedirectHead;
}

void WebImageDownloader::requestDidReceiveResponseHeaders(HTTPRequest& request, const core::Value& headers) {
    if (!isCurrent(request))
        return;
    if (m_redirectPhase == RedirectPhase::AwaitingRedirectHead) {
        m_redirectPhase = RedirectPhase::InRedirectBody;
        return;
    }
    m_redirectPhase = RedirectPhase::None;
    if (!headers.isDictionary() || headers.empty())
        return;
    m_fileSize = contentLength(headers);
    // Held for the call: the delegate may cancel and drop this downloader.
    std::shared_ptr<WebImageDownloader> self = shared_from_this();
    if (m_fileSize > kMaxPictureBytes) {
        refuse(tooLargeError());
        return;
    }
    if (std::shared_ptr<WebImageDownloaderDelegate> delegate = m_delegate.lock())
        delegate->imageDownloaderReceiveResponse(*this);
}

void WebImageDownloader::requestDidReceiveData(HTTPRequest& request, const core::Bytes& data) {
    if (!isCurrent(request) || m_redirectPhase == RedirectPhase::InRedirectBody || !m_imageData)
        return;
    std::shared_ptr<WebImageDownloader> self = shared_from_this();
    // The network thread stops a picture past the limit, and may have done so
    // while its pieces still wait for this thread: those are not copied at all.
    if (m_receivedBytes + data.size() > kMaxPictureBytes || passedTheLimit(request)) {
        refuse(tooLargeError());
        return;
    }
    // Each piece waiting for this thread is freed as soon as it is copied here,
    // into pieces of up to 64 KiB (or the bytes of one delivery) made at most
    // once a piece, each filled before the next is made, whatever size the
    // deliveries come in: the picture and the pieces on their way hold the
    // limit and the room left in one piece.
    std::size_t copied = 0;
    if (!m_pieces.empty()) {
        core::Bytes& last = m_pieces.back();
        copied = std::min(data.size(), last.capacity() - last.size());
        last.insert(last.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(copied));
    }
    if (copied < data.size()) {
        const std::size_t rest = data.size() - copied;
        core::Bytes piece;
        piece.reserve(std::max<std::uint64_t>(
            rest, std::min<std::uint64_t>(kPieceBytes, kMaxPictureBytes - m_receivedBytes - copied)));
        piece.insert(piece.end(), data.begin() + static_cast<std::ptrdiff_t>(copied), data.end());
        m_pieces.push_back(std::move(piece));
    }
    m_receivedBytes += data.size();
    // "Content-Length" counts the bytes on the wire: a gzip reply's progress
    // is measured in those, not in the inflated picture's.
    std::uint64_t received = request.isResponseCompressed()
                                 ? std::min<std::uint64_t>(request.totalBytesRead(), m_fileSize)
                                 : m_receivedBytes;
    std::optional<std::string> progress = progressText(received, m_fileSize);
    if (!progress)
        return;
    if (std::shared_ptr<WebImageDownloaderDelegate> delegate = m_delegate.lock())
        delegate->imageDownloaderDidProgressWithImage(*this, *progress);
}

void WebImageDownloader::requestFinished(HTTPRequest& request) {
    if (!isCurrent(request))
        return;
    std::shared_ptr<WebImageDownloader> self = endRun();
    m_connection.reset();
    post(kStopNotification);
    // One buffer for the picture, each piece freed as it joins it.
    if (m_imageData && m_pieces.size() == 1) {
        m_imageData = std::move(m_pieces.front());
    } else if (m_imageData) {
        m_imageData->reserve(m_receivedBytes);
        for (core::Bytes& piece : m_pieces) {
            m_imageData->insert(m_imageData->end(), piece.begin(), piece.end());
            core::Bytes().swap(piece);
        }
    }
    dropPieces();
    std::shared_ptr<WebImageDownloaderDelegate> delegate = m_delegate.lock();
    if (!delegate)
        return;
    // A picture claiming more pixels than may be decoded is refused by its
    // header, before any decoding.
    if (m_imageData) {
        if (auto pixels = ui::Image::pixelSizeOfData(*m_imageData);
            pixels &&
            (pixels->first > ui::Image::kMaxPixelsPerSide || pixels->second > ui::Image::kMaxPixelsPerSide ||
             static_cast<std::int64_t>(pixels->first) * pixels->second > ui::Image::kMaxDownloadedPixels)) {
            delegate->imageDownloaderDidFailWithError(
                *this, pictureError(kPictureTooManyPixelsError,
                                    "The picture of " + std::to_string(pixels->first) + "x" +
                                        std::to_string(pixels->second) + " pixels is larger than 2048x2048"));
            m_imageData.reset();
            return;
        }
    }
    delegate->imageDownloaderDidFinish(*this);
    ui::ImagePtr image =
        m_imageData ? ui::Image::imageWithData(*m_imageData, 1, ui::Image::kMaxDownloadedPixels) : nullptr;
    delegate->imageDownloaderDidFinishWithImage(*this, image);
}

void WebImageDownloader::refuse(const core::Error& error) {
    std::shared_ptr<WebImageDownloader> self = endRun();
    if (m_connection)
        m_connection->clearDelegatesAndCancel();
    m_connection.reset();
    m_imageData.reset();
    dropPieces();
    post(kStopNotification);
    if (std::shared_ptr<WebImageDownloaderDelegate> delegate = m_delegate.lock())
        delegate->imageDownloaderDidFailWithError(*this, error);
}

void WebImageDownloader::requestFailed(HTTPRequest& request) {
    if (!isCurrent(request))
        return;
    std::shared_ptr<WebImageDownloader> self = endRun();
    std::optional<core::Error> error = request.error();
    // The engine stopped a gzip picture at the picture's own limit.
    if (error && error->domain == HTTPRequestError::kDomain &&
        error->code == HTTPRequestError::kResponseTooLarge)
        error = tooLargeError();
    post(kStopNotification);
    if (std::shared_ptr<WebImageDownloaderDelegate> delegate = m_delegate.lock())
        delegate->imageDownloaderDidFailWithError(*this, error);
    m_connection.reset();
    m_imageData.reset();
    dropPieces();
}

void WebImageDownloader::dropPieces() {
    std::vector<core::Bytes>().swap(m_pieces);
    m_receivedBytes = 0;
}

} // namespace lirvo
