// Text from outside as the transcript prints it: every control character in
// one visible form, whatever it came in.
#include "world/ShownText.h"

#include "core/Hex.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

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
        {"neighbours that are no controls", "\u00a0\u2027\u202f\u2065", "\u00a0\u2027\u202f\u2065",
         "\"\u00a0\u2027\u202f\u2065\""},
        {"bytes that are no UTF-8: a lone CSI, a cut sequence, an overlong form", "\x9b[2J\xe4\xb8\xc0\x80",
         "\\x9b[2J\\xe4\\xb8\\xc0\\x80", "\"\\x9b[2J\\xe4\\xb8\\xc0\\x80\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShownText::escaped(c.text), c.escaped);
        EXPECT_EQ(ShownText::quoted(c.text), c.quoted);
    }
}

// What prints as nothing prints in one visible form too: every format
// character (a board named "finch\u200b_register" printed as finch_register),
// the fillers, and the joiners, so a transcript says each character a text
// holds. Past U+FFFF the form has eight digits.
TEST(ShownTextTest, WhatPrintsAsNothingHasOneVisibleForm) {
    struct Case {
        const char* name;
        std::string text;
        const char* escaped;
    };
    const Case cases[] = {
        {"a zero-width space in a name", "finch\u200b_register", "finch\\u200b_register"},
        {"byte-order mark, soft hyphen, word joiner", "\ufeffa\u00adb\u2060c", "\\ufeffa\\u00adb\\u2060c"},
        {"interlinear annotation, Arabic number sign, Mongolian vowel separator", "\ufff9\ufffb\u0600\u180e",
         "\\ufff9\\ufffb\\u0600\\u180e"},
        {"the joiners, inside an emoji sequence", "\U0001F469\u200d\U0001F4BB\u200c",
         "\U0001F469\\u200d\U0001F4BB\\u200c"},
        {"past U+FFFF: language tag, tag letters, musical format", "\U000E0001\U000E0041\U0001D173\U000110BD",
         "\\U000e0001\\U000e0041\\U0001d173\\U000110bd"},
        {"the fillers", "\u115f\u1160\u3164\uffa0\u2800", "\\u115f\\u1160\\u3164\\uffa0\\u2800"},
        {"their neighbours, which print", "\u115e\u1161\u3165\uffa1\u2801\u0301",
         "\u115e\u1161\u3165\uffa1\u2801\u0301"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShownText::escaped(c.text), c.escaped);
        EXPECT_EQ(ShownText::quoted(c.text), std::string("\"") + c.escaped + "\"");
    }
}

// Every code point prints as the Unicode data of the ICU installed here says:
// a format character (general category Cf), a control or a filler in its
// visible form, any other as it is. The table the launcher carries is made
// from the same data (scripts/make-format-characters); a newer ICU with new
// format characters fails here until it is made again.
TEST(ShownTextTest, EveryFormatCharacterTheUnicodeDataNamesPrintsEscaped) {
    const char32_t fillers[] = {0x115F, 0x1160, 0x2800, 0x3164, 0xFFA0};
    std::size_t format = 0;
    for (UChar32 point = 0x80; point <= 0x10FFFF; ++point) {
        if (point >= 0xD800 && point <= 0xDFFF)
            continue;
        char bytes[4];
        std::size_t length = 0;
        U8_APPEND_UNSAFE(bytes, length, point);
        const std::string text(bytes, length);
        const bool isFormat = u_charType(point) == U_FORMAT_CHAR;
        format += isFormat;
        const bool invisible = isFormat || u_charType(point) == U_CONTROL_CHAR || point == 0x2028 ||
                               point == 0x2029 ||
                               std::find(std::begin(fillers), std::end(fillers), point) != std::end(fillers);
        const std::string visible = point > 0xFFFF
                                        ? "\\U" + core::Hex::digits(static_cast<std::uint32_t>(point), 8)
                                        : "\\u" + core::Hex::digits(static_cast<std::uint32_t>(point), 4);
        if (ShownText::escaped(text) != (invisible ? visible : text))
            ADD_FAILURE() << "U+" << core::Hex::digits(static_cast<std::uint32_t>(point), 4) << " prints as "
                          << ShownText::escaped(text);
    }
    EXPECT_GT(format, 150u);
}

} // namespace
} // namespace lirvo::world
