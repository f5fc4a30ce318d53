/*
 * Checks the helpers that supply the upload's header and text forms: device facts, digests,
 * escaping, compression, length limits and JSON. Most cases are small tables with fixed answers;
 * escaping and compression are compared with Python, so that an independent reader confirms them.
 * The header is built from the shared state, settings overrides and the device, which is why the
 * fixture resets the state and pins the time zone and system version before each test.
 */
#include "analytics/USTUtil.h"
#include "analytics/UsageStatsSharedUDID.h"
#include "analytics/UsageStatsState.h"
#include "connect/MHASharedUDID.h"

#include "core/DateFormat.h"
#include "core/Settings.h"
#include "device/PasteboardServer.h"
#include "support/EscapeSamples.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using lirvo::USTUtil;
using Interface = device::DeviceFacts::NetworkInterface;

class USTUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        device::PasteboardServer::resetForTesting();
        lirvo::UsageStatsState::resetSharedForTesting();
        lirvo::UsageStatsSharedUDID::resetForTesting();
        lirvo::MHASharedUDID::resetForTesting();
        core::dates::setTimeZone("Asia/Shanghai");
        // Pinned so that the header's system version does not depend on the machine that runs the
        // tests.
        core::Settings::setOverride(device::DeviceFacts::kSystemVersionKey, core::Value("7.0"));
    }
    void TearDown() override {
        core::Settings::clearOverrides();
        core::dates::resetTimeZone();
        device::PasteboardServer::resetForTesting();
    }
    support::ManualClock clock;
    support::TempHome home;
    support::TempDir scratch;
};

TEST_F(USTUtilTest, HeaderHasExactlyItsKeysAndTheWrapperPairWhenSet) {
    auto state = lirvo::UsageStatsState::shared();
    state->setAppKey("key");
    core::Value header = USTUtil::header();
    // The vectors are compared element by element, so the order of the 19 keys is checked as well
    // as their names. Setting both wrapper values then gives 21.
    EXPECT_EQ(header.keys(),
              (std::vector<std::string>{"appkey", "channel", "sdk_type", "os", "os_version", "sdk_version",
                                        "app_version", "sv", "device_model", "mc", "device_id", "resolution",
                                        "access", "carrier", "country", "timezone", "language",
                                        "package_name", "display_name"}));
    EXPECT_EQ(header["channel"].asString(), "App Store");
    EXPECT_EQ(header["sdk_version"].asString(), "2.2.0.SharedUDID");
    EXPECT_EQ(header["os_version"].asString(), "7.0");
    EXPECT_EQ(header["timezone"].asString(), "8");
    EXPECT_EQ(header["mc"].asString(), "02:4C:52:56:4F:01");
    // Both faces give the one identifier of the device.
    EXPECT_EQ(header["device_id"].asString(), lirvo::MHASharedUDID::value());
    state->setWrapperType("unity");
    state->setWrapperVersion("1.0");
    EXPECT_EQ(USTUtil::header().size(), 21u);
}

