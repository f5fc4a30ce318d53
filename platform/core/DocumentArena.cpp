/*
 * Hands out storage for one document's records from a linked list of heap chunks and frees them
 * all together. The arena object itself lives in the first chunk, and each record knows its offset
 * into its chunk, so a record leads back to its arena without a pointer of its own. Allocation
 * belongs to the one thread that makes the document; reference counts and the strings made on
 * demand may be used from several threads. Those strings are separate heap objects, linked from
 * the arena and deleted with it.
 */
#include "core/DocumentArena.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace core {

namespace {

// Rounds up to a multiple of eight: 13 becomes 20, and clearing the low three bits gives 16; 16
// stays 16.
constexpr std::size_t aligned(std::size_t bytes) {
    return (bytes + 7) & ~std::size_t{7};
}

} // namespace

DocumentArena& DocumentText::document() const {
    return DocumentArena::of(this, chunkOffset);
}

// The acquire load pairs with the exchange in stringOf(), so a thread that sees the pointer also
// sees the finished string.
const std::string& DocumentText::string() const {
    if (const std::string* ready = made.load(std::memory_order_acquire))
        return *ready;
    return document().stringOf(*this);
}

DocumentArena::DocumentArena(Chunk* first, std::size_t firstSize, std::size_t references)
    : m_references(references)
    , m_chunks(first)
    // The first chunk is about as large as the text read (up to the
    // largest); the next ones start at a quarter of it and double, so a
    // short document ends with little room unused.
    , m_nextChunkSize(std::clamp(firstSize / 4, kSmallestChunk * 2, kLargestChunk)) {
    // Free space begins behind the chunk head and this object, which both occupy the first chunk.
    m_chunkStart = reinterpret_cast<char*>(first);
    m_cursor = m_chunkStart + aligned(sizeof(Chunk)) + aligned(sizeof(DocumentArena));
    m_limit = reinterpret_cast<char*>(first) + firstSize;
}

// A request beyond the largest chunk is cut to 64 KiB, and the remaining records go to chunks
// added later.
DocumentArena* DocumentArena::create(std::size_t firstChunkBytes, std::size_t references) {
    const std::size_t head = aligned(sizeof(Chunk)) + aligned(sizeof(DocumentArena));
    const std::size_t size = std::clamp(firstChunkBytes + head, kSmallestChunk, kLargestChunk);
    auto* chunk = static_cast<Chunk*>(::operator new(size));
    auto* document =
        new (reinterpret_cast<char*>(chunk) + aligned(sizeof(Chunk))) DocumentArena(chunk, size, references);
    chunk->next = nullptr;
    chunk->document = document;
    return document;
}

// Works only with the offset allocate() gave for this very record: one 64 bytes into its chunk
// steps back 64 bytes to the chunk head.
DocumentArena& DocumentArena::of(const void* record, std::uint32_t chunkOffset) {
    const auto* chunk = reinterpret_cast<const Chunk*>(static_cast<const char*>(record) - chunkOffset);
    return *chunk->document;
}

// The caller must own `count` counts. With 3 held, release(2) subtracts, sees the former 3 and
// returns; the holder of the last one then destroys the storage.
void DocumentArena::release(std::size_t count) noexcept {
    // Holding every count means no other holder exists that could change it:
    // the last release needs no atomic read-modify-write.
    if (m_references.load(std::memory_order_acquire) != count &&
        m_references.fetch_sub(count, std::memory_order_acq_rel) != count)
        return;
    destroy();
}

void DocumentArena::destroy() noexcept {
    for (Kept* kept = m_kept.load(std::memory_order_acquire); kept != nullptr;) {
        Kept* next = kept->next;
        delete kept;
        kept = next;
    }
    // The map merely points at strings owned by the list freed above.
    delete m_keptTexts;
    // Copied to a local because the destructor ends the life of the member, while the memory under
    // it stays until its chunk is freed below.
    Chunk* chunk = m_chunks;
    this->~DocumentArena();
    while (chunk != nullptr) {
        Chunk* next = chunk->next;
        ::operator delete(chunk);
        chunk = next;
    }
}

