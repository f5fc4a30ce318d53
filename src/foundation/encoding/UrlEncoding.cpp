/*
 * Converts text to and from percent-encoded form, takes query strings apart and builds them, tests
 * an address for a known scheme and writes a time stamp as a date. Both query readers run on
 * forEachPiece, which finds the pieces and hands each to a callback. The callback splits at "="
 * first and decodes afterwards, so an escaped separator stays part of its key or value. The
 * encoding builder fills a second dictionary with encoded text and passes it to the plain builder.
 */
#include "foundation/encoding/UrlEncoding.h"

#include "foundation/encoding/CharacterSets.h"

#include "core/Text.h"
#include "core/Url.h"

#include <cstdio>
#include <ctime>

namespace lirvo::encoding {

namespace {

// Skips the white space and line breaks a query scanner passes over before
// each piece and each run of separators.
void skipWhitespace(std::string_view text, std::size_t& pos) {
    // `next` runs past one whole character, and `pos` follows only once that character proves to
    // be white space. The scan therefore stops at the start of a multi-byte character, not inside
    // it.
    while (pos < text.size()) {
        std::size_t next = pos;
        if (!characters::isWhitespaceOrNewline(characters::decodeNext(text, next)))
            return;
        pos = next;
    }
}

bool isSeparator(char c) {
    return c == '&' || c == ';';
}

// The result has at least one part: "a" gives one, "a=" gives "a" and an empty part, "a=b=c" gives
// three. Callers judge a piece by this count. The parts are views into the query text and must not
// outlive it.
std::vector<std::string_view> splitAtEquals(std::string_view piece) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = piece.find('=', start);
        parts.push_back(
            piece.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

// Calls `handle` with each piece of a query: pieces stand between runs of "&"
// and ";", white space before a piece or a run of separators is skipped.
template <typename Handle> void forEachPiece(std::string_view query, Handle handle) {
    std::size_t pos = 0;
    for (;;) {
        // Each turn consumes a piece or at least one separator, so the loop ends. White space in
        // front of a separator stays with its piece: "a=1 ; b=2" gives "a=1 " and "b=2".
        skipWhitespace(query, pos);
        if (pos >= query.size())
            return;
        std::size_t start = pos;
        while (pos < query.size() && !isSeparator(query[pos]))
            ++pos;
        if (pos > start)
            handle(query.substr(start, pos - start));
        skipWhitespace(query, pos);
        while (pos < query.size() && isSeparator(query[pos]))
            ++pos;
    }
}

// "%" passes through untouched, so a value that is already encoded is not encoded twice: "a%3Db"
// comes out unchanged, while a plain "a=b" becomes "a%3Db".
std::string escapeQueryValue(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        if (c == '?')
            out += "%3F";
        else if (c == '=')
            out += "%3D";
        else
            out.push_back(c);
    }
    return out;
}

} // namespace

// The web API's escaping keeps exactly what RFC 3986 calls unreserved.
std::string URLEncodedString(std::string_view text) {
    return core::Url::percentEscape(text, "-._~");
}

std::string urlEncoded(std::string_view text) {
    return URLEncodedString(text);
}

std::optional<std::string> URLDecodedString(std::string_view text) {
    return core::Url::percentUnescape(text);
}

core::Value queryDictionaryUsingEncoding(std::string_view query) {
    core::Value pairs = core::Value::dictionary();
    forEachPiece(query, [&](std::string_view piece) {
        auto parts = splitAtEquals(piece);
        if (parts.size() != 2)
            return;
        // Decoding after the split keeps escaped signs as data: "a=1%3D2" has two parts and stores
        // "1=2".
        auto key = URLDecodedString(parts[0]);
        auto value = URLDecodedString(parts[1]);
        if (!key || !value)
            return;
        pairs.set(std::move(*key), core::Value(std::move(*value)));
    });
    return pairs;
}

core::Value queryContentsUsingEncoding(std::string_view query) {
    core::Value contents = core::Value::dictionary();
    forEachPiece(query, [&](std::string_view piece) {
        auto parts = splitAtEquals(piece);
        if (parts.size() > 2)
            return;
        auto key = URLDecodedString(parts[0]);
        if (!key)
            return;
        // Left as it is when the piece has no "=", which puts a null in the array; "a=" puts an
        // empty string there instead.
        core::Value value;
        if (parts.size() == 2) {
            auto decoded = URLDecodedString(parts[1]);
            if (!decoded)
                return;
            value = core::Value(std::move(*decoded));
        }
        core::Value values = contents[*key];
        if (!values.isArray()) {
            values = core::Value::array();
            contents.set(*key, values);
        }
        // Nothing is written back to `contents` after this append, so the code depends on an array
        // Value sharing its elements with the copy stored above.
        values.append(std::move(value));
    });
    return contents;
}

std::string stringByAddingQueryDictionary(std::string_view base, const core::Value& query) {
    std::string pairs;
    bool first = true;
    for (const auto& [key, value] : query.entries()) {
        if (!first)
            pairs.push_back('&');
        first = false;
        pairs += key;
        pairs.push_back('=');
        pairs += escapeQueryValue(value.stringValue());
    }
    std::string out(base);
    // The separator is added even when `query` has no entries. With the pair b=2, "/p" becomes
    // "/p?b=2" and "/p?a=1" becomes "/p?a=1&b=2".
    out.push_back(base.find('?') == std::string_view::npos ? '?' : '&');
    out += pairs;
    return out;
}

std::string stringByAddingURLEncodedQueryDictionary(std::string_view base, const core::Value& query) {
    core::Value encoded = core::Value::dictionary();
    for (const auto& [key, value] : query.entries())
        encoded.setEntry(urlEncoded(key), core::Value(urlEncoded(value.stringValue())));
    return stringByAddingQueryDictionary(base, encoded);
}

bool isWebURL(std::string_view url) {
    // A scheme is a letter followed by letters, digits, "+", "-" or ".", up
    // to the first ":".
    std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    std::string_view scheme = url.substr(0, colon);
    auto isAlpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (!isAlpha(scheme[0]))
        return false;
    // A colon later in a relative path is ruled out here: in "docs/a:b" the text before the colon
    // holds a "/", which no scheme may contain.
    for (char c : scheme) {
        if (!isAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            return false;
    }
    for (const char* web : {"http", "https", "ftp", "ftps", "data", "file"}) {
        if (core::text::equalsIgnoringCase(scheme, web))
            return true;
    }
    return false;
}

std::string timeStampToNSString(const core::Value& timeStamp) {
    auto seconds = static_cast<std::time_t>(timeStamp.integerValue());
    std::tm tm{};
    // Fails when the year does not fit the tm field; the caller then gets an empty string.
    if (gmtime_r(&seconds, &tm) == nullptr)
        return {};
    char buffer[32];
    // tm counts years from 1900 and months from 0, hence the additions: 86400 seconds gives 70, 0
    // and 2, written "1970-01-02".
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return buffer;
}

} // namespace lirvo::encoding
