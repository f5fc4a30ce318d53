/*
 * Tests the path of event reports from the helpers up to the collector: RC4 and gzip, the network
 * facts, reachability, and the dispatcher that joins events into a JSON array, enciphers it and
 * posts it. The helper and reachability tests run without a fixture and so undo their own
 * overrides and flag providers. The dispatcher tests send through the shared dispatcher, drain it,
 * and then compare callbacks, captured log and what the collector received. A separate Python
 * program deciphers the bodies, so a mistake made alike in both directions of the C++ code would
 * still show.
 */
#include "MHATestSupport.h"

#include "connect/MHADataConfigHolder.h"
#include "connect/MHAHelper.h"
#include "connect/MHAReachability.h"
#include "core/Log.h"
#include "core/NotificationCenter.h"
#include "core/RunLoop.h"
#include "device/DeviceFacts.h"
#include "support/MainLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace lirvo;
using lirvo::testing::MHATestBase;
namespace flags = lirvo::testing::flags;

namespace {

std::string hex(const core::Bytes& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (std::uint8_t byte : bytes) {
        // The high four bits come first, so 0x1f gives "1f", and a leading zero is kept.
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

core::Bytes keyBytes(std::initializer_list<int> bytes) {
    core::Bytes key;
    // Taking ints lets callers write plain numbers; each must lie in 0 to 255, or the cast drops
    // its upper bits.
    for (int byte : bytes)
        key.push_back(static_cast<std::uint8_t>(byte));
    return key;
}

// Deciphers the body in argv[1] with the collector's key, reads the
// big-endian length and inflates the rest; prints the length and J.
constexpr const char* kDecipherProgram = R"(import sys, gzip
key = b"c85d1e07a9f342b6e18d5c0a7f93b2e4"
data = open(sys.argv[1], "rb").read()
s = list(range(256)); j = 0
for i in range(256):
    j = (j + s[i] + key[i % len(key)]) % 256; s[i], s[j] = s[j], s[i]
x = y = 0; out = bytearray()
for b in data:
    x = (x + 1) % 256; y = (y + s[x]) % 256; s[x], s[y] = s[y], s[x]
    out.append(b ^ s[(s[x] + s[y]) % 256])
if len(sys.argv) > 2 and sys.argv[2] == "plain":
    print(out.decode()); sys.exit(0)
length = int.from_bytes(out[:4], "big")
print(length, gzip.decompress(bytes(out[4:])).decode())
)";

// An event whose JSON text is exactly `size` bytes.
std::shared_ptr<MHACustomEvent> eventOfSize(std::size_t size) {
    auto event = std::make_shared<MHACustomEvent>();
    // The length is measured before the filler ID is set. Each 'e' needs no escaping and adds one
    // byte, so size - base of them fill the gap. The size must not be below base, since the
    // unsigned subtraction would wrap to a huge count.
    const std::size_t base = event->toJsonString().size();
    event->setEventID(std::string(size - base, 'e'));
    return event;
}

} // namespace

// The published RC4 test vectors (RFC 6229): keystream bytes 0-15 and 16-31.
TEST(MHAHelperTest, RC4MatchesThePublishedVectors) {
    struct Case {
        core::Bytes key;
        const char* first32;
    } cases[] = {
        {keyBytes({1, 2, 3, 4, 5}), "b2396305f03dc027ccc3524a0a1118a86982944f18fc82d589c403a47a0d0919"},
        {keyBytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}),
         "9ac7cc9a609d1ef7b2932899cde41b975248c4959014126a6e8a84f11d1a9e1c"},
    };
    for (const Case& c : cases) {
        // RC4 XORs the text with its keystream, so enciphering 32 zero bytes leaves the keystream
        // itself, which hex turns into the 64 digits of the table.
        core::Bytes zeros(32, 0);
        MHAHelper::ChiperRC4(zeros,
                             std::string_view(reinterpret_cast<const char*>(c.key.data()), c.key.size()));
        EXPECT_EQ(hex(zeros), c.first32);
    }
    // Every call starts a fresh keystream, so the same call deciphers;
    // an empty buffer stays empty.
    core::Bytes text = core::bytesFromString("[{\"ts\":1}]");
    // Without a key argument the cipher uses its default key.
    MHAHelper::ChiperRC4(text);
    EXPECT_NE(core::stringFromBytes(text), "[{\"ts\":1}]");
    MHAHelper::ChiperRC4(text);
    EXPECT_EQ(core::stringFromBytes(text), "[{\"ts\":1}]");
    core::Bytes empty;
    MHAHelper::ChiperRC4(empty);
    EXPECT_TRUE(empty.empty());
}

