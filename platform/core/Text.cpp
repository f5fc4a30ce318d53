#include "core/Text.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace core::text {

namespace {

// Decodes one UTF-8 sequence at `pos`; returns the code point and advances.
// Malformed input yields U+FFFD and advances one byte.
char32_t decodeOne(std::string_view s, std::size_t& pos) {
    auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
        minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
        minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
        minimum = 0x10000;
    } else {
        ++pos;
        return 0xFFFD;
    }
    if (pos + extra >= s.size()) {
        ++pos;
        return 0xFFFD;
    }
    for (int i = 1; i <= extra; ++i) {
        auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += extra + 1;
    return cp;
}

bool isSpaceOrNewline(char32_t c) {
    switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

const char* skipLeadingSpace(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' ||
                                 text[pos] == '\r' || text[pos] == '\v' || text[pos] == '\f'))
        ++pos;
    return text.data() + pos;
}

} // namespace

std::size_t utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp = decodeOne(utf8, pos);
        units += cp >= 0x10000 ? 2 : 1;
    }
    return units;
}

std::string utf16Substring(std::string_view utf8, std::size_t start, std::size_t length) {
    std::string out;
    std::size_t unit = 0;
    std::size_t pos = 0;
    std::size_t end = length > SIZE_MAX - start ? SIZE_MAX : start + length;
    while (pos < utf8.size() && unit < end) {
        std::size_t begin = pos;
        char32_t cp = decodeOne(utf8, pos);
        std::size_t width = cp >= 0x10000 ? 2 : 1;
        if (unit >= start && unit + width <= end)
            out.append(utf8.substr(begin, pos - begin));
        unit += width;
    }
    return out;
}

