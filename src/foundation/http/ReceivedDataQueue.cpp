#include "foundation/http/ReceivedDataQueue.h"

#include <algorithm>

namespace lirvo {

bool ReceivedDataQueue::append(const std::uint8_t* bytes, std::size_t length, std::uint64_t mayStillCome) {
    std::lock_guard guard(m_lock);
    const bool wasEmpty = m_pieces.empty();
    while (length > 0) {
        if (m_pieces.empty() || m_pieces.back().size() == m_pieces.back().capacity()) {
            // A new piece, made at once at the size it will be filled to.
            const std::size_t wanted =
                static_cast<std::size_t>(std::min<std::uint64_t>(mayStillCome, m_nextPieceBytes));
            m_nextPieceBytes = std::min(m_nextPieceBytes * 2, kPieceBytes);
            m_pieces.emplace_back();
            // Room for a useful part of these bytes, whatever the caller counted.
            m_pieces.back().reserve(std::max(wanted, std::min(length, kFirstPieceBytes)));
        }
        core::Bytes& piece = m_pieces.back();
        const std::size_t n = std::min(length, piece.capacity() - piece.size());
        piece.insert(piece.end(), bytes, bytes + n);
        bytes += n;
        length -= n;
        mayStillCome = mayStillCome > n ? mayStillCome - n : 0;
    }
    return wasEmpty && !m_pieces.empty();
}

std::vector<core::Bytes> ReceivedDataQueue::take() {
    std::lock_guard guard(m_lock);
    std::vector<core::Bytes> taken;
    taken.reserve(m_pieces.size());
    for (core::Bytes& piece : m_pieces)
        taken.push_back(std::move(piece));
    m_pieces.clear();
    return taken;
}

std::size_t ReceivedDataQueue::waitingBytes() const {
    std::lock_guard guard(m_lock);
    std::size_t total = 0;
    for (const core::Bytes& piece : m_pieces)
        total += piece.size();
    return total;
}

std::size_t ReceivedDataQueue::heldBytes() const {
    std::lock_guard guard(m_lock);
    std::size_t total = 0;
    for (const core::Bytes& piece : m_pieces)
        total += piece.capacity();
    return total;
}

} // namespace lirvo