TEST(MHAHelperTest, GZipRoundTripsAndRefusesNothingToDo) {
    core::Bytes input;
    // The seed must not be zero, because xorshift would then yield zeros for ever and the input
    // would compress to almost nothing.
    std::uint32_t state = 2463534242u; // xorshift: bytes that do not compress, past one 8 KB step
    for (int i = 0; i < 40000; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        input.push_back(static_cast<std::uint8_t>(state));
    }
    core::Bytes zipped;
    ASSERT_EQ(MHAHelper::GZip(input, &zipped), 0);
    // Output larger than one chunk shows that the compressor's loop ran more than once and joined
    // its pieces.
    EXPECT_GT(zipped.size(), MHAHelper::kGZipChunkBytes);
    // 1f 8b is the signature that opens every gzip stream.
    EXPECT_EQ(zipped[0], 0x1f);
    EXPECT_EQ(zipped[1], 0x8b);
    core::Bytes back;
    ASSERT_EQ(MHAHelper::GUnzip(zipped, &back), 0);
    EXPECT_EQ(back, input);

    // Empty input and a missing output buffer are refused with -1, not treated as an empty
    // success.
    EXPECT_EQ(MHAHelper::GZip({}, &zipped), -1);
    EXPECT_EQ(MHAHelper::GZip(input, nullptr), -1);
    core::Log::Capture log;
    // A single "x" is no gzip stream, and empty input has nothing to inflate; at least one of the
    // two calls must leave the message in the log.
    EXPECT_EQ(MHAHelper::GUnzip(core::bytesFromString("x"), &back), -1);
    EXPECT_EQ(MHAHelper::GUnzip({}, &back), -1);
    EXPECT_TRUE(log.contains("Gunzip failed with status == "));
}

TEST(MHAHelperTest, MacAddressAndWiFiFollowTheInterfaceList) {
    ui::test::resetKit();
    EXPECT_EQ(MHAHelper::getMacAddress(), "02:4C:52:56:4F:01");
    EXPECT_TRUE(MHAHelper::isWiFiAvailable());

    // With the loopback interface alone there is no en0 to look up. The error text comes back in
    // place of the address, so a caller cannot tell failure by an empty string.
    core::Settings::setOverride(device::DeviceFacts::kNetworkInterfacesKey,
                                core::Value::array({core::Value::dictionary(
                                    {{"name", "lo0"}, {"ipv4", true}, {"loopback", true}, {"up", true}})}));
    core::Log::Capture log;
    EXPECT_EQ(MHAHelper::getMacAddress(), "if_nametoindex failure");
    EXPECT_TRUE(log.contains("Error: if_nametoindex failure"));
    EXPECT_FALSE(MHAHelper::isWiFiAvailable());

    // Now en0 exists, so the lookup succeeds and a later step fails, with a text of its own.
    // Having no IPv4 address, the interface does not count as WiFi either.
    core::Settings::setOverride(
        device::DeviceFacts::kNetworkInterfacesKey,
        core::Value::array({core::Value::dictionary({{"name", "en0"}, {"ipv4", false}})}));
    EXPECT_EQ(MHAHelper::getMacAddress(), "sysctl msgBuffer failure");
    EXPECT_FALSE(MHAHelper::isWiFiAvailable());
    // No fixture clears this override, and a leftover interface list would change the results of
    // later tests.
    core::Settings::clearOverrides();
}

