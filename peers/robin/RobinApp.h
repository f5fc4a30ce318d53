#pragma once

#include "apps/PeerApp.h"
#include "core/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace robin {

// The microblog app on the phone. On "robinsdk://request?id=<id>&sdkversion=2.2"
// it reads the request's items from its board ("robinsdk_request_" + the
// upper-case MD5 of the id below system 7, the general board from 7 on),
// reads "transferObject", "userInfo" and "app" with the peers' own archive
// codec and logs them, and logs the apps listed on "robinsdk_registed_apps".
//
// It answers as scripted: by default a response of the request's answering
// class with status 0, its items on "robinsdk_response_" + the upper-case MD5
// of the response's id (same board rule), then
// "rb<client key>://response?id=<id>&sdkversion=2.2"; or another status, no
// answer, an answer whose board names another id, or damaged bytes. With
// only the scheme "larkrobin" it is an app too old for the interface.
class RobinApp final : public apps::PeerApp {
public:
    // The setting the client also reads for Robin's bundle identifier.
    static constexpr const char* kBundleIdSetting = "RobinBundleId";
    static constexpr const char* kDefaultBundleId = "com.robin.microblog";
    static constexpr const char* kClientKeySetting = "RobinAppKey";
    static constexpr const char* kDefaultClientKey = "381920457";

    enum class AnswerKind { Status, Hold, MismatchedId, DamagedBytes };

    RobinApp();

    void answerWith(std::int64_t statusCode);
    void hold();
    // Its board's transferObject names another response id than the URL.
    void answerWithMismatchedId();
    // Its transferObject archive is cut short.
    void answerWithDamagedBytes();
    // Only the scheme "larkrobin": too old for this interface.
    void becomeOld();

    // The requests it took (their dictionary form), oldest first.
    const std::vector<core::Value>& requests() const { return m_requests; }
    // Logs the entries on "robinsdk_registed_apps" (icons by their size).
    void logRegistrations();

    // "answer N|hold|old|mismatch|damaged", "registered", then the base's.
    bool command(const std::vector<std::string>& words, std::vector<std::string>* output,
                 std::string* error) override;

protected:
    bool handleURL(const Received& received) override;

private:
    bool answer(const std::string& requestID, const core::Value& request, const core::Value& clientApp);
    AnswerKind m_kind{AnswerKind::Status};
    std::int64_t m_status{0};
    std::vector<core::Value> m_requests;
};

} // namespace robin
