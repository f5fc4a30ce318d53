// The checks read a reply's amounts with a reader of their own: a fault in the app's reading of an
// amount must show as a screen that differs from the reply, which it could not while the checks read
// with the app's reader.
#include "explorer/StrictAmount.h"
#include "explorer/PriceInvariant.h"
#include "foundation/json/JsonParser.h"
#include "shell/ReadableAmount.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lirvo::launcher {

using explorer::PriceInvariant;
namespace strictAmount = explorer::strictAmount;

namespace {

// A reply's value, from its JSON spelling.
core::Value valueOf(const std::string& json) {
    JsonParser parser;
    const std::optional<core::Value> reply = parser.objectWithString("{\"v\":" + json + "}");
    EXPECT_TRUE(reply) << json;
    return reply ? (*reply)["v"] : core::Value();
}

TEST(StrictAmount, ReadsDigitsWithOnePointAndNothingElse) {
    const struct {
        const char* text;
        std::optional<std::string> amount;
    } cases[] = {
        {"838", "838"},
        {"0838", "838"},
        {"838.00", "838"},
        {"838.50", "838.5"},
        {".5", "0.5"},
        {"12.", "12"},
        {"0", "0"},
        {"", std::nullopt},
        {".", std::nullopt},
        {"-838", std::nullopt},
        {"+838", std::nullopt},
        {" 838", std::nullopt},
        {"8e2", std::nullopt},
        {"1.2.3", std::nullopt},
        {"８３８", std::nullopt},
        {"838元", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(strictAmount::ofText(c.text), c.amount);
    }
    EXPECT_EQ(strictAmount::of(valueOf("838")), "838");
    EXPECT_EQ(strictAmount::of(valueOf("838.5")), "838.5");
    EXPECT_EQ(strictAmount::of(valueOf("-3")), std::nullopt);
    EXPECT_EQ(strictAmount::of(valueOf("true")), std::nullopt);
    EXPECT_EQ(strictAmount::of(valueOf("null")), std::nullopt);
    EXPECT_EQ(strictAmount::wholeOf(valueOf("\"12.9\"")), 12);
    EXPECT_EQ(strictAmount::wholeOf(valueOf("\"99999999999999999999\"")), std::nullopt);
}

// Each row plants a fault in how an app reads an amount (what the faulty reader would print for the
// reply's value). The app's own reader shows what the reply quoted and holds; the planted reading
// breaks the check.
TEST(StrictAmount, AnAmountReadWronglyBreaksTheCheckTheAppsOwnReadingHolds) {
    const struct {
        const char* fault;
        const char* reply; // the value as the reply gives it (JSON)
        const char* shown; // what a reader with the fault prints
    } cases[] = {
        {"decimals cut off", "\"838.50\"", "838"},    {"a sign dropped", "\"-838\"", "838"},
        {"the bonus added in", "\"838\"", "843"},     {"an exponent read as a number", "\"8e2\"", "800"},
        {"a word's digits kept", "\"838元\"", "838"}, {"a second point taken", "\"8.3.8\"", "8.3"},
        {"a number shown as none", "838", ""},        {"a text shown as none", "\"838\"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        const core::Value quoted = valueOf(c.reply);
        EXPECT_TRUE(PriceInvariant::showsQuoted(quoted, readableAmount::of(quoted)))
            << "the app's own reading: \"" << readableAmount::of(quoted) << "\"";
        EXPECT_FALSE(PriceInvariant::showsQuoted(quoted, c.shown));
    }
}

} // namespace
} // namespace lirvo::launcher
