#pragma once

#include "core/OperationQueue.h"
#include "core/RunLoop.h"
#include "foundation/http/BandwidthThrottle.h"
#include "foundation/http/HTTPRequest.h"
#include "foundation/http/HTTPRequestDataDelegate.h"
#include "foundation/http/HTTPRequestDelegate.h"
#include "foundation/http/HTTPRequestRedirectDelegate.h"
#include "foundation/http/SessionStore.h"
#include "net/CookieStorage.h"
#include "support/MainLoop.h"
#include "support/ManualClock.h"
#include "support/TempHome.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace lirvo::testing {

// Records what a request tells its delegate, and whether every message came
// on the main thread.
class RecordingDelegate : public HTTPRequestDelegate {
public:
    void requestStarted(HTTPRequest&) override { record("started"); }
    void requestDidReceiveResponseHeaders(HTTPRequest&, const core::Value& headers) override {
        record("headers");
        lastHeaders = headers;
    }
    void requestFinished(HTTPRequest&) override { record("finished"); }
    void requestFailed(HTTPRequest& request) override {
        record("failed");
        if (auto error = request.error())
            errors.push_back(*error);
    }
    void requestRedirected(HTTPRequest&) override { record("redirected"); }

    int outcomes() const {
        return static_cast<int>(std::count(events.begin(), events.end(), "finished") +
                                std::count(events.begin(), events.end(), "failed"));
    }
    bool has(const std::string& event) const {
        return std::find(events.begin(), events.end(), event) != events.end();
    }

    std::vector<std::string> events;
    std::vector<core::Error> errors;
    core::Value lastHeaders;
    bool allOnMainThread{true};

protected:
    void record(const std::string& event) {
        events.push_back(event);
        if (!core::RunLoop::isMainThread())
            allOnMainThread = false;
    }
};

// A delegate that wants to confirm each redirect.
class ConfirmingDelegate : public RecordingDelegate, public HTTPRequestRedirectDelegate {
public:
    void requestWillRedirectToURL(HTTPRequest&, const core::Url& url) override {
        record("willRedirect");
        redirects.push_back(url.absoluteString());
    }
    std::vector<std::string> redirects;
};

// A delegate that takes the body itself.
class DataDelegate : public RecordingDelegate, public HTTPRequestDataDelegate {
public:
    void requestDidReceiveData(HTTPRequest&, const core::Bytes& data) override {
        record("data");
        received.insert(received.end(), data.begin(), data.end());
    }
    core::Bytes received;
};

// Runs the main loop until the delegate heard an outcome.
inline bool waitForOutcomeOf(const RecordingDelegate& delegate, double seconds = 5) {
    bool ended = support::spinMainUntil([&] { return delegate.outcomes() > 0; }, seconds);
    support::spinMainFor(0.05);
    return ended;
}

// Each test gets a fresh app home and a loopback server; requests made in
// it run against that server.
class RequestTest : public ::testing::Test {
protected:
    // What earlier tests of the process left: credentials, cookies, the throttle.
    void SetUp() override { resetSharedState(); }
    void TearDown() override { resetSharedState(); }
    static void resetSharedState() {
        SessionStore::shared().resetForTesting();
        net::CookieStorage::shared().removeAll();
        BandwidthThrottle::shared().resetForTesting();
    }
    // Runs the main loop until the delegate heard an outcome (and a little
    // longer, so that a second outcome would show).
    bool waitForOutcome(const RecordingDelegate& delegate, double seconds = 5) {
        return waitForOutcomeOf(delegate, seconds);
    }
    std::shared_ptr<HTTPRequest> request(std::string_view path) {
        return HTTPRequest::requestWithURL(server.url(path));
    }

    support::TempHome home;
    support::TestHttpServer server;
};

// Compares long texts without printing them whole.
inline ::testing::AssertionResult sameText(const std::string& actual, const std::string& expected) {
    if (actual == expected)
        return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return ::testing::AssertionFailure()
           << "texts of " << actual.size() << " and " << expected.size() << " bytes differ from byte " << at;
}

inline std::string text(const std::optional<core::Bytes>& bytes) {
    return bytes ? core::stringFromBytes(*bytes) : std::string("<none>");
}

inline std::string text(const std::optional<SharedBytes>& bytes) {
    return bytes ? core::stringFromBytes(*bytes) : std::string("<none>");
}

} // namespace lirvo::testing
