#include "core/Url.h"
#include "DataTestSupport.h"
#include "core/Digest.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <random>
#include <sstream>

using core::Url;

TEST(Url, ParsesEveryComponent) {
    struct Case {
        const char* text;
        const char* scheme;
        const char* user;
        const char* password;
        const char* host;
        std::optional<int> port;
        const char* path;
        const char* query;
        const char* fragment;
        const char* last;
        const char* extension;
    };
    const Case cases[] = {
        {"http://user:p%40ss@Example.com:8080/a/b%20c.txt?x=1&y=%2F#top", "http", "user", "p@ss",
         "Example.com", 8080, "/a/b%20c.txt", "x=1&y=%2F", "top", "b c.txt", "txt"},
        {"https://api.lirvo.example", "https", "", "", "api.lirvo.example", std::nullopt, "", "", "", "", ""},
        {"http://h:/", "http", "", "", "h", std::nullopt, "/", "", "", "/", ""},
        {"http://[::1]:80/v20/search.php?city=0101", "http", "", "", "::1", 80, "/v20/search.php",
         "city=0101", "", "search.php", "php"},
        {"http://127.0.0.1:65535/dir/", "http", "", "", "127.0.0.1", 65535, "/dir/", "", "", "dir", ""},
        {"file:///tmp/a.tar.gz", "file", "", "", "", std::nullopt, "/tmp/a.tar.gz", "", "", "a.tar.gz", "gz"},
        {"HTTPS://H/p/.profile", "HTTPS", "", "", "H", std::nullopt, "/p/.profile", "", "", ".profile", ""},
        {"mailto:guest@lirvo.example", "mailto", "", "", "", std::nullopt, "guest@lirvo.example", "", "",
         "guest@lirvo.example", "example"},
        {"data:image/png;base64,iVBO", "data", "", "", "", std::nullopt, "image/png;base64,iVBO", "", "",
         "png;base64,iVBO", ""},
        {"images/a.jpg", "", "", "", "", std::nullopt, "images/a.jpg", "", "", "a.jpg", "jpg"},
        {"//img.lirvo.example/p/%E4%B8%8A.png", "", "", "", "img.lirvo.example", std::nullopt,
         "/p/%E4%B8%8A.png", "", "", "上.png", "png"},
        {"?page=2", "", "", "", "", std::nullopt, "", "page=2", "", "", ""},
        {"#frag/?x", "", "", "", "", std::nullopt, "", "", "frag/?x", "", ""},
        {"robinsdk://app?id=1", "robinsdk", "", "", "app", std::nullopt, "", "id=1", "", "", ""},
        {"http://anon@h/", "http", "anon", "", "h", std::nullopt, "/", "", "", "/", ""},
    };
    for (const auto& c : cases) {
        std::optional<Url> url = Url::parse(c.text);
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(url->scheme(), c.scheme) << c.text;
        EXPECT_EQ(url->user(), c.user) << c.text;
        EXPECT_EQ(url->password(), c.password) << c.text;
        EXPECT_EQ(url->host(), c.host) << c.text;
        EXPECT_EQ(url->port(), c.port) << c.text;
        EXPECT_EQ(url->path(), c.path) << c.text;
        EXPECT_EQ(url->query(), c.query) << c.text;
        EXPECT_EQ(url->fragment(), c.fragment) << c.text;
        EXPECT_EQ(url->lastPathComponent(), c.last) << c.text;
        EXPECT_EQ(url->pathExtension(), c.extension) << c.text;
        EXPECT_EQ(url->absoluteString(), c.text) << "recomposes to what was given";
    }
    EXPECT_FALSE(Url::parse("http://h/p")->hasQuery());
    EXPECT_TRUE(Url::parse("http://h/p?")->hasQuery());
    EXPECT_EQ(Url::parse("http://h")->requestTarget(), "/");
    EXPECT_EQ(Url::parse("http://h/a%20b?q=1#f")->requestTarget(), "/a%20b?q=1");
}

