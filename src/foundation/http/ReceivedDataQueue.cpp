#include "foundation/http/ReceivedDataQueue.h"

#include <algorithm>

namespace lirvo {

std::uint64_t ReceivedDataQueue::append(const std::uint8_t* bytes, std::size_t length,
                                        std::uint64_t mayStillCome, std::uint64_t queuedNow) {
    if (length == 0)
        return 0;
    std::lock_guard guard(m_lock);
    std::uint64_t started = 0;
    if (m_openBatch == 0 || m_openBatchQueuedAt != queuedNow) {
        started = m_openBatch = m_nextBatch++;
        m_openBatchQueuedAt = kNotQueued;
        // The last piece of the batch before takes no more bytes: it keeps
        // only those it holds, or batches changing often (any request's
        // report queued between two reads) would leave a piece of room behind
        // each time.
        if (!m_pieces.empty() && m_pieces.back().bytes.size() < m_pieces.back().bytes.capacity()) {
            core::Bytes& last = m_pieces.back().bytes;
            core::Bytes(last.begin(), last.end()).swap(last);
        }
    }
    while (length > 0) {
        if (m_pieces.empty() || m_pieces.back().batch != m_openBatch ||
            m_pieces.back().bytes.size() == m_pieces.back().bytes.capacity()) {
            // A new piece, made at once at the size it will be filled to.
            const std::size_t wanted =
                static_cast<std::size_t>(std::min<std::uint64_t>(mayStillCome, m_nextPieceBytes));
            m_nextPieceBytes = std::min(m_nextPieceBytes * 2, kPieceBytes);
            m_pieces.push_back(Piece{m_openBatch, {}});
            // Room for a useful part of these bytes, whatever the caller counted.
            m_pieces.back().bytes.reserve(std::max(wanted, std::min(length, kFirstPieceBytes)));
        }
        core::Bytes& piece = m_pieces.back().bytes;
        const std::size_t n = std::min(length, piece.capacity() - piece.size());
        piece.insert(piece.end(), bytes, bytes + n);
        bytes += n;
        length -= n;
        mayStillCome = mayStillCome > n ? mayStillCome - n : 0;
    }
    return started;
}

void ReceivedDataQueue::queued(std::uint64_t batch, std::uint64_t queuedNow) {
    std::lock_guard guard(m_lock);
    if (m_openBatch == batch)
        m_openBatchQueuedAt = queuedNow;
}

std::vector<core::Bytes> ReceivedDataQueue::take(std::uint64_t batch) {
    std::lock_guard guard(m_lock);
    std::vector<core::Bytes> taken;
    while (!m_pieces.empty() && m_pieces.front().batch <= batch) {
        taken.push_back(std::move(m_pieces.front().bytes));
        m_pieces.pop_front();
    }
    if (m_openBatch != 0 && m_openBatch <= batch)
        m_openBatch = 0; // its task has run: later bytes need a new one
    return taken;
}

std::size_t ReceivedDataQueue::waitingBytes() const {
    std::lock_guard guard(m_lock);
    std::size_t total = 0;
    for (const Piece& piece : m_pieces)
        total += piece.bytes.size();
    return total;
}

std::size_t ReceivedDataQueue::heldBytes() const {
    std::lock_guard guard(m_lock);
    std::size_t total = 0;
    for (const Piece& piece : m_pieces)
        total += piece.bytes.capacity();
    return total;
}

} // namespace lirvo
