/*
 * Each Pasteboard pairs the shared server with a board reference, and reads and writes go straight
 * to the server, so two handles on one board see the same content. The factories obtain the board
 * first and then wrap it. The typed setters all narrow down to setItems, and the typed getters to
 * dataForPasteboardType.
 */
#include "device/Pasteboard.h"

#include "core/Log.h"
#include "device/ActingApplication.h"
#include "imaging/PngEncoder.h"

namespace device {

// The name is read through the members, as the parameters have been moved from by then; this
// relies on m_server and m_board being declared before m_name.
Pasteboard::Pasteboard(std::shared_ptr<PasteboardServer> server, PasteboardServer::BoardRef board)
    : m_server(std::move(server))
    , m_board(std::move(board))
    , m_name(m_server->name(m_board)) {}

std::shared_ptr<Pasteboard> Pasteboard::generalPasteboard() {
    auto server = PasteboardServer::shared();
    auto board = server->general();
    return std::make_shared<Pasteboard>(std::move(server), std::move(board));
}

std::shared_ptr<Pasteboard> Pasteboard::pasteboardWithName(const std::string& name, bool create) {
    if (name.empty()) {
        core::Log::line("a pasteboard needs a name");
        return nullptr;
    }
    auto server = PasteboardServer::shared();
    auto board = server->board(name, create, ActingApplication::bundleIdentifier());
    // No handle is made without a board, so callers must check for null, notably when `create` is
    // false.
    if (!board)
        return nullptr;
    return std::make_shared<Pasteboard>(std::move(server), std::move(board));
}

std::shared_ptr<Pasteboard> Pasteboard::pasteboardWithUniqueName() {
    auto server = PasteboardServer::shared();
    auto board = server->uniqueBoard(ActingApplication::bundleIdentifier());
    return std::make_shared<Pasteboard>(std::move(server), std::move(board));
}

void Pasteboard::removePasteboardWithName(const std::string& name) {
    PasteboardServer::shared()->remove(name);
}

bool Pasteboard::isPersistent() const {
    return m_server->isPersistent(m_board);
}

void Pasteboard::setPersistent(bool persistent) {
    m_server->setPersistent(m_board, persistent);
}

std::int64_t Pasteboard::changeCount() const {
    return m_server->changeCount(m_board);
}

std::vector<PasteboardItem> Pasteboard::items() const {
    return m_server->items(m_board);
}

void Pasteboard::setItems(std::vector<PasteboardItem> items) {
    m_server->setItems(m_board, std::move(items));
}

std::size_t Pasteboard::numberOfItems() const {
    // Fetches the whole item list just to count it.
    return items().size();
}

std::vector<std::string> Pasteboard::pasteboardTypes() const {
    std::vector<std::string> types;
    std::vector<PasteboardItem> all = items();
    // An empty pasteboard has no front item and yields an empty list.
    if (!all.empty()) {
        for (const auto& entry : all.front())
            types.push_back(entry.first);
    }
    return types;
}

std::optional<core::Bytes> Pasteboard::dataForPasteboardType(const std::string& type) const {
    return m_server->data(m_board, type);
}

void Pasteboard::setData(const core::Bytes& data, const std::string& type) {
    // The new list has one item with one type, so writing to a board of three items leaves one.
    setItems({PasteboardItem{{type, data}}});
}

std::optional<std::string> Pasteboard::string() const {
    std::optional<core::Bytes> bytes = dataForPasteboardType(kUTF8PlainTextType);
    // None means that no item holds text; text of zero length comes back as an empty string
    // instead.
    if (!bytes)
        return std::nullopt;
    return core::stringFromBytes(*bytes);
}

void Pasteboard::setString(const std::string& text) {
    setData(core::bytesFromString(text), kUTF8PlainTextType);
}

void Pasteboard::setImage(const imaging::Bitmap& image) {
    std::optional<core::Bytes> png = imaging::PngEncoder::encode(image);
    // Goes through setData and so displaces text as well: after setString and then setImage,
    // string() gives none.
    if (png)
        setData(*png, kPNGType);
}

} // namespace device
