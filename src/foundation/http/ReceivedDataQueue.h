#pragma once

#include "core/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace lirvo {

// The body bytes a request has handed on to a data delegate and that still
// wait for the main thread. The network thread appends what it reads; one
// task on the main thread takes everything waiting and passes it on, in
// order, a piece at a time.
//
// What waits costs its bytes and next to nothing more, however small the
// reads that brought it: the bytes are gathered into pieces of at most
// kPieceBytes, and a piece is made once at the size it will be filled to,
// never more than what the request may still hand on (and small at first,
// so that a small body does not sit in a large piece). So when the main thread
// is busy, the bytes waiting never take more room than the request's limit
// for them, instead of one buffer and one task for each read.
//
// Threads: appended from the request's thread, taken on the main thread.
class ReceivedDataQueue final {
public:
    static constexpr std::size_t kPieceBytes = 65536;     // bytes
    static constexpr std::size_t kFirstPieceBytes = 4096; // bytes; each new piece doubles, up to kPieceBytes

    // Appends `length` bytes. `mayStillCome` is how many bytes (these
    // included) the request may still hand on before it fails, which caps the
    // size of a new piece. True when nothing was waiting, so that the caller
    // is to queue the task that takes them.
    bool append(const std::uint8_t* bytes, std::size_t length, std::uint64_t mayStillCome);
    // Everything waiting, in order; the queue is empty afterwards.
    std::vector<core::Bytes> take();
    // The bytes waiting and the room their pieces hold (for tests and figures).
    std::size_t waitingBytes() const;
    std::size_t heldBytes() const;

private:
    mutable std::mutex m_lock;        // a leaf lock
    std::deque<core::Bytes> m_pieces; // never moved as a whole while it grows
    std::size_t m_nextPieceBytes{kFirstPieceBytes};
};

} // namespace lirvo
