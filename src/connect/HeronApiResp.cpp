/*
 * Builds answers tied to the request they belong to and archives them with that request nested
 * inside. The nested request matters beyond the archive, since the sending code reads the target
 * platform from it.
 */
#include "connect/HeronApiResp.h"

#include "connect/HeronApiReq.h"
#include "connect/HeronBaseMessageObj.h"
#include "core/Exception.h"
#include "core/KeyedArchiver.h"
#include "core/KeyedUnarchiver.h"

namespace lirvo {

std::shared_ptr<HeronApiResp> HeronApiResp::respFromReq(const std::shared_ptr<core::Coding>& request) {
    auto typed = std::dynamic_pointer_cast<HeronApiReq>(request);
    // The cast gives null both for a null pointer and for another class, so one test covers both.
    if (!typed)
        throw core::Exception(kInitError, kInitErrorReason);
    auto response = std::make_shared<HeronApiResp>();
    // The request is shared, not copied: later changes to it show up in the response.
    response->m_objReq = std::move(typed);
    return response;
}

void HeronApiResp::encodeWithCoder(core::KeyedArchiver& coder) const {
    coder.encodeInt32(m_nRetCode, "nRetCode");
    coder.encodeObject(HeronBaseMessageObj::textOrNull(m_sRetMsg), "sRetMsg");
    coder.encodeObject(m_objReq ? core::ArchiveObject(m_objReq) : core::ArchiveObject(), "objReq");
}

std::shared_ptr<core::Coding> HeronApiResp::initWithCoder(core::KeyedUnarchiver& coder) {
    auto response = std::make_shared<HeronApiResp>();
    response->m_nRetCode = coder.decodeInt32ForKey("nRetCode");
    response->m_sRetMsg = HeronBaseMessageObj::textOf(coder.decodeValueForKey("sRetMsg"));
    response->m_objReq = coder.decodeObjectForKey("objReq").objectAs<HeronApiReq>();
    return response;
}

} // namespace lirvo
