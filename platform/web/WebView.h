#pragma once

#include "WebPage.h"
#include "WebViewDelegate.h"

#include "ui/ScrollView.h"
#include "ui/View.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class Timer;
}

namespace net {
class HttpReadStream;
}

namespace web {

// The phone's web view, without an HTML engine: it loads pages over HTTP
// and HTTPS (certificates always validated, redirects followed) on the main
// run loop, keeps what a reader makes of each page (`WebPage`: title,
// visible lines, links) and shows the visible lines as its texts. It runs no
// scripts: `stringByEvaluatingJavaScriptFromString` answers only
// "document.body.scrollHeight;" (from the page's lines, or as a test sets it)
// and "document.title" (the page's title).
//
// Every load, whoever starts it, is asked of the delegate first and goes in
// the load log with the delegate's decision and, later, its outcome. So is
// every redirect hop (navigation type "other"): a refused hop ends the load
// with "WebKitErrorDomain" 102 (frame load interrupted), as on the phone.
// A request that has not answered within kLoadTimeOutSeconds fails as timed
// out ("NSURLErrorDomain" -1001), as a failed load does.
// Only http and https are loaded: an address of another scheme that the
// delegate lets through never goes out and fails as an unsupported URL.
//
// Main thread only. The delegate is held weakly; a view that goes away
// closes its load and calls nobody.
class WebView final : public ui::View {
public:
    static constexpr const char* kScrollHeightScript = "document.body.scrollHeight;";
    static constexpr const char* kTitleScript = "document.title";
    static constexpr double kLineHeight = 24; // points per visible line, for the scroll height
    static constexpr double kPageMargin = 16; // points above and below the lines
    static constexpr int kMaxRedirects = 10;
    static constexpr const char* kErrorDomain = "NSURLErrorDomain";
    static constexpr std::int64_t kCancelledCode = -999;
    static constexpr std::int64_t kTimedOutCode = -1001;
    // A page that has not finished this long after it was asked for (by
    // core::Clock) fails as timed out, so no one waits on it for good.
    static constexpr double kLoadTimeOutSeconds = 30;
    static constexpr std::int64_t kBadURLCode = -1000;
    static constexpr std::int64_t kUnsupportedURLCode = -1002;
    static constexpr std::int64_t kTooManyRedirectsCode = -1007;
    static constexpr const char* kWebKitErrorDomain = "WebKitErrorDomain";
    static constexpr std::int64_t kFrameLoadInterruptedCode = 102;

    enum class Decision { Allowed, Refused };
    enum class Outcome { Loading, Finished, Failed, Stopped, NotLoaded, Redirected };

    struct LogEntry {
        std::string url;
        NavigationType type{NavigationType::Other};
        Decision decision{Decision::Allowed};
        Outcome outcome{Outcome::Loading};
        int statusCode{0};   // the answer's status, when finished or redirected
        std::string failure; // the error, when failed

        // "http://…/x.php link allowed finished 200"
        std::string description() const;
    };

    explicit WebView(const ui::Rect& frame);
    ~WebView() override;

    std::string className() const override { return "UIWebView"; }

    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<WebViewDelegate> delegate() const { return m_delegate.lock(); }

    // ---- loading ----
    // A plain request for the address (navigation type "other").
    void loadRequest(const WebRequest& request);
    // The last requested page again (navigation type "reload").
    void reload();
    // Ends the load in progress; the delegate hears of it as a cancelled load
    // ("NSURLErrorDomain" -999).
    void stopLoading();
    bool isLoading() const { return m_stream != nullptr || m_pendingFailure; }
    // The address of the page shown or being loaded; "" before any load.
    const std::string& requestURL() const { return m_requestURL; }

    // ---- the page ----
    const WebPage& page() const { return m_page; }
    ui::ScrollView& scrollView() { return *m_scrollView; }
    const ui::ScrollView& scrollView() const { return *m_scrollView; }
    // What the page answers to a script: only the scroll height is known; "" for anything else.
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script) const;
    // Every script callers handed to stringByEvaluatingJavaScriptFromString,
    // in order (none of them is run).
    const std::vector<std::string>& evaluatedScripts() const { return m_evaluatedScripts; }
    // A test's own answer to a script, for every page from now on.
    void setScriptAnswer(const std::string& script, const std::string& answer);

    // ---- what happened ----
    const std::vector<LogEntry>& loadLog() const { return m_log; }

    // ---- driver events (a user's finger, the network failing) ----
    // Follows the page's first link whose text is `text`; false when there is none.
    bool tapLinkWithText(const std::string& text);
    // Follows an address as if the page had a link to it.
    void navigateAsLink(const std::string& url);
    // Ends the load in progress with the error, as a network failure would;
    // false when nothing loads.
    bool failLoad(const core::Error& error);

    // Who hears of each request a web view puts on the wire (every hop of a
    // redirect is one) and of its end: a tool that keeps a record of what the
    // app sent enters the pages there beside the app's other requests. `sent`
    // answers the number `ended` is told with (0: nothing to tell); `ended`
    // gets the answer's status, 0 without one. None by default; main thread.
    struct RequestWatcher {
        std::function<std::uint64_t(const std::string& method, const std::string& url)> sent;
        std::function<void(std::uint64_t number, int status)> ended;
    };
    static void setRequestWatcher(RequestWatcher watcher);

    // Loads in progress in the process, for drivers that wait for pages.
    static int loadsInFlight();
    // Their addresses, in the order they started (main thread only).
    static std::vector<std::string> loadingAddresses();

    std::vector<std::string> shownTexts() const override;
    std::vector<std::string> dumpFields() const override;

private:
    void startNavigation(const std::string& url, NavigationType type);
    void fetch(const std::string& url, int redirects);
    void onStreamEvent(unsigned event);
    void finish();
    void redirect(const std::string& next, int status);
    void fail(core::Error error);
    void closeStream();
    double scrollHeight() const;
    std::string scriptAnswer(const std::string& script) const;

    std::weak_ptr<WebViewDelegate> m_delegate;
    std::shared_ptr<ui::ScrollView> m_scrollView;
    std::shared_ptr<net::HttpReadStream> m_stream; // the load in progress; owned
    std::shared_ptr<core::Timer> m_timeOut;        // armed while m_stream loads; invalidated with it
    std::string m_streamURL;                       // its address (after redirects)
    std::uint64_t m_watchedNumber{0};              // its number with the request watcher; 0 when none
    int m_redirects{0};
    std::uint64_t m_navigation{0}; // counts navigations, so a delegate's own load is noticed
    std::string m_body;
    bool m_pendingFailure{false}; // a failure handed to the next loop turn
    std::string m_requestURL;
    WebPage m_page;
    std::map<std::string, std::string> m_scriptAnswers;
    mutable std::vector<std::string> m_evaluatedScripts;
    std::vector<LogEntry> m_log;
};

} // namespace web
