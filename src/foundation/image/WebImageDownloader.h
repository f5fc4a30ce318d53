#pragma once

#include "core/Bytes.h"
#include "core/Error.h"
#include "core/Url.h"
#include "core/Value.h"
#include "foundation/http/HTTPRequestDataDelegate.h"
#include "foundation/http/HTTPRequestDelegate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {

class HTTPRequest;
class WebImageDownloaderDelegate;

// One download of one picture address through the HTTP engine: a GET with a
// 15-second time-out that neither reads nor fills a response cache, and whose
// messages the delegate hears on the main thread.
//
// Only web addresses (http, https) are loaded; any other address fails
// without touching anything. Certificates are always checked.
//
// Lifetime: a running download keeps itself alive until it finishes, fails
// or is cancelled (as the connection it stands for would); the delegate is
// held weakly and is never called after cancel().
class WebImageDownloader final : public HTTPRequestDelegate,
                                 public HTTPRequestDataDelegate,
                                 public std::enable_shared_from_this<WebImageDownloader> {
    struct ConstructorKey {
        explicit ConstructorKey() = default;
    };

public:
    static constexpr double kTimeOutSeconds = 15.0;
    static constexpr const char* kStartNotification = "WebImageDownloadStartNotification";
    static constexpr const char* kStopNotification = "WebImageDownloadStopNotification";
    // No picture is larger: a reply announced or grown past it is refused
    // (bytes, as decoded from any gzip encoding).
    static constexpr std::uint64_t kMaxPictureBytes = 8 * 1024 * 1024;
    // Refusals of a picture for its size, in this domain: the same address
    // gives the same refusal, so the manager does not ask for it again.
    static constexpr const char* kErrorDomain = "WebImageErrorDomain";
    static constexpr std::int64_t kPictureTooLargeError = 1;      // more than kMaxPictureBytes
    static constexpr std::int64_t kPictureTooManyPixelsError = 2; // more pixels than the screens use

    // Makes a downloader and starts it on the main thread, waiting until it
    // has started.
    static std::shared_ptr<WebImageDownloader>
    downloaderWithURL(core::Url url, std::weak_ptr<WebImageDownloaderDelegate> delegate,
                      core::Value userInfo = {}, bool lowPriority = false);
    // Accepted for callers that tune it; the engine's shared queue sets the width.
    static void setMaxConcurrentDownloads(int count);

    WebImageDownloader(ConstructorKey, core::Url url);
    ~WebImageDownloader() override;
    WebImageDownloader(const WebImageDownloader&) = delete;
    WebImageDownloader& operator=(const WebImageDownloader&) = delete;

    // Sends the request (main thread). An address that cannot be loaded is
    // reported as a failure on the next turn of the main loop, so whoever
    // started the download has recorded it by then.
    void start();
    // Stops a running download without telling the delegate.
    void cancel();

    const core::Url& url() const { return m_url; }
    std::weak_ptr<WebImageDownloaderDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<WebImageDownloaderDelegate> delegate) { m_delegate = std::move(delegate); }
    // The running request; nullptr when idle, finished, failed or cancelled.
    const std::shared_ptr<HTTPRequest>& connection() const { return m_connection; }
    // The bytes received so far; none before the start and after a failure.
    const std::optional<core::Bytes>& imageData() const { return m_imageData; }
    const core::Value& userInfo() const { return m_userInfo; }
    void setUserInfo(core::Value userInfo) { m_userInfo = std::move(userInfo); }
    // A low-priority download waits behind the others in the engine's queue.
    bool lowPriority() const { return m_lowPriority; }
    void setLowPriority(bool lowPriority);
    // The response's "Content-Length"; 0 when absent or not a number.
    std::uint64_t mFileSize() const { return m_fileSize; }

    // ---- the request's messages (main thread) ----
    void requestRedirected(HTTPRequest& request) override;
    void requestDidReceiveResponseHeaders(HTTPRequest& request, const core::Value& headers) override;
    void requestDidReceiveData(HTTPRequest& request, const core::Bytes& data) override;
    void requestFinished(HTTPRequest& request) override;
    void requestFailed(HTTPRequest& request) override;

    // A download whose end the main thread has not taken yet: its address,
    // and whether its request holds a place in the request queue (it waits
    // for no other request to end before it goes out).
    struct Unanswered {
        std::string address;
        bool hasPlace{false};
    };
    // The downloads running now. Any thread: a tool driving the app has a
    // picture in before it lets an answer through that could withdraw it.
    static std::vector<Unanswered> unansweredDownloads();

    // The progress text for `received` of `expected` bytes ("%f" of the
    // fraction); none when the size is unknown, since that fraction would be
    // infinite or not a number.
    static std::optional<std::string> progressText(std::uint64_t received, std::uint64_t expected);

private:
    // A redirect's own head and body belong to no picture: the engine
    // reports them before following, and they are passed over.
    enum class RedirectPhase { None, AwaitingRedirectHead, InRedirectBody };

    bool isCurrent(const HTTPRequest& request) const { return m_connection.get() == &request; }
    void failWithoutConnection();
    // Stops the request and reports the picture as refused.
    void refuse(const core::Error& error);
    void dropPieces();
    // A run keeps the downloader alive and in the list of running downloads
    // (with the request that runs for it) until its end; endRun hands back
    // the reference that kept it, for the caller to hold while it finishes.
    void beginRun();
    std::shared_ptr<WebImageDownloader> endRun();

    core::Url m_url;
    std::weak_ptr<WebImageDownloaderDelegate> m_delegate; // not owned: the manager
    std::shared_ptr<HTTPRequest> m_connection;            // owned while running
    std::optional<core::Bytes> m_imageData;               // the whole picture, once it has arrived
    // The pieces while the picture arrives, each as large as it came: grown
    // as one buffer, its doubling would hold two or three times the limit
    // beside the pieces still waiting for this thread.
    std::vector<core::Bytes> m_pieces;
    std::uint64_t m_receivedBytes{0};
    core::Value m_userInfo;
    bool m_lowPriority{false};
    std::uint64_t m_fileSize{0}; // bytes
    RedirectPhase m_redirectPhase{RedirectPhase::None};
    // Keeps the downloader alive while its request runs; taken by endRun.
    std::shared_ptr<WebImageDownloader> m_selfWhileRunning;
};

} // namespace lirvo
