// Text from outside as the transcript prints it: every control character in
// one visible form, whatever it came in.
#include "world/ShownText.h"

#include <gtest/gtest.h>

#include <string>

namespace lirvo::world {
namespace {

TEST(ShownTextTest, EveryControlCharacterHasOneVisibleForm) {
    struct Case {
        const char* name;
        std::string text;
        const char* escaped;
        const char* quoted;
    };
    const Case cases[] = {
        {"plain", "Lirvo 青禾", "Lirvo 青禾", "\"Lirvo 青禾\""},
        {"quote and backslash, escaped only in quotes", "a\"b\\c", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line end, return, tab", "\n\r\t", "\\n\\r\\t", "\"\\n\\r\\t\""},
        {"NUL, ESC, DEL", std::string("\0\x1b\x7f", 3), "\\x00\\x1b\\x7f", "\"\\x00\\x1b\\x7f\""},
        {"the first and last C1", "\u0080\u009f", "\\u0080\\u009f", "\"\\u0080\\u009f\""},
        {"separators and bidirectional controls", "\u2028\u2029\u200e\u202d\u2067\u061c",
         "\\u2028\\u2029\\u200e\\u202d\\u2067\\u061c", "\"\\u2028\\u2029\\u200e\\u202d\\u2067\\u061c\""},
        {"neighbours that are no controls", "\u00a0\u2027\u202f\u2065\u206a",
         "\u00a0\u2027\u202f\u2065\u206a", "\"\u00a0\u2027\u202f\u2065\u206a\""},
        {"bytes that are no UTF-8: a lone CSI, a cut sequence, an overlong form", "\x9b[2J\xe4\xb8\xc0\x80",
         "\\x9b[2J\\xe4\\xb8\\xc0\\x80", "\"\\x9b[2J\\xe4\\xb8\\xc0\\x80\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShownText::escaped(c.text), c.escaped);
        EXPECT_EQ(ShownText::quoted(c.text), c.quoted);
    }
}

} // namespace
} // namespace lirvo::world
