/*
 * Moves an object between two apps by pasteboard and URL: the content is archived onto the
 * pasteboard, while the URL carries just type, identity and version. Writing runs from
 * dictionary() through transferObjectsForPasteboard() to writeToPasteboard(); reading runs through
 * readFromPasteboard(), which rebuilds the object and compares its identity. Both sides work out
 * the pasteboard name from type and identity, so the naming cannot change on one side alone. From
 * system 7 on the name has no effect and transfers share the general pasteboard.
 */
#include "social/RBDataTransferObject.h"

#include "core/Digest.h"
#include "core/KeyedArchiver.h"
#include "core/KeyedUnarchiver.h"
#include "device/Uuid.h"
#include "sysversion/SystemVersion.h"

#include <cctype>

namespace lirvo {

namespace {

constexpr int kFirstSharedBoardSystem = 7; // from this major version on, only the general pasteboard

std::string upper(std::string text) {
    // The detour through unsigned char is needed because toupper is undefined for negative char
    // values.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The bytes of the first item entry of that type.
std::optional<core::Bytes> itemOfType(const std::vector<device::PasteboardItem>& items,
                                      const std::string& type) {
    // The first match in board order wins; later entries of the same type are ignored.
    for (const device::PasteboardItem& item : items) {
        for (const auto& [itemType, bytes] : item) {
            if (itemType == type)
                return bytes;
        }
    }
    return std::nullopt;
}

} // namespace

RBDataTransferObject::RBDataTransferObject()
    : m_objectID(device::Uuid::createString()) {}

// Checks run from the general to the particular: may this class be sent, does the user info
// archive and fit, and last the subclass's own validate(). The archive made here serves just to
// measure; transferObjectsForPasteboard() makes its own.
std::optional<std::string> RBDataTransferObject::validateBeforeSend() const {
    if (!canBeSent())
        return "不允许发送此种类型的数据 " + className();
    if (!m_userInfo.isNull()) {
        std::optional<core::Bytes> bytes = archive(m_userInfo);
        if (!bytes)
            return std::string("userInfo中的数据必须是可序列化的");
        // The limit itself passes: 10485760 archived bytes are accepted, 10485761 are refused.
        if (bytes->size() > kMaxUserInfoBytes)
            return std::string("userInfo中的数据序列化后必须小于10M");
    }
    return validate();
}

// Same order as before sending, but gated by canBeReceived(), so a class meant for the other
// direction is refused before its content is looked at.
std::optional<std::string> RBDataTransferObject::validateAfterReceive() const {
    if (!canBeReceived())
        return "不允许接收此种类型的数据 " + className();
    if (!m_userInfo.isNull()) {
        std::optional<core::Bytes> bytes = archive(m_userInfo);
        if (!bytes)
            return std::string("userInfo中的数据必须是可序列化的");
        if (bytes->size() > kMaxUserInfoBytes)
            return std::string("userInfo中的数据序列化后必须小于10M");
    }
    return validate();
}

core::Value RBDataTransferObject::dictionary() const {
    core::Value dictionary = core::Value::dictionary();
    // The virtual call lets subclasses add their fields to the same dictionary; their overrides
    // call the base version first.
    storeToDictionary(dictionary);
    return dictionary;
}

void RBDataTransferObject::storeToDictionary(core::Value& dictionary) const {
    // className() is virtual, so the entry holds the most derived name, which mappedObject() uses
    // on the reading side to pick the class to build.
    dictionary.set("__class", className());
}

void RBDataTransferObject::loadFromDictionary(const core::Value& /*dictionary*/) {}

// Reads lazily: while nothing is held, each call looks at the pasteboard again, and the first
// value found is kept. A later removal of the pasteboard then no longer matters. An object without
// a transfer type has no pasteboard of its own and is not looked up.
core::Value RBDataTransferObject::userInfo() {
    if (m_userInfo.isNull() && transferType()) {
        if (auto board = pasteboardWithName(pasteboardName(), false)) {
            if (std::optional<core::Bytes> bytes = itemOfType(board->items(), kUserInfoItem))
                m_userInfo = unarchive(*bytes);
        }
    }
    return m_userInfo;
}

// Hashing gives names of one length whatever the identity looks like: type "request" yields
// "robinsdk_request_" followed by 32 upper-case hex digits.
std::string RBDataTransferObject::pasteboardNameWithID(const std::string& transferType,
                                                       const std::string& objectID) {
    return "robinsdk_" + transferType + "_" + upper(core::Digest::md5Hex(objectID));
}

std::string RBDataTransferObject::pasteboardName() const {
    return pasteboardNameWithID(transferType().value_or("(null)"), m_objectID);
}

bool RBDataTransferObject::canAccessPrivatePasteboard() {
    // The microblog kit's own check, for its own pasteboard (not the app's look): the major number
    // below 7, as its vendor's kit reads it.
    return sysversion::major() < kFirstSharedBoardSystem;
}

// From system 7 on both arguments are ignored. Below it the result can be null, notably when
// reading a name that does not exist, so callers check it.
std::shared_ptr<device::Pasteboard> RBDataTransferObject::pasteboardWithName(const std::string& name,
                                                                             bool create) {
    if (!canAccessPrivatePasteboard())
        return device::Pasteboard::generalPasteboard();
    std::shared_ptr<device::Pasteboard> board = device::Pasteboard::pasteboardWithName(name, create);
    // A persistent pasteboard outlives the app that made it, so the receiver can still read it if
    // the sender has been ended meanwhile.
    if (board && create)
        board->setPersistent(true);
    return board;
}

// From system 7 on the name is not consulted and the whole general pasteboard is emptied, so user
// info still lying there has to be read first.
void RBDataTransferObject::removePasteboardWithName(const std::string& name) {
    if (canAccessPrivatePasteboard())
        device::Pasteboard::removePasteboardWithName(name);
    else
        device::Pasteboard::generalPasteboard()->setItems({});
}

void RBDataTransferObject::removeFromPasteboardWithID(const std::string& transferType,
                                                      const std::string& objectID) {
    removePasteboardWithName(pasteboardNameWithID(transferType, objectID));
}

void RBDataTransferObject::removeFromPasteboard() {
    removePasteboardWithName(pasteboardName());
}

// All or nothing: if one part cannot be archived, no list is returned, so a transfer lacking its
// user info or app is not written.
std::optional<std::vector<device::PasteboardItem>>
RBDataTransferObject::transferObjectsForPasteboard() const {
    std::vector<device::PasteboardItem> items;
    std::optional<core::Bytes> object = archive(dictionary());
    if (!object)
        return std::nullopt;
    items.push_back({{kTransferObjectItem, *object}});
    if (!m_userInfo.isNull()) {
        std::optional<core::Bytes> userInfo = archive(m_userInfo);
        if (!userInfo)
            return std::nullopt;
        items.push_back({{kUserInfoItem, *userInfo}});
    }
    if (app) {
        std::optional<core::Bytes> appBytes = archive(RobinSDK3rdApp::dictionaryWithApp(*app));
        if (!appBytes)
            return std::nullopt;
        items.push_back({{kAppItem, *appBytes}});
    }
    items.push_back({{kSDKVersionItem, core::bytesFromString(kSDKVersion)}});
    return items;
}

bool RBDataTransferObject::writeToPasteboard() const {
    std::optional<std::vector<device::PasteboardItem>> items = transferObjectsForPasteboard();
    std::shared_ptr<device::Pasteboard> board = pasteboardWithName(pasteboardName(), true);
    if (!items || !board)
        return false;
    // Reached only with both items and board at hand; a failed archive leaves the board's earlier
    // contents as they were.
    board->setItems(std::move(*items));
    return true;
}

std::string RBDataTransferObject::openRobinAppScheme() const {
    return "robinsdk://" + transferType().value_or("(null)") + "?id=" + m_objectID +
           "&sdkversion=" + kSDKVersion;
}

// The type takes the host position of the URL, which is where RobinSDK::handleOpenURL() looks to
// tell a request from a response.
std::string RBDataTransferObject::open3rdAppSchemeWithAppKey(const std::string& appKey) const {
    return std::string(RobinSDK3rdApp::kCallbackSchemePrefix) + appKey + "://" +
           transferType().value_or("(null)") + "?id=" + m_objectID + "&sdkversion=" + kSDKVersion;
}

std::optional<core::Bytes> RBDataTransferObject::archive(const core::Value& value) {
    return core::KeyedArchiver::archivedDataWithRootObject(core::ArchiveObject(value));
}

core::Value RBDataTransferObject::unarchive(const core::Bytes& bytes) {
    return core::KeyedUnarchiver::unarchiveObjectWithData(bytes);
}

std::shared_ptr<RBDataTransferObject> RBDataTransferObject::readFromPasteboard(
    const std::string& transferType, const std::string& objectID, const std::string& /*sdkVersion*/,
    const std::function<std::shared_ptr<RBDataTransferObject>(const core::Value&)>& map,
    const std::function<std::shared_ptr<RBDataTransferObject>()>& plain) {
    std::shared_ptr<device::Pasteboard> board =
        pasteboardWithName(pasteboardNameWithID(transferType, objectID), false);
    if (!board)
        return nullptr;
    std::shared_ptr<RBDataTransferObject> object;
    std::shared_ptr<RobinSDK3rdApp> app;
    std::optional<std::string> version;
    // Items may come in any order, so app and version are collected first and attached after the
    // loop, once an object is known to exist.
    for (const device::PasteboardItem& item : board->items()) {
        for (const auto& [type, bytes] : item) {
            if (type == kTransferObjectItem) {
                const core::Value dictionary = unarchive(bytes);
                if (!dictionary.isDictionary())
                    continue; // unreadable: as if it were not there
                // plain() is not given the dictionary, so an object it makes gets past the
                // identity check below only if its maker gives it the identity asked for.
                object = map(dictionary);
                if (!object)
                    object = plain();
            } else if (type == kAppItem) {
                app = RobinSDK3rdApp::appWithDictionary(unarchive(bytes));
            } else if (type == kSDKVersionItem) {
                version = core::stringFromBytes(bytes);
            }
        }
    }
    if (!object)
        return nullptr;
    object->app = app;
    // Without a version item the object keeps the version it already has.
    if (version)
        object->sdkVersion = *version;
    // The general pasteboard may by now hold some other transfer, so being readable does not prove
    // this is the object the URL named.
    if (object->objectID() != objectID)
        return nullptr;
    return object;
}

} // namespace lirvo
