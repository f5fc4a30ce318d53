/*
 * Keeps a table of outstanding requests under running numbers and answers questions about the
 * messages they carry. seqFromReq() enters a request and returns the number that the lookups take;
 * each lookup goes through reqFromSeq(), and the type questions first become class tests in
 * messageClassOfType(). The table shares ownership, so an entered request stays alive at least
 * until its entry is removed.
 */
#include "connect/HeronReqMgr.h"

#include "connect/HeronApiReq.h"
#include "connect/HeronApiResp.h"
#include "connect/HeronAudioMessageObjV1.h"
#include "connect/HeronImageMessageObjV1.h"

namespace lirvo {

namespace {

bool isImage(const HeronBaseMessageObj& message) {
    // The pointer form of the cast yields null on a mismatch instead of throwing.
    return dynamic_cast<const HeronImageMessageObjV1*>(&message) != nullptr;
}

bool isAudio(const HeronBaseMessageObj& message) {
    return dynamic_cast<const HeronAudioMessageObjV1*>(&message) != nullptr;
}

} // namespace

HeronReqMgr& HeronReqMgr::instance() {
    // Allocated once and never deleted, so the table stays usable while other static objects are
    // destroyed at exit.
    static HeronReqMgr* shared = new HeronReqMgr();
    return *shared;
}

// Walks the whole table, since the key is the number and not the request's identity. 0 can mean
// "not entered" because numbering starts at 1.
std::int64_t HeronReqMgr::numberOf(const HeronApiReq& request) const {
    for (const auto& [number, entry] : m_arrReq)
        if (entry && entry->nSeq() == request.nSeq() && entry->nPlatform() == request.nPlatform())
            return number;
    return 0;
}

std::int64_t HeronReqMgr::seqFromReq(const std::shared_ptr<HeronApiReq>& request) {
    if (!request)
        return -1;
    if (const std::int64_t number = numberOf(*request))
        return number;
    // Counts up even after removals: with 1, 2 and 3 given out and 3 removed, the next request
    // gets 4.
    const std::int64_t number = ++m_lastNumber;
    m_arrReq[number] = request;
    return number;
}

void HeronReqMgr::rmReq(const std::shared_ptr<HeronApiReq>& request) {
    if (!request)
        return;
    // Matches by identity values, so an equal request held in another object removes the entry
    // too.
    if (const std::int64_t number = numberOf(*request))
        m_arrReq.erase(number);
}

void HeronReqMgr::rmSeq(std::int64_t seq) {
    m_arrReq.erase(seq);
}

std::shared_ptr<HeronApiReq> HeronReqMgr::reqFromSeq(std::int64_t seq) const {
    auto found = m_arrReq.find(seq);
    return found == m_arrReq.end() ? nullptr : found->second;
}

std::shared_ptr<HeronApiResp> HeronReqMgr::respFromSeq(std::int64_t seq) const {
    std::shared_ptr<HeronApiReq> request = reqFromSeq(seq);
    if (!request)
        return nullptr;
    return HeronApiResp::respFromReq(request);
}

std::optional<HeronReqMgr::Messages> HeronReqMgr::heronMessageObjFromSeq(std::int64_t seq) const {
    std::shared_ptr<HeronApiReq> request = reqFromSeq(seq);
    if (!request)
        return std::nullopt;
    return request->arrMessage();
}

std::optional<HeronReqMgr::Messages>
HeronReqMgr::heronMessageObjFromMessageClass(std::int64_t seq, MessageClass messageClass) const {
    std::shared_ptr<HeronApiReq> request = reqFromSeq(seq);
    if (!request || !messageClass)
        return std::nullopt;
    Messages matching;
    for (const auto& message : request->arrMessage())
        if (message && messageClass(*message))
            matching.push_back(message);
    // An empty list says the request is there but nothing matched; no value says there is no such
    // request or no class test.
    return matching;
}

std::optional<HeronReqMgr::Messages>
HeronReqMgr::heronMessageObjFromMessageType(std::int64_t seq, std::int32_t messageType) const {
    return heronMessageObjFromMessageClass(seq, messageClassOfType(messageType));
}

bool HeronReqMgr::isContainMessageClss(std::int64_t seq, MessageClass messageClass) const {
    const auto messages = heronMessageObjFromMessageClass(seq, messageClass);
    // Both "no value" and "empty list" count as not contained.
    return messages && !messages->empty();
}

bool HeronReqMgr::isContainMessageType(std::int64_t seq, std::int32_t messageType) const {
    return isContainMessageClss(seq, messageClassOfType(messageType));
}

HeronReqMgr::MessageClass HeronReqMgr::messageClassOfType(std::int32_t messageType) {
    switch (messageType) {
    case 1:
        return &isImage;
    case 2:
        return &isAudio;
    // Type 3, for example, gives null, which the lookups above turn into no value or false.
    default:
        return nullptr;
    }
}

} // namespace lirvo
