/*
 * Checks the text KiteApiLog sends to the system log and to KiteApi.log, and how a log file that
 * has grown too large is shortened. The fixture fixes the clock and the time zone, so whole lines
 * can be compared, and it can plant a log of a chosen size before the first call.
 */
#include "KiteShareTestSupport.h"

#include "connect/KiteApiLog.h"
#include "core/DateFormat.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "support/ManualClock.h"

#include <fstream>
#include <sstream>

namespace lirvo::testing {
namespace {

class KiteShareLogTest : public KiteShareTest {
protected:
    void SetUp() override {
        KiteShareTest::SetUp();
        ASSERT_TRUE(core::dates::setTimeZone("Asia/Shanghai"));
    }
    std::string path() const { return core::FileSystem::documentsDirectory() + "/KiteApi.log"; }
    std::string read() const {
        // The tests read without closing the log first, so a line must have reached the file by
        // the time KiteApiLog returns.
        std::ifstream in(path(), std::ios::binary);
        std::stringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // A log of `size` bytes whose last 524,288 start with "TAIL".
    void writeLog(std::size_t size) {
        // The size must be at least 524,288, or the subtraction below wraps round and replace
        // throws.
        std::string text(size, 'x');
        text.replace(size - 524288, 4, "TAIL");
        std::ofstream(path(), std::ios::binary) << text;
    }
    // 2024-01-15 00:00:00 in Shanghai, 16:00 UTC the day before; the quarter second gives the 250
    // in the expected lines.
    support::ManualClock clock{core::Date(1705248000.25)};
};

// A path ending in a slash has no file name, so name and line number are both left out; a name of
// 70 characters is cut to 63. The file gets one header for all three lines and, unlike the system
// log, no space before -KITEAPI-.
TEST_F(KiteShareLogTest, LinesGoToTheSystemLogAndTheFile) {
    core::Log::Capture log;
    KiteApiLog("/src/connect/Sender.cpp", 42, "param error: %s", "title is too long");
    KiteApiLog("no/slash/", 7, "no name");
    KiteApiLog(std::string(70, 'n').c_str(), 3, "long");
    EXPECT_TRUE(
        log.contains("2024-01-15:00:00:00:250 -KITEAPI- Sender.cpp:42 param error: title is too long"))
        << log.text();
    EXPECT_TRUE(log.contains("-KITEAPI- no name"));
    EXPECT_TRUE(log.contains("-KITEAPI- " + std::string(63, 'n') + ":3 long"));
    EXPECT_EQ(read(), "\n\n\n\n\n********** BEGIN LOG ON 2024-01-15 00:00:00 **********\n"
                      "2024-01-15:00:00:00:250-KITEAPI- Sender.cpp:42 param error: title is too long\n"
                      "2024-01-15:00:00:00:250-KITEAPI- no name\n"
                      "2024-01-15:00:00:00:250-KITEAPI- " +
                          std::string(63, 'n') + ":3 long\n");
}

TEST_F(KiteShareLogTest, AnOversizedLogIsCutToItsTail) {
    const std::string header = "\n\n\n\n\n********** BEGIN LOG ON 2024-01-15 00:00:00 **********\n";
    const std::string line = "2024-01-15:00:00:00:250-KITEAPI- a.cpp:1 m\n";
    // One byte over 1,048,576, so only the last 524,288 bytes stay, and the new header and line
    // follow them.
    writeLog(1048577);
    KiteApiLog("a.cpp", 1, "m");
    std::string text = read();
    EXPECT_EQ(text.size(), 524288 + header.size() + line.size());
    EXPECT_EQ(text.substr(0, 4), "TAIL");
    EXPECT_FALSE(core::FileSystem::exists(core::FileSystem::documentsDirectory() + "/KiteApiTemp.log"));

    // Closing makes the next call start the file anew, hence a second header. At exactly 1,048,576
    // bytes nothing is cut.
    KiteApiLogCloseForTesting();
    writeLog(1048576);
    KiteApiLog("a.cpp", 1, "m");
    EXPECT_EQ(read().size(), 1048576 + header.size() + line.size());
}

} // namespace
} // namespace lirvo::testing
