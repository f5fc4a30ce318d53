#pragma once

#include "apps/PeerApp.h"
#include "core/Value.h"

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

    const std::vector<Share>& shares() const { return m_shares; }
    // One line per share field, as the launcher dumps it.
    static std::vector<std::string> describe(const Share& share);

    // Standard Base64, as Kite decodes it; none for bad text.
    static std::optional<std::string> base64Text(const std::string& text);

    // "old", "general", "shares", then the base's.
    bool command(const std::vector<std::string>& words, std::vector<std::string>* output,
                 std::string* error) override;

protected:
    bool handleURL(const Received& received) override;

private:
    std::vector<Share> m_shares;
};

} // namespace kite