TEST(Url, RefusesMalformedText) {
    const char* cases[] = {
        "",
        "http://h/a b",        // a space must be escaped
        "http://h/上海",       // so must any non-ASCII letter
        "http://h/%zz",        // not an escape
        "http://h/100%",       // an escape cut short
        "http://h:99999/",     // no such port
        "http://h:8a/",        // a port is digits
        "http://[::1/",        // unclosed IPv6 literal
        "http://[zz::]/",      // not an IPv6 address
        "http://[::1]x/",      // junk after the literal
        "http://u@v@h/",       // "@" cannot stand in user information
        "http://h/a#b#c",      // a second "#"
        "http://h/a[1]",       // brackets only around an IPv6 host
        "http://h/\"quoted\"", // quotes must be escaped
        "http://h/<tag>",      //
        "http://h/a\\b",       //
        "1http://h/",          // a scheme starts with a letter
        ":no-scheme",          // nor can a relative path start with a colon segment
        " http://h/",          // no surrounding white space
    };
    for (const char* text : cases)
        EXPECT_FALSE(Url::parse(text)) << text;
}

TEST(Url, ResolvesTheReferenceExamples) {
    // RFC 3986, 5.4.1 and 5.4.2, against its base "http://a/b/c/d;p?q".
    const std::pair<const char*, const char*> cases[] = {
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../", "http://a/"},
        {"../../g", "http://a/g"},
        {"../../../g", "http://a/g"},
        {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g?y/../x", "http://a/b/c/g?y/../x"},
        {"g#s/./x", "http://a/b/c/g#s/./x"},
        {"g#s/../x", "http://a/b/c/g#s/../x"},
        {"http:g", "http:g"},
    };
    Url base = *Url::parse("http://a/b/c/d;p?q");
    for (const auto& [reference, expected] : cases) {
        std::optional<Url> resolved = Url::resolve(base, reference);
        ASSERT_TRUE(resolved) << reference;
        EXPECT_EQ(resolved->absoluteString(), expected) << reference;
    }

    // A redirect's Location against the request it answers.
    Url request = *Url::parse("http://user:pw@127.0.0.1:8080/v20/search.php?page=1#x");
    EXPECT_EQ(Url::resolve(request, "login.php?from=search")->absoluteString(),
              "http://user:pw@127.0.0.1:8080/v20/login.php?from=search");
    EXPECT_EQ(Url::resolve(request, "")->absoluteString(),
              "http://user:pw@127.0.0.1:8080/v20/search.php?page=1");
    EXPECT_EQ(Url::resolve(*Url::parse("http://h"), "g")->absoluteString(), "http://h/g");
    EXPECT_EQ(Url::resolve(request, "/a b"), std::nullopt);
}

TEST(Url, ResolvedPathWithoutAuthorityNeverReadsAsHost) {
    // Dot segments can leave a path starting with "//" where there is no
    // authority; the result must still read back as the same URL.
    struct Case {
        const char* base;
        const char* reference;
        const char* expected;
    };
    const Case cases[] = {
        {"http://a/b/c/d;p?q", "g:/..//h", "g:/.//h"},
        {"http://a/b/c/d;p?q", "g:/.//h:x/y?q#f", "g:/.//h:x/y?q#f"},
        {"g:/a/b", "..//c", "g:/.//c"},
        {"g:/a", "/.//x", "g:/.//x"},
        {"g:/a", "/..//x@y", "g:/.//x@y"},
        {"g:/a/b", "../c", "g:/c"},
    };
    for (const auto& [base, reference, expected] : cases) {
        std::optional<Url> resolved = Url::resolve(*Url::parse(base), reference);
        ASSERT_TRUE(resolved) << reference;
        EXPECT_EQ(resolved->absoluteString(), expected) << reference;
        EXPECT_FALSE(resolved->hasAuthority()) << reference;
        std::optional<Url> again = Url::parse(resolved->absoluteString());
        ASSERT_TRUE(again) << reference;
        EXPECT_FALSE(again->hasAuthority()) << reference;
        EXPECT_EQ(again->path(), resolved->path()) << reference;
    }
}

TEST(Url, EscapingMatchesPythonQuote) {
    // Python's quote always keeps "_.-~", so every kept set here holds them too.
    struct Case {
        std::string text;
        std::string kept; // beyond "-._~"
    };
    const Case cases[] = {
        {"a b&c=d/é", ""},
        {"A-z_0.9~", ""},
        {"上海 青禾之舍 (人民广场店)", ""},
        {"!*'();:@&=+$,/?%#[]", ""},
        {"/v20/search.php?city=北京&q=a+b", "/?=&"},
        {"100% sure\ttab\nline", "%"},
        {"emoji 😀 and \"quotes\" <tag> {brace} |pipe| `tick` ^caret \\", ""},
        {"café", "é"}, // a non-ASCII kept character never counts
        {"", "/"},
        {std::string("nul\0byte", 8), ""},
    };
    support::TempDir dir;
    std::ostringstream script;
    script << "from urllib.parse import quote\n";
    for (const auto& c : cases)
        script << "print(quote(bytes.fromhex('"
               << core::Digest::hex(reinterpret_cast<const std::uint8_t*>(c.text.data()), c.text.size())
               << "').decode(), safe=bytes.fromhex('"
               << core::Digest::hex(reinterpret_cast<const std::uint8_t*>(c.kept.data()), c.kept.size())
               << "').decode()))\n";
    int status = -1;
    std::istringstream output(datatest::runPython(dir, script.str(), "", &status));
    ASSERT_EQ(status, 0);
    for (const auto& c : cases) {
        std::string expected;
        std::getline(output, expected);
        std::string ours = Url::percentEscape(c.text, "-._~" + c.kept);
        EXPECT_EQ(ours, expected) << c.text;
        if (c.kept.find('%') == std::string::npos) {
            EXPECT_EQ(Url::percentUnescape(ours), c.text) << "unescaping gives the text back";
        }
    }
    EXPECT_EQ(Url::percentEscape("a b&c=d/é", "-._~"), "a%20b%26c%3Dd%2F%C3%A9");
}

TEST(Url, UnescapingRefusesMalformedEscapes) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"a%2Bb+c", "a+b+c"},     {"%E4%B8%8A%e6%b5%b7", "上海"}, {"100%25", "100%"}, {"", ""},
        {"plain", "plain"},       {"%FF", std::nullopt}, // not UTF-8
        {"%E4%B8", std::nullopt},                        // a character cut short
        {"%", std::nullopt},                             //
        {"%4", std::nullopt},                            //
        {"ab%zz", std::nullopt},                         //
        {"%%41", std::nullopt},                          //
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Url::percentUnescape(text), expected) << text;
}

