#pragma once

#include "booking/ReplyRewrite.h"
#include "serving/ReplyScript.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace booking {

// A reply a test puts in place of the service's own.
struct ScriptedReply {
    int status{200};
    std::string body;
    std::string contentType{"application/json;charset=utf-8"};
    std::vector<std::pair<std::string, std::string>> headers;
};

// What a failed answer carries in place of the service's reply, as the
// gateways in front of a service send it.
enum class FailBody {
    Empty, // no body at all
    Json,  // "{}": an object that says nothing
    Html,  // the gateway's error page
};

// What a script rule does to a request on its path.
enum class ScriptAction {
    Reply,   // answer with `reply` instead of the service
    Fail,    // answer with the HTTP status `failStatus` and `failBody`
    Drop,    // close the connection without answering
    Lose,    // let the service act on the request, then close without its answer
    Delay,   // wait `delaySeconds`, then go on (to later rules or the service)
    Rewrite, // let the service answer, then send its reply rewritten by `rewrite`
    Cut,     // answer whole, but with only the first half of a reply's body
};

struct ScriptRule {
    std::string path; // exact request path, or "*" for every path
    ScriptAction action{ScriptAction::Reply};
    ScriptedReply reply;
    int failStatus{500};
    FailBody failBody{FailBody::Empty};
    // Fail and Cut: the service acts on the request first (an order made, a
    // guest added), and its own reply is what is cut or replaced. Otherwise
    // the service never sees the request, and a cut halves a sample reply.
    bool afterActing{false};
    double delaySeconds{0};
    ReplyRewrite::Kind rewrite{ReplyRewrite::Kind::Nulls};
    int remaining{-1}; // how many requests it still applies to; -1 for all

    // A delay lets later rules (or the service) answer; every other action is final.
    bool isDelay() const { return action == ScriptAction::Delay; }
    // Whether the service's own endpoint takes the request before the rule answers.
    bool letsServiceAct() const {
        return action == ScriptAction::Lose || action == ScriptAction::Rewrite ||
               ((action == ScriptAction::Fail || action == ScriptAction::Cut) && afterActing);
    }
};

// The body and type of a failure's answer of `status`.
struct FailAnswer {
    std::string body;
    std::string contentType;
    static FailAnswer of(FailBody kind, int status);
    // "" for Empty, "{}" for Json, "html" for Html: the words a script names them by.
    static std::string wordOf(FailBody kind);
    static std::optional<FailBody> named(const std::string& word);
};

// The first half of a reply's bytes, ending on a whole character: what a
// connection cut part-way through the body delivers, sent as a whole reply.
std::string firstHalfOf(const std::string& body);
// The reply a cut halves when the service never saw the request.
inline constexpr const char* kSampleReplyToCut = R"({"isok":1,"msg":"操作成功","result":{"id":"1"}})";

// The test script of a running service (rules in the order they were added,
// paths held until a test releases them); any thread.
using ReplyScript = serving::ReplyScript<ScriptRule>;

} // namespace booking
