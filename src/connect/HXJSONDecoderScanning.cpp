#include "connect/HXJSONDecoderInternals.h"

#include "connect/HXJCUtf8.h"
#include "core/Hex.h"

#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lirvo {

namespace {

constexpr const char* kReplacementCharacter = "\xEF\xBF\xBD"; // U+FFFD

// The bytes of eight that end a run of plain text in a string: a double
// quote, a backslash, a control byte or a byte of 0x80 and more. Each such
// byte's high bit is set in the result; the lowest one set is exact (a borrow
// may mark bytes above it).
std::uint64_t stringStops(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    const std::uint64_t quote = word ^ (kOnes * '"');
    const std::uint64_t backslash = word ^ (kOnes * '\\');
    return (((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) |
            ((word - kOnes * 0x20) & ~word) | word) &
           kHighBits;
}

// The powers of ten a double holds exactly.
constexpr std::array<double, 23> kExactPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

} // namespace

bool HXJSONDecoder::Parser::finishString(std::size_t end, std::string_view bytes) {
    m_token.type = TokenType::String;
    m_token.valueType = kStringValue;
    m_token.bytes = bytes; // hashed when the cache needs it (atom)
    m_atIndex = end;
    return true;
}

inline std::size_t HXJSONDecoder::Parser::plainTextEnd(std::size_t i) const {
    // Plain text eight or sixteen bytes at a time, a UTF-8 sequence at once.
    while (true) {
        bool stopFound = false;
#if defined(__SSE2__)
        // Sixteen bytes at a time: as signed bytes, the control bytes and
        // those of 0x80 and more are the ones below a space.
        const __m128i quotes = _mm_set1_epi8('"');
        const __m128i backslashes = _mm_set1_epi8('\\');
        const __m128i spaces = _mm_set1_epi8(' ');
        while (i + sizeof(__m128i) <= m_length) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_input + i));
            const __m128i stops =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, quotes), _mm_cmpeq_epi8(chunk, backslashes)),
                             _mm_cmplt_epi8(chunk, spaces));
            if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stops))) {
                i += static_cast<std::size_t>(std::countr_zero(mask));
                stopFound = true;
                break;
            }
            i += sizeof(__m128i);
        }
#endif
        if (std::endian::native == std::endian::little && !stopFound) {
            while (i + sizeof(std::uint64_t) <= m_length) {
                std::uint64_t word;
                std::memcpy(&word, m_input + i, sizeof word);
                if (const std::uint64_t stops = stringStops(word)) {
                    i += static_cast<std::size_t>(std::countr_zero(stops)) / 8;
                    break;
                }
                i += sizeof word;
            }
        }
        if (i >= m_length)
            return i;
        const unsigned char c = m_input[i];
        if (c < 0x80) {
            if (c == '"' || c == '\\' || c < 0x20)
                return i;
            ++i;
            continue;
        }
        // Three bytes led by E1-EC (U+1000-CFFF, where the CJK text lies)
        // need no more than two continuation bytes: no overlong form, no
        // surrogate and no invalid code point can be written with them.
        if (c >= 0xE1 && c <= 0xEC && i + 2 < m_length && (m_input[i + 1] & 0xC0) == 0x80 &&
            (m_input[i + 2] & 0xC0) == 0x80) {
            i += 3;
            // CJK text runs on: the next characters are likely the same.
            while (i + 2 < m_length && m_input[i] >= 0xE1 && m_input[i] <= 0xEC &&
                   (m_input[i + 1] & 0xC0) == 0x80 && (m_input[i + 2] & 0xC0) == 0x80)
                i += 3;
            continue;
        }
        const std::size_t sequence = HXJCUtf8::validSequenceLength(m_input + i, m_length - i);
        if (sequence == 0)
            return i;
        i += sequence;
    }
}

bool HXJSONDecoder::Parser::parseString() {
    const std::size_t open = m_atIndex;
    // The fast scan passes plain text and well-formed, valid UTF-8 without
    // copying.
    std::size_t i = plainTextEnd(open + 1);
    if (i < m_length && m_input[i] == '"')
        return finishString(
            i + 1, std::string_view(reinterpret_cast<const char*>(m_input + open + 1), i - open - 1));
    return parseStringByteByByte(open, i);
}

