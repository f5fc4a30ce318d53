/*
 * Tests percent encoding, query parsing and building, the web address check and the day text made
 * from a time stamp. Encoding and decoding are compared with Python's urllib: samples() supplies
 * the texts, pythonLines() runs an expression over them in python3, and the results are matched by
 * index. The remaining tests use fixed expectations, which also record where queries are handled
 * differently from plain decoding.
 */
#include "foundation/encoding/UrlEncoding.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace lirvo::encoding;
using core::Value;

namespace {

// Samples for the python comparison: every printable ASCII character,
// Chinese, characters beyond U+FFFF, white space and escapes-lookalikes.
std::vector<std::string> samples() {
    std::string ascii;
    // '~' is 126, so the last increment gives 127, which still fits a signed char and ends the
    // loop.
    for (char c = ' '; c <= '~'; ++c)
        ascii.push_back(c);
    return {ascii,           "a b&c=d/é", "A-z_0.9~", "上海 外滩", "😀+𝄞",
            "tab\tnl\ncr\r", "100%",      "%41",      "",          "!*'();:@&=+$,/?#[]"};
}

// Each line of python's output for the samples, one sample per line of the file.
std::vector<std::string> pythonLines(const std::string& expression, const std::vector<std::string>& inputs) {
    // Inputs and results are separated by NUL because the samples themselves contain tabs and line
    // breaks. An input must therefore not contain a NUL, or the results would no longer line up
    // with the inputs.
    support::TempDir dir;
    {
        // The inner block closes the file, so its content is written out before python reads it.
        std::ofstream file(dir.file("in.txt"), std::ios::binary);
        for (const auto& input : inputs)
            file << input << '\0';
    }
    // The expression is pasted into a generator and sees each input as `s`. Every input ends in a
    // NUL, so split() yields an extra empty piece at the end, which [:-1] drops; a sample that is
    // itself empty survives.
    std::ofstream(dir.file("s.py"))
        << "import sys, urllib.parse as u\n"
           "items = open(sys.argv[1], 'rb').read().decode('utf-8').split('\\0')[:-1]\n"
           "sys.stdout.buffer.write(b'\\0'.join(("
        << expression << ").encode('utf-8') for s in items))\n";
    // Starts as a failure, so a status that is not filled in cannot pass for success.
    int status = -1;
    std::string out = support::runCommand("python3 " + dir.file("s.py") + " " + dir.file("in.txt"), &status);
    EXPECT_EQ(status, 0);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Runs one step past the last character because join() puts no NUL after the last result. For
    // "a", NUL, NUL, "b" the cuts fall at 1, 2 and 4 and give "a", "" and "b".
    for (std::size_t i = 0; i <= out.size(); ++i) {
        if (i == out.size() || out[i] == '\0') {
            lines.push_back(out.substr(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

} // namespace

TEST(UrlEncoding, PercentEncodingMatchesPythonQuote) {
    auto inputs = samples();
    auto reference = pythonLines("u.quote(s, safe='-._~')", inputs);
    // Has to stop the test on a mismatch, as the loop indexes both vectors by the same i.
    ASSERT_EQ(reference.size(), inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        EXPECT_EQ(URLEncodedString(inputs[i]), reference[i]) << inputs[i];
        EXPECT_EQ(urlEncoded(inputs[i]), reference[i]) << inputs[i];
    }
    EXPECT_EQ(URLEncodedString("a b&c=d/é"), "a%20b%26c%3Dd%2F%C3%A9");
    EXPECT_EQ(URLEncodedString("A-z_0.9~"), "A-z_0.9~");
    EXPECT_EQ(URLEncodedString("1+1"), "1%2B1");
}

TEST(UrlEncoding, DecodingMatchesPythonUnquoteAndRefusesWhatDoesNotDecode) {
    std::vector<std::string> inputs;
    for (const auto& sample : samples())
        inputs.push_back(URLEncodedString(sample));
    // A plus sign stays a plus sign: the reference is unquote, not unquote_plus, so only %2B and a
    // literal + both end up as "+".
    inputs.push_back("a%2Bb+c");
    inputs.push_back("%e4%b8%8A%E6%B5%B7");
    inputs.push_back("plain 上海");
    auto reference = pythonLines("u.unquote(s, errors='strict')", inputs);
    ASSERT_EQ(reference.size(), inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i)
        EXPECT_EQ(URLDecodedString(inputs[i]), reference[i]) << inputs[i];

    EXPECT_EQ(URLDecodedString("a%2Bb+c"), "a+b+c");
    // These stay out of the python comparison, since strict unquote raises an error on the bytes
    // that are not UTF-8 and leaves broken escapes as they are. %C3 lacks its second byte,
    // %ED%A0%80 spells the surrogate U+D800, and the others are cut short or not hexadecimal.
    for (const char* bad : {"%FF", "%C3", "%ED%A0%80", "%", "%4", "%G1", "abc%"})
        EXPECT_FALSE(URLDecodedString(bad)) << bad;
}

TEST(UrlEncoding, QueryDictionaryTakesExactPairsAndSkipsUndecodableOnes) {
    // Both & and ; separate pairs, and empty pieces are skipped. The later a=2 replaces the value
    // but keeps the first position of "a", and the space before "d" is dropped. "e" has no equals
    // sign and "f=1=2" has two, so neither is a pair, while "=empty" is stored under the empty
    // key.
    Value pairs =
        queryDictionaryUsingEncoding("a=1&b=%E4%B8%8A;;c=x%20y&&a=2& d=4&e&f=1=2&bad=%FF&%FF=v&=empty");
    EXPECT_EQ(pairs.keys(), (std::vector<std::string>{"a", "b", "c", "d", ""}));
    EXPECT_EQ(pairs["a"].asString(), "2");
    EXPECT_EQ(pairs["b"].asString(), "上");
    EXPECT_EQ(pairs["c"].asString(), "x y");
    EXPECT_EQ(pairs["d"].asString(), "4");
    EXPECT_EQ(pairs[""].asString(), "empty");
    EXPECT_TRUE(queryDictionaryUsingEncoding("").empty());
    EXPECT_TRUE(queryDictionaryUsingEncoding(" \n ;&").empty());
}

TEST(UrlEncoding, QueryContentsCollectEveryValueInOrder) {
    // Unlike the dictionary above, a name without an equals sign is kept here and adds a null to
    // its list, so the two flags give two nulls. "x=1=2" and the undecodable %FF add nothing.
    Value contents = queryContentsUsingEncoding("tag=a&flag&tag=b;tag=%E4%B8%8A&x=1=2&tag=%FF\n&flag");
    EXPECT_EQ(contents.keys(), (std::vector<std::string>{"tag", "flag"}));
    const Value& tags = contents["tag"];
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags.at(0).asString(), "a");
    EXPECT_EQ(tags.at(1).asString(), "b");
    EXPECT_EQ(tags.at(2).asString(), "上");
    const Value& flags = contents["flag"];
    ASSERT_EQ(flags.size(), 2u);
    EXPECT_TRUE(flags.at(0).isNull());
    EXPECT_TRUE(flags.at(1).isNull());
}

TEST(UrlEncoding, AddingAQueryDictionary) {
    Value one = Value::dictionary({{"k", "a=b?"}});
    EXPECT_EQ(stringByAddingQueryDictionary("list", one), "list?k=a%3Db%3F");
    EXPECT_EQ(stringByAddingQueryDictionary("list?x=1", one), "list?x=1&k=a%3Db%3F");
    // The separator is added even when there is nothing to append: "?" at first, "&" once the
    // address contains a "?".
    EXPECT_EQ(stringByAddingQueryDictionary("list", Value::dictionary()), "list?");
    EXPECT_EQ(stringByAddingQueryDictionary("list?x", Value::dictionary()), "list?x&");
    // With several pairs the first function leaves keys and values as they are, so the key "q="
    // shows up as "q==a b"; the URL-encoded one escapes both sides.
    Value several = Value::dictionary({{"city", "上海"}, {"page", 2}, {"q=", "a b"}});
    EXPECT_EQ(stringByAddingQueryDictionary("/s", several), "/s?city=上海&page=2&q==a b");
    EXPECT_EQ(stringByAddingURLEncodedQueryDictionary("/s", several),
              "/s?city=%E4%B8%8A%E6%B5%B7&page=2&q%3D=a%20b");
}

TEST(UrlEncoding, WebAddressesAreTheOnesWithAWebScheme) {
    // The scheme is matched in full and without regard to case, so "httpx" fails. data: and file:
    // count as web addresses here, mailto: does not.
    const std::pair<const char*, bool> cases[] = {
        {"http://img.example.com/a.jpg", true},
        {"HTTPS://img.example.com/a.jpg", true},
        {"ftp://h/f", true},
        {"FtPs://h/f", true},
        {"data:image/png;base64,AAAA", true},
        {"file:///tmp/a.jpg", true},
        {"images/a.jpg", false},
        {"/images/a.jpg", false},
        {"mailto:someone@example.com", false},
        {"httpx://h", false},
        {"", false},
        {":http", false},
        {"1http://h", false},
    };
    for (const auto& [url, web] : cases)
        EXPECT_EQ(isWebURL(url), web) << url;
}

TEST(UrlEncoding, TimeStampsBecomeUtcDays) {
    EXPECT_EQ(timeStampToNSString(Value(0)), "1970-01-01");
    // 16:00 UTC on the 31st is already the 1st in Shanghai; the day is UTC's.
    EXPECT_EQ(timeStampToNSString(Value("1356969600")), "2012-12-31");
    // One second before midnight UTC; the next value is midnight itself, and the letters after its
    // digits are ignored.
    EXPECT_EQ(timeStampToNSString(Value("1356998399")), "2012-12-31");
    EXPECT_EQ(timeStampToNSString(Value("1356998400abc")), "2013-01-01");
    // Larger than 2147483647, so the seconds need more than a signed 32-bit integer.
    EXPECT_EQ(timeStampToNSString(Value(4102444800LL)), "2100-01-01");
    EXPECT_EQ(timeStampToNSString(Value(-86400)), "1969-12-31");
}
