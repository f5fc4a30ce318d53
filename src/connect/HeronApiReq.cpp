/*
 * Turns requests to and from keyed archives. An incoming archive is decoded against the class list
 * of HeronBaseMessageObj, and initWithCoder rebuilds the fields under the same keys that
 * encodeWithCoder writes. Both factories that take a type return null.
 */
#include "connect/HeronApiReq.h"

#include "connect/HeronBaseMessageObj.h"
#include "core/KeyedArchiver.h"
#include "core/KeyedUnarchiver.h"

namespace lirvo {

std::shared_ptr<HeronApiReq> HeronApiReq::reqFromSeq(std::int32_t, std::int32_t) {
    return nullptr;
}

std::shared_ptr<HeronApiReq> HeronApiReq::initWithData(const core::Bytes&, std::int32_t) {
    return nullptr;
}

std::shared_ptr<HeronApiReq> HeronApiReq::fromArchive(const core::Bytes& data) {
    const core::ArchiveObject root =
        core::KeyedUnarchiver::unarchivedObjectOfClasses(HeronBaseMessageObj::acceptedClasses(), data);
    // The root may be another accepted record class, so the typed conversion is what narrows the
    // result to a request.
    return root.objectAs<HeronApiReq>();
}

void HeronApiReq::encodeWithCoder(core::KeyedArchiver& coder) const {
    coder.encodeInt32(m_nMessageType, "nMessageType");
    coder.encodeInt32(m_nPlatform, "nPlatform");
    coder.encodeInt32(m_nSdkVersion, "nSdkVersion");
    coder.encodeInt32(m_nSeq, "nSeq");
    std::vector<core::ArchiveObject> items;
    // A null message still takes a slot, as an empty object, so three entries are archived as
    // three.
    for (const auto& message : m_arrMessage)
        items.push_back(message ? core::ArchiveObject(message) : core::ArchiveObject());
    coder.encodeObject(core::ArchiveObject::array(std::move(items)), "arrMessage");
    coder.encodeObject(HeronBaseMessageObj::textOrNull(m_sAppID), "sAppID");
    // The key is "description", without the prefix the member has. Keys must match between encoder
    // and decoder, so renaming one side alone would lose the value.
    coder.encodeObject(HeronBaseMessageObj::textOrNull(m_sDescription), "description");
}

std::shared_ptr<core::Coding> HeronApiReq::initWithCoder(core::KeyedUnarchiver& coder) {
    auto request = std::make_shared<HeronApiReq>();
    request->m_nMessageType = coder.decodeInt32ForKey("nMessageType");
    request->m_nPlatform = coder.decodeInt32ForKey("nPlatform");
    request->m_nSdkVersion = coder.decodeInt32ForKey("nSdkVersion");
    request->m_nSeq = coder.decodeInt32ForKey("nSeq");
    // Entries that do not convert to HeronBaseMessageObj are skipped, so the decoded list can be
    // shorter than the archived one.
    for (const core::ArchiveObject& item : coder.decodeObjectForKey("arrMessage").elements())
        if (auto message = item.objectAs<HeronBaseMessageObj>())
            request->m_arrMessage.push_back(std::move(message));
    request->m_sAppID = HeronBaseMessageObj::textOf(coder.decodeValueForKey("sAppID"));
    request->m_sDescription = HeronBaseMessageObj::textOf(coder.decodeValueForKey("description"));
    return request;
}

} // namespace lirvo
