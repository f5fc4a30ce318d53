/*
 * Keeps data for Kite on a pasteboard, as one item whose type is the board's own name. Derived
 * boards go through readFrom and writeTo, which take either the named board or the general one and
 * quietly accept a missing board.
 */
#include "connect/KitePasteboard.h"

#include "connect/KitePluginMetadata.h"
#include "core/KeyedArchiver.h"
#include "core/KeyedUnarchiver.h"
#include "device/Pasteboard.h"

namespace lirvo {

KitePasteboard::KitePasteboard(std::string name)
    : m_name(std::move(name)) {
    // Kite reads and writes the registration record under this name.
    core::KeyedArchiver::setGlobalClassName(KitePluginMetadata::kClassName, KitePluginMetadata::kClassName);
    // Archiver and unarchiver need the same name, or a record written on one side would not be
    // found by class on the other.
    core::KeyedUnarchiver::setGlobalClass(KitePluginMetadata::kClassName, KitePluginMetadata::kClassName);
}

std::shared_ptr<device::Pasteboard> KitePasteboard::board() const {
    std::shared_ptr<device::Pasteboard> board = device::Pasteboard::pasteboardWithName(m_name, true);
    if (board && !board->isPersistent())
        board->setPersistent(true);
    return board;
}

std::shared_ptr<device::Pasteboard> KitePasteboard::generalBoard() {
    return device::Pasteboard::generalPasteboard();
}

std::optional<core::Bytes> KitePasteboard::readFrom(const std::shared_ptr<device::Pasteboard>& board) const {
    if (!board)
        return std::nullopt;
    std::optional<core::Bytes> data = board->dataForPasteboardType(m_name);
    // Empty data counts as no data, which is how an item overwritten by clear reads back as none.
    if (!data || data->empty())
        return std::nullopt;
    return data;
}

void KitePasteboard::writeTo(const std::shared_ptr<device::Pasteboard>& board,
                             const core::Bytes& data) const {
    if (board)
        board->setData(data, m_name);
}

void KitePasteboard::clear() {
    writeTo(board(), {});
    writeTo(generalBoard(), {});
}

} // namespace lirvo
