/*
 * Checks the table that gives each request a number and finds requests, responses and messages by
 * it. Requests count as the same by content and not by object, and a lookup with an unknown number
 * gives null or nullopt. The table is one shared instance, so the fixture empties it around each
 * test.
 */
#include "KiteRecordTestSupport.h"

#include "connect/HeronApiResp.h"
#include "connect/HeronDataMgr.h"
#include "connect/HeronImageMessageObjV1.h"
#include "connect/HeronReqMgr.h"

namespace lirvo::testing {
namespace {

// The table starts empty for each test.
class HeronReqMgrTest : public ::testing::Test {
protected:
    // Emptying the table also restarts the numbering, which the literal numbers 1, 2 and 3 below
    // rely on.
    void SetUp() override { manager.resetForTesting(); }
    void TearDown() override { manager.resetForTesting(); }
    support::TempDir dir;
    HeronReqMgr& manager = HeronReqMgr::instance();
};

TEST_F(HeronReqMgrTest, TheSameRequestKeepsOneNumber) {
    auto first = kiteRequest(dir, 42, 1, "t");
    auto again = kiteRequest(dir, 42, 1, "i"); // another object, the same request
    auto other = kiteRequest(dir, 42, 0, "t"); // another platform
    ASSERT_TRUE(first && again && other);
    EXPECT_EQ(manager.seqFromReq(nullptr), -1);
    // Asking for the number of an unlisted request adds it. The equal object on the next line
    // therefore gets 1 again, the count stays at 1, and the table keeps the first object.
    EXPECT_EQ(manager.seqFromReq(first), 1);
    EXPECT_EQ(manager.addReq(again), 1);
    EXPECT_EQ(manager.count(), 1u);
    EXPECT_EQ(manager.reqFromSeq(1), first);
    EXPECT_EQ(manager.seqFromReq(other), 2);

    manager.rmSeq(7); // not in the table
    EXPECT_EQ(manager.count(), 2u);
    // Removal goes by equality too: passing the second object removes the entry held for the
    // first.
    manager.rmReq(again);
    EXPECT_EQ(manager.reqFromSeq(1), nullptr);
    // Numbers are never reused.
    EXPECT_EQ(manager.seqFromReq(first), 3);
    EXPECT_EQ(manager.respFromSeq(3)->objReq(), first);
    EXPECT_EQ(manager.respFromSeq(1), nullptr);
}

TEST_F(HeronReqMgrTest, MessagesByType) {
    // Text, image, audio, video, image: five messages, of which two are of type 1, one is of type
    // 2 and none is of type 3.
    auto request = kiteRequest(dir, 5, 1, "tiavi");
    ASSERT_TRUE(request);
    const std::int64_t seq = manager.seqFromReq(request);
    EXPECT_EQ(manager.heronMessageObjFromSeq(seq)->size(), 5u);
    const auto images = manager.heronMessageObjFromMessageType(seq, 1);
    ASSERT_TRUE(images);
    ASSERT_EQ(images->size(), 2u);
    for (const auto& message : *images)
        EXPECT_TRUE(std::dynamic_pointer_cast<HeronImageMessageObjV1>(message));
    EXPECT_EQ(manager.heronMessageObjFromMessageType(seq, 2)->size(), 1u);
    EXPECT_EQ(manager.heronMessageObjFromMessageType(seq, 3), std::nullopt);
    EXPECT_EQ(manager.heronMessageObjFromMessageType(seq + 1, 1), std::nullopt);
    EXPECT_TRUE(manager.isContainMessageType(seq, 2));
    EXPECT_FALSE(manager.isContainMessageType(seq, 3));
    EXPECT_FALSE(manager.isContainMessageType(seq + 1, 1));

    HeronDataMgr::dataCenter().setAppId(std::string("100392817"));
    EXPECT_EQ(HeronDataMgr::dataCenter().appId(), std::optional<std::string>("100392817"));
}

} // namespace
} // namespace lirvo::testing
