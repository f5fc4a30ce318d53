/*
 * Turns a request or response into a keyed archive and places it on the general pasteboard. The
 * caller gets the bytes from dataWithHeronReqMessage and passes them to one of the two pack
 * methods. None of these runs messageVaild, so that test is a separate step for the caller.
 */
#include "connect/HeronMessagePack.h"

#include "connect/HeronApiReq.h"
#include "connect/HeronApiResp.h"
#include "connect/HeronApiUtil.h"
#include "connect/HeronBaseMessageObj.h"
#include "core/Bundle.h"
#include "core/KeyedArchiver.h"
#include "core/Log.h"
#include "device/Pasteboard.h"

#include <typeinfo>

namespace lirvo {

std::optional<core::Bytes>
HeronMessagePack::dataWithHeronReqMessage(const std::shared_ptr<core::Coding>& message) {
    if (!std::dynamic_pointer_cast<HeronApiReq>(message) && !std::dynamic_pointer_cast<HeronApiResp>(message))
        return std::nullopt;
    core::KeyedArchiver archiver;
    archiver.encodeObject(core::ArchiveObject(message), kRootKey);
    // The bytes are taken only after the archive has been finished; a failure gives none.
    if (!archiver.finishEncoding())
        return std::nullopt;
    return archiver.encodedData();
}

bool HeronMessagePack::messageVaild(const std::shared_ptr<core::Coding>& message) {
    std::shared_ptr<HeronApiReq> request = std::dynamic_pointer_cast<HeronApiReq>(message);
    // A response is judged by the request it carries; if it carries none, there is nothing to test
    // and it passes.
    if (auto response = std::dynamic_pointer_cast<HeronApiResp>(message))
        request = response->objReq();
    if (!request)
        return true;
    for (const auto& entry : request->arrMessage()) {
        // The null test must come first, because typeid dereferences the entry to find its actual
        // class.
        if (entry && typeid(*entry) == typeid(HeronBaseMessageObj) && !entry->isVaild())
            return false;
    }
    return true;
}

std::string HeronMessagePack::pasteboardType(const char* missingLog) {
    std::string identifier = core::Bundle::identifier();
    if (identifier.empty()) {
        core::Log::line(missingLog);
        // The fallback text is hashed like a real identifier, so the type is an MD5 in both cases.
        identifier = kNoBundleIdText;
    }
    return *HeronApiUtil::md5(identifier);
}

std::optional<std::string>
HeronMessagePack::packHeronReqMessage(const core::Bytes& data, const std::optional<std::string>& /*appId*/) {
    device::Pasteboard::generalPasteboard()->setData(data, pasteboardType(kNoBundleIdReqLog));
    return std::nullopt;
}

std::optional<std::string> HeronMessagePack::packHeronRespMessage(const core::Bytes& data,
                                                                  std::int32_t platform) {
    const std::string type = pasteboardType(kNoBundleIdRespLog);
    auto board = device::Pasteboard::generalPasteboard();
    board->setData(data, type);
    // readRecord in HeronMessageParse looks these keys up again: the type finds the data, while
    // the name is only logged.
    core::Value query = core::Value::dictionary();
    query.set(kPastboardNameKey, core::Value(board->name()));
    query.set(kPastboardTypeKey, core::Value(type));
    if (platform != 1)
        return std::nullopt;
    return HeronApiUtil::GetURLWithParam(std::string(kKitezoneScheme) + "://" + kHost + "/" + kRespPath,
                                         query);
}

} // namespace lirvo
