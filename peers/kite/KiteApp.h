#pragma once

#include "apps/PeerApp.h"
#include "core/Value.h"
#include "kite/KiteConnectDesk.h"

#include <optional>
#include <string>
#include <vector>

namespace kite {

// The Kite messenger on the phone. On "mkiteapi://share/to_fri?..." it splits
// the query at "&" and each part at its first "=" (nothing unescaped),
// decodes the Base64 fields, reads the large-data archive from its named
// board or, with "generalpastboard=1", from the general board, reads the
// registration board, and records the share. It answers as scripted (the
// base's answers), for example "<callback_name>://response_from_kite?...".
// Which schemes it declares is chosen per test: a full install, an old one
// ("mkite" only), or the newer one with "mkiteopensdkapiV2".
class KiteApp final : public apps::PeerApp {
public:
    static constexpr const char* kBundleIdentifier = "com.kite.messenger";
    static constexpr const char* kLargeDataBoard = "com.heron.mkite.api.apiLargeData";
    static constexpr const char* kRegisterBoard = "com.heron.mkite.api.registerAppPlugin";

    // A share as Kite read it.
    struct Share {
        std::string url;
        core::Value query;   // raw key -> raw value
        core::Value decoded; // Base64 fields as text: title, description, url, file_data, previewimageUrl
        bool fromGeneralBoard{false};
        core::Value largeData;                      // the large-data dictionary (null when none)
        std::vector<std::string> registeredSchemes; // bundle id ":" scheme, per record
    };

    // "mkite", "mkiteapi", "mkiteapiwallet" (no general board).
    KiteApp();

    void useSchemes(std::vector<std::string> schemes) { setURLSchemes(std::move(schemes)); }
    void becomeOld() { setURLSchemes({"mkite"}); }
    void useGeneralBoard() { setURLSchemes({"mkite", "mkiteapi", "mkiteapiwallet", "mkiteopensdkapiV2"}); }
    // Single sign-on for the connect layer ("mkiteOpensdkSSoLogin"), with or
    // without the general board ("mkiteopensdkapiV2").
    void enableSignOn(bool generalBoard);

    // How the user answers the login requests from now on (silence at first).
    void answerLoginsWith(KiteConnectDesk::SignOnAnswer answer) { m_loginAnswer = std::move(answer); }
    const std::vector<KiteConnectDesk::HandOver>& logins() const { return m_logins; }
    // Sends the client an app-to-app request (platform 0 by default); the URL opened.
    std::string sendRequest(const core::Value& request);

    const std::vector<Share>& shares() const { return m_shares; }
    // One line per share field, as the launcher dumps it.
    static std::vector<std::string> describe(const Share& share);

    // Standard Base64, as Kite decodes it; none for bad text.
    static std::optional<std::string> base64Text(const std::string& text);

    // "old", "general", "shares", "sso [general]", "login accept|cancel|silent",
    // "request", then the base's.
    bool command(const std::vector<std::string>& words, std::vector<std::string>* output,
                 std::string* error) override;

protected:
    bool handleURL(const Received& received) override;

private:
    bool handleSignOn(const Received& received);

    std::vector<Share> m_shares;
    std::vector<KiteConnectDesk::HandOver> m_logins;
    KiteConnectDesk::SignOnAnswer m_loginAnswer;
    std::int32_t m_nextSeq{1};
};

} // namespace kite
