#pragma once

#include "ServiceTestSupport.h"

#include "core/Value.h"
#include "foundation/http/HTTPRequest.h"
#include "service/MyLirvoService.h"
#include "support/TempDir.h"

#include <memory>
#include <string>
#include <vector>

namespace lirvo::testing {

// The services of the user centre, comments, locations and filters against
// the booking stand-in: typed services with a delegate that logs, a helper
// that waits for one call to finish, and a member signed in for real.
class MemberServiceTest : public ServiceTest {
protected:
    // A member of the stand-in's data.
    static constexpr const char* kMobile = "10012345601";
    static constexpr const char* kPassword = "lirvo1234";
    static constexpr const char* kUserId = "5001";

    template <class S> std::shared_ptr<S> make() {
        auto service = std::make_shared<S>();
        auto delegate = std::make_shared<FullDelegate>(log, service);
        delegates.push_back(delegate);
        service->setDelegate(delegate);
        return service;
    }

    // Runs one call and waits for its outcome: true once the delegate heard
    // "finished" (or a failure) for it.
    bool finish(const std::function<void()>& call, double seconds = 5) {
        // A cancelled stream leaves the network thread a moment after its
        // cancel; a GET sent before that would wait out the busy hold.
        EXPECT_TRUE(waitFor([] { return !HTTPRequest::isNetworkInUse(); }));
        const std::size_t before = outcomes();
        call();
        return waitFor([&] { return outcomes() > before; }, seconds);
    }

    std::size_t outcomes() const {
        std::size_t count = 0;
        for (const std::string& line : *log) {
            if (line.rfind("finished", 0) == 0 || line.rfind("failed", 0) == 0 || line.rfind("ended", 0) == 0)
                ++count;
        }
        return count;
    }

    // Logs the member in through the service; {"userid", "key"} for its calls.
    core::Value signIn(const std::string& mobile = kMobile, const std::string& password = kPassword) {
        auto service = make<MyLirvoService>();
        EXPECT_TRUE(finish([&] {
            service->userLogin(core::Value::dictionary({{"mobile", mobile}, {"password", password}}));
        }));
        const core::Value& result = service->loginDictionary()["result"];
        EXPECT_TRUE(result.isDictionary()) << "login of " << mobile << " failed";
        return core::Value::dictionary({{"userid", result["userid"]}, {"key", result["key"]}});
    }

    // The last request the stand-in logged on `path`.
    booking::LoggedRequest lastRequest(const std::string& path) {
        auto sent = server.requests(path);
        EXPECT_FALSE(sent.empty()) << "nothing was sent to " << path;
        return sent.empty() ? booking::LoggedRequest{} : sent.back();
    }

    // The MD5 of `text` as python computes it: a reference written apart from ours.
    static std::string pythonMd5(const std::string& text) {
        std::string hex;
        for (unsigned char c : text) {
            static constexpr char kHex[] = "0123456789abcdef";
            hex += kHex[c >> 4];
            hex += kHex[c & 0x0F];
        }
        std::string out =
            support::runCommand("python3 -c \"import hashlib,sys; "
                                "print(hashlib.md5(bytes.fromhex(sys.argv[1])).hexdigest())\" " +
                                hex);
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
            out.pop_back();
        return out;
    }

    static core::Value dict(std::initializer_list<std::pair<std::string, core::Value>> entries) {
        return core::Value::dictionary(entries);
    }
};

} // namespace lirvo::testing
