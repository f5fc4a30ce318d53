#pragma once

#include <memory>
#include <string>

namespace kiteweb {

class KiteWebServer;

// The vendor's login pages on the open-API host (TLS listener), scripted per
// test:
// - "/oauth2.0/m_authorize": answers as the script says: a redirect to the
//   "redirect_uri" it was given with the token in the fragment
//   ("#access_token=…&openid=…&expires_in=…") or the query ("?…"), a redirect
//   to "heron<client_id>://cancel", a redirect to "auth://browser?<query>" (unless
//   the request says "browser_error"),
//   a dropped connection (the next request only; the page after it), or a
//   login page that stays (title "Kite 登录");
// - "/oauth2.0/m_me": the open id of the token, as JSON or wrapped
//   "callback( … );", or a reply the script gives as it stands.
// Handlers run on the server's threads; the script is guarded.
class KiteLoginEndpoints final {
public:
    static constexpr const char* kAuthorizePath = "/oauth2.0/m_authorize";
    static constexpr const char* kMePath = "/oauth2.0/m_me";
    static constexpr const char* kPageTitle = "Kite 登录";

    enum class Outcome { TokenInFragment, TokenInQuery, Cancel, Browser, Failure, Page };
    enum class MeForm { Plain, Wrapped, AsGiven };

    struct Script {
        Outcome outcome{Outcome::TokenInFragment};
        std::string accessToken{"ACCESS0TOKEN"};
        std::string openId{"OPENID0001"};
        int expiresIn{7200}; // seconds; below 0: no "expires_in"
        std::string browserQuery{"fall_to_wv=1"};
        MeForm meForm{MeForm::Wrapped};
        std::string meReply; // the whole reply for MeForm::AsGiven
    };

    // Adds both pages to the server (which must outlive them); the script
    // starts as given.
    explicit KiteLoginEndpoints(KiteWebServer& server);
    KiteLoginEndpoints(KiteWebServer& server, Script script);

    void setScript(Script script);
    Script script() const;
    void setOutcome(Outcome outcome);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace kiteweb
