#pragma once

#include "apps/PeerApp.h"
#include "core/Value.h"
#include "kite/KiteConnectDesk.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kitezone {

// The Kite vendor's social-space application on the phone. On
// "mkitezoneopensdkapi://kzapp/<scheme>/<board>/<command>?generalpastboard=N"
// it reads the connect layer's record off that board: a login (command 0)
// is answered as the scripted user says, a story (command 1) with
// "response_data", an archived "APIResponse". It sends app-to-app requests
// (platform 1) and records the responses that arrive at
// "heronapi.kitezone.reqContent://kHeroReqContent/kHeronRespContent?...".
// Which of its schemes it declares is chosen per test.
class KitezoneApp final : public apps::PeerApp {
public:
    static constexpr const char* kBundleIdentifier = "com.kite.kitezone";
    static constexpr const char* kResponseScheme = "heronapi.kitezone.reqContent";

    // Every scheme: "mkitezone", "mkitezoneopensdk", "mkitezoneopensdkapi",
    // "mkitezoneopensdkapiV2", "heronapi.kitezone.reqContent", "newkitezonesdk".
    static std::vector<std::string> allSchemes();

    KitezoneApp();

    void useSchemes(std::vector<std::string> schemes) { setURLSchemes(std::move(schemes)); }

    void answerLoginsWith(kite::KiteConnectDesk::SignOnAnswer answer) { m_loginAnswer = std::move(answer); }
    // The story answer's "APIResponse" fields (retCode, detailRetCode, errorMsg, message).
    void answerStoriesWith(core::Value fields) { m_storyAnswer = std::move(fields); }
    const std::vector<kite::KiteConnectDesk::HandOver>& handOvers() const { return m_handOvers; }
    const std::vector<kite::KiteConnectDesk::Response>& responses() const { return m_responses; }

    // Sends the client a request; the URL opened.
    std::string sendRequest(const core::Value& request);

    // "schemes S1,S2,...", "login accept|cancel|silent", "request", "responses", then the base's.
    bool command(const std::vector<std::string>& words, std::vector<std::string>* output,
                 std::string* error) override;

protected:
    bool handleURL(const Received& received) override;

private:
    std::vector<kite::KiteConnectDesk::HandOver> m_handOvers;
    std::vector<kite::KiteConnectDesk::Response> m_responses;
    kite::KiteConnectDesk::SignOnAnswer m_loginAnswer;
    core::Value m_storyAnswer;
    std::int32_t m_nextSeq{1};
};

} // namespace kitezone
