#pragma once

#include "core/Value.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace core {

class DocumentArena;
struct DocumentText;

// Makes the values of one document read from text (the JSON parser's
// trees): its strings, decimals, arrays and dictionaries go into one shared
// storage (DocumentArena) of a few large chunks instead of a heap block
// each, and the keys of its objects are stored once per document. The
// values behave as any others (shared, copied, changed, handed to other
// threads); any of them keeps the whole document's storage alive.
//
// One arena makes one document, on one thread. The values may outlive it.
class ValueArena final {
public:
    // An object member's key, stored once per document for every object
    // that uses it (a key from another arena is stored again).
    class Key final {
    public:
        Key() = default;
        std::string_view text() const;

    private:
        friend class ValueArena;
        explicit Key(const DocumentText* text)
            : m_text(text) {}
        const DocumentText* m_text{nullptr}; // in the document's storage
    };
    struct Member {
        Key key;
        Value value;
    };

    // `expectedBytes`: the length of the text being read, to size the
    // storage's first chunk.
    explicit ValueArena(std::size_t expectedBytes);
    ~ValueArena();
    ValueArena(const ValueArena&) = delete;
    ValueArena& operator=(const ValueArena&) = delete;

    Value string(std::string_view text);
    Value decimal(std::string_view text);
    // The decimal written as `digits` with `fractionDigits` of them after
    // the point (zeros added in front to leave one before it), negative or
    // not: "-0.05" is (true, 5, 2), "12.50" (false, 1250, 2), and with no
    // fraction digits the integer itself. It costs no storage of its own
    // once packed in an array or a dictionary of this arena; one left
    // outside (the top of a document) must go through settled().
    // `fractionDigits` is at most kMostFractionDigits.
    Value number(bool negative, std::uint64_t digits, unsigned fractionDigits);
    static constexpr unsigned kMostFractionDigits = 63;
    // `value` itself, or, for a number() that was never packed, the same
    // decimal as a text of the document: a value the arena hands out
    // outside its containers must be one of these.
    Value settled(Value value);
    Key key(std::string_view text);
    // An array of these items, which are taken (left null).
    Value array(Value* items, std::size_t count);
    // A dictionary of these members in their order, which are taken: a
    // repeated key keeps its first position and its last value, as setting
    // them one by one does.
    Value dictionary(Member* members, std::size_t count);

private:
    DocumentArena& document();
    // Moves `item` to `place` (null) in a container record of this
    // document, marking whether its storage is in this document too.
    // `placeOffset`: where `place` sits in its storage chunk.
    void pack(Value& item, Value& place, std::size_t placeOffset);
    static bool isUnpackedNumber(const Value& value) { return value.placement() == Value::kDocumentNumber; }
    Value text(Value::Type type, std::string_view text);
    static std::uint64_t hash(std::string_view text);

    // The counts on the document's storage the arena holds while it works:
    // one for each value made is handed over with the value, and what is
    // left goes back when the arena ends. A count taken this way costs no
    // atomic operation.
    static constexpr std::size_t kLoan = std::size_t{1} << 48;
    // Keys are shared through an open-addressed set of at most this many
    // keys, each found within this many probes; any other key gets a record
    // of its own (so no choice of keys can make the set slow).
    static constexpr std::size_t kMostSharedKeys = 4096;
    static constexpr std::size_t kMostProbes = 8;

    const std::size_t m_expectedBytes;
    DocumentArena* m_document{nullptr}; // made on first use; counted by the loan
    std::size_t m_handedOut{0};
    // Whether any packed value's storage is elsewhere (DocumentArena::seal).
    bool m_holdsForeignValues{false};
    const DocumentText* m_emptyText{nullptr};
    std::vector<const DocumentText*> m_keys; // the shared set; empty slots null
    std::size_t m_keyCount{0};
};

} // namespace core
