#pragma once

#include "core/ArchiveObject.h"
#include "core/Bytes.h"

#include <memory>
#include <optional>
#include <string>

namespace device {
class Pasteboard;
}

namespace lirvo {

// A board shared with the Kite application: a named, persistent pasteboard
// whose one item, typed by the board's name, holds a keyed archive. The same
// type can be used on the general pasteboard.
class KitePasteboard {
public:
    explicit KitePasteboard(std::string name);
    virtual ~KitePasteboard() = default;

    const std::string& name() const { return m_name; }
    // Empty data for the item on the named board and on the general board.
    void clear();

protected:
    std::shared_ptr<device::Pasteboard> board() const;
    static std::shared_ptr<device::Pasteboard> generalBoard();
    std::optional<core::Bytes> readFrom(const std::shared_ptr<device::Pasteboard>& board) const;
    void writeTo(const std::shared_ptr<device::Pasteboard>& board, const core::Bytes& data) const;

private:
    std::string m_name;
};

} // namespace lirvo
