#pragma once

#include "core/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace lirvo {

// Bytes that never change again, held by whoever has a copy: a finished
// response body handed to every reader without copying it. Copies share the
// one buffer; the buffer lives while any copy does.
//
// It reads like the bytes themselves (size, data, iteration, comparison by
// content) and converts to `const core::Bytes&`, so code written for a
// `core::Bytes` keeps working; storing it into a `core::Bytes` is the one
// place a copy is made.
class SharedBytes final {
public:
    using value_type = std::uint8_t;
    using const_iterator = core::Bytes::const_iterator;
    using iterator = const_iterator;
    using size_type = std::size_t;

    SharedBytes()
        : m_bytes(emptyBytes()) {}
    // Takes the bytes over: moved, not copied, when given an rvalue.
    SharedBytes(core::Bytes bytes)
        : m_bytes(std::make_shared<const core::Bytes>(std::move(bytes))) {}
    explicit SharedBytes(std::shared_ptr<const core::Bytes> bytes)
        : m_bytes(bytes ? std::move(bytes) : emptyBytes()) {}

    const core::Bytes& bytes() const { return *m_bytes; }
    operator const core::Bytes&() const { return *m_bytes; }
    // The buffer itself, for a holder that outlives this value.
    const std::shared_ptr<const core::Bytes>& share() const { return m_bytes; }

    const std::uint8_t* data() const { return m_bytes->data(); }
    std::size_t size() const { return m_bytes->size(); }
    bool empty() const { return m_bytes->empty(); }
    const_iterator begin() const { return m_bytes->begin(); }
    const_iterator end() const { return m_bytes->end(); }
    std::uint8_t operator[](std::size_t index) const { return (*m_bytes)[index]; }

    // Whether both values hold the very same buffer (not merely equal bytes).
    bool sharesBufferWith(const SharedBytes& other) const { return m_bytes == other.m_bytes; }

    friend bool operator==(const SharedBytes& a, const SharedBytes& b) {
        return a.m_bytes == b.m_bytes || *a.m_bytes == *b.m_bytes;
    }
    friend bool operator==(const SharedBytes& a, const core::Bytes& b) { return *a.m_bytes == b; }

private:
    static const std::shared_ptr<const core::Bytes>& emptyBytes() {
        static const std::shared_ptr<const core::Bytes> empty = std::make_shared<const core::Bytes>();
        return empty;
    }

    std::shared_ptr<const core::Bytes> m_bytes; // never null
};

} // namespace lirvo