// Links the chunk in for destroy() but leaves the cursor alone; the caller decides whether it
// becomes the one being filled.
DocumentArena::Chunk* DocumentArena::newChunk(std::size_t bytes) {
    auto* chunk = static_cast<Chunk*>(::operator new(bytes));
    chunk->document = this;
    chunk->next = m_chunks;
    m_chunks = chunk;
    return chunk;
}

void* DocumentArena::allocateElsewhere(std::size_t bytes, std::uint32_t& chunkOffset) {
    const std::size_t head = aligned(sizeof(Chunk));
    // With a next size of 1024, a record of 600 bytes gets its own chunk, while one of 500 starts
    // a new shared chunk.
    if (bytes > m_nextChunkSize / 2) {
        // A chunk of its own, so the free space of the current one stays in
        // use for the records that follow.
        Chunk* chunk = newChunk(head + bytes);
        chunkOffset = static_cast<std::uint32_t>(head);
        return reinterpret_cast<char*>(chunk) + head;
    }
    Chunk* chunk = newChunk(m_nextChunkSize);
    m_chunkStart = reinterpret_cast<char*>(chunk);
    m_cursor = m_chunkStart + head;
    m_limit = reinterpret_cast<char*>(chunk) + m_nextChunkSize;
    m_nextChunkSize = std::min(m_nextChunkSize * 2, kLargestChunk);
    // Succeeds without coming back here: the record takes at most half of the new chunk, and the
    // rest has ample room for the head.
    return allocate(bytes, chunkOffset);
}

// Also receives a text of exactly 4294967295 bytes, because that value in `size` is the marker
// telling view() to read the eight-byte length.
DocumentText* DocumentArena::longText(std::string_view bytes) {
    // Its length (4 GiB or more) follows the head, then its bytes.
    const std::uint64_t size = bytes.size();
    std::uint32_t offset = 0;
    void* place = allocate(sizeof(DocumentText) + sizeof size + bytes.size(), offset);
    auto* text = new (place) DocumentText{DocumentText::kLongText, offset, {nullptr}};
    auto* into = reinterpret_cast<char*>(text + 1);
    std::memcpy(into, &size, sizeof size);
    std::memcpy(into + sizeof size, bytes.data(), bytes.size());
    return text;
}

// Threads may race to make the string; one exchange wins, and the losers drop their copy and
// return the winner's. The strong form matters: a spurious failure would leave `expected` null.
const std::string& DocumentArena::stringOf(const DocumentText& text) {
    auto* kept = new Kept{std::string(text.view()), nullptr};
    const std::string* expected = nullptr;
    if (!text.made.compare_exchange_strong(expected, &kept->text, std::memory_order_acq_rel,
                                           std::memory_order_acquire)) {
        // Another thread made it first.
        delete kept;
        return *expected;
    }
    kept->next = m_kept.load(std::memory_order_relaxed);
    // A failed exchange stores the current head in kept->next, so the empty body simply tries
    // again.
    while (!m_kept.compare_exchange_weak(kept->next, kept, std::memory_order_release,
                                         std::memory_order_relaxed)) {
    }
    return kept->text;
}

// The first text given for an owner stays; a later call with another text still returns the first
// string.
const std::string& DocumentArena::keptText(const void* owner, std::string_view text) {
    std::lock_guard<std::mutex> lock(m_keptTextLock);
    if (m_keptTexts == nullptr)
        m_keptTexts = new std::unordered_map<const void*, const std::string*>();
    if (auto found = m_keptTexts->find(owner); found != m_keptTexts->end())
        return *found->second;
    // Held by a unique_ptr until the map has its entry, so an exception from emplace() frees it.
    auto made = std::make_unique<Kept>(Kept{std::string(text), nullptr});
    m_keptTexts->emplace(owner, &made->text);
    Kept* kept = made.release();
    // Pushed atomically even under the lock, since stringOf() adds to the same list without taking
    // it.
    kept->next = m_kept.load(std::memory_order_relaxed);
    while (!m_kept.compare_exchange_weak(kept->next, kept, std::memory_order_release,
                                         std::memory_order_relaxed)) {
    }
    return kept->text;
}

} // namespace core
