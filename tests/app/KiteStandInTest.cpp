#include "world/KiteStandIn.h"

#include "connect/APIBase.h"
#include "connect/KiteHosts.h"
#include "connect/MHADispatcher.h"
#include "core/Settings.h"
#include "net/TlsTrust.h"
#include "support/MainLoop.h"
#include "support/ManualClock.h"
#include "uitest/Environment.h"

#include <gtest/gtest.h>

namespace lirvo::launcher {

using world::KiteStandIn;

namespace {

class Target final : public APIBaseTarget {};

TEST(KiteStandIn, TrustedPointedAtAndDumpedWithSecretsMasked) {
    support::ManualClock clock;
    ui::test::resetKit();
    // An earlier test's stand-in left its root, under the same name as this one's: forgotten, so
    // the check finds this stand-in's.
    net::TlsTrust::resetAnchorsForTesting();
    KiteStandIn kite;
    std::string error;
    ASSERT_TRUE(kite.start(&error)) << error;
    EXPECT_EQ(KiteHosts::openAPIHost(), kite.openApiAddress());

    auto target = std::make_shared<Target>();
    std::vector<std::shared_ptr<APIResponse>> answers;
    auto api = APIBase::initWithTarget(
        target, [&](const std::shared_ptr<APIResponse>& response) { answers.push_back(response); }, "GET");
    HeronParams params;
    api->openUrl(KiteHosts::openAPIBase() + "user/get_user_info", std::string("SECRET-TOKEN"),
                 std::string("OID"), std::string("100392817"), params);
    // The answer arrives through the main loop, so the loop has to be run here, up to a limit,
    // before answers is read.
    ASSERT_TRUE(support::spinMainUntil([&] { return !answers.empty(); }, 10));
    EXPECT_EQ(answers[0]->retCode(), 0) << answers[0]->errorMsg().value_or("") << " / "
                                        << answers[0]->message().value_or(""); // the certificate was trusted

    auto fresh = kite.takeNewRequests();
    ASSERT_EQ(fresh.size(), 1u);
    const std::string line = KiteStandIn::describe(fresh[0]);
    // A find that may match at position 0 alone tests the start of the line; what follows the
    // version is left open.
    EXPECT_EQ(line.rfind("GET /user/get_user_info sdkv=1.8 ", 0), 0u) << line;
    EXPECT_NE(line.find(" access_token=*** openid=OID"), std::string::npos) << line;
    EXPECT_EQ(line.find("SECRET-TOKEN"), std::string::npos);
    // Taking the new requests empties that queue, yet the full log still holds the one request.
    EXPECT_TRUE(kite.takeNewRequests().empty());
    EXPECT_EQ(kite.allRequests().size(), 1u);
    net::TlsTrust::resetAnchorsForTesting();
    core::Settings::clearOverrides();
}

// Analytics batches reach the stand-in's collector and dump as the JSON the
// client built, with the ids that change from run to run replaced.
TEST(KiteStandIn, AnalyticsBatchesDumpDecoded) {
    support::ManualClock clock;
    ui::test::resetKit();
    KiteStandIn kite;
    std::string error;
    ASSERT_TRUE(kite.start(&error)) << error;
    EXPECT_EQ(MHADispatcher::collectorAddress(), kite.plainAddress() + "/kiteconnectutil/sdk");

    // The fields si and ui are the ones expected to be replaced in the dump; the others must come
    // through as written.
    const std::string event =
        R"({"ts":1367370001,"si":2215830437,"ui":"6F9619FF-8B86-D011-B42D-00C04FC964FF","et":1000,"ei":"open"})";
    std::vector<bool> answers;
    MHADispatcher::getInstance().send({event}, [&](bool ok) { answers.push_back(ok); });
    MHADispatcher::getInstance().send({event, event, event}, [&](bool ok) { answers.push_back(ok); });
    // The callbacks write to the local answers, so the queue must be drained before it is read or
    // goes out of scope.
    MHADispatcher::getInstance().waitForQueue();
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));

    // The session id was a bare number, so its mark has no quotes, while the vendor id keeps the
    // quotes of its text.
    const std::string shown =
        R"({"ts":1367370001,"si":<session-id>,"ui":"<vendor-id>","et":1000,"ei":"open"})";
    auto fresh = kite.takeNewRequests();
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(KiteStandIn::describe(fresh[0]), "POST /kiteconnectutil/sdk rc4 [" + shown + "]");
    // The batch of three is marked gzip as well as rc4, the single event rc4 alone, and both dump
    // as plain JSON.
    EXPECT_EQ(KiteStandIn::describe(fresh[1]),
              "POST /kiteconnectutil/sdk rc4,gzip [" + shown + "," + shown + "," + shown + "]");
    net::TlsTrust::resetAnchorsForTesting();
    core::Settings::clearOverrides();
}

} // namespace
} // namespace lirvo::launcher