bool HXJSONDecoder::Parser::parseStringByteByByte(std::size_t open, std::size_t i) {
    const bool loose = has(HXJSONDecoder::HXJCParseOptionLooseUnicode);
    auto failed = [&](const std::string& message) {
        error(message);
        error("Invalid string.");
        return false;
    };
    auto readHex = [&](std::size_t at, std::uint32_t* value) -> std::optional<std::string> {
        std::uint32_t result = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            if (at + k >= m_length)
                return std::string("Invalid string.");
            const int digit = core::Hex::digitValue(m_input[at + k]);
            if (digit < 0)
                return format(
                    "Unexpected character found in \\u Unicode escape sequence.  Found '%c', expected "
                    "[0-9a-fA-F].",
                    m_input[at + k]);
            result = result * 16 + static_cast<std::uint32_t>(digit);
        }
        *value = result;
        return std::nullopt;
    };

    m_buffer.assign(reinterpret_cast<const char*>(m_input + open + 1), i - open - 1);
    while (true) {
        // The text up to the next byte that needs a look of its own goes in
        // unchanged.
        if (const std::size_t plainEnd = plainTextEnd(i); plainEnd != i) {
            m_buffer.append(reinterpret_cast<const char*>(m_input + i), plainEnd - i);
            i = plainEnd;
        }
        if (i >= m_length)
            return failed("Invalid string.");
        const unsigned char c = m_input[i];
        if (c == '"')
            return finishString(i + 1, m_buffer);
        if (c < 0x20)
            return failed("Invalid character < 0x20 found in string: 0x" + core::Hex::text(&c, 1) + ".");
        if (c >= 0x80) {
            HXJCUtf8::Sequence sequence = HXJCUtf8::convertSingleCodePointInUTF8(m_input + i, m_length - i);
            if (sequence.status == HXJCUtf8::Status::Ok) {
                m_buffer.append(reinterpret_cast<const char*>(m_input + i), sequence.length);
                i += sequence.length;
                continue;
            }
            if (sequence.status == HXJCUtf8::Status::CutOff)
                return failed("End of buffer reached while parsing UTF8 in \"\" string.");
            if (!loose)
                return failed("Illegal UTF8 sequence found in \"\" string.");
            // The lead byte and the continuation bytes after it, at most as
            // many as it announces, become one U+FFFD.
            m_buffer += kReplacementCharacter;
            std::size_t announced = static_cast<std::size_t>(std::countl_one(c)) - 1;
            ++i;
            for (std::size_t k = 0; k < announced && i < m_length && (m_input[i] & 0xC0) == 0x80; ++k)
                ++i;
            continue;
        }
        if (c != '\\') {
            m_buffer += static_cast<char>(c);
            ++i;
            continue;
        }
        if (i + 1 >= m_length)
            return failed("Invalid string.");
        const unsigned char escaped = m_input[i + 1];
        i += 2;
        switch (escaped) {
        case '"':
        case '\\':
        case '/':
            m_buffer += static_cast<char>(escaped);
            continue;
        case 'b':
            m_buffer += '\b';
            continue;
        case 'f':
            m_buffer += '\f';
            continue;
        case 'n':
            m_buffer += '\n';
            continue;
        case 'r':
            m_buffer += '\r';
            continue;
        case 't':
            m_buffer += '\t';
            continue;
        case 'u':
            break;
        default:
            return failed("Invalid escape sequence found in \"\" string.");
        }
        std::uint32_t codePoint = 0;
        if (std::optional<std::string> bad = readHex(i, &codePoint))
            return failed(*bad);
        i += 4;
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
            if (!(i + 1 < m_length && m_input[i] == '\\' && m_input[i + 1] == 'u')) {
                if (!loose)
                    return failed(
                        "Required a second \\u Unicode escape sequence following a surrogate \\u Unicode "
                        "escape sequence.");
                // The byte that broke the pair is read again as text.
                m_buffer += kReplacementCharacter;
                continue;
            }
            std::uint32_t low = 0;
            if (std::optional<std::string> bad = readHex(i + 2, &low))
                return failed(*bad);
            i += 6;
            if (low < 0xDC00 || low > 0xDFFF) {
                if (!loose)
                    return failed("Illegal \\u Unicode escape sequence.");
                m_buffer += kReplacementCharacter;
                continue;
            }
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
        }
        if (HXJCUtf8::isInvalidCodePoint(codePoint)) {
            if (!loose)
                return failed("Illegal \\u Unicode escape sequence.");
            m_buffer += kReplacementCharacter;
            continue;
        }
        HXJCUtf8::append(m_buffer, codePoint);
    }
}

