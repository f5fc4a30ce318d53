#pragma once

// What the definitions of HXJSONDecoder share, in two files by concern:
// HXJSONDecoder.cpp builds values (tokens, atoms and their cache, arrays,
// dictionaries, the public calls) and HXJSONDecoderScanning.cpp scans text
// (strings with their escapes and UTF-8, numbers). Only those two include it.

#include "connect/HXJCStorageBlock.h"
#include "connect/HXJCValue.h"
#include "connect/HXJSONDecoder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace lirvo {

namespace hxjson {

// The value types, as they enter the cache's probe step and the number hash.
enum ValueType : std::uint32_t {
    kNoValue = 0,
    kStringValue = 5,
    kSignedValue = 7,
    kUnsignedValue = 11,
    kDoubleValue = 13
};

enum class TokenType {
    None,
    Number,
    String,
    ObjectBegin,
    ObjectEnd,
    ArrayBegin,
    ArrayEnd,
    Separator,
    Comma,
    True,
    False,
    Null
};

struct CacheItem {
    HXJCValue object;
    std::uint32_t hash{0};
    std::uint32_t size{0};
    std::uint32_t type{kNoValue};
    // The value's bytes: a string's are its object's text (which never
    // changes while the slot holds it), a number's are here. A key's hash is
    // its string hash, so a slot needs no key hash of its own.
    union {
        const char* text{nullptr};
        std::array<unsigned char, 8> numberBytes;
    };
};
static_assert(sizeof(CacheItem) == 40, "a cache slot stays small: 1,024 of them are read at random");

// Where a string atom sits in the cache, found without the codec's hash: a
// table of slot numbers (plus one; 0 for none) under a quick hash of the
// string's bytes, each with a tag of five more bits of that hash, so that a
// different string under the same entry is mostly told apart without reading
// the slot. Entries may go stale when a slot is taken by another atom; a hit
// counts only when the slot still holds equal bytes. Slots are never emptied
// one by one (only all together), so an atom found there is the one the probe
// of the cache would find: no slot before it on its probe path is empty and no
// atom is cached twice.
constexpr std::size_t kIndexBits = 12;
constexpr std::size_t kIndexSize = std::size_t{1} << kIndexBits;
constexpr std::uint16_t kIndexSlotBits = 11;
constexpr std::uint16_t kIndexSlotMask = (1u << kIndexSlotBits) - 1;
static_assert(HXJSONDecoder::kCacheSlots < kIndexSlotMask, "slot numbers fit the index");

// The cache: its slots, and for the probe the slots' hashes and value types
// (kNoValue: empty) apart, 5 KiB read where the slots would be 40.
struct AtomCache {
    std::vector<CacheItem> items = std::vector<CacheItem>(HXJSONDecoder::kCacheSlots);
    std::array<std::uint32_t, HXJSONDecoder::kCacheSlots> hashes{};
    std::array<std::uint8_t, HXJSONDecoder::kCacheSlots> types{};
    std::vector<std::uint16_t> index = std::vector<std::uint16_t>(kIndexSize);

    void clear() {
        for (CacheItem& item : items)
            item = CacheItem();
        hashes.fill(0);
        types.fill(kNoValue);
        std::fill(index.begin(), index.end(), std::uint16_t{0});
    }
};

// One of a parse's stacks: a vector used up to `top`, grown in large steps,
// so that a push stays a store where the vector's own push is called out of
// line. Values above the top are nil (numbers there are left as they were).
template <class Item> struct DecodeStack {
    std::vector<Item> items;
    std::size_t top{0};

    std::size_t size() const { return top; }
    Item* at(std::size_t index) { return items.data() + index; }
    void push(Item item) {
        if (top == items.size()) [[unlikely]]
            grow();
        items[top++] = std::move(item);
    }
    // Drops the entries from `size` on. Those a collection took over are
    // empty already (moved from).
    void cut(std::size_t size) {
        if constexpr (!std::is_trivially_destructible_v<Item>) {
            for (std::size_t i = size; i < top; ++i)
                if (!items[i].isNil())
                    items[i] = Item();
        }
        top = size;
    }
    [[gnu::noinline]] void grow() { items.resize(items.size() < 256 ? 256 : items.size() * 2); }
};

struct Token {
    TokenType type{TokenType::None};
    std::size_t start{0};
    std::size_t length{0};
    // The value of a string or number token.
    std::uint32_t valueType{kNoValue};
    std::string_view bytes; // a string's decoded bytes, a number's 8 bytes
    std::uint32_t hash{0};
    std::int64_t signedValue{0};
    std::uint64_t unsignedValue{0};
    double doubleValue{0};
    std::array<unsigned char, 8> numberBytes{};
};

} // namespace hxjson