TEST(MHAReachabilityTest, RulesStatusAndFlagText) {
    namespace F = net::ReachabilityFlag;
    std::atomic<std::uint32_t> current{0};
    // The provider reads the variable on each query, so the rows below can change the flags
    // without building a new reachability object.
    net::NetworkReachability::setFlagProvider([&](const net::NetworkReachability::Target&) {
        return std::optional<std::uint32_t>(current.load());
    });
    auto reachability = MHAReachability::reachabilityForInternetConnection();
    ASSERT_NE(reachability, nullptr);
    // A required connection does not by itself mean unreachable: together with the transient flag
    // it does, but the last row, on demand and not transient, counts as WiFi. In the flag text
    // each flag has a fixed column, with a dash when unset: 'c' is first and 't' second in the
    // group of seven, while "Dld" fills its last three.
    struct Case {
        std::uint32_t flags;
        bool reachable;
        int status;
        const char* text;
        const char* flagText;
    } cases[] = {
        {0, false, 0, "No Connection", "-- -------"},
        {F::kReachable, true, 2, "WiFi", "-R -------"},
        {F::kReachable | F::kIsWWAN, true, 1, "Cellular", "WR -------"},
        {F::kReachable | F::kConnectionRequired | F::kTransientConnection, false, 0, "No Connection",
         "-R ct-----"},
        {F::kReachable | F::kConnectionRequired | F::kConnectionOnDemand | F::kIsLocalAddress | F::kIsDirect,
         true, 2, "WiFi", "-R c---Dld"},
    };
    for (const Case& c : cases) {
        current = c.flags;
        EXPECT_EQ(reachability->isReachable(), c.reachable) << c.flagText;
        EXPECT_EQ(reachability->currentReachabilityStatus(), c.status) << c.flagText;
        EXPECT_EQ(reachability->currentReachabilityString(), c.text);
        EXPECT_EQ(reachability->currentReachabilityFlags(), c.flagText);
    }
    current = F::kReachable | F::kConnectionRequired | F::kConnectionOnTraffic | F::kInterventionRequired;
    // The flags hold kConnectionOnTraffic and not kConnectionOnDemand, so either kind counts as on
    // demand.
    EXPECT_TRUE(reachability->isConnectionOnDemand());
    EXPECT_TRUE(reachability->isInterventionRequired());
    EXPECT_TRUE(reachability->isConnectionRequired());

    // Off the mobile network: a WWAN path no longer counts.
    current = F::kReachable | F::kIsWWAN;
    // The setting changes the verdict of isReachable, while isReachableViaWWAN goes on reporting
    // the path itself.
    reachability->setReachableOnWWAN(false);
    EXPECT_FALSE(reachability->isReachable());
    EXPECT_TRUE(reachability->isReachableViaWWAN());
    // The provider captured a local variable by reference and must be gone before that variable
    // is.
    net::NetworkReachability::setFlagProvider(nullptr);
}

TEST(MHAReachabilityTest, NotifierCallsTheBlockAndPostsOnTheMainThread) {
    std::atomic<std::uint32_t> current{0};
    net::NetworkReachability::setFlagProvider([&](const net::NetworkReachability::Target&) {
        return std::optional<std::uint32_t>(current.load());
    });
    auto reachability = MHAReachability::reachabilityForInternetConnection();
    std::atomic<int> reachable{0};
    // The counter is atomic because the block, unlike the notification, is not required here to
    // run on the main thread.
    reachability->setReachableBlock([&](MHAReachability&) { ++reachable; });
    std::vector<const void*> senders;
    auto observer = core::NotificationCenter::defaultCenter().addObserver(
        kMHAReachabilityChangedNotification, nullptr, [&](const core::Notification& note) {
            EXPECT_TRUE(core::RunLoop::isMainThread());
            senders.push_back(note.sender);
        });
    ASSERT_TRUE(reachability->startNotifier());
    EXPECT_TRUE(reachability->isNotifying());
    // The new flags must be stored before the change is announced, or the notifier could read the
    // old value, 0.
    current = net::ReachabilityFlag::kReachable;
    net::NetworkReachability::flagsChanged();
    ASSERT_TRUE(support::spinMainUntil([&] { return !senders.empty(); }, 5));
    // The wait was for the notification alone, so this also demands that the block has run by the
    // time the notification arrives.
    EXPECT_EQ(reachable.load(), 1);
    EXPECT_EQ(senders.front(), reachability.get());
    reachability->stopNotifier();
    EXPECT_FALSE(reachability->isNotifying());
    net::NetworkReachability::setFlagProvider(nullptr);
}

class MHADispatcherTest : public MHATestBase {};

// 253 bytes of event make a J of 255: enciphered only. 254 make 256:
// compressed behind the length of J. Python reads both back.
TEST_F(MHADispatcherTest, SmallBodiesAreEncipheredLargeOnesCompressedBehindTheirLength) {
    auto small = eventOfSize(253);
    auto large = eventOfSize(254);
    ASSERT_EQ(small->toJsonString().size(), 253u);
    std::atomic<int> answers{0};
    // A failure adds 100, so the expected sum of 2 can come from two successes alone; one failure
    // would make it 101.
    MHADispatcher::getInstance().sendEvent(small, [&](bool ok) { answers += ok ? 1 : 100; });
    MHADispatcher::getInstance().sendEvent(large, [&](bool ok) { answers += ok ? 1 : 100; });
    drain();
    EXPECT_EQ(answers.load(), 2);
    auto batches = collector.batches();
    ASSERT_EQ(batches.size(), 2u);

    EXPECT_EQ(batches[0].contentEncoding, "rc4");
    // RC4 keeps the length and a small body gets no length prefix: 253 bytes plus two brackets
    // make 255.
    EXPECT_EQ(batches[0].body.size(), 255u);
    EXPECT_EQ(batches[0].json, "[" + small->toJsonString() + "]");
    // The inner quotes close and reopen the single quotes that python() puts around its argument.
    // The script thus receives two arguments, the path and "plain", and prints the text without
    // looking for a length or inflating.
    EXPECT_EQ(python(kDecipherProgram, writeFile("small.bin", batches[0].body) + "' 'plain"),
              batches[0].json);

    EXPECT_EQ(batches[1].contentEncoding, "rc4,gzip");
    const std::string j = "[" + large->toJsonString() + "]";
    ASSERT_EQ(j.size(), 256u);
    // The declared length is that of J before compression, not of the body sent.
    EXPECT_EQ(batches[1].declaredLength, 256u);
    EXPECT_EQ(python(kDecipherProgram, writeFile("large.bin", batches[1].body)), "256 " + j);

    const auto requests = server.requests(MHADispatcher::kPath);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].header("Content-Type"), "json");
    EXPECT_EQ(requests[0].header("Connection"), "keep-alive");
    EXPECT_EQ(requests[1].header("Content-Encoding"), "rc4,gzip");
}

