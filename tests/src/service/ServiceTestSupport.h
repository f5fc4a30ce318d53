#pragma once

#include "booking/BookingServer.h"
#include "core/Settings.h"
#include "service/Constants.h"
#include "service/ServiceBase.h"
#include "support/MainLoop.h"
#include "support/TempHome.h"
#include "uitest/Alerts.h"
#include "uitest/Environment.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace lirvo::testing {

// A service whose builders are open to the test, and which records every
// reply it parses with the call state in force at that moment.
class ProbeService final : public ServiceBase {
public:
    explicit ProbeService(int handle = kMyLirvoServiceHandle)
        : ServiceBase(handle) {}

    using ServiceBase::addParam;
    using ServiceBase::InitCommonParamsWithAddress;
    using ServiceBase::InitCommonParamsWithURL;
    using ServiceBase::InitCommonParamsWithURL3W;
    using ServiceBase::InitCommonParamsWithURLNew;
    using ServiceBase::markBackgroundPost;
    using ServiceBase::markChangesServiceState;
    using ServiceBase::postaddParam;
    using ServiceBase::postImageaddParam;
    using ServiceBase::PostInitCommonParamsWithURL;
    using ServiceBase::PostUploadImageWithURL;
    using ServiceBase::requestCode;
    using ServiceBase::sendGet;
    using ServiceBase::sendGet2;
    using ServiceBase::sendPost;
    using ServiceBase::setCallState;
    using ServiceBase::setHandleState;

    // A GET of the path with parameters, under the call state given.
    void get(int state, const std::string& path,
             const std::vector<std::pair<std::string, core::Value>>& params = {}) {
        setCallState(state);
        InitCommonParamsWithURL(path);
        for (const auto& [name, value] : params)
            addParam(name, value);
        sendGet();
    }
    void post(int state, const std::string& path,
              const std::vector<std::pair<std::string, core::Value>>& fields = {}) {
        setCallState(state);
        PostInitCommonParamsWithURL(path);
        for (const auto& [name, value] : fields)
            postaddParam(name, value);
        sendPost();
    }

    struct Parsed {
        int state;
        std::string text;
    };
    std::vector<Parsed> parsed;

protected:
    void parseJSON(const std::string& text) override { parsed.push_back({callState(), text}); }
};

// What the delegates heard, in order, as short lines: "started 13",
// "finished 13 state 2", "failed 13", "failed 13 error 2", "failed 13 no error",
// and a change's outcome "ended 13 done state 2" ("refused", "not sent", "unknown").
using EventLog = std::vector<std::string>;

// A call's end as heard, whichever kind of call it was: a read's "finished 13 state 2" and a
// change's outcome "ended 13 done state 2" alike read "answered 13 state 2" (for the cases that look
// at the wire and at what a reply leaves; the outcomes of changes have their own table).
inline std::string answered(const std::string& heard) {
    static const std::regex kHeard("^(?:finished (\\d+)|ended (\\d+) .+) state (\\d+)$");
    std::smatch match;
    if (!std::regex_match(heard, match, kHeard))
        return heard;
    return "answered " + (match[1].matched ? match[1].str() : match[2].str()) + " state " + match[3].str();
}

// The delegate a test set on `service`, as the caller that hears the outcome of a change it makes
// (none when it hears no outcomes).
inline std::weak_ptr<ChangeOutcomeDelegate> heardBy(const ServiceBase& service) {
    return std::dynamic_pointer_cast<ChangeOutcomeDelegate>(service.delegate());
}