TEST(Url, AnyTextEitherFailsOrRecomposesToItself) {
    const std::string alphabet = "ab:/?#[]@%2F!$&'()*+,;=-._~1 é\\\"";
    std::mt19937 random(7);
    int parsed = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text = random() % 2 ? "http://" : "";
        for (std::size_t n = random() % 16; n > 0; --n)
            text += alphabet[random() % alphabet.size()];
        std::optional<Url> url = Url::parse(text);
        if (!url)
            continue;
        ++parsed;
        EXPECT_EQ(url->absoluteString(), text);
        EXPECT_TRUE(Url::resolve(*Url::parse("http://a/b/c/d;p?q"), text)) << text;
    }
    EXPECT_GT(parsed, 1000) << "the alphabet should give well-formed text often enough";
}

TEST(Url, PathComponentsAndQueryPairs) {
    using Parts = std::vector<std::string>;
    EXPECT_EQ(Url::pathComponents(""), Parts{});
    EXPECT_EQ(Url::pathComponents("/"), Parts{"/"});
    EXPECT_EQ(Url::pathComponents("/a//b%20c/"), (Parts{"/", "a", "b c"}));
    EXPECT_EQ(Url::pathComponents("a/%zz"), (Parts{"a", "%zz"})); // a malformed escape stays as written
    EXPECT_EQ(Url::parse("scheme://host/x/y?q=1")->pathComponents(), (Parts{"/", "x", "y"}));

    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(Url::queryPairs(""), Pairs{});
    EXPECT_EQ(Url::queryPairs("a=1&b&=2&c=x=y&&d=%41"),
              (Pairs{{"a", "1"}, {"", "2"}, {"c", "x=y"}, {"d", "%41"}}));
}
