#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>

namespace core {

class DocumentArena;

// A string or decimal text of a document read from JSON, in its document's
// storage; it never changes once made. Its bytes follow this head (after an
// eight-byte length for a text of 4 GiB or more).
struct DocumentText final {
    static constexpr std::uint32_t kLongText = 0xFFFFFFFF; // `size` of a text of 4 GiB or more

    std::uint32_t size;
    // Bytes from the start of the storage chunk to this record.
    std::uint32_t chunkOffset;
    // The std::string that Value::asString() hands out: made on first
    // demand (by any thread, once) and kept with the document's storage.
    mutable std::atomic<const std::string*> made;

    std::string_view view() const {
        const char* bytes = reinterpret_cast<const char*>(this + 1);
        if (size != kLongText) [[likely]]
            return {bytes, size};
        std::uint64_t length;
        std::memcpy(&length, bytes, sizeof length);
        return {bytes + sizeof length, static_cast<std::size_t>(length)};
    }
    DocumentArena& document() const;
    const std::string& string() const;
};

// The storage of one document read from JSON (filled through ValueArena):
// its texts and container records sit in chunks freed together once no value
// holds any of them. Each value outside the document's own containers that
// holds part of it (a string kept by a screen, a dictionary handed to
// another thread, the tree's root) keeps one count on the storage, the way a
// value of its own keeps one on its own storage, so any such value keeps all
// of it; the values packed in its containers are part of it and count
// nothing.
class DocumentArena final {
public:
    DocumentArena(const DocumentArena&) = delete;
    DocumentArena& operator=(const DocumentArena&) = delete;

    // A new storage whose first chunk has room for about `firstChunkBytes`;
    // the caller holds `references` counts on it.
    static DocumentArena* create(std::size_t firstChunkBytes, std::size_t references);
    // The storage of the chunk that holds the record at `record`, which
    // starts `chunkOffset` bytes into its chunk.
    static DocumentArena& of(const void* record, std::uint32_t chunkOffset);

    void retain() noexcept { m_references.fetch_add(1, std::memory_order_relaxed); }
    // Gives back `count` counts; with the last one the storage is freed.
    void release(std::size_t count) noexcept;

    // Once the document is made. `selfContained`: its containers hold no
    // value with storage elsewhere, so taking it apart needs nothing but
    // freeing its chunks.
    void seal(bool selfContained) noexcept {
        m_selfContained.store(selfContained, std::memory_order_release);
    }
    // True when the caller's count is the only one and the document is
    // sealed self-contained: no value outside holds any part of it, and no
    // container has a vector or table made from it (each holds a count).
    // The caller may then free it all with destroy().
    bool heldOnlyByOne() const noexcept {
        return m_references.load(std::memory_order_acquire) == 1 &&
               m_selfContained.load(std::memory_order_acquire);
    }
    // Frees the storage now, with every record in it.
    void destroy() noexcept;

    // `bytes` of storage aligned for any record, and how far into its chunk
    // it starts. Only while the document is being made, by the thread
    // making it.
    void* allocate(std::size_t bytes, std::uint32_t& chunkOffset) {
        bytes = (bytes + kAlignment - 1) & ~(kAlignment - 1);
        if (static_cast<std::size_t>(m_limit - m_cursor) < bytes) [[unlikely]]
            return allocateElsewhere(bytes, chunkOffset);
        void* record = m_cursor;
        chunkOffset = static_cast<std::uint32_t>(m_cursor - m_chunkStart);
        m_cursor += bytes;
        return record;
    }
    // A text record holding `bytes`.
    DocumentText* text(std::string_view bytes) {
        if (bytes.size() >= DocumentText::kLongText) [[unlikely]]
            return longText(bytes);
        std::uint32_t offset = 0;
        void* place = allocate(sizeof(DocumentText) + bytes.size(), offset);
        auto* text = new (place) DocumentText{static_cast<std::uint32_t>(bytes.size()), offset, {nullptr}};
        if (!bytes.empty())
            std::memcpy(reinterpret_cast<char*>(text + 1), bytes.data(), bytes.size());
        return text;
    }
    // True for a record in the chunk being filled: one of this document's.
    bool isRecentRecord(const void* record) const {
        return static_cast<const char*>(record) >= m_chunkStart &&
               static_cast<const char*>(record) < m_cursor;
    }

    // The std::string of one of this storage's texts, made on first demand
    // and kept until the storage is freed. Any thread.
    const std::string& stringOf(const DocumentText& text);
    // A std::string of `text` kept for `owner` (a record of this storage
    // without room for one of its own): made on the first call for it,
    // the same one on every later call, kept until the storage is freed.
    // Any thread.
    const std::string& keptText(const void* owner, std::string_view text);

private:
    struct Chunk {
        Chunk* next;
        DocumentArena* document;
    };
    struct Kept {
        std::string text;
        Kept* next;
    };
    // Chunks grow from the first size to this, doubling; a record larger
    // than half of the next chunk gets a chunk of its own. Chunks this size
    // come from the heap, not from fresh mappings, so a process that reads
    // document after document reuses the same memory.
    static constexpr std::size_t kLargestChunk = 64 * 1024; // bytes
    static constexpr std::size_t kSmallestChunk = 512;      // bytes
    static constexpr std::size_t kAlignment = 8;            // bytes: every record starts with words

    DocumentArena(Chunk* first, std::size_t firstSize, std::size_t references);
    ~DocumentArena() = default;
    Chunk* newChunk(std::size_t bytes);
    // allocate() when the chunk being filled has no room left.
    void* allocateElsewhere(std::size_t bytes, std::uint32_t& chunkOffset);
    DocumentText* longText(std::string_view bytes);

    std::atomic<std::size_t> m_references;
    // Every chunk, newest first; the first one made holds this object.
    Chunk* m_chunks;
    // The chunk being filled and its free space.
    char* m_chunkStart{nullptr};
    char* m_cursor{nullptr};
    char* m_limit{nullptr};
    std::size_t m_nextChunkSize;
    std::atomic<Kept*> m_kept{nullptr};
    std::atomic<bool> m_selfContained{false};
    // keptText()'s strings by owner; made on first use.
    std::mutex m_keptTextLock;
    std::unordered_map<const void*, const std::string*>* m_keptTexts{nullptr};
};

} // namespace core
