/*
 * Builds the strings, decimals, arrays and dictionaries of one document inside a single
 * reference-counted storage. Leaves are made first, then moved into container records, so a tree
 * grows from the bottom up. The storage starts with a large loan of counts. Making a value that
 * points into it spends one, packing that value into a container gives it back, and the destructor
 * returns what is unspent. Numbers stay as bare digits until they are packed or settled into text.
 */
#include "core/ValueArena.h"

#include "core/DocumentArena.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <string>

namespace core {

namespace {

// Equal pointers settle the usual case of a shared key. The text must still be compared, because a
// key that found no slot in the shared set has a record of its own.
bool sameText(const DocumentText* a, const DocumentText* b) {
    return a == b || a->view() == b->view();
}

// One of 64 bits for a key: equal keys have equal bits.
std::uint64_t keyBit(const DocumentText* key) {
    // Only the length and the first and last bytes count, so "name" and "note" get the same bit. A
    // shared bit therefore means "compare the texts", while different bits prove the keys differ.
    const std::string_view text = key->view();
    std::uint32_t mixed = static_cast<std::uint32_t>(text.size());
    if (!text.empty()) {
        mixed = mixed * 31 + static_cast<unsigned char>(text.front());
        mixed = mixed * 31 + static_cast<unsigned char>(text.back());
    }
    // The 32-bit product wraps, and its top six bits give a shift of 0 to 63, within the width of
    // the result.
    return std::uint64_t{1} << ((mixed * 0x9E3779B1u) >> 26);
}

} // namespace

std::string_view ValueArena::Key::text() const {
    return m_text != nullptr ? m_text->view() : std::string_view();
}

ValueArena::ValueArena(std::size_t expectedBytes)
    : m_expectedBytes(expectedBytes) {}

ValueArena::~ValueArena() {
    if (m_document != nullptr) {
        // Sealing comes first because the release may give up the last count on the document. With
        // three values handed out, kLoan - 3 counts go back and three stay with those values.
        m_document->seal(!m_holdsForeignValues);
        m_document->release(kLoan - m_handedOut);
    }
}

DocumentArena& ValueArena::document() {
    if (m_document == nullptr)
        m_document = DocumentArena::create(m_expectedBytes, kLoan);
    return *m_document;
}

Value ValueArena::text(Value::Type type, std::string_view text) {
    const DocumentText* record = nullptr;
    if (text.empty()) {
        // Empty texts are common ("msg":""): one record serves them all.
        if (m_emptyText == nullptr)
            m_emptyText = document().text({});
        record = m_emptyText;
    } else {
        record = document().text(text);
    }
    Value made;
    made.m_type = type;
    made.m_flags = Value::kDocumentText;
    made.m_payload.record = record;
    // Every value carries its own count, even when several share the one empty record.
    ++m_handedOut;
    return made;
}

Value ValueArena::string(std::string_view text) {
    return this->text(Value::Type::String, text);
}

Value ValueArena::decimal(std::string_view text) {
    return this->text(Value::Type::Decimal, text);
}

Value ValueArena::number(bool negative, std::uint64_t digits, unsigned fractionDigits) {
    static_assert(kMostFractionDigits == Value::kMostFractionDigits);
    Value made;
    made.m_type = Value::Type::Decimal;
    made.m_flags = Value::kDocumentNumber | Value::kPackedInDocument;
    // Sign and fraction length share one byte: -0.05 has digits 5 and a form of the negative flag
    // with 2. The mask would turn 64 fraction digits into 0, hence the limit of 63. No count is
    // spent, as the value points at no record.
    made.m_numberForm = static_cast<std::uint8_t>((negative ? Value::kNegativeNumber : 0) |
                                                  (fractionDigits & Value::kMostFractionDigits));
    made.m_payload.scalar = digits;
    return made;
}

Value ValueArena::settled(Value value) {
    if (!isUnpackedNumber(value))
        return value;
    char buffer[Value::kNumberTextRoom];
    const std::size_t length = Value::writeNumber(buffer, value.m_numberForm, value.m_payload.scalar);
    return decimal(std::string_view(buffer, length));
}

std::uint64_t ValueArena::hash(std::string_view text) {
    // Eight bytes at a time over the first 64, then the length: keys are
    // short, and a long key that collides only loses its sharing.
    std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ text.size();
    // A 20-byte text takes two whole words and a 4-byte tail. Long keys of equal length that agree
    // in their first 64 bytes hash alike, so lookups must compare the full text.
    const std::size_t hashed = text.size() < 64 ? text.size() : 64;
    std::size_t i = 0;
    for (; i + 8 <= hashed; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        h = (h ^ word) * 0xFF51AFD7ED558CCDULL;
        h ^= h >> 32;
    }
    // At most seven bytes remain, and the zeroed word gives the unused ones a fixed value.
    std::uint64_t tail = 0;
    if (hashed > i)
        std::memcpy(&tail, text.data() + i, hashed - i);
    h = (h ^ tail) * 0xC4CEB9FE1A85EC53ULL;
    return h ^ (h >> 29);
}

ValueArena::Key ValueArena::key(std::string_view text) {
    if (m_keys.empty())
        m_keys.assign(64, nullptr);
    const std::uint64_t h = hash(text);
    // The table starts at 64 slots and only doubles, so its size is a power of two and the mask
    // wraps a probe round the end.
    const std::size_t mask = m_keys.size() - 1;
    for (std::size_t probe = 0; probe < kMostProbes; ++probe) {
        const DocumentText*& slot = m_keys[(h + probe) & mask];
        if (slot == nullptr) {
            // A full set still finds the keys it holds; a new one leaves the loop and gets an
            // unshared record.
            if (m_keyCount >= kMostSharedKeys)
                break;
            const DocumentText* made = document().text(text);
            slot = made;
            ++m_keyCount;
            // At 64 slots the 33rd key triggers growth to 128. After the swap `slot` refers into
            // the old table, which is about to be destroyed, so the return below uses `made`.
            if (m_keyCount * 2 > m_keys.size()) {
                // Grow to keep probes short; a key that no longer finds a
                // slot near its place simply stops being shared.
                std::vector<const DocumentText*> old(m_keys.size() * 2, nullptr);
                old.swap(m_keys);
                // Counted afresh, since a key that finds no place within kMostProbes is dropped
                // from the set. Its record stays valid for the members already using it.
                m_keyCount = 0;
                for (const DocumentText* key : old) {
                    if (key == nullptr)
                        continue;
                    const std::uint64_t at = hash(key->view());
                    for (std::size_t p = 0; p < kMostProbes; ++p) {
                        const DocumentText*& place = m_keys[(at + p) & (m_keys.size() - 1)];
                        if (place == nullptr) {
                            place = key;
                            ++m_keyCount;
                            break;
                        }
                    }
                }
            }
            return Key(made);
        }
        if (slot->view() == text)
            return Key(slot);
    }
    return Key(document().text(text));
}

// The caller must already have allocated the container from document(), because m_document is used
// here unchecked.
void ValueArena::pack(Value& item, Value& place, std::size_t placeOffset) {
    if (isUnpackedNumber(item)) {
        if (placeOffset <= std::numeric_limits<std::uint32_t>::max()) {
            // Packed: the value keeps its digits and learns where it is.
            place = std::move(item);
            place.m_spot = static_cast<std::uint32_t>(placeOffset);
            return;
        }
        // The offset does not fit the 32-bit m_spot, so the number becomes a text record, which is
        // then packed like any other string.
        item = settled(std::move(item));
    }
    place = std::move(item);
    if (!place.ownsStorage())
        return;
    // A record in the chunk being filled is surely this document's; any
    // other is asked where it lives.
    if (place.placement() != Value::kOwnStorage &&
        (m_document->isRecentRecord(place.m_payload.record) || place.document() == m_document) &&
        (place.m_flags & Value::kPackedInDocument) == 0) {
        // Part of the document's structure from now on: its count on the
        // document goes back to the arena's loan.
        --m_handedOut;
        // For ["a","b"] the two strings raise m_handedOut to 2, packing brings it to 0, and the
        // finished array makes it 1: only the outermost value holds a count. The flag also keeps
        // the count from being given back twice.
        place.m_flags |= Value::kPackedInDocument;
    } else {
        m_holdsForeignValues = true;
    }
}

Value ValueArena::array(Value* items, std::size_t count) {
    // The packed size is a 32-bit field, so a longer array is built as an ordinary vector. Its
    // items leave the document's records, so bare numbers are settled first.
    if (count > std::numeric_limits<std::uint32_t>::max()) {
        std::vector<Value> made;
        made.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            made.push_back(settled(std::move(items[i])));
        return Value::array(std::move(made));
    }
    std::uint32_t offset = 0;
    void* place = document().allocate(sizeof(ArrayStorage) + count * sizeof(Value), offset);
    auto* record = new (place) ArrayStorage();
    record->m_packedSize = static_cast<std::uint32_t>(count);
    Value* packed = record->packed();
    for (std::size_t i = 0; i < count; ++i) {
        // The storage is raw, so a null value is constructed before pack() assigns to it.
        Value* item = new (packed + i) Value();
        // The offset is measured from the chunk's start: an item 40 bytes into a record at offset
        // 1000 is at 1040.
        pack(items[i], *item,
             std::size_t{offset} +
                 static_cast<std::size_t>(reinterpret_cast<char*>(item) - static_cast<char*>(place)));
    }
    // The made value's count on the document's storage.
    ++m_handedOut;
    Value made;
    made.m_type = Value::Type::Array;
    made.m_flags = Value::kDocumentContainer;
    made.m_spot = offset;
    made.m_payload.storage = record;
    return made;
}

Value ValueArena::dictionary(Member* members, std::size_t count) {
    // Keys are shared by this document's objects and hold no count: a key
    // made elsewhere (or none) is made again here.
    for (std::size_t i = 0; i < count; ++i) {
        const DocumentText* key = members[i].key.m_text;
        // A default key has an empty text and so becomes the key "". Before the first allocation
        // m_document is null, which makes any key count as foreign.
        if (key == nullptr || &key->document() != m_document)
            members[i].key = this->key(members[i].key.text());
    }
    if (count > DictionaryStorage::kMostPacked) {
        // A large object is looked up through an index: made as a table.
        std::vector<DictionaryStorage::Entry> entries;
        entries.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            entries.emplace_back(std::string(members[i].key.text()), settled(std::move(members[i].value)));
        return Value::dictionary(std::move(entries));
    }
    // A repeated key keeps its first position and its last value. Keys are
    // nearly always distinct: compare only those whose bits meet.
    std::uint64_t bits = 0;
    bool repeated = false;
    for (std::size_t i = 0; i < count && !repeated; ++i) {
        const std::uint64_t bit = keyBit(members[i].key.m_text);
        // For a, b, a the third key meets a bit already set and is compared with the earlier keys,
        // which finds the first a.
        if ((bits & bit) != 0) {
            for (std::size_t j = 0; j < i && !repeated; ++j)
                repeated = sameText(members[j].key.m_text, members[i].key.m_text);
        }
        bits |= bit;
    }
    // Compacts in place: a=1, b=2, a=3 puts 3 into the first slot and keeps two members, a=3 and
    // b=2. In a, a, b the last member moves down to slot 1. A member already in its place is left
    // alone, which avoids moving a value onto itself.
    if (repeated) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t j = 0;
            while (j < kept && !sameText(members[j].key.m_text, members[i].key.m_text))
                ++j;
            if (j < kept) {
                members[j].value = std::move(members[i].value);
            } else if (kept != i) {
                members[kept].key = members[i].key;
                members[kept].value = std::move(members[i].value);
                ++kept;
            } else {
                ++kept;
            }
        }
        // Reduced before the allocation, so the record has room for the distinct members only.
        count = kept;
    }
    using Packed = DictionaryStorage::PackedMember;
    std::uint32_t offset = 0;
    void* place = document().allocate(sizeof(DictionaryStorage) + count * sizeof(Packed), offset);
    auto* record = new (place) DictionaryStorage();
    record->m_packedSize = static_cast<std::uint32_t>(count);
    auto* packed = const_cast<Packed*>(record->packed());
    for (std::size_t i = 0; i < count; ++i) {
        // The key is stored as a plain pointer without a count, which is why foreign keys were
        // remade above: the record must live as long as this document.
        auto* member = new (packed + i) Packed{members[i].key.m_text, Value()};
        pack(members[i].value, member->value,
             std::size_t{offset} + static_cast<std::size_t>(reinterpret_cast<char*>(&member->value) -
                                                            static_cast<char*>(place)));
    }
    // One count for the dictionary as a whole; its packed members have returned theirs.
    ++m_handedOut;
    Value made;
    made.m_type = Value::Type::Dictionary;
    made.m_flags = Value::kDocumentContainer;
    made.m_spot = offset;
    made.m_payload.storage = record;
    return made;
}

} // namespace core
