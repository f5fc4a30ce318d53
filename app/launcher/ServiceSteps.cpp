// The `service` command: the booking stand-in's reply script, for scripts and
// the prompt. A rule fails, drops, loses, cuts, replaces, rewrites or delays the replies of one path
// (or "*", every path) for N requests or all; a held path answers nothing
// until it is released or the run ends. Each step's request lines then say
// what a rule did to each request ([held], [failed 500], ...).
#include "launcher/Launcher.h"
#include "world/ClientAtRest.h"

#include "launcher/ServiceRuleLine.h"

#include "core/OperationQueue.h"
#include "core/Url.h"
#include "foundation/http/HTTPRequest.h"
#include "foundation/image/WebImageManager.h"
#include "net/URLConnection.h"
#include "web/WebView.h"
#include <algorithm>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

namespace lirvo::launcher {

using world::ClientAtRest;

namespace {

std::string secondsText(double seconds) {
    std::ostringstream text;
    text << seconds;
    return text.str();
}

std::string oneLineText(const std::string& value) {
    std::string text;
    for (char c : value)
        text += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
    return text;
}

// One rule as `service` lists it: the command that would make it, and how
// many more requests it applies to.
std::string ruleLine(const booking::ScriptRule& rule) {
    std::string line;
    switch (rule.action) {
    case booking::ScriptAction::Fail: {
        const std::string body = booking::FailAnswer::wordOf(rule.failBody);
        line = std::string(rule.afterActing ? "fail-after " : "fail ") + rule.path + " " +
               std::to_string(rule.failStatus) + (body.empty() ? "" : " " + body);
        break;
    }
    case booking::ScriptAction::Cut:
        line = std::string(rule.afterActing ? "cut-after " : "cut ") + rule.path;
        break;
    case booking::ScriptAction::Drop:
        line = "drop " + rule.path;
        break;
    case booking::ScriptAction::Lose:
        line = "lose " + rule.path;
        break;
    case booking::ScriptAction::Reply:
        line = "reply " + rule.path + " " + oneLineText(rule.reply.body);
        break;
    case booking::ScriptAction::Delay:
        line = "delay " + rule.path + " " + secondsText(rule.delaySeconds);
        break;
    case booking::ScriptAction::Rewrite:
        line = "rewrite " + rule.path + " " + booking::ReplyRewrite::wordOf(rule.rewrite);
        break;
    }
    if (rule.remaining < 0)
        return line + " (every request)";
    return line + " (" + std::to_string(rule.remaining) + (rule.remaining == 1 ? " request" : " requests") +
           " left)";
}

} // namespace

bool Launcher::serviceStep(const Command& command) {
    booking::BookingServer* server = m_service.server();
    if (server == nullptr)
        return fail(kStepFailed, "the reply script stays with the service at " + m_service.baseAddress());
    std::string error;
    const std::optional<ServiceRuleLine> line = ServiceRuleLine::parse(command, &error);
    if (!line)
        return fail(kStepFailed, error);

    std::vector<std::string> notes;
    if (line->action.empty()) {
        const std::vector<booking::ScriptRule> rules = server->scriptRules();
        const std::vector<std::string> held = server->heldPaths();
        notes.push_back(rules.empty() && held.empty() ? "service rules: none" : "service rules:");
        for (const auto& rule : rules)
            notes.push_back("  " + ruleLine(rule));
        for (const auto& path : held)
            notes.push_back("  hold " + path);
        printStep(command.text(), notes);
        return true;
    }

    const std::string& action = line->action;
    const std::string& path = line->path;
    const int count = line->count;
    std::string done;
    if (action == "fail" || action == "fail-after") {
        const bool after = action == "fail-after";
        server->failWith(path, line->status, line->body, after, count);
        const std::string body = line->body == booking::FailBody::Json   ? " and {}"
                                 : line->body == booking::FailBody::Html ? " and an html page"
                                                                         : "";
        done = std::string(after ? "acts, then fails with " : "fails with ") + std::to_string(line->status) +
               body;
    } else if (action == "cut" || action == "cut-after") {
        const bool after = action == "cut-after";
        server->cutReply(path, after, count);
        done = after ? "acts, then answers only the first half of its reply"
                     : "answers the first half of a reply without acting";
    } else if (action == "drop") {
        server->dropConnection(path, count);
        done = "hangs up without an answer";
    } else if (action == "lose") {
        server->loseReply(path, count);
        done = "acts, then hangs up without its answer";
    } else if (action == "reply") {
        server->replaceReply(path, line->reply, count);
        done = "answers " + oneLineText(line->reply);
    } else if (action == "rewrite") {
        server->rewriteReply(path, line->rewrite, count);
        done = "answers its reply rewritten (" + line->reply + ")";
    } else if (action == "delay") {
        server->delayReply(path, line->seconds, count);
        done = "answers " + secondsText(line->seconds) + " s late";
    } else if (action == "hold") {
        server->holdReplies(path);
        notes.push_back("service: " + path + " answers nothing until it is released");
    } else {
        server->releaseReplies(path);
        notes.push_back("service: " + path + " answers again");
    }
    if (!done.empty())
        notes.push_back("service: " + path + " " + done +
                        (count < 0 ? std::string(", every request")
                                   : ", " + std::to_string(count) + (count == 1 ? " request" : " requests")));
    // A release lets the held requests answer within this step.
    const bool settled = m_running ? settle() : true;
    printStep(command.text(), notes);
    return settled;
}

bool Launcher::requestsInFlight() const {
    const core::OperationQueue& queue = HTTPRequest::sharedQueue();
    const booking::BookingServer* server = m_service.server();
    if (server == nullptr || server->heldPaths().empty())
        return queue.operationCount() > 0;
    // A held request keeps its operation running; the step may end once it
    // reached the service and waits there, so count the app's requests by path.
    std::map<std::string, std::size_t> onPath;
    std::size_t running = 0;
    bool waitingForARun = false;
    for (const auto& operation : queue.operations()) {
        // One still waiting for a turn of the queue: it starts once a running one ends.
        if (!operation->isExecuting() && !operation->isFinished()) {
            waitingForARun = true;
            continue;
        }
        ++running;
        auto request = std::dynamic_pointer_cast<HTTPRequest>(operation);
        const std::optional<core::Url> url = request ? request->url() : std::nullopt;
        // A request whose time-out a wait made due is still under way until its own thread
        // ends it, and one that has ended until it leaves the queue: its thread lets go of
        // the stream before it hands its report to the main loop, and only then leaves.
        // The step ends with the failure shown, on every run alike.
        if (!url || request->isTimeOutDue() || request->complete())
            return true;
        ++onPath[url->path()];
    }
    for (const auto& [path, count] : onPath) {
        if (!server->isHeld(path) || count > server->heldRequestsWaiting(path))
            return true;
    }
    // Every running request waits at the service: those behind them start only if the queue has
    // room (pictures held fill it, and the rest wait with them).
    return waitingForARun && ClientAtRest::queueHasRoom(running);
}

std::size_t Launcher::heldOutsideRequestQueue() const {
    const booking::BookingServer* server = m_service.server();
    if (server == nullptr)
        return 0;
    std::size_t waiting = 0;
    for (const std::string& path : server->heldPaths())
        waiting += server->heldRequestsWaiting(path);
    // Those of the app's own requests (calls and pictures) are counted by requestsInFlight.
    for (const auto& operation : HTTPRequest::sharedQueue().operations()) {
        auto request = std::dynamic_pointer_cast<HTTPRequest>(operation);
        const std::optional<core::Url> url = request ? request->url() : std::nullopt;
        if (url && server->isHeld(url->path()) && waiting > 0)
            --waiting;
    }
    return waiting;
}

bool Launcher::picturesLoading() const {
    const WebImageManager& images = WebImageManager::sharedManager();
    if (images.cacheLookupCount() > 0)
        return true;
    // A download is one of the app's requests: while it waits at a held path, requestsInFlight
    // says the queue has nothing else to wait for, and the step may end with the picture loading.
    const booking::BookingServer* server = m_service.server();
    if (images.runningDownloadCount() == 0)
        return false;
    return server == nullptr || server->heldPaths().empty() || requestsInFlight();
}

bool Launcher::loadsInFlight() const {
    // A page or a connection that waits at a held path ends the step as a held call does.
    const std::size_t loads = static_cast<std::size_t>(std::max(0, web::WebView::loadsInFlight())) +
                              static_cast<std::size_t>(std::max(0, net::URLConnection::runningCount()));
    return loads > heldOutsideRequestQueue();
}

void Launcher::releaseHeldReplies() {
    booking::BookingServer* server = m_service.server();
    if (server == nullptr)
        return;
    const std::vector<std::string> held = server->heldPaths();
    for (const std::string& path : held)
        server->releaseReplies(path);
    if (!held.empty() && m_running)
        settle();
}

} // namespace lirvo::launcher