// Answers every callback.
class FullDelegate : public ServiceFailedDelegate,
                     public ServiceFailedWithErrorDelegate,
                     public ChangeOutcomeDelegate {
public:
    explicit FullDelegate(std::shared_ptr<EventLog> log, std::weak_ptr<ServiceBase> service = {})
        : m_log(std::move(log))
        , m_service(std::move(service)) {}
    void serviceStarted(int handle) override { m_log->push_back("started " + std::to_string(handle)); }
    void serviceFinished(int handle) override {
        std::string line = "finished " + std::to_string(handle);
        if (auto service = m_service.lock())
            line += " state " + std::to_string(service->callState());
        m_log->push_back(line);
    }
    void serviceFailed(int handle) override { m_log->push_back("failed " + std::to_string(handle)); }
    void serviceFailed(int handle, const std::optional<core::Error>& error) override {
        m_log->push_back("failed " + std::to_string(handle) +
                         (error ? " error " + std::to_string(error->code) : std::string(" no error")));
        lastError = error;
    }
    void serviceChangeEnded(int handle, const ChangeOutcome& outcome) override {
        m_log->push_back("ended " + std::to_string(handle) + " " + ChangeOutcome::word(outcome.kind) +
                         " state " + std::to_string(outcome.call));
        lastOutcome = outcome;
    }

    std::optional<core::Error> lastError;
    std::optional<ChangeOutcome> lastOutcome;

private:
    std::shared_ptr<EventLog> m_log;
    std::weak_ptr<ServiceBase> m_service;
};

// Answers only the failure form with the error.
class ErrorFormDelegate : public ServiceFailedWithErrorDelegate {
public:
    explicit ErrorFormDelegate(std::shared_ptr<EventLog> log)
        : m_log(std::move(log)) {}
    void serviceFinished(int handle) override { m_log->push_back("finished " + std::to_string(handle)); }
    void serviceFailed(int handle, const std::optional<core::Error>& error) override {
        m_log->push_back("failed " + std::to_string(handle) +
                         (error ? " error " + std::to_string(error->code) : std::string(" no error")));
        lastError = error;
    }

    std::optional<core::Error> lastError;

private:
    std::shared_ptr<EventLog> m_log;
};

// Answers neither failure form.
class FinishOnlyDelegate : public ServiceDelegate {
public:
    explicit FinishOnlyDelegate(std::shared_ptr<EventLog> log)
        : m_log(std::move(log)) {}
    void serviceFinished(int handle) override { m_log->push_back("finished " + std::to_string(handle)); }

private:
    std::shared_ptr<EventLog> m_log;
};

// Each test: a fresh app home and phone, the booking stand-in on a free port,
// and every host setting pointing at it.
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::resetKit();
        ASSERT_TRUE(server.start());
        for (const char* key :
             {Constants::kAPIHostKey, Constants::kWWWAPIHostKey, Constants::kOpenGatewayHostKey,
              Constants::kUnionAPIHostKey, Constants::kImageHostKey})
            core::Settings::setOverride(key, core::Value(server.baseAddress()));
    }
    void TearDown() override { core::Settings::clearOverrides(); }

    std::shared_ptr<ProbeService> makeService(int handle = ServiceBase::kMyLirvoServiceHandle) {
        auto service = std::make_shared<ProbeService>(handle);
        auto delegate = std::make_shared<FullDelegate>(log, service);
        delegates.push_back(delegate);
        service->setDelegate(delegate);
        return service;
    }

    bool waitFor(const std::function<bool()>& condition, double seconds = 5) {
        return support::spinMainUntil(condition, seconds);
    }
    // Waits for `count` events, then a little longer so that an extra one would show.
    bool waitForEvents(std::size_t count, double seconds = 5) {
        bool reached = waitFor([&] { return log->size() >= count; }, seconds);
        support::spinMainFor(0.05);
        return reached;
    }

    static std::vector<std::string> alertMessages() {
        std::vector<std::string> messages;
        for (const auto& alert : ui::test::alerts()) {
            EXPECT_EQ(alert.title, "");
            EXPECT_EQ(alert.buttons, std::vector<std::string>{"确定"});
            messages.push_back(alert.message);
        }
        return messages;
    }

    support::TempHome home;
    booking::BookingServer server;
    std::shared_ptr<EventLog> log = std::make_shared<EventLog>();
    std::vector<std::shared_ptr<ServiceDelegate>> delegates;
};

} // namespace lirvo::testing
