#pragma once

#include <memory>
#include <string>

namespace kiteweb {

class KiteWebServer;

// The vendor's story page on the static web host (plain listener): it takes
// the story's parameters and, as scripted, redirects to the client's scheme
// "heron<oauth_consumer_key>://response?act=sendStory&result=<word>" with
// the word "success", "cancel", "fail" or the text given as it stands, or
// stays (a page titled "分享"). Handlers run on the server's threads; the
// script is guarded.
class KiteStoryPage final {
public:
    static constexpr const char* kPath = "/open/mobile/sendstory/sdk_sendstory_v1.3.html";

    // Adds the page to the server (which must outlive its use); it answers
    // "success" until told otherwise.
    explicit KiteStoryPage(KiteWebServer& server);

    // "success", "cancel", "fail", any other result text, or "" to stay.
    void setResult(std::string result);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace kiteweb
