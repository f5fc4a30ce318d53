/*
 * Hands out shared boards by name, making each on first request and keeping it in one map for both
 * kinds, so callers with the same name share one object.
 */
#include "connect/KitePasteboardMgr.h"

#include "connect/KiteArrayPasteboard.h"
#include "connect/KiteObjectPasteboard.h"

namespace lirvo {

KitePasteboardMgr& KitePasteboardMgr::instance() {
    static KitePasteboardMgr shared;
    return shared;
}

namespace {
template <class Board>
std::shared_ptr<Board> boardOfKind(std::map<std::string, std::shared_ptr<KitePasteboard>>& boards,
                                   const std::string& name) {
    if (name.empty())
        return nullptr;
    auto held = boards.find(name);
    // A name first asked for as an object board and then as an array board gives null here, and
    // the first board stays in the map.
    if (held != boards.end())
        return std::dynamic_pointer_cast<Board>(held->second);
    auto board = std::make_shared<Board>(name);
    boards.emplace(name, board);
    return board;
}
} // namespace

std::shared_ptr<KiteObjectPasteboard> KitePasteboardMgr::getObjectPasteboardByName(const std::string& name) {
    return boardOfKind<KiteObjectPasteboard>(m_boards, name);
}

std::shared_ptr<KiteArrayPasteboard> KitePasteboardMgr::getArrayPasteboardByName(const std::string& name) {
    return boardOfKind<KiteArrayPasteboard>(m_boards, name);
}

} // namespace lirvo
