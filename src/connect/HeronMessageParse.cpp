/*
 * Turns a message URL into the record it points to. parseHeronMessage checks scheme, host and
 * path, then readRecord fetches the bytes under the type given in the query, empties that item and
 * decodes the root object. Request and response paths share this reader, so the path does not
 * decide which class comes back and callers must check the object's type.
 */
#include "connect/HeronMessageParse.h"

#include "connect/HeronApiUtil.h"
#include "connect/HeronBaseMessageObj.h"
#include "connect/HeronMessagePack.h"
#include "connect/HeronUrlDecoder.h"
#include "core/KeyedUnarchiver.h"
#include "core/Log.h"
#include "device/Pasteboard.h"

#include <algorithm>

namespace lirvo {

namespace {

// The scheme is tested for presence before it is dereferenced for the list lookup.
bool hasMessageSchemeAndHost(const HeronUrlDecoder& decoder) {
    return decoder.scheme() &&
           HeronApiUtil::listHolds(HeronApiUtil::scheme(HeronApiUtil::kApiIdentifier), *decoder.scheme()) &&
           decoder.host() == HeronMessagePack::kHost;
}

std::shared_ptr<core::Coding> readRecord(const HeronUrlDecoder& decoder) {
    const core::Value& name = decoder.queryItem().get(HeronMessagePack::kPastboardNameKey);
    core::Log::line(name.isString() ? name.asString() : std::string("(null)"));
    const core::Value& type = decoder.queryItem().get(HeronMessagePack::kPastboardTypeKey);
    std::optional<core::Bytes> data;
    if (type.isString()) {
        auto board = device::Pasteboard::generalPasteboard();
        data = board->dataForPasteboardType(type.asString());
        // Read once: the item stays, emptied.
        if (data)
            board->setData({}, type.asString());
    }
    // Empty counts as missing, because emptied data is what an earlier read of the same URL leaves
    // behind.
    if (!data || data->empty()) {
        core::Log::line(HeronMessageParse::kDecodeFailedLog);
        return nullptr;
    }
    // acceptedClasses also registers the classes, so they are known before decoding starts.
    core::KeyedUnarchiver unarchiver(*data, HeronBaseMessageObj::acceptedClasses());
    // This local pointer keeps the delegate alive until decoding has ended.
    auto delegate = std::make_shared<HeronMessageParse>();
    unarchiver.setDelegate(delegate);
    const core::ArchiveObject root = unarchiver.decodeObjectForKey(HeronMessagePack::kRootKey);
    if (unarchiver.failed() || !root.isObject()) {
        core::Log::line(HeronMessageParse::kDecodeFailedLog);
        return nullptr;
    }
    return root.object();
}

} // namespace

// Looks at the URL alone and leaves the pasteboard untouched, so it can be called before
// parseHeronMessage without using up the record.
bool HeronMessageParse::isMessageURL(const HeronUrlDecoder& decoder) {
    return hasMessageSchemeAndHost(decoder) &&
           (decoder.path() == HeronMessagePack::kReqPath || decoder.path() == HeronMessagePack::kRespPath);
}

std::shared_ptr<core::Coding> HeronMessageParse::parseHeronMessage(const std::optional<std::string>& url) {
    auto decoder = HeronUrlDecoder::decoderWithUrl(url);
    if (!decoder || !hasMessageSchemeAndHost(*decoder))
        return nullptr;
    if (decoder->path() == HeronMessagePack::kReqPath)
        return getReqFromUrl(*decoder);
    if (decoder->path() == HeronMessagePack::kRespPath)
        return getRespFromUrl(*decoder);
    return nullptr;
}

std::shared_ptr<core::Coding> HeronMessageParse::getReqFromUrl(const HeronUrlDecoder& decoder) {
    return readRecord(decoder);
}

std::shared_ptr<core::Coding> HeronMessageParse::getRespFromUrl(const HeronUrlDecoder& decoder) {
    return readRecord(decoder);
}

// A chain of "MyText", "HeronTextMessageObjV1", "HeronBaseMessageObj" gives
// "HeronTextMessageObjV1". The base is accepted too, so a subclass with no nearer match is read as
// the base.
std::string
HeronMessageParse::unarchiverCannotDecodeObjectOfClassName(core::KeyedUnarchiver& /*unarchiver*/,
                                                           const std::string& /*className*/,
                                                           const std::vector<std::string>& originalClasses) {
    // Only the record classes: a name the program merely knows is not enough.
    const std::vector<std::string> accepted = HeronBaseMessageObj::acceptedClasses();
    for (const std::string& name : originalClasses)
        if (std::find(accepted.begin(), accepted.end(), name) != accepted.end())
            return name;
    return {};
}

} // namespace lirvo