TEST_F(MHADispatcherTest, FailuresCountAsFailedAndEmptyListsSendNothing) {
    std::vector<bool> answers;
    std::mutex lock;
    // The lock guards the vector, since the callback may run on another thread than the test.
    auto record = [&](bool ok) {
        std::lock_guard guard(lock);
        answers.push_back(ok);
    };
    core::Log::Capture log;
    server.replaceReply(MHADispatcher::kPath, "collector down", 500, 1);
    MHADispatcher::getInstance().send({"{\"a\":1}"}, record);
    // Draining after each case settles its answer before the next script is installed, which keeps
    // the answers in a known order.
    drain();
    server.dropConnection(MHADispatcher::kPath); // the engine's silent retry is dropped too
    MHADispatcher::getInstance().send({"{\"a\":2}"}, record);
    drain();
    // The dropped connection would otherwise stay in force for the next send.
    server.clearScripts();
    // An empty body with status 200 is a success; a configuration in the reply is optional.
    server.replaceReply(MHADispatcher::kPath, "", 200, 1);
    MHADispatcher::getInstance().send({"{\"a\":3}"}, record);
    MHADispatcher::getInstance().send({}, record);
    drain();
    // Four sends give three answers: the 500 and the dropped connection report false, the empty
    // 200 reports true, and the empty list never calls its callback.
    EXPECT_EQ(answers, (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(log.contains("Receive invalid response:500"));
    EXPECT_TRUE(log.contains("[ERROR]collector down"));
    EXPECT_TRUE(log.contains("Failed to send request for reason:"));
    EXPECT_EQ(collector.batchCount(), 0u); // scripted answers never reach the collector
}

// A configuration reply is deciphered whatever the case of its "rc4" and
// applied; a reply that is no dictionary is logged and still a success.
TEST_F(MHADispatcherTest, EncipheredRepliesAreDecipheredAndApplied) {
    MHADataConfigHolder::initSingleton(nullptr);
    core::Log::Capture log;
    for (const char* header : {"RC4", "rc4"}) {
        SCOPED_TRACE(header);
        // "RC4" gives version 5 with strategy 2, and "rc4" version 6 with strategy 3. The version
        // rises and the strategy differs between passes, so the second pass cannot succeed on what
        // the first one left behind.
        const int version = header[0] == 'R' ? 5 : 6;
        collector.replyWithConfig(R"({"cfg":{"1":{"c":{"rs":)" + std::to_string(version - 3) + R"(},"v":)" +
                                      std::to_string(version) + R"(,"m":"x"}}})",
                                  header);
        std::atomic<bool> ok{false};
        MHADispatcher::getInstance().send({"{}"}, [&](bool success) { ok = success; });
        drain();
        EXPECT_TRUE(ok.load());
        EXPECT_EQ(MHAConfig::getInstance().reportStrategy(), version - 3);
    }
    // This is valid JSON but an array, so it passes the parser and fails at the dictionary test;
    // "not json" below already fails in the parser and logs a different message.
    collector.replyWithConfig("[1,2]", "rc4");
    // A null callback is accepted; the log is what shows the outcome here.
    MHADispatcher::getInstance().send({"{}"}, nullptr);
    drain();
    EXPECT_TRUE(log.contains("Not NSDictionary for decoded object:"));
    collector.replyWithConfig("not json", "rc4");
    MHADispatcher::getInstance().send({"{}"}, nullptr);
    drain();
    EXPECT_TRUE(log.contains("Decode JSON error :"));
}
