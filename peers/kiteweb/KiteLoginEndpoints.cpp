/*
 * Serves two login pages on the secure listener, with replies that follow a script which can be
 * swapped while the server runs. The constructor registers handlers that share one State with this
 * object, and each request works on its own copy of the script taken under the lock. Choosing
 * Outcome::Failure also asks the server to drop a connection on the authorize path, which the
 * handler itself does not do.
 */
#include "kiteweb/KiteLoginEndpoints.h"

#include "kiteweb/KiteWebServer.h"

#include <nlohmann/json.hpp>

#include <mutex>

namespace kiteweb {

// The endpoints object and both page handlers hold this by shared_ptr, so the handlers can still
// read the script after the endpoints object is gone.
struct KiteLoginEndpoints::State {
    mutable std::mutex lock;
    Script script;
    KiteWebServer* server{nullptr}; // outlives the endpoints' use
};

namespace {

KiteWebServer::PlainReply redirectTo(const std::string& location) {
    KiteWebServer::PlainReply reply;
    reply.status = 302;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = "<html><body>moved</body></html>";
    reply.headers.emplace_back("Location", location);
    return reply;
}

std::string tokenPairs(const KiteLoginEndpoints::Script& script) {
    // The default script gives "access_token=ACCESS0TOKEN&openid=OPENID0001&expires_in=7200"; an
    // expiresIn of 0 is still written, a negative one is left out.
    std::string pairs = "access_token=" + script.accessToken + "&openid=" + script.openId;
    if (script.expiresIn >= 0)
        pairs += "&expires_in=" + std::to_string(script.expiresIn);
    return pairs;
}

} // namespace

KiteLoginEndpoints::KiteLoginEndpoints(KiteWebServer& server)
    : KiteLoginEndpoints(server, Script{}) {}

KiteLoginEndpoints::KiteLoginEndpoints(KiteWebServer& server, Script script)
    : m_state(std::make_shared<State>()) {
    m_state->script = std::move(script);
    m_state->server = &server;
    // The handlers capture this local pointer and not "this", which could dangle once the
    // endpoints object is destroyed.
    std::shared_ptr<State> state = m_state;
    server.addSecurePage(kAuthorizePath, [state](const KiteLoggedRequest& request) {
        // Copying under the lock keeps one reply from mixing two scripts and frees the lock before
        // the reply is built.
        const Script script = [&] {
            std::lock_guard guard(state->lock);
            return state->script;
        }();
        const std::string redirect = request.param("redirect_uri");
        switch (script.outcome) {
        case Outcome::TokenInFragment:
            return redirectTo(redirect + "#" + tokenPairs(script));
        case Outcome::TokenInQuery:
            return redirectTo(redirect + "?" + tokenPairs(script));
        case Outcome::Cancel:
            return redirectTo("heron" + request.param("client_id") + "://cancel");
        case Outcome::Browser:
            // After a failed browser attempt the page stays in the application.
            if (request.param("browser_error") != "1")
                return redirectTo("auth://browser?" + script.browserQuery);
            break;
        // Both cases leave the switch and return the login page below.
        case Outcome::Failure: // the next page after the dropped one
        case Outcome::Page:
            break;
        }
        KiteWebServer::PlainReply page;
        page.contentType = "text/html; charset=utf-8";
        page.body = std::string("<html><head><title>") + kPageTitle +
                    "</title></head><body><p>Kite 号码</p><p>密码</p><a href=\"auth://browser?fall_to_wv=1\">"
                    "浏览器登录</a></body></html>";
        return page;
    });
    server.addSecurePage(kMePath, [state](const KiteLoggedRequest& request) {
        const Script script = [&] {
            std::lock_guard guard(state->lock);
            return state->script;
        }();
        KiteWebServer::PlainReply reply;
        reply.contentType = "application/javascript; charset=utf-8";
        // The scripted text is sent before any check, so it answers requests without a token too.
        if (script.meForm == MeForm::AsGiven) {
            reply.body = script.meReply;
            return reply;
        }
        nlohmann::json answer;
        // Only the presence of the token counts here; its value is not compared with the script's.
        if (!request.has("access_token"))
            answer = {{"error", 100016}, {"error_description", "access token check failed"}};
        else
            answer = {{"client_id", request.param("oauth_consumer_key")}, {"openid", script.openId}};
        // The wrapper goes around the error answer as well, so a client sees the same form in both
        // cases.
        reply.body =
            script.meForm == MeForm::Wrapped ? "callback( " + answer.dump() + " );\n" : answer.dump();
        return reply;
    });
    // A script that starts with Failure needs its drop arranged here, since setScript() is not
    // called for it.
    if (m_state->script.outcome == Outcome::Failure)
        server.dropConnection(kAuthorizePath, 1);
}

void KiteLoginEndpoints::setScript(Script script) {
    // Read before the move below, after which the parameter no longer holds a dependable script.
    const Outcome outcome = script.outcome;
    {
        std::lock_guard guard(m_state->lock);
        m_state->script = std::move(script);
    }
    // The new script is stored before the drop is requested, and the lock is already released, so
    // handlers reading the script do not wait for this call.
    if (outcome == Outcome::Failure)
        m_state->server->dropConnection(kAuthorizePath, 1);
}

KiteLoginEndpoints::Script KiteLoginEndpoints::script() const {
    std::lock_guard guard(m_state->lock);
    return m_state->script;
}

// Changes the outcome alone; the tokens, the browser query and the form of the open id reply stay
// as scripted.
void KiteLoginEndpoints::setOutcome(Outcome outcome) {
    {
        std::lock_guard guard(m_state->lock);
        m_state->script.outcome = outcome;
    }
    if (outcome == Outcome::Failure)
        m_state->server->dropConnection(kAuthorizePath, 1);
}

} // namespace kiteweb