std::string utf16Truncate(std::string_view utf8, std::size_t maxUnits) {
    return utf16Substring(utf8, 0, maxUnits);
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::u16string toUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp = decodeOne(utf8, pos);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string fromUtf16(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t u = utf16[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            char32_t cp = 0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            appendUtf8(out, cp);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

namespace {

bool isValidUtf8Scalar(std::string_view bytes) {
    // Runs of ASCII are checked eight bytes at a time; each multi-byte
    // sequence is checked against the well-formed ranges (no overlong forms,
    // no surrogates, nothing above U+10FFFF).
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* end = p + bytes.size();
    while (p < end) {
        if (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            const std::uint64_t high = word & 0x8080808080808080ULL;
            if (high == 0) {
                p += 8;
                continue;
            }
            // Straight to the first byte with its high bit set, not one ASCII byte at a time.
            if constexpr (std::endian::native == std::endian::little)
                p += std::countr_zero(high) / 8;
        }
        unsigned char b0 = *p;
        if (b0 < 0x80) {
            ++p;
            continue;
        }
        std::ptrdiff_t left = end - p;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            if (left < 2 || (p[1] & 0xC0) != 0x80)
                return false;
            p += 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            if (left < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80)
                return false;
            if ((b0 == 0xE0 && p[1] < 0xA0) || (b0 == 0xED && p[1] > 0x9F))
                return false;
            p += 3;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            if (left < 4 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80 || (p[3] & 0xC0) != 0x80)
                return false;
            if ((b0 == 0xF0 && p[1] < 0x90) || (b0 == 0xF4 && p[1] > 0x8F))
                return false;
            p += 4;
        } else {
            return false;
        }
    }
    return true;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define LIRVO_UTF8_AVX2 1

// 32 bytes at a time. Each byte is judged with the one before it by three
// table look-ups (the earlier byte's high and low nibble, this byte's high
// nibble), each giving the errors the pair may hold; an error is real only
// when all three agree. Two continuation bytes in a row are allowed exactly
// where a three- or four-byte sequence needs them, and a block may not end
// inside a sequence that the next does not finish. The tail is checked as a
// block padded with NULs, so a sequence cut off at the end fails as too short.
namespace avx2 {

constexpr std::uint8_t kTooShort = 1 << 0;     // a lead byte not followed by a continuation
constexpr std::uint8_t kTooLong = 1 << 1;      // a continuation after ASCII
constexpr std::uint8_t kOverlong3 = 1 << 2;    // E0 followed by 80..9F
constexpr std::uint8_t kTooLarge = 1 << 3;     // F4 followed by 90..BF, or F5..FF
constexpr std::uint8_t kSurrogate = 1 << 4;    // ED followed by A0..BF
constexpr std::uint8_t kOverlong2 = 1 << 5;    // C0 or C1 as a lead
constexpr std::uint8_t kTooLarge1000 = 1 << 6; // F5..FF followed by 80..8F
constexpr std::uint8_t kOverlong4 = 1 << 6;    // F0 followed by 80..8F
constexpr std::uint8_t kTwoConts = 1 << 7;     // two continuations in a row
constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

__attribute__((target("avx2"))) inline __m256i table(std::uint8_t const (&t)[16]) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t)));
}

struct State {
    __m256i error;
    __m256i previous;   // the block before
    __m256i incomplete; // the block before ended inside a sequence
};

__attribute__((target("avx2"))) inline void checkBlock(State& state, __m256i input) {
    static constexpr std::uint8_t firstHigh[16] = {
        kTooLong,
        kTooLong,
        kTooLong,
        kTooLong,
        kTooLong,
        kTooLong,
        kTooLong,
        kTooLong, // ASCII
        kTwoConts,
        kTwoConts,
        kTwoConts,
        kTwoConts,                                          // continuation
        kTooShort | kOverlong2,                             // C_
        kTooShort,                                          // D_
        kTooShort | kOverlong3 | kSurrogate,                // E_
        kTooShort | kTooLarge | kTooLarge1000 | kOverlong4, // F_
    };
    static constexpr std::uint8_t firstLow[16] = {
        kCarry | kOverlong3 | kOverlong2 | kOverlong4, // _0
        kCarry | kOverlong2,                           // _1
        kCarry,
        kCarry,
        kCarry | kTooLarge, // _4
        kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000 | kSurrogate, // _D
        kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000,
    };
    static constexpr std::uint8_t secondHigh[16] = {
        kTooShort,
        kTooShort,
        kTooShort,
        kTooShort,
        kTooShort,
        kTooShort,
        kTooShort,
        kTooShort,                                                                   // ASCII
        kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4, // 8_
        kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,                  // 9_
        kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,                  // A_
        kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,                  // B_
        kTooShort,
        kTooShort,
        kTooShort,
        kTooShort, // leads
    };

    const __m256i zero = _mm256_setzero_si256();
    if (_mm256_movemask_epi8(input) == 0) {
        state.error = _mm256_or_si256(state.error, state.incomplete);
        state.incomplete = zero;
        state.previous = input;
        return;
    }
    // The bytes one, two and three places earlier, across the block boundary.
    const __m256i joined = _mm256_permute2x128_si256(state.previous, input, 0x21);
    const __m256i prev1 = _mm256_alignr_epi8(input, joined, 15);
    const __m256i prev2 = _mm256_alignr_epi8(input, joined, 14);
    const __m256i prev3 = _mm256_alignr_epi8(input, joined, 13);

    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i prev1High = _mm256_and_si256(_mm256_srli_epi16(prev1, 4), nibble);
    const __m256i prev1Low = _mm256_and_si256(prev1, nibble);
    const __m256i inputHigh = _mm256_and_si256(_mm256_srli_epi16(input, 4), nibble);
    const __m256i special =
        _mm256_and_si256(_mm256_and_si256(_mm256_shuffle_epi8(table(firstHigh), prev1High),
                                          _mm256_shuffle_epi8(table(firstLow), prev1Low)),
                         _mm256_shuffle_epi8(table(secondHigh), inputHigh));

    // Third and fourth bytes of a sequence: only there are two continuations right.
    const __m256i third = _mm256_subs_epu8(prev2, _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
    const __m256i fourth = _mm256_subs_epu8(prev3, _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
    const __m256i needsTwoConts =
        _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
    state.error = _mm256_or_si256(state.error, _mm256_xor_si256(needsTwoConts, special));

    // A lead byte among the last three that the block does not finish.
    const __m256i largest =
        _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                         -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(0xF0 - 1),
                         static_cast<char>(0xE0 - 1), static_cast<char>(0xC0 - 1));
    state.incomplete = _mm256_subs_epu8(input, largest);
    state.previous = input;
}

__attribute__((target("avx2"))) bool isValid(const unsigned char* p, std::size_t length) {
    State state{_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
    std::size_t i = 0;
    for (; i + 32 <= length; i += 32)
        checkBlock(state, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)));
    if (i < length) {
        unsigned char tail[32] = {};
        std::memcpy(tail, p + i, length - i);
        checkBlock(state, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tail)));
    }
    state.error = _mm256_or_si256(state.error, state.incomplete);
    return _mm256_testz_si256(state.error, state.error) != 0;
}

} // namespace avx2

bool hasAvx2() {
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}
#endif

std::atomic<Utf8CheckWidth>& utf8CheckWidth() {
    static std::atomic<Utf8CheckWidth> width{Utf8CheckWidth::Widest};
    return width;
}

} // namespace

void setUtf8CheckWidthForTesting(Utf8CheckWidth width) {
    utf8CheckWidth().store(width);
}

bool isValidUtf8(std::string_view bytes) {
#ifdef LIRVO_UTF8_AVX2
    // Short texts are not worth the set-up.
    if (bytes.size() >= 64 && hasAvx2() &&
        utf8CheckWidth().load(std::memory_order_relaxed) != Utf8CheckWidth::Scalar)
        return avx2::isValid(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
#endif
    return isValidUtf8Scalar(bytes);
}

std::size_t utf8WholeSequencesLength(std::string_view bytes) {
    // Back over at most three continuation bytes to the lead byte before
    // them: when its sequence needs more bytes than follow it, the cut goes
    // before it.
    const std::size_t size = bytes.size();
    for (std::size_t back = 1; back <= std::min<std::size_t>(4, size); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: the lead is further back
        const std::size_t needed = byte >= 0xF8   ? 1
                                   : byte >= 0xF0 ? 4
                                   : byte >= 0xE0 ? 3
                                   : byte >= 0xC0 ? 2
                                                  : 1;
        return needed > back ? size - back : size;
    }
    return size; // no lead byte within reach: nothing to wait for
}

std::string trimWhitespaceAndNewlines(std::string_view text) {
    std::size_t pos = 0;
    std::size_t first = std::string_view::npos;
    std::size_t lastEnd = 0;
    while (pos < text.size()) {
        std::size_t begin = pos;
        char32_t cp = decodeOne(text, pos);
        if (!isSpaceOrNewline(cp)) {
            if (first == std::string_view::npos)
                first = begin;
            lastEnd = pos;
        }
    }
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, lastEnd - first));
}

