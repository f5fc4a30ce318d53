#pragma once

#include "booking/ReplyRewrite.h"
#include "booking/ReplyScript.h"
#include "launcher/Command.h"

#include <optional>
#include <string>
#include <vector>

namespace lirvo::launcher {

// What a `service ...` line asks of the booking stand-in's reply script, read
// and checked without the stand-in: the script check refuses a bad line
// before the run, the step applies a good one.
//   service                               lists the rules in force
//   service fail PATH STATUS [{}|html] [N]            service fail-after PATH STATUS [{}|html] [N]
//   service drop PATH [N]     service lose PATH [N]     service cut PATH [N]     service cut-after PATH [N]
//   service reply PATH "JSON" [N]         service delay PATH SECONDS [N]
//   service hold PATH                     service release PATH
// The "-after" verbs (and lose) let the service act on the request first.
struct ServiceRuleLine {
    // The longest scripted delay (real seconds): a step waits at most the
    // request limit for its requests.
    static constexpr double kMaxDelaySeconds = 5;

    std::string action;                               // empty: list the rules
    std::string path;                                 // a request path, or "*"
    int status{0};                                    // fail, fail-after
    booking::FailBody body{booking::FailBody::Empty}; // fail, fail-after
    std::string reply;                                // reply; rewrite: the kind's word
    booking::ReplyRewrite::Kind rewrite{booking::ReplyRewrite::Kind::Nulls}; // rewrite
    double seconds{0};                                                       // delay
    int count{-1}; // how many requests; -1: every one

    // The line's rule; nullopt with the reason (naming the line) in `error`.
    static std::optional<ServiceRuleLine> parse(const Command& command, std::string* error);
};

} // namespace lirvo::launcher
