// Failing and reporting, progress and bandwidth throttling.

#include "foundation/http/HTTPRequest.h"

#include "core/Clock.h"
#include "foundation/http/BandwidthThrottle.h"
#include "foundation/http/HTTPConnectionPool.h"
#include "foundation/http/HTTPRequestInternals.h"
#include "foundation/http/ProgressDelegate.h"

namespace lirvo {

using namespace httprequest_internal;

// ===================================================================
// Failing and reporting
// ===================================================================

void HTTPRequest::failWithError(const core::Error& error) {
    // Set first, because handleNetworkEvent ignores further stream events once this is true.
    m_complete = true;
    setState(State::Done);
    // An authentication or redirection-limit error does not condemn the connection, so its record
    // and stream stay. The same code number under another domain does not get this exception.
    if (error.domain != HTTPRequestError::kDomain || (error.code != HTTPRequestError::kAuthentication &&
                                                      error.code != HTTPRequestError::kTooMuchRedirection)) {
        // The connection is not used again: its record leaves the pool.
        if (m_connectionInfo)
            HTTPConnectionPool::shared().remove(m_connectionInfo);
        destroyReadStream();
    }
    if (m_connectionCanBeReused && m_connectionInfo) {
        HTTPConnectionPool::shared().setExpires(
            m_connectionInfo, core::Clock::now().addingTimeInterval(persistentConnectionTimeoutSeconds()));
    }
    // The first error stands: a later one, or one after a cancel, gets the clean-up above but is
    // neither stored nor reported.
    if (isCancelled() || hasError())
        return;
    if (std::shared_ptr<CacheDelegate> cache = downloadCache().lock()) {
        // The policy is a set of bits, so the fallback can be combined with others. It is tried
        // before m_error is set, because mayReport() refuses a finish report once there is an
        // error.
        if ((cachePolicy() & CachePolicy::kFallbackToCacheIfLoadFails) &&
            cache->canUseCachedDataForRequest(*this)) {
            useDataFromCache();
            return;
        }
    }
    {
        std::lock_guard guard(m_fieldLock);
        m_error = error;
    }
    // A HEAD request made for another fails on behalf of that main request: both hold the error,
    // but the main one's reporter tells it. The captured pointer keeps the reporting request alive
    // until the main thread runs the block.
    std::shared_ptr<HTTPRequest> reporting = self();
    if (std::shared_ptr<HTTPRequest> main = mainRequest()) {
        std::lock_guard guard(main->m_fieldLock);
        main->m_error = error;
        reporting = main;
    }
    HTTPRequestReporter::onMainThread([reporting] { reporting->m_reporter.reportFailure(*reporting); });
    if (m_inProgress)
        markAsFinished();
}

void HTTPRequest::requestFinished() {
    if (!mayReport())
        return;
    std::shared_ptr<HTTPRequest> request = self();
    HTTPRequestReporter::onMainThread([request] { request->m_reporter.reportFinished(*request); });
}

bool HTTPRequest::mayReport() const {
    // Blocks queued for the main thread ask this again when they run, since an error may have come
    // in the meantime.
    return !hasError() && !m_isHEADRequestForMainRequest;
}

// ===================================================================
// Progress
// ===================================================================

void HTTPRequest::updateProgressIndicators() {
    if (m_isHEADRequestForMainRequest)
        return;
    // Without accurate progress there is a single step, at the end. Updates during the body return
    // here; the first one after m_complete passes and sets m_updatedProgress, which stops the
    // next.
    if (!showAccurateProgress() && (!m_complete || m_updatedProgress))
        return;
    updateUploadProgress();
    updateDownloadProgress();
}

void HTTPRequest::updateDownloadProgress() {
    if (responseHeaders().isNull() || m_needsRedirect)
        return;
    // The length is still unknown. handleStreamComplete fills it in from the bytes read before its
    // own update, so the final step gets through.
    if (m_contentLength == 0 && !m_complete)
        return;
    // Bytes kept from an earlier, resumed download count as read. With 400 of those, a
    // Content-Length of 600 and 300 read so far, this is 700 of 1000; if 650 was reported last,
    // the amount is 50.
    std::uint64_t read = m_totalBytesRead + m_partialDownloadSize;
    std::uint64_t amount = 1;
    if (showAccurateProgress() && m_contentLength != 0)
        amount = read - m_lastBytesRead;
    else
        m_updatedProgress = true;
    if (amount == 0)
        return;
    std::uint64_t total = m_contentLength + m_partialDownloadSize;
    auto signedAmount = static_cast<std::int64_t>(amount);
    std::shared_ptr<HTTPRequest> request = self();
    m_reporter.sendProgress(request, ProgressTarget::Download,
                            [signedAmount](ProgressDelegate& target, HTTPRequest& request) {
                                target.requestDidReceiveBytes(request, signedAmount);
                            });
    // The indicator gets the absolute position, while the delegates above get the increase since
    // the last update.
    m_reporter.updateProgressIndicator(request, ProgressTarget::Download, read, total);
    m_reporter.bytesReceived(amount, total);
    m_lastBytesRead = read;
}

void HTTPRequest::updateUploadProgress() {
    if (isCancelled() || m_totalBytesSent == 0)
        return;
    // The platform's send buffer swallows the first chunk at once: the first
    // count seen is taken as its size and left out of the progress.
    if (m_uploadBufferSize == 0 && m_totalBytesSent != m_postLength) {
        m_uploadBufferSize = m_totalBytesSent.load();
        incrementUploadSizeBy(-static_cast<std::int64_t>(m_uploadBufferSize.load()));
    }
    std::uint64_t amount = 1;
    if (showAccurateProgress()) {
        // The first partial count is held back. Later, with 300 as the last count and 500 sent,
        // the amount is 200.
        if (m_totalBytesSent != m_postLength && m_lastBytesSent == 0)
            return;
        amount = m_totalBytesSent - m_lastBytesSent;
    } else {
        m_updatedProgress = true;
    }
    if (amount == 0)
        return;
    auto signedAmount = static_cast<std::int64_t>(amount);
    std::shared_ptr<HTTPRequest> request = self();
    m_reporter.sendProgress(request, ProgressTarget::Upload,
                            [signedAmount](ProgressDelegate& target, HTTPRequest& request) {
                                target.requestDidSendBytes(request, signedAmount);
                            });
    std::uint64_t buffer = m_uploadBufferSize;
    // Both differences are clamped at zero because they are unsigned. With a buffer of 300 and a
    // body of 1000, 600 sent bytes show as 300 of 700.
    std::uint64_t sent = m_totalBytesSent > buffer ? m_totalBytesSent - buffer : 0;
    std::uint64_t total = m_postLength > buffer ? m_postLength - buffer : 0;
    m_reporter.updateProgressIndicator(request, ProgressTarget::Upload, sent, total);
    m_reporter.bytesSent(amount, m_postLength.load());
}

// The amount may be negative: writeToDownloadFile takes the resumed part off again when the server
// sends the whole file.
void HTTPRequest::incrementDownloadSizeBy(std::int64_t amount) {
    m_reporter.sendProgress(self(), ProgressTarget::Download,
                            [amount](ProgressDelegate& target, HTTPRequest& request) {
                                target.requestIncrementDownloadSizeBy(request, amount);
                            });
    m_reporter.downloadSizeIncremented(amount);
}

void HTTPRequest::incrementUploadSizeBy(std::int64_t amount) {
    m_reporter.sendProgress(self(), ProgressTarget::Upload,
                            [amount](ProgressDelegate& target, HTTPRequest& request) {
                                target.requestIncrementUploadSizeBy(request, amount);
                            });
    m_reporter.uploadSizeIncremented(amount);
}

void HTTPRequest::removeUploadProgressSoFar() {
    // Delegates add up increments, so a negative one takes back what was sent: after 500 bytes
    // they get -500. The request's own counters are not changed here.
    auto amount = -static_cast<std::int64_t>(m_totalBytesSent.load());
    std::shared_ptr<HTTPRequest> request = self();
    m_reporter.sendProgress(request, ProgressTarget::Upload,
                            [amount](ProgressDelegate& target, HTTPRequest& request) {
                                target.requestDidSendBytes(request, amount);
                            });
    m_reporter.updateProgressIndicator(request, ProgressTarget::Upload, 0, m_postLength);
    m_reporter.bytesSent(static_cast<std::uint64_t>(amount), m_postLength.load());
}

// ===================================================================
// Throttling
// ===================================================================

bool HTTPRequest::isBandwidthThrottled() {
    // The throttle is one shared object, so its limit and count span requests rather than
    // belonging to this one.
    return BandwidthThrottle::shared().isBandwidthThrottled();
}

unsigned long HTTPRequest::maxUploadReadLength() {
    return BandwidthThrottle::shared().maxUploadReadLength();
}

void HTTPRequest::incrementBandwidthUsedInLastSecond(unsigned long bytes) {
    BandwidthThrottle::shared().incrementBandwidthUsedInLastSecond(bytes);
}

// Pauses or resumes reading by taking the stream off the run loop or putting it back. A paused
// stream delivers no events, so resuming depends on a further call that no stream event will
// trigger.
void HTTPRequest::performThrottling() {
    if (!m_readStream)
        return;
    BandwidthThrottle& throttle = BandwidthThrottle::shared();
    throttle.measureBandwidthUsage();
    if (throttle.isBandwidthThrottled()) {
        std::optional<core::Date> wakeUp = throttle.wakeUpTime();
        if (!wakeUp)
            return;
        // The schedule is touched when it disagrees with the wake-up time. A scheduled stream with
        // a time two seconds ahead is paused; once that time has passed, the next call schedules
        // it again.
        bool sleeping = *wakeUp > core::Clock::now();
        if (sleeping && m_readStreamIsScheduled)
            unscheduleReadStream();
        else if (!sleeping && !m_readStreamIsScheduled)
            scheduleReadStream();
    } else if (!m_readStreamIsScheduled) {
        // Throttling ended while the stream was paused; without this it would stay silent.
        scheduleReadStream();
    }
}

} // namespace lirvo
