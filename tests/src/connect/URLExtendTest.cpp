/*
 * Checks, mostly through tables of input and expected output, how query strings are split into
 * dictionaries and how text is trimmed and percent-escaped. The broken inputs matter most: a part
 * that cannot be decoded is kept as written instead of being lost.
 */
#include "connect/URLExtend.h"
#include "connect/URLTools.h"

#include <gtest/gtest.h>

namespace lirvo {
namespace {

TEST(URLExtend, QueryParsing) {
    // The token is decoded to "AB CD". The other three parts are dropped: one has no equals sign,
    // one has two, and one has an empty key.
    const core::Value login = url_extend::dictionaryByParseUrlFromSeparator(
        "heron100392817://auth#access_token=AB%20CD&novalue&a=b=c&=empty", "#");
    EXPECT_EQ(login, core::Value::dictionary({{"access_token", "AB CD"}}));

    struct Case {
        const char* name;
        std::string text;
        std::string separator;
        core::Value expected;
    };
    const std::vector<Case> cases = {
        {"no separator", "https://h.example/cb", "?", core::Value::dictionary()},
        {"later repeat wins", "x?k=1&k=2&j=%E4%B8%AD", "?",
         core::Value::dictionary({{"k", "2"}, {"j", "中"}})},
        {"first separator only", "x?a=1?b", "?", core::Value::dictionary({{"a", "1?b"}})},
        // Escapes that are not UTF-8 leave the part as it stands.
        {"not UTF-8", "x?bad=%FF%FE&ok=%41", "?", core::Value::dictionary({{"bad", "%FF%FE"}, {"ok", "A"}})},
        {"malformed escape", "x?p=50%&q=%zz", "?", core::Value::dictionary({{"p", "50%"}, {"q", "%zz"}})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(url_extend::dictionaryByParseUrlFromSeparator(c.text, c.separator), c.expected) << c.name;
}

TEST(URLExtend, TrimAndReescaping) {
    EXPECT_EQ(url_extend::trim(" \n\t token \r\n"), "token");
    EXPECT_EQ(url_extend::trim(""), "");
    // The text is decoded before it is escaped, which is why "a%20b%2Fc" comes back unchanged.
    // "100%" cannot be decoded, so its percent sign is escaped as an ordinary character.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a b/c", "a%20b%2Fc"},   {"a%20b%2Fc", "a%20b%2Fc"}, // already escaped: not twice
        {"100%", "100%25"},       {"中文", "%E4%B8%AD%E6%96%87"},
        {"%FF", "%25FF"}, // not UTF-8 once decoded: escaped as it stands
        {"me@x's", "me%40x%27s"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(url_extend::stringByEncodeUrl(text), expected) << text;
    // Malformed UTF-8 gives no result at all here, rather than escapes of the raw bytes.
    EXPECT_EQ(URLTools::escape("\xc0\xaf", URLTools::kRequestEscapeSet), std::nullopt); // overlong form
}

} // namespace
} // namespace lirvo
