#pragma once

#include "foundation/json/JsonBase.h"

#include "core/Value.h"
#include "core/ValueArena.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lirvo {

// JSON text to a tree of values. Objects become dictionaries (a duplicate key
// keeps its last value, a null member stays present), arrays arrays, strings
// strings, true and false booleans, null the null value. An integer without
// fraction or exponent that fits 64 bits becomes an integer; any other number
// a decimal kept as its exact text. Values inside a container need no comma
// between them ("[1 2]" reads as [1,2]): a comma is taken when there is one.
//
// Every failure is reported through the result (nullopt) and the error trail;
// nothing is logged or thrown. One run at a time per object.
class JsonParser final : public JsonBase {
public:
    enum class Numbers {
        IntegersAndDecimals, // 64-bit integers where they fit, else decimals
        DecimalsOnly,        // every number a decimal kept as its text
    };

    JsonParser()
        : JsonBase(kErrorDomain) {}
    JsonParser(std::string errorDomain, Numbers numbers)
        : JsonBase(std::move(errorDomain))
        , m_numbers(numbers) {}
    JsonParser(const JsonParser&) = delete;
    JsonParser& operator=(const JsonParser&) = delete;

    // A dictionary or an array; any other value at the top fails with
    // "Valid fragment, but not JSON". nullopt text stands for no string.
    std::optional<core::Value> objectWithString(std::optional<std::string_view> text);
    // The same; on failure the last error of the trail goes to *error.
    std::optional<core::Value> objectWithString(std::optional<std::string_view> text, core::Error* error);
    // Any JSON value at the top.
    std::optional<core::Value> fragmentWithString(std::optional<std::string_view> text);

private:
    std::optional<core::Value> parse(std::optional<std::string_view> text, bool allowFragment);

    bool scanValue(core::Value& out);
    bool scanRestOfTrue(core::Value& out);
    bool scanRestOfFalse(core::Value& out);
    bool scanRestOfNull(core::Value& out);
    bool scanRestOfArray(core::Value& out);
    bool scanRestOfDictionary(core::Value& out);
    bool scanRestOfString(core::Value& out);
    // The string's text: a view of the input, or of m_scratch when the
    // string holds escapes; valid until the next string is read.
    bool scanRestOfString(std::string_view& out);
    bool scanUnicodeChar(std::string& out);
    bool scanHexQuad(unsigned& out);
    bool scanNumber(core::Value& out);
    bool scanIsAtEnd();

    // The byte at the cursor, or 0 at the end of the input (an embedded NUL
    // reads the same as the end, as in a C string).
    unsigned char peek() const { return m_cursor < m_end ? static_cast<unsigned char>(*m_cursor) : 0; }
    void skipWhitespace() {
        while (m_cursor < m_end && isWhitespace(static_cast<unsigned char>(*m_cursor)))
            ++m_cursor;
    }
    // The six ASCII white-space bytes; bytes of 0x80 and above never are.
    static constexpr bool isWhitespace(unsigned char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }
    // Measures the plain text at the cursor up to the next quote,
    // backslash, control byte or the end; fails (with the error added) when
    // it is not well-formed UTF-8.
    bool measureRun(std::size_t& length);

    Numbers m_numbers{Numbers::IntegersAndDecimals};
    // Makes the values of the document being read, all in one storage
    // (strings, decimals and containers; each object key once). Valid only
    // during one run.
    core::ValueArena* m_arena{nullptr};
    // Members of the containers being read, innermost last. Each container
    // is made at its exact size when it closes, instead of growing one
    // member at a time.
    std::vector<core::Value> m_pendingItems;
    std::vector<core::ValueArena::Member> m_pendingMembers;
    // The text of a string with escapes, reused from string to string.
    std::string m_scratch;
    // Read cursor and end of the text being parsed: they point into the
    // caller's text and are valid only during one run.
    const char* m_cursor{nullptr};
    const char* m_end{nullptr};
};

} // namespace lirvo
