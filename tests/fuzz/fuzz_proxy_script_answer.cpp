// A proxy-script child's answer on any bytes, read as the client reads it
// (net::ProxyScriptWire): the "run" line, then the code, the length and the
// payload, arriving in pieces of any size. The child runs a script from the
// network, so whatever it writes is outside input: lengths, codes and framing
// of any shape. The reader must answer at each piece, never read past what
// came, never wait for more than an answer may hold, give the same answer
// however the bytes were cut, and refuse anything after a whole answer. What
// it accepts goes on as the client takes it (the entries read, an error's text
// shortened); and what the child's side writes reads back the same.
#include "fuzz/FuzzCheck.h"
#include "net/ProxyAutoConfiguration.h"
#include "net/ProxyScriptWire.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using fuzzing::check;
using net::ProxyScriptWire;
using Read = ProxyScriptWire::Read;

// The most a reader may hold while it still waits: the "run" line, the
// answer's two lines and the longest payload.
constexpr std::size_t kMostWaitedFor = ProxyScriptWire::kRunBegins.size() +
                                       ProxyScriptWire::kMaxReplyHeadBytes + ProxyScriptWire::kMaxReplyBytes;

struct Reading {
    Read outcome{Read::Short};
    bool begun{false};
    std::size_t code{0};
    std::string payload;
    std::size_t used{0}; // bytes taken in when it stopped
};

// What the client does with a whole answer: a code past the engine's is no
// answer of the helper's; 0 gives the entries, another code an error's text.
void takeAsTheClientDoes(std::size_t code, std::string_view payload) {
    check(payload.size() <= ProxyScriptWire::kMaxReplyBytes);
    if (code > static_cast<std::size_t>(net::ProxyAutoConfiguration::kErrorBadUrl))
        return;
    if (code != 0) {
        const std::string text = ProxyScriptWire::shortened(payload);
        check(text.size() <= ProxyScriptWire::kMaxMessageBytes + std::string_view("…").size());
        check(text.size() >= payload.size() || text.size() >= ProxyScriptWire::kMaxMessageBytes - 3);
        return;
    }
    for (const net::ProxyEntry& entry : net::ProxyAutoConfiguration::parseResult(std::string(payload))) {
        if (entry.type == net::ProxyEntry::Type::None)
            continue;
        check(!entry.host.empty());
        check(entry.port > 0 && entry.port <= 65535);
    }
}

// Reads `bytes` as they come, `piece` at a time, as the client's exchange does.
Reading readInPieces(std::string_view bytes, std::size_t piece) {
    Reading reading;
    std::string reply;
    while (reading.used < bytes.size()) {
        const std::size_t take = std::min(piece, bytes.size() - reading.used);
        reply.append(bytes.substr(reading.used, take));
        reading.used += take;
        if (!reading.begun) {
            const std::size_t before = reply.size();
            reading.outcome = ProxyScriptWire::takeRunBegins(reply);
            if (reading.outcome == Read::Malformed)
                return reading;
            if (reading.outcome == Read::Short) {
                check(reply.size() == before && before < ProxyScriptWire::kRunBegins.size());
                continue;
            }
            check(before - reply.size() == ProxyScriptWire::kRunBegins.size());
            reading.begun = true;
        }
        std::size_t code = 0;
        std::string_view payload;
        reading.outcome = ProxyScriptWire::readReply(reply, &code, &payload);
        if (reading.outcome == Read::Short) {
            // Waiting for more is waiting for what an answer may hold, no more.
            check(reading.used <= kMostWaitedFor);
            continue;
        }
        if (reading.outcome == Read::Whole) {
            // The payload is the reply's end, within it.
            check(payload.data() >= reply.data() &&
                  payload.data() + payload.size() == reply.data() + reply.size());
            check(reply.size() - payload.size() <= ProxyScriptWire::kMaxReplyHeadBytes);
            reading.code = code;
            reading.payload = std::string(payload);
            takeAsTheClientDoes(code, payload);
            // Nothing may follow a whole answer.
            std::size_t again = 0;
            std::string_view ignored;
            check(ProxyScriptWire::readReply(reply + "\n", &again, &ignored) == Read::Malformed);
        }
        return reading;
    }
    return reading;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte cuts the rest into pieces: 1 to 64 bytes, or all at once.
    const std::size_t piece = data[0] < 192 ? (data[0] % 64) + 1 : size;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    const Reading cut = readInPieces(bytes, piece);
    const Reading whole = readInPieces(bytes, bytes.size() + 1);
    // However the bytes came, the reader says the same of what it took in:
    // an answer is the same answer, and a refusal is a refusal (pieces may
    // stop at the first bytes past the answer's end, read whole as more).
    if (cut.outcome == Read::Whole) {
        if (cut.used == bytes.size()) {
            check(whole.outcome == Read::Whole);
            check(whole.code == cut.code && whole.payload == cut.payload);
        } else {
            check(whole.outcome == Read::Malformed);
        }
    }
    if (cut.outcome == Read::Malformed)
        check(whole.outcome == Read::Malformed);
    if (cut.outcome == Read::Short)
        check(whole.outcome == Read::Short);

    // What the child writes reads back the same: its code and the bytes as a payload.
    if (bytes.size() <= ProxyScriptWire::kMaxReplyBytes) {
        const int code = data[0] % 5;
        const std::string answer =
            std::string(ProxyScriptWire::kRunBegins) + ProxyScriptWire::replyText(code, bytes);
        const Reading back = readInPieces(answer, piece);
        check(back.outcome == Read::Whole && back.used == answer.size());
        check(back.code == static_cast<std::size_t>(code) && back.payload == bytes);
    }
    return 0;
}
