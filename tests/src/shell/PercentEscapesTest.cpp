#include "shell/PercentEscapes.h"
#include "support/EscapeSamples.h"

#include <gtest/gtest.h>

#include <string>

namespace lirvo {
namespace {

// What the phone's address escaping keeps and what it escapes: the hotline's
// "tel:" addresses go through it before the phone opens them.
TEST(PercentEscapesTest, EscapeAsciiKeepsPrintableAsciiButTheUnsafeOnes) {
    struct Case {
        std::string text;
        std::string escaped;
    };
    const Case cases[] = {
        {"tel:4008-123-456", "tel:4008-123-456"},
        {"tel: 4008 123", "tel:%204008%20123"},
        {"!#$&'()*+,-./:;=?@[]_~", "!#$&'()*+,-./:;=?@[]_~"},
        {"\"%<>\\^`{|}", "%22%25%3C%3E%5C%5E%60%7B%7C%7D"},
        {"\t\n\x7f", "%09%0A%7F"},
        {"电话", "%E7%94%B5%E8%AF%9D"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(percentEscapes::escapeAscii(c.text), c.escaped) << c.text;
}

TEST(PercentEscapesTest, EscapeAsciiOnTheSharedSamples) {
    support::expectEscapes(
        "percentEscapes::escapeAscii",
        [](const std::string& text) -> std::optional<std::string> {
            return percentEscapes::escapeAscii(text);
        },
        {"~", "[", "]", "#", "'", "@", "%2541", "%25zz", "%E9%94%A6", "a%FFb", "a[b]c#d~e%25f"});
}

} // namespace
} // namespace lirvo
