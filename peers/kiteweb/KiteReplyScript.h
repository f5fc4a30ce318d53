#pragma once

#include "serving/ReplyScript.h"

#include <string>

namespace kiteweb {

// What a script rule does to a request on its path.
enum class KiteScriptAction {
    Reply, // answer these bytes with this status instead of the service
    Ret,   // answer {"ret": code, "msg": ...} with status 200
    Drop,  // close the connection without answering
};

struct KiteScriptRule {
    std::string path; // exact request path ("/photo/list_album"), or "*"
    KiteScriptAction action{KiteScriptAction::Reply};
    int status{200};
    std::string body;
    std::string contentType{"application/json; charset=utf-8"};
    int ret{0};
    int remaining{-1}; // requests it still applies to; -1 for all
};

// The test script of a running stand-in (rules in the order they were added,
// paths held: logged at once, answered on release); any thread. Every rule is
// final: the first that applies answers.
using KiteReplyScript = serving::ReplyScript<KiteScriptRule>;

} // namespace kiteweb
