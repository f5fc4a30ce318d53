#pragma once

#include "booking/ReplyRewrite.h"
#include "serving/ReplyScript.h"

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

// What a script rule does to a request on its path.
enum class ScriptAction {
    Reply,   // answer with `reply` instead of the service
    Fail,    // answer with the HTTP status `failStatus` and an empty body
    Drop,    // close the connection without answering
    Lose,    // let the service act on the request, then close without its answer
    Delay,   // wait `delaySeconds`, then go on (to later rules or the service)
    Rewrite, // let the service answer, then send its reply rewritten by `rewrite`
};

struct ScriptRule {
    std::string path; // exact request path, or "*" for every path
    ScriptAction action{ScriptAction::Reply};
    ScriptedReply reply;
    int failStatus{500};
    double delaySeconds{0};
    ReplyRewrite::Kind rewrite{ReplyRewrite::Kind::Nulls};
    int remaining{-1}; // how many requests it still applies to; -1 for all

    // A delay lets later rules (or the service) answer; every other action is final.
    bool isDelay() const { return action == ScriptAction::Delay; }
};

// The test script of a running service (rules in the order they were added,
// paths held until a test releases them); any thread.
using ReplyScript = serving::ReplyScript<ScriptRule>;

} // namespace booking
