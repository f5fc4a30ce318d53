/*
 * Carries command dictionaries over pasteboards: a write encodes a dictionary keyed by app id, and
 * a read decodes it, empties the item and picks one entry. setAppCommunicateData and
 * appCommunicateDataForAppID choose the route by system version. On the older route the file bytes
 * lie on a board of their own beside the dictionary; on the newer one they travel inside the entry
 * under "fileData".
 */
#include "social/AppCommunicate.h"

#include "social/FinchApiUtil.h"

namespace lirvo {

namespace {

// May give nullptr, which the users of the two named boards test for.
std::shared_ptr<device::Pasteboard> persistentBoard(const std::string& name) {
    std::shared_ptr<device::Pasteboard> board = device::Pasteboard::pasteboardWithName(name, true);
    if (board)
        board->setPersistent(true);
    return board;
}

} // namespace

std::shared_ptr<device::Pasteboard> AppCommunicate::getDataPasteboard() {
    return persistentBoard(getDataPasteboardName());
}

std::shared_ptr<device::Pasteboard> AppCommunicate::getFilePasteboard() {
    return persistentBoard(getFilePasteboardName());
}

std::shared_ptr<device::Pasteboard> AppCommunicate::getDataPasteboardForiOS7Plus() {
    return device::Pasteboard::generalPasteboard();
}

// What lies on the board, decoded; a decoded item is replaced by empty data
// at once, whatever it held. An item that does not decode stays.
core::Value AppCommunicate::takeAll(const std::shared_ptr<device::Pasteboard>& board) {
    if (!board)
        return {};
    core::Value all = FinchApiUtil::propertyListFromData(board->dataForPasteboardType(kContentType));
    if (all.isNull())
        return {};
    board->setData({}, kContentType);
    return all.isDictionary() ? all : core::Value();
}

core::Value AppCommunicate::propertyListForAllApp() {
    return takeAll(getDataPasteboard());
}

core::Value AppCommunicate::propertyListForAllAppForiOS7Plus() {
    return takeAll(getDataPasteboardForiOS7Plus());
}

// The whole dictionary is taken off the board to read one entry, so entries for other ids go with
// it.
core::Value AppCommunicate::propertyListForAppID(const std::string& appId) {
    return propertyListForAllApp()[appId];
}

core::Value AppCommunicate::propertyListForAppIDForiOS7Plus(const std::string& appId) {
    return propertyListForAllAppForiOS7Plus()[appId];
}

bool AppCommunicate::setPropertyList(const core::Value& propertList, const std::string& appId) {
    std::shared_ptr<device::Pasteboard> board = getDataPasteboard();
    if (!board)
        return false;
    // This read empties the board, so what it held is merged back: {B: y} with x set for A is
    // written as {B: y, A: x}.
    core::Value existing = propertyListForAllApp();
    core::Value all = existing.isDictionary() ? existing.mutableCopy() : core::Value::dictionary();
    all.set(appId, propertList);
    std::optional<core::Bytes> data = FinchApiUtil::dataFromPropertyList(all);
    if (!data)
        return false;
    board->setData(*data, kContentType);
    return true;
}

bool AppCommunicate::setPropertyListForiOS7Plus(const core::Value& propertList, const std::string& appId) {
    // No merge on the general pasteboard: the item becomes a dictionary with this one entry.
    std::optional<core::Bytes> data =
        FinchApiUtil::dataFromPropertyList(core::Value::dictionary({{appId, propertList}}));
    if (!data)
        return false;
    getDataPasteboardForiOS7Plus()->setData(*data, kContentType);
    return true;
}

void AppCommunicate::setFileData(const std::optional<core::Bytes>& data, const std::string& /*appId*/) {
    // None and empty bytes both clear the item, so a file from an earlier command is not picked up
    // with the new one.
    if (std::shared_ptr<device::Pasteboard> board = getFilePasteboard())
        board->setData(data && !data->empty() ? *data : core::Bytes{}, kContentType);
}

std::optional<core::Bytes> AppCommunicate::fileDataForAppID(const std::string& /*appId*/) {
    std::shared_ptr<device::Pasteboard> board = getFilePasteboard();
    if (!board)
        return std::nullopt;
    // The bytes must be fetched before the next line empties the item.
    std::optional<core::Bytes> data = board->dataForPasteboardType(kContentType);
    board->setData({}, kContentType);
    return data;
}

bool AppCommunicate::setAppCommunicateData(const AppCommunicateData* data,
                                           const std::optional<std::string>& appId) {
    if (!data || !appId)
        return false;
    if (FinchApiUtil::isiOS7plus())
        return setPropertyListForiOS7Plus(data->propertList(), *appId);
    // The dictionary goes first; when it can't be written the file board is left as it was.
    if (!setPropertyList(data->propertList(), *appId))
        return false;
    setFileData(data->fileData(), *appId);
    return true;
}

std::unique_ptr<AppCommunicateData> AppCommunicate::readFrom(const std::shared_ptr<device::Pasteboard>& board,
                                                             const std::string& appId, bool iOS7) {
    core::Value entry = takeAll(board)[appId];
    // With no entry for this id the file board is not touched.
    if (entry.isNull())
        return nullptr;
    auto data = std::make_unique<AppCommunicateData>(entry);
    // The constructor of AppCommunicateData keeps the dictionary but does not fill its file data,
    // so both routes hand the bytes over here, the newer one only when the value really is data.
    if (iOS7) {
        if (entry["fileData"].isData())
            data->setFileData(entry["fileData"].asData());
    } else {
        data->setFileData(fileDataForAppID(appId));
    }
    return data;
}

std::unique_ptr<AppCommunicateData>
AppCommunicate::appCommunicateDataForAppID(const std::optional<std::string>& appId) {
    if (!appId)
        return nullptr;
    if (FinchApiUtil::isiOS7plus())
        return readFrom(getDataPasteboardForiOS7Plus(), *appId, true);
    return readFrom(getDataPasteboard(), *appId, false);
}

} // namespace lirvo
