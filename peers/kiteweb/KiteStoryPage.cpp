/*
 * Answers the story page's path on the plain listener from one shared result word: an empty word
 * gives the page itself, any other a 302 to the client's scheme. The route holds its own reference
 * to that state, so it works even after the KiteStoryPage object is gone.
 */
#include "kiteweb/KiteStoryPage.h"

#include "kiteweb/KiteWebServer.h"

#include <mutex>

namespace kiteweb {

struct KiteStoryPage::State {
    std::mutex lock;
    std::string result{"success"};
};

KiteStoryPage::KiteStoryPage(KiteWebServer& server)
    : m_state(std::make_shared<State>()) {
    std::shared_ptr<State> state = m_state;
    server.addPlain(kPath, [state](const KiteLoggedRequest& request) {
        // Copied under the lock, so a setResult() on another thread cannot change the word between
        // the test and the redirect.
        const std::string result = [&] {
            std::lock_guard guard(state->lock);
            return state->result;
        }();
        KiteWebServer::PlainReply reply;
        reply.contentType = "text/html; charset=utf-8";
        if (result.empty()) {
            reply.body =
                "<html><head><title>分享</title></head><body>" + request.param("title") + "</body></html>";
            return reply;
        }
        reply.status = 302;
        reply.body = "<html><body>moved</body></html>";
        reply.headers.emplace_back("Location", "heron" + request.param("oauth_consumer_key") +
                                                   "://response?act=sendStory&result=" + result);
        return reply;
    });
}

void KiteStoryPage::setResult(std::string result) {
    std::lock_guard guard(m_state->lock);
    m_state->result = std::move(result);
}

} // namespace kiteweb
