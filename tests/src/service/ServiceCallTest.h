#pragma once

#include "ServiceTestSupport.h"

#include <memory>
#include <ostream>
#include <string>

namespace core {
// Values in test failures as their description.
inline void PrintTo(const Value& value, std::ostream* out) {
    *out << value.typeName() << " " << value.description();
}
} // namespace core

namespace lirvo::testing {

// Real services against the booking stand-in: make a service with a delegate
// that records every callback, make one call, wait for its outcome.
class ServiceCallTest : public ServiceTest {
protected:
    template <class Service> std::shared_ptr<Service> make() {
        auto service = std::make_shared<Service>();
        auto delegate = std::make_shared<FullDelegate>(log, service);
        delegates.push_back(delegate);
        service->setDelegate(delegate);
        return service;
    }

    // Runs `call` and waits for the outcome it brings: the line the delegate
    // heard ("finished 0 state 1", "failed 2 error 1"), or "nothing".
    template <class Call> std::string run(Call&& call) {
        std::size_t before = log->size();
        call();
        auto outcome = [&]() -> std::string {
            for (std::size_t i = before; i < log->size(); ++i) {
                if ((*log)[i].rfind("started", 0) != 0)
                    return (*log)[i];
            }
            return {};
        };
        waitFor([&] { return !outcome().empty(); }, 10);
        std::string line = outcome();
        return line.empty() ? "nothing" : line;
    }

    // The last request the stand-in received on `path`.
    booking::LoggedRequest lastRequest(const std::string& path) const {
        auto sent = server.requests(path);
        return sent.empty() ? booking::LoggedRequest{} : sent.back();
    }

    // Puts `json` in place of the stand-in's next reply on `path`.
    void nextReply(const std::string& path, const std::string& json) { server.replaceReply(path, json, 1); }
};

} // namespace lirvo::testing
