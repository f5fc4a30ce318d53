// The platform's URL escaping styles against python's urllib.parse.quote with
// the matching safe set.
#include "core/Url.h"
#include "support/EscapeSamples.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using core::Url;

namespace {

std::string hex(const std::string& text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        out += kDigits[c >> 4];
        out += kDigits[c & 0x0F];
    }
    return out;
}

} // namespace

TEST(UrlEscape, MatchesPythonsQuoteWithTheSameSafeSet) {
    struct Row {
        const char* text;
        const char* alsoEscaped;
        const char* leftUnescaped;
    };
    // The escape sets the vendor interfaces use.
    const char* robinArgument = "!*'();:@&=+$,/?%#[]";
    const char* heronArgument = "!*’();:&=+$,/?%#[]";
    const char* finchArgumentOnlyKept = ";/?:@=&$-_.+!*'(),%";
    const char* analyticsEncode = "!*'\"();:@&=+$,/?%#[] ";
    const std::string sample = "青禾之舍 (上海) a&b+c=d%e’f/g?h#i[j]~k\"l'm@n$o,p;q:r!s*t";
    const Row rows[] = {
        {"青禾之舍", "", ""},
        {"a b", "", ""},
        {"x&y=1+2", "", ""},
        {"100%", "", ""},
        {"it’s", "", ""},
        {sample.c_str(), "", ""},
        {sample.c_str(), robinArgument, ""},
        {sample.c_str(), heronArgument, ""},
        {sample.c_str(), "", finchArgumentOnlyKept},
        {sample.c_str(), analyticsEncode, ""},
        {"http://h.example/p?q=青禾&r=a b#frag", "", ""},
        {"mkiteOpensdkSSoLogin://SSoLogin/heron100392817/unique-1?generalpastboard=0", "", ""},
        {"", robinArgument, ""},
        {"tab\tnew\nline<>{}|\\^`", "", "<>"},
    };
    support::TempDir dir;
    std::ofstream cases(dir.file("cases.txt"));
    for (const Row& row : rows) {
        const std::string ours = Url::escapeForURL(row.text, row.alsoEscaped, row.leftUnescaped);
        // What the style promises: the text comes back, and it holds ASCII only.
        if (std::string_view(row.leftUnescaped).find('%') == std::string_view::npos) {
            EXPECT_EQ(Url::percentUnescape(ours), std::string(row.text)) << row.text;
        }
        for (unsigned char c : ours)
            EXPECT_LT(c, 0x80) << row.text;
        cases << hex(row.text) << " " << hex(row.alsoEscaped) << " " << hex(row.leftUnescaped) << " "
              << hex(ours) << "\n";
    }
    cases.close();
    std::ofstream(dir.file("check.py")) << R"(import sys, urllib.parse
carried = set(bytes.fromhex(sys.argv[2]).decode('ascii'))
count = 0
for line in open(sys.argv[1]):
    text, also, left, ours = (bytes.fromhex(part).decode('utf-8') for part in (line.split(' ') + [''])[:4])
    safe = ''.join(sorted((carried - set(also)) | {c for c in left if ord(c) < 128}))
    theirs = urllib.parse.quote(text, safe=safe)
    if theirs != ours.strip():
        print('differs:', repr(text), repr(theirs), repr(ours))
    count += 1
print('checked', count)
)";
    int status = -1;
    const std::string out =
        support::runCommand("python3 '" + dir.file("check.py") + "' '" + dir.file("cases.txt") + "' " +
                                hex(std::string(Url::kCarriedCharacters)),
                            &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "checked " + std::to_string(std::size(rows)) + "\n");
}

TEST(UrlEscape, WholeURLsKeepTheirReservedCharacters) {
    EXPECT_EQ(Url::escapeWholeURL("http://h.example/a b/锦?x=1&y=[2]#top"),
              "http://h.example/a%20b/%E9%94%A6?x=1&y=%5B2%5D#top");
    // An escape already there is escaped again, as the platform does.
    EXPECT_EQ(Url::escapeWholeURL("a%20b"), "a%2520b");
    auto parsed = Url::parse(Url::escapeWholeURL("robin://oauth2/revokeoauth2?access_token=a b+c"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->query(), "access_token=a%20b+c");
    // The analytics encoding: a space, an ampersand and a slash.
    EXPECT_EQ(Url::escapeForURL(" &/", "!*'\"();:@&=+$,/?%#[] "), "%20%26%2F");
}

TEST(UrlEscape, UnescapingFailsOnBrokenEscapes) {
    struct Row {
        const char* text;
        std::optional<std::string> plain;
    };
    const Row rows[] = {
        {"%E9%94%A6%20x", std::string("锦 x")},
        {"a+b", std::string("a+b")},
        {"%", std::nullopt},
        {"%4", std::nullopt},
        {"%zz", std::nullopt},
        {"%ff%fe", std::nullopt}, // not UTF-8
        {"%41", std::string("A")},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Url::percentUnescape(row.text), row.plain) << row.text;
}

// Both of the platform's escaping styles on the samples every escaping caller
// is held to.
TEST(UrlEscape, TheSharedSamplesInEachStyle) {
    support::expectEscapes("percentEscape, letters and digits only",
                           [](const std::string& text) { return Url::percentEscape(text, ""); },
                           {"%7E", "%5B", "%5D", "%23", "%27", "%40", "%2541", "%25zz", "%E9%94%A6", "a%FFb",
                            "a%5Bb%5Dc%23d%7Ee%25f"});
    support::expectEscapes(
        "escapeForURL", [](const std::string& text) { return Url::escapeForURL(text); },
        {"~", "%5B", "%5D", "#", "'", "@", "%2541", "%25zz", "%E9%94%A6", "a%FFb", "a%5Bb%5Dc#d~e%25f"});
}