bool HXJSONDecoder::Parser::parseNumber() {
    const std::size_t start = m_atIndex;
    std::size_t i = start;
    auto isDigit = [&](std::size_t at) { return at < m_length && m_input[at] >= '0' && m_input[at] <= '9'; };
    auto invalid = [&]() {
        error("Invalid number.");
        return false;
    };
    bool floating = false;
    const bool negative = m_input[i] == '-';
    if (negative)
        ++i;
    if (!isDigit(i))
        return invalid();
    // The integer part's value as it is read; it is exact up to 19 digits.
    std::uint64_t magnitude = 0;
    std::size_t digits = 0;
    if (m_input[i] == '0') {
        ++i;
        digits = 1;
    } else {
        while (isDigit(i)) {
            magnitude = magnitude * 10 + static_cast<std::uint64_t>(m_input[i] - '0');
            ++digits;
            ++i;
        }
    }
    // A decimal fraction's digits, all of them read as one integer while
    // there are at most 19 digits in all.
    std::uint64_t mantissa = magnitude;
    std::size_t mantissaDigits = digits;
    std::size_t fractionDigits = 0;
    bool exponent = false;
    if (i < m_length && m_input[i] == '.') {
        ++i;
        if (!isDigit(i))
            return invalid();
        while (isDigit(i)) {
            if (mantissaDigits < 19)
                mantissa = mantissa * 10 + static_cast<std::uint64_t>(m_input[i] - '0');
            ++mantissaDigits;
            ++fractionDigits;
            ++i;
        }
        floating = true;
    }
    if (i < m_length && (m_input[i] == 'e' || m_input[i] == 'E')) {
        exponent = true;
        ++i;
        if (i < m_length && (m_input[i] == '+' || m_input[i] == '-'))
            ++i;
        if (!isDigit(i))
            return invalid();
        while (isDigit(i))
            ++i;
        floating = true;
    }
    // A number that runs to the end of the input is never finished.
    if (i >= m_length)
        return invalid();
    // -0 has no integer of its own: it is the double -0.0.
    if (!floating && negative && digits == 1 && magnitude == 0)
        floating = true;

    const char* first = reinterpret_cast<const char*>(m_input + start);
    const char* last = reinterpret_cast<const char*>(m_input + i);
    std::uint64_t bits = 0;
    bool converted = false;
    if (floating && !exponent && mantissa != 0 && mantissaDigits <= 15 &&
        fractionDigits < kExactPowersOfTen.size()) {
        // Digits and power of ten are both exact doubles, so the one rounding
        // of the division gives the nearest double, as from_chars would.
        double value = static_cast<double>(mantissa) / kExactPowersOfTen[fractionDigits];
        if (negative)
            value = -value;
        m_token.valueType = kDoubleValue;
        m_token.doubleValue = value;
        std::memcpy(&bits, &value, sizeof bits);
        converted = true;
    } else if (floating) {
        double value = 0;
        const std::from_chars_result read = std::from_chars(first, last, value);
        // Zero and the infinities are where the range ends: the C library
        // decides those (and anything else from_chars does not take).
        if (read.ec == std::errc() && read.ptr == last && value != 0.0 && !std::isinf(value)) {
            m_token.valueType = kDoubleValue;
            m_token.doubleValue = value;
            std::memcpy(&bits, &value, sizeof bits);
            converted = true;
        }
    } else if (negative) {
        if (digits < 19 || (digits == 19 && magnitude <= static_cast<std::uint64_t>(INT64_MAX) + 1)) {
            const auto value = static_cast<std::int64_t>(0 - magnitude);
            m_token.valueType = kSignedValue;
            m_token.signedValue = value;
            std::memcpy(&bits, &value, sizeof bits);
            converted = true;
        }
    } else if (digits <= 19) {
        m_token.valueType = kUnsignedValue;
        m_token.unsignedValue = magnitude;
        bits = magnitude;
        converted = true;
    }
    if (!converted && !convertNumberText(std::string(first, last), floating, &bits))
        return invalid();

    std::memcpy(m_token.numberBytes.data(), &bits, sizeof bits);
    m_token.bytes = std::string_view(reinterpret_cast<const char*>(m_token.numberBytes.data()), 8);
    m_token.type = TokenType::Number;
    m_atIndex = i;
    return true;
}

// The C library's conversions, for what the quick ones leave: integers of 19
// digits and more, doubles at the ends of the range. Their range errors are
// the messages.
bool HXJSONDecoder::Parser::convertNumberText(const std::string& text, bool floating, std::uint64_t* bits) {
    char* end = nullptr;
    errno = 0;
    if (floating) {
        const double value = std::strtod(text.c_str(), &end);
        // The C library also reports a range error for a subnormal result,
        // which is a number all the same (it would be called an "overflow");
        // only a result of 0 or an infinity is out of range.
        if (errno == ERANGE && (value == 0.0 || std::isinf(value))) {
            error(format("The value '%s' could not be represented as a 'double' due to %s.", text.c_str(),
                         value == 0.0 ? "underflow" : "overflow"));
            return false;
        }
        m_token.valueType = kDoubleValue;
        m_token.doubleValue = value;
        std::memcpy(bits, &value, sizeof *bits);
    } else if (text.front() == '-') {
        const long long value = std::strtoll(text.c_str(), &end, 10);
        if (errno == ERANGE) {
            error(format("The value '%s' exceeded the minimum value that could be represented: %lld.",
                         text.c_str(), value));
            return false;
        }
        m_token.valueType = kSignedValue;
        m_token.signedValue = value;
        std::memcpy(bits, &value, sizeof *bits);
    } else {
        const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
        if (errno == ERANGE) {
            error(format("The value '%s' exceeded the maximum value that could be represented: %llu.",
                         text.c_str(), value));
            return false;
        }
        m_token.valueType = kUnsignedValue;
        m_token.unsignedValue = value;
        std::memcpy(bits, &value, sizeof *bits);
    }
    if (end != text.c_str() + text.size()) {
        error("The conversion function did not consume all of the number tokens characters.");
        return false;
    }
    return true;
}

} // namespace lirvo
