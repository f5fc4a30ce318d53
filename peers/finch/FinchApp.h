#pragma once

#include "apps/PeerApp.h"
#include "core/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace finch {

// The messenger on the phone. On "finchapp://app/<id>/sendreq/?" it takes the
// "content" item from the general board (system 7 on) or from "finch_data"
// and "finch_file" (before 7), empties it as a reader must, and logs the
// command dictionary for <id>. It answers as scripted: a 2020 with a result
// (and an account), or nothing; the answer is {client's app id: answer} on
// the same board, then "<id>://platformId=finch" is opened.
class FinchApp final : public apps::PeerApp {
public:
    static constexpr const char* kBundleIdentifier = "com.finch.messenger";
    static constexpr const char* kDefaultClientAppId = "fn8a2c6e0b4d9f1357";

    FinchApp();

    // Answer every send request with this result (and account); none holds.
    void answerWith(std::int32_t result, std::optional<std::string> account = std::nullopt);
    void hold() { m_answer.reset(); }
    // Only the "finchapp" scheme: an app from before the interface probe.
    void becomeOld();

    // Sends the client a request: 1010 with an app-extend object, 2000 (asking
    // for content; the client's "sendresp/?" answer is then taken and logged
    // like any command) or 2040.
    bool sendShow(const std::string& extInfo);
    bool sendGet();
    bool sendLaunch();
    // Publishes its interface version on "finch_sdk_infomation" {"version"}.
    bool publishVersion(const std::string& version);
    // Logs the registration entry it finds for an app id on "finch_register"
    // (the icon by its size); false when there is none.
    bool logRegistration(const std::string& appId);

    // The command dictionaries it took, oldest first.
    const std::vector<core::Value>& commands() const { return m_commands; }

    // "answer N [ACCOUNT]", "hold", "show [EXTINFO]", "get", "launch", "old",
    // "version V", "registered [APPID]", then the base's.
    bool command(const std::vector<std::string>& words, std::vector<std::string>* output,
                 std::string* error) override;

protected:
    bool handleURL(const Received& received) override;

private:
    struct Answer {
        std::int32_t result{0};
        std::optional<std::string> account;
    };
    bool before7() const;
    bool writeFor(const std::string& appId, const core::Value& command);
    std::optional<Answer> m_answer{Answer{}};
    std::vector<core::Value> m_commands;
    std::string m_clientAppId{kDefaultClientAppId};
};

} // namespace finch