std::string trimWhitespace(std::string_view text) {
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    return std::string(text.substr(b, e - b));
}

namespace {

// ASCII folding without the C library's locale look-up per character (the
// process never leaves the "C" locale, where the two agree): header names
// are compared this way many times a request.
constexpr int lowerAsciiOf(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

constexpr int upperAsciiOf(unsigned char c) {
    return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
}

} // namespace

int caseInsensitiveCompare(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        int ca = lowerAsciiOf(static_cast<unsigned char>(a[i]));
        int cb = lowerAsciiOf(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && caseInsensitiveCompare(a, b) == 0;
}

std::string toLowerAscii(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        c = static_cast<char>(lowerAsciiOf(static_cast<unsigned char>(c)));
    return out;
}

std::string toUpperAscii(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        c = static_cast<char>(upperAsciiOf(static_cast<unsigned char>(c)));
    return out;
}

bool hasPrefix(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool hasSuffix(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    if (from.empty())
        return std::string(text);
    std::string out;
    std::size_t pos = 0;
    while (true) {
        std::size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos) {
            out.append(text.substr(pos));
            return out;
        }
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        pos = hit + from.size();
    }
}

std::int64_t integerValue(std::string_view text) {
    std::size_t pos = 0;
    skipLeadingSpace(text, pos);
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    std::uint64_t magnitude = 0;
    bool overflow = false;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        unsigned digit = static_cast<unsigned>(text[pos] - '0');
        if (magnitude > (static_cast<std::uint64_t>(INT64_MAX) + 1 - digit) / 10)
            overflow = true;
        else
            magnitude = magnitude * 10 + digit;
        ++pos;
    }
    if (negative) {
        if (overflow || magnitude > static_cast<std::uint64_t>(INT64_MAX) + 1)
            return INT64_MIN;
        return magnitude == static_cast<std::uint64_t>(INT64_MAX) + 1 ? INT64_MIN
                                                                      : -static_cast<std::int64_t>(magnitude);
    }
    if (overflow || magnitude > static_cast<std::uint64_t>(INT64_MAX))
        return INT64_MAX;
    return static_cast<std::int64_t>(magnitude);
}

int intValue(std::string_view text) {
    std::int64_t v = integerValue(text);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

double doubleValue(std::string_view text) {
    std::size_t pos = 0;
    skipLeadingSpace(text, pos);
    // Copy the longest plain decimal prefix (sign, digits, point, exponent) so
    // that strtod never sees hexadecimal, "inf" or "nan" forms.
    std::string prefix;
    std::size_t i = pos;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        prefix.push_back(text[i++]);
    bool digits = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        prefix.push_back(text[i++]);
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        prefix.push_back(text[i++]);
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            prefix.push_back(text[i++]);
            digits = true;
        }
    }
    if (!digits)
        return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            exponent.push_back(text[j++]);
        bool expDigits = false;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
            exponent.push_back(text[j++]);
            expDigits = true;
        }
        if (expDigits)
            prefix += exponent;
    }
    errno = 0;
    return std::strtod(prefix.c_str(), nullptr);
}

float floatValue(std::string_view text) {
    return static_cast<float>(doubleValue(text));
}

bool boolValue(std::string_view text) {
    std::size_t pos = 0;
    skipLeadingSpace(text, pos);
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        ++pos;
    while (pos < text.size() && text[pos] == '0')
        ++pos;
    if (pos >= text.size())
        return false;
    char c = text[pos];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), fmt, args);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(args);
    return out;
}

std::string formatF(double value) {
    return format("%f", value);
}
std::string formatFixed(double value, int digits) {
    return format("%.*f", digits, value);
}
std::string formatD(std::int64_t value) {
    return format("%lld", static_cast<long long>(value));
}
std::string format02d(std::int64_t value) {
    return format("%02lld", static_cast<long long>(value));
}

std::string describeDouble(double value) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // The fewest significant digits that read back to the same value; "%g"
    // would switch to an exponent once the integer part has more digits than
    // that (320 -> "3.2e+02"), so whole numbers below 1e16 stay in plain form.
    int precision = 1;
    std::string text;
    for (; precision <= 17; ++precision) {
        text = format("%.*g", precision, value);
        if (std::strtod(text.c_str(), nullptr) == value)
            break;
    }
    if (text.find('e') != std::string::npos && std::fabs(value) >= 1.0 && std::fabs(value) < 1e16)
        return format("%.0f", value);
    return text;
}

} // namespace core::text
