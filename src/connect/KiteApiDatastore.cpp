/*
 * Moves the share's data between objects and named pasteboards, and holds the application's own
 * identifiers in one shared instance. Each operation looks its board up anew through
 * KitePasteboardMgr and copes with a missing one: setters return -1, getters an empty result, and
 * clears do nothing. Plugin records and ad items live on array boards; the message and the large
 * data each occupy a single-object board. Large data has two possible places, so its reader has to
 * pick the getter that matches where it was written.
 */
#include "connect/KiteApiDatastore.h"

#include "connect/KiteApiAdItem.h"
#include "connect/KiteApiMessage.h"
#include "connect/KiteArrayPasteboard.h"
#include "connect/KiteObjectPasteboard.h"
#include "connect/KitePasteboardMgr.h"
#include "connect/KitePluginMetadata.h"
#include "ui/Application.h"

namespace lirvo {

// Created at the first call and kept for the rest of the process; all callers share the
// identifiers set on it.
KiteApiDatastore& KiteApiDatastore::instance() {
    static KiteApiDatastore shared;
    return shared;
}

void KiteApiDatastore::resetForTesting() {
    scheme.reset();
    appId.reset();
    openId.reset();
}

int KiteApiDatastore::registerWithMetadata(const std::shared_ptr<KitePluginMetadata>& record) {
    if (!record)
        return -1;
    auto board = KitePasteboardMgr::instance().getArrayPasteboardByName(kRegisterBoard);
    if (!board)
        return -1;
    if (auto elements = board->objectArray()) {
        // An element that does not read as plugin metadata is passed over but still counts in the
        // index, so i stays the element's position on the board. With records A, B and C,
        // registering B again replaces index 1 and leaves the order alone.
        for (std::size_t i = 0; i < elements->size(); ++i) {
            auto held = (*elements)[i].objectAs<KitePluginMetadata>();
            if (held && held->bundleIdentifier == record->bundleIdentifier) {
                board->replaceObjectAtIndex(static_cast<long>(i), core::ArchiveObject(record));
                return 0;
            }
        }
    }
    board->addObject(core::ArchiveObject(record));
    return 0;
}

std::vector<std::shared_ptr<KitePluginMetadata>> KiteApiDatastore::registeredPlugins() const {
    std::vector<std::shared_ptr<KitePluginMetadata>> records;
    auto board = KitePasteboardMgr::instance().getArrayPasteboardByName(kRegisterBoard);
    if (!board)
        return records;
    // Unreadable elements are kept as null so that positions match the board; callers must check
    // each entry. A board without an array gives an empty list.
    for (const auto& element : board->objectArray().value_or(std::vector<core::ArchiveObject>{}))
        records.push_back(element.objectAs<KitePluginMetadata>());
    return records;
}

int KiteApiDatastore::setAdItemArray(const std::vector<std::shared_ptr<KiteApiAdItem>>& items) {
    auto board = KitePasteboardMgr::instance().getArrayPasteboardByName(kAdItemsBoard);
    if (!board)
        return -1;
    // The old items go first, so the call replaces the list instead of extending it. An empty
    // list, or one of nulls only, therefore leaves the board cleared.
    board->clear();
    for (const auto& item : items)
        if (item)
            board->addObject(core::ArchiveObject(item));
    return 0;
}

// Tells "no board or no array" (none) from an array without readable items (an empty list). Unlike
// registeredPlugins, it leaves unreadable elements out, so positions may differ from the board's.
std::optional<std::vector<std::shared_ptr<KiteApiAdItem>>> KiteApiDatastore::getAdItemArray() const {
    auto board = KitePasteboardMgr::instance().getArrayPasteboardByName(kAdItemsBoard);
    if (!board)
        return std::nullopt;
    auto elements = board->objectArray();
    if (!elements)
        return std::nullopt;
    std::vector<std::shared_ptr<KiteApiAdItem>> items;
    for (const auto& element : *elements)
        if (auto item = element.objectAs<KiteApiAdItem>())
            items.push_back(item);
    return items;
}

int KiteApiDatastore::setApiMessage(const std::shared_ptr<KiteApiMessage>& message) {
    auto board = KitePasteboardMgr::instance().getObjectPasteboardByName(kApiMessageBoard);
    if (!board)
        return -1;
    // A null message is stored as an empty archive object, which still reports success with 0.
    board->setObject(message ? core::ArchiveObject(message) : core::ArchiveObject());
    return 0;
}

std::shared_ptr<KiteApiMessage> KiteApiDatastore::getApiMessage() const {
    auto board = KitePasteboardMgr::instance().getObjectPasteboardByName(kApiMessageBoard);
    return board ? board->object().objectAs<KiteApiMessage>() : nullptr;
}

void KiteApiDatastore::clearApiMessage() {
    if (auto board = KitePasteboardMgr::instance().getObjectPasteboardByName(kApiMessageBoard))
        board->clear();
}

int KiteApiDatastore::setApiLargeData(const std::optional<core::Value>& dictionary) {
    auto board = KitePasteboardMgr::instance().getObjectPasteboardByName(kApiLargeDataBoard);
    if (!board)
        return -1;
    if (!dictionary) {
        board->clear();
        return 0;
    }
    // Support is probed at each write, so the chosen board can change between two shares if Kite
    // is installed or replaced meanwhile.
    if (isKiteSupportApiGeneralPastboard())
        board->setObjectByGeneralPastboard(core::ArchiveObject(*dictionary));
    else
        board->setObject(core::ArchiveObject(*dictionary));
    return 0;
}

// Reads the named board only. Data written through the general pasteboard is read by
// getApiLargeDataByGeneralPastboard instead.
core::Value KiteApiDatastore::getApiLargeData() const {
    auto board = KitePasteboardMgr::instance().getObjectPasteboardByName(kApiLargeDataBoard);
    return board ? board->object().value() : core::Value();
}

core::Value KiteApiDatastore::getApiLargeDataByGeneralPastboard() const {
    auto board = KitePasteboardMgr::instance().getObjectPasteboardByName(kApiLargeDataBoard);
    return board ? board->objectFromGeneralPastboard().value() : core::Value();
}

void KiteApiDatastore::clearApiLargeData() {
    if (auto board = KitePasteboardMgr::instance().getObjectPasteboardByName(kApiLargeDataBoard))
        board->clear();
}

bool KiteApiDatastore::isKiteSupportApiGeneralPastboard() {
    return ui::Application::shared().canOpenURL(kGeneralBoardProbe);
}

} // namespace lirvo
