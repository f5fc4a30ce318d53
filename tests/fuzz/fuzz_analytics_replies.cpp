// The usage-analytics collector's replies: to the online configuration
// request (report policy, interval, parameters kept in the user defaults)
// and to the update check (an alert offering the new version), on any body.
// The first byte picks which request and what is done with the alert; the
// request engine answers from the input (FuzzReplies.h). No crash, no leak,
// no hang; the configuration request always ends in its notification, and
// what it kept reads back.
#include "analytics/UsageStats.h"
#include "core/NotificationCenter.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzReplies.h"
#include "support/MainLoop.h"
#include "support/TempHome.h"
#include "uitest/Alerts.h"
#include "uitest/Environment.h"

#include <cstdint>

namespace {

using fuzzing::check;
using lirvo::UsageStats;

void closeAlerts(int button) {
    for (int i = 0; i < 16 && ui::test::topAlert(); ++i)
        ui::test::pressAlertButtonAtIndex(button);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static support::TempHome home;
    static const auto cache = [] {
        ui::test::resetKit();
        UsageStats::resetForTesting();
        return fuzzing::ReplyCache::install(home.path() + "/tmp");
    }();
    if (size == 0)
        return 0;
    const std::uint8_t mode = data[0];
    static constexpr int kStatuses[] = {200, 200, 404, 500};
    cache->setReply(kStatuses[(mode >> 2) % 4], (mode & 16) ? "text/html" : "application/json",
                    core::Bytes(data + 1, data + size));

    if (mode & 1) {
        int notified = 0;
        auto observer = core::NotificationCenter::defaultCenter().addObserver(
            UsageStats::kOnlineConfigDidFinishedNotification, nullptr,
            [&](const core::Notification&) { ++notified; });
        UsageStats::updateOnlineConfig();
        check(support::spinMainUntil([&] { return notified == 1 && !UsageStats::busy(); }, 30));
        core::NotificationCenter::defaultCenter().removeObserver(observer);
        (void)UsageStats::getConfigParams();
        (void)UsageStats::getConfigParams("k");
        (void)UsageStats::reportPolicy();
        (void)UsageStats::logSendInterval();
    } else {
        UsageStats::checkUpdate();
        check(support::spinMainUntil([] { return !UsageStats::busy(); }, 30));
        support::spinMainFor(0);
        closeAlerts((mode & 2) ? 1 : 0);
    }
    return 0;
}
