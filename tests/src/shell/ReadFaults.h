#pragma once

#include "booking/BookingServer.h"
#include "booking/ReplyScript.h"
#include "service/Constants.h"
#include "service/ServiceBase.h"
#include "uitest/Alerts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lirvo::testing {

// The ways a read of the service fails, as the screens' tests script them on
// the booking stand-in: each must reach the user as a failure (the service's
// reason, or the screen's failure text), never as "nothing there".
struct ReadFault {
    const char* what;
    // The service's own reason is told (with "确定" alone); otherwise the
    // screen's failure text.
    bool toldByReason;
    booking::ScriptedReply reply; // status 0: the connection is dropped instead
};

inline constexpr const char* kRefusalReason = "该城市暂不支持预订";

// A reply of that status and body (JSON unless said otherwise).
inline booking::ScriptedReply scriptedReply(int status, std::string body,
                                            std::string contentType = "application/json;charset=utf-8") {
    booking::ScriptedReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = std::move(contentType);
    return reply;
}

inline std::vector<ReadFault> readFaults() {
    return {
        {"refused with a reason", true,
         scriptedReply(200, std::string(R"({"isok":0,"msg":")") + kRefusalReason + "\"}")},
        {"refused with a blank reason", false, scriptedReply(200, R"({"isok":0,"msg":"  "})")},
        {"not JSON", false, scriptedReply(200, "Service Temporarily Unavailable", "text/plain")},
        // A body whose end never came: what a reply framed by the connection's close reads as when it
        // closes early.
        {"a reply cut part-way", false,
         scriptedReply(200, R"({"isok":1,"msg":"","result":{"hotels":[{"id":"1001","hotelna)")},
        {"500 {}", false, scriptedReply(500, "{}")},
        {"502 HTML", false,
         scriptedReply(502, "<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html")},
        {"dropped", false, scriptedReply(0, "")},
    };
}

// Puts the fault in place of every reply on `path` until the test clears the
// path's script (a dropped GET may go once more on a new connection).
inline void scriptFault(booking::BookingServer& server, const std::string& path, const ReadFault& fault) {
    if (fault.reply.status == 0)
        server.dropConnection(path);
    else
        server.replaceReply(path, fault.reply);
}

// The one alert on show tells the fault as a read screen must: the service's
// reason with 确定 alone, the hotline's alert for a dropped connection, else
// the screen's `failureText`. True when exactly one alert is on show.
inline bool expectToldOnce(const ReadFault& fault, const std::string& failureText) {
    const std::vector<ui::test::AlertInfo> alerts = ui::test::alerts();
    EXPECT_EQ(alerts.size(), 1u);
    if (alerts.size() != 1)
        return false;
    const ui::test::AlertInfo& alert = alerts[0];
    if (fault.toldByReason) {
        EXPECT_EQ(alert.message, kRefusalReason);
        EXPECT_EQ(alert.buttons, std::vector<std::string>{"确定"}) << "a reason is nothing to try again";
    } else if (fault.reply.status == 0) {
        EXPECT_EQ(alert.message, std::string(ServiceBase::kConnectionFailedMessageStart) +
                                     Constants::bookingHotline() + ServiceBase::kConnectionFailedMessageEnd);
        EXPECT_EQ(alert.buttons, std::vector<std::string>{"确定"});
    } else {
        EXPECT_EQ(alert.message, failureText);
    }
    return true;
}

} // namespace lirvo::testing
