#include "connect/CHXAppidConvert.h"
#include "connect/HXAppidConvert.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lirvo {
namespace {

// A table of the test's own; a row of zeros in the middle ends every search.
class AppidConvertTest : public ::testing::Test {
protected:
    void SetUp() override {
        CHXAppidConvert::setAppIdTable({{0x0A0B0C0D, 100392817}, {0x1234ABCD, 222}, {0, 0}, {0x77, 333}});
    }
    void TearDown() override { CHXAppidConvert::resetForTesting(); }
};

TEST_F(AppidConvertTest, ConvertsEitherForm) {
    struct Case {
        std::optional<std::string> given;
        std::optional<std::string> connection; // nullopt: refused
        std::optional<std::string> mkite;
    };
    const Case cases[] = {
        {"100392817", "100392817", "Kite0A0B0C0D"},     // found
        {"4711", "4711", "Kite00001267"},               // not found: its own value
        {"333", "333", "Kite0000014D"},                 // behind the row of zeros
        {"Kite1234abcd", "222", "Kite1234ABCD"},        // lower-case hex, found
        {"KiteFFFFFFFF", "4294967295", "KiteFFFFFFFF"}, // not found
        {"", "0", "Kite00000000"},                      // the empty text is N = 0
        {"1234567890", std::nullopt, std::nullopt},     // ten digits
        {"Kite123456789", std::nullopt, std::nullopt},  // nine hex digits
        {"kite1234ABCD", std::nullopt, std::nullopt},   // "kite…"
        {"KIte1234ABCD", std::nullopt, std::nullopt},
        {"Kite1234ABCG", std::nullopt, std::nullopt},
        {"12a", std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.value_or("(nil)"));
        HXAppidConvert first;
        ASSERT_TRUE(first.InitWithAppId(std::string("100392817")));
        HXAppidConvert convert;
        EXPECT_EQ(convert.InitWithAppId(c.given), c.connection.has_value());
        // Every object reads the one record; a refusal leaves it empty.
        EXPECT_EQ(first.GetConnectionAppId(), c.connection);
        EXPECT_EQ(first.GetMKiteAppId(), c.mkite);
    }
}

// The bundle's table holds invented rows only.
TEST(AppidConvertResource, TheShippedTableLeavesTheApplicationsIdAsItIs) {
    CHXAppidConvert::resetForTesting(); // the bundle's table, whatever ran before
    EXPECT_GT(CHXAppidConvert::GetAppIdTable().size(), 1u);
    HXAppidConvert convert;
    ASSERT_TRUE(convert.InitWithAppId(std::string("200003")));
    EXPECT_EQ(convert.GetMKiteAppId(), std::optional<std::string>("Kite12345678"));
    ASSERT_TRUE(convert.InitWithAppId(std::string("100392817")));
    EXPECT_EQ(convert.GetMKiteAppId(), std::optional<std::string>("Kite05FBDF71"));
}

} // namespace
} // namespace lirvo
