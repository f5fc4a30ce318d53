#pragma once

#include "apps/PeerApp.h"
#include "core/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kite {

// What the Kite and Kitezone applications do for the connect layer of an
// application beside them: take its login request (a keyed archive on the
// board its URL names), let the scripted user answer, put the reply in the
// same place and open "<scheme>://kzapp/<word>/<command>?generalpastboard=N";
// send it app-to-app requests (a "HeronApiReq" archive on the general board,
// then its "...://kHeroReqContent/kHeronReqContent?..." URL) and read its
// responses. Archives through the peers' own codec (apps::KeyedArchive).
class KiteConnectDesk final {
public:
    KiteConnectDesk() = delete;

    static constexpr const char* kNamedItemType = "kzappDataType";
    static constexpr const char* kClientMessageScheme = "heron100392817.content";

    // A login or story request as the application read it.
    struct HandOver {
        std::string url;
        std::string clientScheme; // "heron<appid>"
        std::string board;        // the board's name, or the general board's item type
        bool general{false};
        std::uint32_t command{0};
        core::Value record; // the archived dictionary; null when unreadable
    };

    // The scripted user: accept (with the session's fields), cancel, or say nothing.
    struct SignOnAnswer {
        enum class Kind { Accept, Cancel, Silence };
        Kind kind{Kind::Silence};
        std::string openid;
        std::string accessToken;
        std::optional<std::string> expiresIn; // none: the key is left out
        std::string encrytoken;

        static SignOnAnswer accept(std::string openid, std::string token,
                                   std::optional<std::string> expiresIn, std::string encrytoken);
        static SignOnAnswer cancel();
        static SignOnAnswer silence();
    };

    // Reads the hand-over's record off the board the URL names ("path" holds
    // "/<clientScheme>/<board>[/<command>]"); the item stays where it is.
    static HandOver readHandOver(apps::PeerApp& app, const std::string& url, const std::string& path,
                                 std::uint32_t command);
    // Writes `reply` where the hand-over lay and opens the reply URL.
    static bool reply(apps::PeerApp& app, const HandOver& handOver, const core::Value& reply,
                      const std::string& word);
    // The login reply record the answer makes; null for silence.
    static core::Value loginReply(const SignOnAnswer& answer);

    // A request record: an object of the class chain (the first class may be
    // the sender's own subclass of "HeronApiReq") with the seven fields.
    static core::Value request(std::vector<std::string> chain, std::int32_t platform, std::int32_t seq,
                               core::Value messages = core::Value::array(), std::string appId = "100392817",
                               std::string description = "");
    // A text message object ("HeronTextMessageObjV1" unless another chain is given).
    static core::Value textMessage(const std::string& text,
                                   std::vector<std::string> chain = {"HeronTextMessageObjV1",
                                                                     "HeronBaseMessageObj"});
    // Puts the request on the general board under the app's own type (the
    // MD5 of its bundle identifier) and opens the request URL for the
    // client's message scheme. The URL opened (empty when the archive failed).
    static std::string sendRequest(apps::PeerApp& app, const core::Value& request,
                                   const std::string& clientScheme = kClientMessageScheme);
    static std::string requestURL(const apps::PeerApp& app, const std::string& clientScheme);

    // A response taken off the general board for a
    // "...://kHeroReqContent/kHeronRespContent?kPastboardName=..&kPastboardType=.." URL.
    struct Response {
        std::string url;
        std::string type;
        core::Value object; // the "HeronApiResp" object; null when unreadable
        std::int64_t retCode() const { return object.get("nRetCode").intValue(); }
    };
    static std::optional<Response> readResponse(const std::string& url);

    // One line for the log: the record's keys and values in order, the tokens masked.
    static std::string describe(const core::Value& record);
};

} // namespace kite