struct HXJSONDecoder::ParseState {
    std::uint32_t options{0};
    hxjson::AtomCache cache;
};

class HXJSONDecoder::Parser final {
public:
    using Token = hxjson::Token;
    using TokenType = hxjson::TokenType;
    using CacheItem = hxjson::CacheItem;
    using AtomCache = hxjson::AtomCache;
    template <class Item> using DecodeStack = hxjson::DecodeStack<Item>;
    using enum hxjson::ValueType;

    Parser(const unsigned char* input, std::size_t length, std::uint32_t options, bool mutableCollections,
           AtomCache& cache)
        : m_input(input)
        , m_length(length)
        , m_options(options)
        , m_mutable(mutableCollections)
        , m_cache(cache) {}

    HXJCValue parseIt();
    const std::optional<core::Error>& error() const { return m_error; }

private:
    // printf into a string, for the error messages.
    static std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
    bool has(std::uint32_t option) const { return (m_options & option) != 0; }
    void error(const std::string& message);
    std::size_t newlineLength(std::size_t at) const;
    void skipWhitespace();
    bool nextToken();
    // nextToken, quicker when a ':', ',', ']' or '}' follows at once.
    bool nextPunctuation();
    bool parseString();
    // Where the plain text from `i` ends: at a double quote, a backslash, a
    // control byte, a byte that begins no well-formed, valid UTF-8 sequence,
    // or the end of the input.
    [[gnu::always_inline]] std::size_t plainTextEnd(std::size_t i) const;
    // The rest of a string from `i` on (the fast scan stopped there), decoded
    // into the token buffer.
    [[gnu::noinline]] bool parseStringByteByByte(std::size_t open, std::size_t i);
    bool finishString(std::size_t start, std::string_view bytes);
    bool parseNumber();
    bool convertNumberText(const std::string& text, bool floating, std::uint64_t* bits);
    bool parseLiteral(const char* word, TokenType type);
    HXJCValue objectForToken();
    HXJCValue atom();
    std::uint32_t tokenHash() const;
    bool holdsToken(const CacheItem& item) const;
    HXJCValue parseArray();
    HXJCValue parseDictionary();
    std::string expectation(bool valueAllowed, bool commaAllowed, bool endAllowed, const char* valuePhrase,
                            const char* endPhrase) const;

    const unsigned char* m_input;
    std::size_t m_length;
    std::uint32_t m_options;
    bool m_mutable;
    AtomCache& m_cache;

    std::size_t m_atIndex{0};
    std::size_t m_lineNumber{1};
    std::size_t m_depth{0};
    Token m_token;
    std::string m_buffer; // strings with escapes or repairs are decoded here
    // The object stack: the elements of the collections being parsed, each
    // collection's from where it began; the keys and their hashes of the
    // dictionaries being parsed on stacks of their own, each dictionary's
    // from where it began, so its pairs are level at its end.
    DecodeStack<HXJCValue> m_objects;
    DecodeStack<HXJCValue> m_keys;
    DecodeStack<std::uint32_t> m_hashes;
    HXJCStorageBlock::Cursor m_storage; // where this parse's collections are made
    std::optional<core::Error> m_error;
};

} // namespace lirvo