TEST_F(USTUtilTest, FactTable) {
    // 19800 seconds are 5.5 hours and give 5; -12600 are -3.5 and give -3. The fraction is cut
    // towards zero, where rounding down would give -4.
    EXPECT_EQ(USTUtil::timezoneStringForOffset(5 * 3600 + 1800), "5");
    EXPECT_EQ(USTUtil::timezoneStringForOffset(-(3 * 3600 + 1800)), "-3");
    core::dates::setTimeZone("Asia/Kolkata");
    EXPECT_EQ(USTUtil::timezoneString(), "5");

    core::Settings::setOverride(device::DeviceFacts::kScreenWidthKey, core::Value(320));
    core::Settings::setOverride(device::DeviceFacts::kScreenHeightKey, core::Value(480));
    core::Settings::setOverride(device::DeviceFacts::kScreenScaleKey, core::Value(2));
    // Height comes first and both sides are scaled: 480 x 2 = 960, 320 x 2 = 640.
    EXPECT_EQ(USTUtil::resolutionString(), "960 x 640");

    const Interface lo{"lo0", true, true, true, {}};
    const Interface wifi{"en0", true, false, true, {}};
    const Interface cell{"pdp_ip0", true, false, true, {}};
    // Same name as the Wi-Fi entry but with the first flag off, so the name by itself does not
    // count as a connection.
    const Interface noAddress{"en0", false, false, true, {}};
    // Wi-Fi wins when the cell interface is present too, and loopback alone counts for nothing. A
    // simulator model or an x86_64 machine gives WiFi even with an empty interface list.
    struct Case {
        std::string model, machine;
        std::vector<Interface> interfaces;
        std::string expected;
    } cases[] = {
        {"iPhone", "iPhone6,1", {lo, wifi, cell}, "WiFi"}, {"iPhone", "iPhone6,1", {lo, cell}, "CellNetwork"},
        {"iPhone", "iPhone6,1", {lo, noAddress}, ""},      {"iPhone", "x86_64", {}, "WiFi"},
        {"iPhone Simulator", "iPhone6,1", {}, "WiFi"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(USTUtil::accessStringFor(c.model, c.machine, c.interfaces), c.expected) << c.machine;

    EXPECT_EQ(USTUtil::md5Value("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(USTUtil::carrierString(), "青鸾移动");
    EXPECT_EQ(USTUtil::usStringDecode(USTUtil::usStringEncode("/System/路径")), "/System/路径");
    EXPECT_EQ(USTUtil::usStringDecode(""), "");
}

TEST_F(USTUtilTest, SessionIdIsTheDigestOfSecondsAndAppKey) {
    lirvo::UsageStatsState::shared()->setAppKey("k1");
    // The digest's input is the clock's seconds followed directly by the key, with no separator.
    EXPECT_EQ(USTUtil::sessionId(), USTUtil::md5Value("1705248000k1"));
}

TEST_F(USTUtilTest, UrlEncodeAgreesWithPython) {
    const std::string text = "a b&c/d?e=f+g!*'\"();:@$,%#[]~-._ 中";
    // The sample goes through a file because its quotes and dollar sign would be changed by the
    // shell. The temporary stream closes at the end of the statement, before Python opens the
    // file.
    std::ofstream(scratch.file("in")) << text;
    // The safe list replaces quote's default, which would leave the slash alone. A blank is
    // expected as %20, not as a plus sign.
    const std::string expected =
        support::runCommand("python3 -c \"import sys,urllib.parse as u; "
                            "sys.stdout.write(u.quote(open(sys.argv[1],encoding='utf-8')"
                            ".read(), safe='-._~'))\" " +
                            scratch.file("in"));
    EXPECT_EQ(USTUtil::urlEncode(text), expected);
}

TEST_F(USTUtilTest, DeflatedDataInflatesInPython) {
    std::string text;
    for (int i = 0; i < 500; ++i)
        text += "record " + std::to_string(i) + ";";
    const auto compressed = USTUtil::deflatedData(core::Bytes(text.begin(), text.end()));
    ASSERT_TRUE(compressed);
    {
        // The inner block closes the stream, so the bytes are all on disk when Python reads them.
        // Python's zlib.decompress expects the zlib wrapper, so a bare deflate stream would fail
        // here.
        std::ofstream out(scratch.file("z"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(compressed->data()),
                  static_cast<std::streamsize>(compressed->size()));
    }
    EXPECT_EQ(
        support::runCommand("python3 -c \"import sys,zlib; sys.stdout.write(zlib.decompress(open(sys.argv[1],"
                            "'rb').read()).decode())\" " +
                            scratch.file("z")),
        text);
    // Even with no data to compress there is a result, and it begins with the given prefix bytes.
    const auto prefixed = USTUtil::deflatedDataPrefixedWith(core::Bytes{1, 2}, 9, core::Bytes{});
    ASSERT_TRUE(prefixed);
    EXPECT_EQ((*prefixed)[0], 1);
    EXPECT_EQ((*prefixed)[1], 2);
}

TEST_F(USTUtilTest, GetStringNeverPassesTheLimitNorCutsACharacter) {
    std::string label;
    for (int i = 0; i < 100; ++i)
        label += "中"; // three bytes each
    // 85 characters take 255 bytes and an 86th would reach 258, so the text ends one byte short of
    // the limit. With a limit of 2, the second character of the mixed sample would need bytes 2 to
    // 4 and is left out whole.
    EXPECT_EQ(USTUtil::getString(label, 256).size(), 255u);
    EXPECT_EQ(USTUtil::getString("abc", 256), "abc");
    EXPECT_EQ(USTUtil::getString("a中", 2), "a");
    EXPECT_EQ(USTUtil::getString("a中", 4), "a中");
}

TEST_F(USTUtilTest, JsonTextBothWays) {
    EXPECT_EQ(USTUtil::JSONFragment(core::Value(3)), "3");
    // Keys stay in the order they were given, b before a; they are not sorted.
    EXPECT_EQ(USTUtil::JSONFragment(core::Value::dictionary({{"b", 1}, {"a", 2}})), "{\"b\":1,\"a\":2}");
    EXPECT_FALSE(USTUtil::JSONValue("{"));
    EXPECT_EQ((*USTUtil::JSONValue("[1]")).size(), 1u);
}

} // namespace

TEST_F(USTUtilTest, UrlEncodeOnTheSharedSamples) {
    // The list holds the expected text for each shared sample. A percent sign is itself escaped to
    // %25, so text that looks encoded already is encoded once more.
    support::expectEscapes(
        "USTUtil::urlEncode",
        [](const std::string& text) -> std::optional<std::string> { return USTUtil::urlEncode(text); },
        {"~", "%5B", "%5D", "%23", "%27", "%40", "%2541", "%25zz", "%E9%94%A6", "a%FFb",
         "a%5Bb%5Dc%23d~e%25f"});
}
