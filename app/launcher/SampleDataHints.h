#pragma once

#include "booking/LoggedRequest.h"
#include "launcher/Command.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lirvo::launcher {

// What a failed step owes to the booking stand-in's sample data, told after
// its failure: a login the service refused earlier in the run (one of the
// stand-in's members, most likely, which a service with other data does not
// have), a text of the sample data the step taps or looks for, and behind an
// alert that an order does not exist the sample data's orders the run sent. Against
// another service those are the likely cause, and starting it again is not. Beside them, what
// an earlier run against the same service leaves (a guest already there, a room booked out), which
// starting the service again mends.
class SampleDataHints final {
public:
    // The stand-in's sample data is read at the first failure that asks (SampleData::standIn()),
    // never by a run that does not fail.
    SampleDataHints() = default;

    // A step ended: the requests it sent, whether a member is signed in now and the alert on show
    // ("" for none). A login it sent that left nobody signed in is kept as refused; one that signed
    // someone in forgets an earlier refusal.
    void stepEnded(int step, const std::vector<booking::LoggedRequest>& requests, bool signedIn,
                   const std::string& alert);
    // The lines a failure of `command` adds; none when it owes nothing to a refused login or, in a
    // run against another service than the stand-in of this process (`otherService`), to the
    // sample data. (The stand-in of this process holds the sample data.)
    std::vector<std::string> linesFor(const Command& command, bool otherService) const;
    // Whether the last login the run sent was refused (nobody signed in since).
    bool loginRefused() const { return m_refused.has_value(); }
    // What an earlier run against the same service leaves that the failure of `command` (saying
    // `failure`) meets, with where it showed: a refusal the run met (该常用入住人已存在: "a guest already
    // there, as the alert of step 43 says: 提示 / 该常用入住人已存在"; a room booked out), or the failed step
    // itself (a plan row without its book button: a room booked out; a hotel's photo count: photos
    // uploaded; a stay to review gone: a review written). Empty for any other failure.
    std::string leftByAnEarlierRun(const Command& command, const std::string& failure, int step) const;
    // The kind of change (one of kServiceKinds: "the guest ") that leaves what leftByAnEarlierRun
    // told (a guest already there).
    static std::string changeKindOf(const std::string& left);

private:
    struct RefusedLogin {
        std::string mobile;
        int step{0};
        std::string alert;
    };

    std::optional<RefusedLogin> m_refused;
    // The orders the run's requests named (their `orderid`), each with the step that first sent it,
    // in the order sent; and the alert on show after the last step.
    std::vector<std::pair<std::string, int>> m_ordersSent;
    std::string m_alert;
    // The last refusal the run met that an earlier run causes: what it shows the earlier run left,
    // and where ("a guest already there, as the alert of step 43 says: 提示 / 该常用入住人已存在").
    std::string m_leftBehind;
};

} // namespace lirvo::launcher
