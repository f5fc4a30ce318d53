#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <typeindex>
#include <vector>

namespace lirvo {

class HeronApiReq;
class HeronApiResp;
class HeronBaseMessageObj;

// The outstanding Kite app-to-app requests by table number. Two requests are
// the same entry when their `nSeq` and `nPlatform` are equal. New requests
// get 1, 2, 3 … in the order met; a number is never reused in a process.
// One shared instance; main thread.
class HeronReqMgr final {
public:
    using Messages = std::vector<std::shared_ptr<HeronBaseMessageObj>>;
    // Whether a message is of the class asked for (or a subclass).
    using MessageClass = bool (*)(const HeronBaseMessageObj& message);

    static HeronReqMgr& instance();

    std::int64_t addReq(const std::shared_ptr<HeronApiReq>& request) { return seqFromReq(request); }
    // -1 for a null request; the number of the same request when entered,
    // else the new number it is entered under.
    std::int64_t seqFromReq(const std::shared_ptr<HeronApiReq>& request);
    // Removes the same request's entry unless its number is 0.
    void rmReq(const std::shared_ptr<HeronApiReq>& request);
    void rmSeq(std::int64_t seq);

    std::shared_ptr<HeronApiReq> reqFromSeq(std::int64_t seq) const;
    std::shared_ptr<HeronApiResp> respFromSeq(std::int64_t seq) const;
    std::optional<Messages> heronMessageObjFromSeq(std::int64_t seq) const;
    std::optional<Messages> heronMessageObjFromMessageClass(std::int64_t seq,
                                                            MessageClass messageClass) const;
    // Type 1: picture messages, 2: audio messages; nothing for other types.
    std::optional<Messages> heronMessageObjFromMessageType(std::int64_t seq, std::int32_t messageType) const;
    bool isContainMessageClss(std::int64_t seq, MessageClass messageClass) const;
    bool isContainMessageType(std::int64_t seq, std::int32_t messageType) const;

    // The class test of a message type; null for other types.
    static MessageClass messageClassOfType(std::int32_t messageType);
    std::size_t count() const { return m_arrReq.size(); }
    // Tests: an empty table whose numbers start over.
    void resetForTesting() {
        m_arrReq.clear();
        m_lastNumber = 0;
    }

private:
    std::int64_t numberOf(const HeronApiReq& request) const;

    std::map<std::int64_t, std::shared_ptr<HeronApiReq>> m_arrReq;
    std::int64_t m_lastNumber{0};
};

} // namespace lirvo
