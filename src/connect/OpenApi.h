#pragma once

#include "connect/HeronLoginDelegate.h"
#include "connect/HeronSessionDelegate.h"
#include "connect/OpenApiFacade.h"
#include "core/Bytes.h"
#include "core/Date.h"
#include "core/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace device {
class Pasteboard;
}

namespace lirvo {

// The app-to-app login: hands a login request (or a story) to the Kite or
// Kitezone application through a pasteboard and a URL, and reads their reply
// when it comes back as a URL "heron<appid>://kzapp/<word>/<command>". It is
// also the process-wide registry incoming URLs consult: the application's
// scheme, the registered facade and session delegate (both held weakly) and
// the login delegate waiting for a reply (held until the reply, the next
// hand-over or clearParam).
//
// A login reply is taken only while a hand-over is pending: another
// application cannot plant a session by opening a reply URL of its own.
// Class operations only; main thread.
class OpenApi final {
public:
    OpenApi() = delete;

    static constexpr const char* kReplyHost = "kzapp";
    static constexpr const char* kNamedItemType = "kzappDataType";
    static constexpr const char* kGeneralTypePrefix = "com.heron.";
    static constexpr const char* kKiteScheme = "mkiteOpensdkSSoLogin";
    static constexpr const char* kKiteHost = "SSoLogin";
    static constexpr const char* kKitezoneScheme = "mkitezoneopensdkapi";
    static constexpr const char* kMissingNameLog = "SDK错误 拉起KITEZONE登录错误,请重新尝试登录";
    // "expires_in" missing: 30 days.
    static constexpr double kDefaultExpirySeconds = 2592000;
    // "expires_in" 0: a session that never ends (4001-01-01 UTC).
    static constexpr core::Date kDistantFuture = core::Date(64092211200.0);

    enum Command : std::uint32_t { kLogin = 0, kStory = 1 };

    // ---- registry ----
    static bool registerApp(const std::string& appId);
    static void registerApp(const std::string& appId, std::weak_ptr<HeronSessionDelegate> sessionDelegate,
                            std::weak_ptr<OpenApiFacade> facade);
    // Forgets the facade, the session delegate, the waiting login delegate
    // and a pending hand-over.
    static void clearParam();
    // The registered facade while it lives.
    static std::shared_ptr<OpenApiFacade> registeredFacade();
    static const std::string& applicationScheme();
    static const std::string& lastPasteboardName();
    static bool isLoginPending();

    // ---- probes ----
    static int kiteVersion();
    static int kitezoneVersion();
    static bool isKitezoneInstalled();
    static bool isSupportGeneralPastboard();
    static bool isKitezoneSupportGeneralPastboard();
    static bool canParseURL(const std::string& url);
    static std::string getApiVersion() { return "1.1"; }
    static std::string getSupportingMaxApiVersion() { return "10.0"; }
    static std::string getKitezoneInstallUrl() { return ""; }

    // ---- hand-over ----
    // YES when the Kite or Kitezone application was opened with the login
    // request; the delegate then waits for the reply.
    static bool authorizeWithPermission(const std::vector<std::string>& permissions,
                                        std::shared_ptr<HeronLoginDelegate> delegate, bool firstCall);
    // The pasteboard name argument is not used: each stores the record itself.
    static bool openKiteWithCommand(std::uint32_t command, const std::string& pasteBoardName,
                                    const core::Value& data);
    static bool openKitezoneWithCommand(std::uint32_t command, const std::string& pasteBoardName,
                                        const core::Value& data);
    static bool shareWithKitezoneWithData(const core::Value& data);

    // ---- transports ----
    // The archived record on the given pasteboard (a new uniquely named one
    // when none) under "kzappDataType"; its name becomes the last pasteboard
    // name and is answered. None when the record cannot be archived.
    static std::optional<std::string> saveDictionary(const core::Value& dictionary,
                                                     std::shared_ptr<device::Pasteboard> board = nullptr);
    // The archived record on the general pasteboard under "com.heron." + scheme.
    static std::optional<std::string> saveDictionaryByGeneralPastboard(const core::Value& dictionary);
    // The record read back (and its item emptied); null when there is none.
    static core::Value getDictionaryFromPasteBoard(const std::string& name);
    static core::Value getDictionaryFromGeneralPasteBoard(const std::string& type);
    static core::Value dictionaryByParseUrlFromSeparator(const std::string& text,
                                                         const std::string& separator);

    // ---- incoming URLs ----
    static bool handleOpenURL(const std::string& url);
    static bool canHandleOpenURL(const std::string& url);
    static bool processMessage(const std::string& url);

    // A fresh process (tests).
    static void resetForTesting();

private:
    // A login reply read off the board: the session and the waiting delegate.
    static bool takeLoginReply(const core::Value& record);
};

} // namespace lirvo
