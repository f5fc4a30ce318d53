/*
 * Plays the storage side of file transfers. An upload ticket names a check key, under which the
 * client posts the file to kStoragePath as binary packets in offset order; the finished file is
 * kept once its SHA-1 matches the ticket. A download ticket for a kept file adds a plain route of
 * its own, guarded by a cookie. Everything lives in one State that the routes share and whose lock
 * guards it, and scripted replies can take the place of the real ones. attach() must come first,
 * since it sets the server pointer the tickets need.
 */
#include "kiteweb/NestDiskStorage.h"

#include "core/Hex.h"
#include "kiteweb/KiteWebServer.h"

#include <nlohmann/json.hpp>
#include <openssl/sha.h>

#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>

namespace kiteweb {

namespace {

// An upload packet is a header of four 32-bit numbers, then fields of 2 + 304 + 2 + 20 + 4 + 4 + 4
// = 340 bytes, then the chunk, which therefore starts at byte 356.
constexpr std::size_t kHeaderBytes = 16;
constexpr std::size_t kFieldBytes = 340;
constexpr std::uint16_t kCheckKeyBytes = 304;
constexpr std::uint16_t kDigestBytes = 20;
constexpr std::size_t kCheckKeyTicketBytes = 128; // what "csum" carries; the packet pads it

// Big-endian, and the caller must make sure that four bytes exist at `at`. The cast to unsigned
// char stops bytes from 0x80 up from being sign-extended into the higher ones. 00 00 03 E8 reads
// as 1000.
std::uint32_t readUInt32(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

std::uint16_t readUInt16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) << 8 |
                                      static_cast<unsigned char>(bytes[at + 1]));
}

// Each cast keeps the low eight bits, so 256 is written as 00 00 01 00.
void appendUInt32(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value >> 24);
    out += static_cast<char>(value >> 16);
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value);
}

std::string hex(const std::string& bytes) {
    return core::Hex::text(bytes);
}

// Bytes of hex text (blanks skipped, either case); "" when it is not hex.
std::string unhex(std::string text) {
    // All or nothing: "0a FF" gives the two bytes 0A FF, while an odd number of digits or one
    // wrong character gives "".
    std::erase(text, ' ');
    if (text.size() % 2 != 0)
        return {};
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = core::Hex::digitValue(text[i]);
        const int low = core::Hex::digitValue(text[i + 1]);
        if (high < 0 || low < 0)
            return {};
        out += static_cast<char>(high * 16 + low);
    }
    return out;
}

std::string sha1(const std::string& bytes) {
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    return std::string(reinterpret_cast<const char*>(digest), SHA_DIGEST_LENGTH);
}

KiteWebServer::PlainReply binary(std::string bytes) {
    return KiteWebServer::PlainReply{200, "application/octet-stream", std::move(bytes), {}};
}

// Returns "" both for a missing cookie and for an empty one. With "a=1; b=xy" and the name "b",
// the blank before the second pair is dropped and "xy" returned. Comparing the "=" as well keeps
// "b" from matching "bc=1".
std::string cookieValue(const std::string& header, const std::string& name) {
    std::size_t start = 0;
    while (start <= header.size()) {
        std::size_t end = header.find(';', start);
        if (end == std::string::npos)
            end = header.size();
        std::string pair = header.substr(start, end - start);
        while (!pair.empty() && pair.front() == ' ')
            pair.erase(pair.begin());
        if (pair.compare(0, name.size() + 1, name + "=") == 0)
            return pair.substr(name.size() + 1);
        start = end + 1;
    }
    return {};
}

} // namespace

// Routes hold it by shared_ptr, so it outlives the NestDiskStorage object while they exist. Its
// ticket and transfer methods take the lock themselves; takeScripted() expects the caller to hold
// it.
struct NestDiskStorage::State {
    struct Upload {
        std::string fileId;
        std::string digest; // the ticket request's "sha" as bytes ("" when it was not hex)
        std::uint32_t size{0};
        // Equals received.size(), as both grow by the same checked chunk length.
        std::uint32_t nextOffset{0};
        std::string received;
    };
    struct Scripted {
        std::string reply;
        int remaining{1};
    };

    mutable std::mutex lock;
    KiteWebServer* server{nullptr};           // outlives the attached routes' use
    std::map<std::string, Upload> uploads;    // by check key (as padded in packets)
    std::map<std::string, std::string> files; // by file id
    std::vector<Packet> packets;
    std::deque<Scripted> scripted;
    std::deque<Scripted> downloadErrors;
    std::size_t tickets{0};

    nlohmann::json uploadTicket(const KiteLoggedRequest& request);
    nlohmann::json downloadTicket(const KiteLoggedRequest& request);
    KiteWebServer::PlainReply upload(const KiteLoggedRequest& request);
    KiteWebServer::PlainReply download(const std::string& fileId, const std::string& cookie,
                                       const KiteLoggedRequest& request);
    std::optional<std::string> takeScripted(std::deque<Scripted>& queue);
};

// Replies are used in the order scripted, each until its count runs out: with 2, the first use
// leaves 1 and the second removes the entry. A count of 0 or less still gives one reply and does
// not mean "until cleared".
std::optional<std::string> NestDiskStorage::State::takeScripted(std::deque<Scripted>& queue) {
    if (queue.empty())
        return std::nullopt;
    std::string reply = queue.front().reply;
    if (--queue.front().remaining <= 0)
        queue.pop_front();
    return reply;
}

nlohmann::json NestDiskStorage::State::uploadTicket(const KiteLoggedRequest& request) {
    // Checked before the lock and the counter, so a refused request uses up no ticket number. When
    // both are missing, the message names "size".
    const std::string size = request.param("size");
    if (request.param("sha").empty() || size.empty())
        return {{"ret", OpenApiEndpoints::kMissingParameterRet},
                {"msg", std::string("缺少参数") + (size.empty() ? "size" : "sha")}};
    std::lock_guard guard(lock);
    const std::size_t number = ++tickets;
    // The key depends only on the ticket number: ticket 1 starts with the bytes 13, 20, 27 and
    // ticket 2 with 26. As 13 is odd, 256 successive numbers give 256 different keys.
    std::string checkKey;
    for (std::size_t i = 0; i < kCheckKeyTicketBytes; ++i)
        checkKey += static_cast<char>((i * 7 + number * 13) & 0xff);
    Upload upload;
    upload.fileId = "f-" + std::to_string(number);
    // A "sha" that is not hex still gets a ticket, but its digest is "" and cannot equal the 20
    // bytes of a packet, so the upload itself is refused.
    upload.digest = unhex(request.param("sha"));
    // Text that is not a number gives 0. No packet can satisfy such a ticket, because empty chunks
    // are refused and any other goes past the end.
    upload.size = static_cast<std::uint32_t>(std::strtoul(size.c_str(), nullptr, 10));
    // Packets carry the key in a field of 304 bytes, so the 128 bytes are padded with 176 zeros
    // here and the whole field serves as the map key.
    std::string padded = checkKey;
    padded.resize(kCheckKeyBytes, '\0');
    uploads[padded] = upload;
    const int port = server->plainPort();
    return {{"ret", 0},
            {"msg", ""},
            {"data",
             {{"csum", hex(checkKey)},
              {"file_id", upload.fileId},
              {"host", "127.0.0.1:" + std::to_string(port)},
              {"port", port}}}};
}

KiteWebServer::PlainReply NestDiskStorage::State::upload(const KiteLoggedRequest& request) {
    const std::string& body = request.body;
    Packet packet;
    // A non-empty error marks the packet as refused, and the steps below go by it.
    auto refuse = [&](std::uint32_t code, std::string why) {
        packet.error = std::move(why);
        packet.reply = replyPacket(code, "");
    };
    // Below 356 bytes the fixed offsets would read past the end, so a short packet is logged with
    // its fields unread.
    if (body.size() < kHeaderBytes + kFieldBytes) {
        refuse(kBadPacket, "packet of " + std::to_string(body.size()) + " bytes");
    } else {
        packet.magic = readUInt32(body, 0);
        packet.command = readUInt32(body, 4);
        packet.reserved = readUInt32(body, 8);
        packet.length = readUInt32(body, 12);
        packet.checkKeySize = readUInt16(body, 16);
        packet.checkKey = body.substr(18, kCheckKeyBytes);
        packet.digestSize = readUInt16(body, 322);
        packet.digest = body.substr(324, kDigestBytes);
        packet.fileSize = readUInt32(body, 344);
        packet.offset = readUInt32(body, 348);
        packet.chunkLength = readUInt32(body, 352);
        packet.chunk = body.substr(356);
    }
    // Parsing touched only locals; from here on the shared state is used, up to the log entry, so
    // that sequence numbers match the order in packets.
    std::lock_guard guard(lock);
    packet.sequence = packets.size() + 1;
    if (packet.error.empty()) {
        // A scripted reply skips the checks and leaves the upload where it was, so the client can
        // send the same offset again. Packets too short to parse do not use one up.
        if (std::optional<std::string> scriptedReply = takeScripted(scripted)) {
            packet.reply = *scriptedReply;
        } else {
            // May be end(); the chain below tests that before it looks at the ticket, so its order
            // matters. The last test adds in 64 bits, because an offset near the 32-bit limit plus
            // a chunk would wrap and seem to fit.
            auto found = uploads.find(packet.checkKey);
            if (packet.magic != kMagic || packet.command != 1000 || packet.reserved != 0 ||
                packet.checkKeySize != kCheckKeyBytes || packet.digestSize != kDigestBytes)
                refuse(kBadPacket, "header fields");
            else if (packet.length != kFieldBytes + packet.chunkLength ||
                     packet.chunk.size() != packet.chunkLength || packet.chunkLength > kMaxChunkBytes)
                refuse(kBadPacket, "lengths");
            else if (found == uploads.end())
                refuse(kBadPacket, "unknown check key");
            else if (packet.digest != found->second.digest)
                refuse(kBadPacket, "digest is not the ticket's");
            else if (packet.fileSize != found->second.size)
                refuse(kBadPacket, "file size is not the ticket's");
            else if (packet.offset != found->second.nextOffset)
                refuse(kBadPacket, "offset " + std::to_string(packet.offset) + " not asked for");
            else if (packet.chunkLength == 0 ||
                     static_cast<std::uint64_t>(packet.offset) + packet.chunkLength > packet.fileSize)
                refuse(kBadPacket, "chunk outside the file");
            if (packet.error.empty()) {
                Upload& upload = found->second;
                upload.received += packet.chunk;
                upload.nextOffset += packet.chunkLength;
                // For 100 bytes sent as 60 and 40, the first chunk is answered with result 0 and
                // next offset 60, the second with result 1. Repeating the first is refused, as
                // offset 0 is no longer expected.
                if (upload.nextOffset < upload.size) {
                    packet.reply = replyPacket(0, resultBody(0, upload.nextOffset));
                } else if (sha1(upload.received) != upload.digest) {
                    // The upload stays at its full size, where no further chunk fits, so another
                    // try needs a new ticket.
                    refuse(kBadDigest, "the file's SHA-1 is not the ticket's");
                } else {
                    files[upload.fileId] = upload.received;
                    packet.reply = replyPacket(0, resultBody(1, 0));
                }
            }
        }
    }
    // Refused and scripted packets are logged too. The HTTP status is 200 in each case; the
    // outcome is in the reply packet.
    packets.push_back(packet);
    return binary(packet.reply);
}

nlohmann::json NestDiskStorage::State::downloadTicket(const KiteLoggedRequest& request) {
    const std::string fileId = request.param("file_id");
    std::lock_guard guard(lock);
    // Files get here by a completed upload or by putFile(), so an upload still in progress counts
    // as unknown.
    if (!files.count(fileId))
        return {{"ret", kUnknownFileRet}, {"msg", "文件不存在"}};
    const std::size_t number = ++tickets;
    // The ticket number is part of both path and cookie, so two tickets for the same file differ
    // in both.
    const std::string encrypted = hex("dl-" + std::to_string(number) + "-" + fileId);
    const std::string cookie = hex(sha1(fileId + std::to_string(number))).substr(0, 24);
    return {{"ret", 0},
            {"msg", ""},
            {"data",
             {{"dl_encrypt_url", encrypted},
              {"dl_cookie_name", kCookieName},
              {"dl_cookie_value", cookie},
              {"dl_svr_host", "127.0.0.1"},
              {"dl_svr_port", server->plainPort()}}}};
}

KiteWebServer::PlainReply NestDiskStorage::State::download(const std::string& fileId,
                                                           const std::string& cookie,
                                                           const KiteLoggedRequest& request) {
    std::lock_guard guard(lock);
    // Scripted errors come before the method and cookie checks, and the next download request
    // takes one whichever ticket it belongs to.
    if (std::optional<std::string> scriptedReply = takeScripted(downloadErrors))
        return binary(*scriptedReply);
    if (request.method != "POST" || cookieValue(request.header("Cookie"), kCookieName) != cookie)
        return binary(replyPacket(kBadCookie, ""));
    // Looked up at download time, so a putFile() after the ticket changes what is served. Success
    // returns the bare file bytes; a failure is a reply packet with no body.
    auto found = files.find(fileId);
    return binary(found == files.end() ? replyPacket(kBadPacket, "") : found->second);
}

NestDiskStorage::NestDiskStorage()
    : m_state(std::make_shared<State>()) {}

NestDiskStorage::~NestDiskStorage() = default;

void NestDiskStorage::attach(KiteWebServer& server) {
    // The lambdas capture this copy and not the object, so the routes do not depend on its
    // lifetime.
    std::shared_ptr<State> state = m_state;
    {
        std::lock_guard guard(state->lock);
        state->server = &server;
    }
    // All kinds share one handler and one set of files, so the kind in the path does not affect
    // the result.
    for (const char* kind : {"photo", "video", "music"}) {
        server.openApi().add(
            std::string("/nestdisk/upload_") + kind,
            {"GET", [state](const KiteLoggedRequest& request) { return state->uploadTicket(request); }});
    }
    KiteWebServer* served = &server;
    for (const char* cgi : {"download_photo", "download_video", "download_music", "get_photo_thumb"}) {
        server.openApi().add(std::string("/nestdisk/") + cgi,
                             {"GET", [state, served](const KiteLoggedRequest& request) {
                                  // downloadTicket() has released the state's lock when it
                                  // returns, so addPlain() takes the server's mutex without the
                                  // two being nested.
                                  nlohmann::json reply = state->downloadTicket(request);
                                  if (reply["ret"] == 0) {
                                      // The storage server's address for this ticket only.
                                      const std::string fileId = request.param("file_id");
                                      const std::string cookie = reply["data"]["dl_cookie_value"];
                                      // Added before the ticket is returned, so the client cannot
                                      // arrive ahead of its route. Plain paths match exactly, so
                                      // these longer paths do not clash with the upload path.
                                      served->addPlain(
                                          std::string(kStoragePath) + "/" +
                                              reply["data"]["dl_encrypt_url"].get<std::string>() + "/",
                                          [state, fileId, cookie](const KiteLoggedRequest& download) {
                                              return state->download(fileId, cookie, download);
                                          });
                                  }
                                  return reply;
                              }});
    }
    server.addPlain(kStoragePath,
                    [state](const KiteLoggedRequest& request) { return state->upload(request); });
}

// Makes a file downloadable without an upload and replaces any with the same id.
void NestDiskStorage::putFile(const std::string& fileId, std::string bytes) {
    std::lock_guard guard(m_state->lock);
    m_state->files[fileId] = std::move(bytes);
}

std::optional<std::string> NestDiskStorage::file(const std::string& fileId) const {
    std::lock_guard guard(m_state->lock);
    auto found = m_state->files.find(fileId);
    if (found == m_state->files.end())
        return std::nullopt;
    return found->second;
}

// Returns a copy, so the caller can read it while further packets arrive.
std::vector<NestDiskStorage::Packet> NestDiskStorage::packets() const {
    std::lock_guard guard(m_state->lock);
    return m_state->packets;
}

std::size_t NestDiskStorage::packetCount() const {
    std::lock_guard guard(m_state->lock);
    return m_state->packets.size();
}

// Looks like a normal answer with error code 0: a result of 0 asks for the chunk at nextOffset, 1
// reports the file as complete.
void NestDiskStorage::scriptResult(std::uint8_t result, std::uint32_t nextOffset, int times) {
    scriptReply(replyPacket(0, resultBody(result, nextOffset)), times);
}

void NestDiskStorage::scriptError(std::uint32_t code, int times) {
    scriptReply(replyPacket(code, ""), times);
}

void NestDiskStorage::scriptReply(std::string bytes, int times) {
    std::lock_guard guard(m_state->lock);
    m_state->scripted.push_back({std::move(bytes), times});
}

void NestDiskStorage::scriptDownloadError(std::uint32_t code, int times) {
    std::lock_guard guard(m_state->lock);
    m_state->downloadErrors.push_back({replyPacket(code, ""), times});
}

// Clears both queues but keeps tickets, files and logged packets.
void NestDiskStorage::clearScripts() {
    std::lock_guard guard(m_state->lock);
    m_state->scripted.clear();
    m_state->downloadErrors.clear();
}

// The header has the same 16 bytes as a request's, with the error code in place of the command and
// the body's length last. An error reply has no body and is just these 16 bytes.
std::string NestDiskStorage::replyPacket(std::uint32_t errorCode, const std::string& body) {
    std::string out;
    appendUInt32(out, kMagic);
    appendUInt32(out, errorCode);
    appendUInt32(out, 0);
    appendUInt32(out, static_cast<std::uint32_t>(body.size()));
    return out + body;
}

// Five bytes: result 0 with next offset 60 is 00 00 00 00 3C, which makes a whole reply of 21
// bytes.
std::string NestDiskStorage::resultBody(std::uint8_t result, std::uint32_t nextOffset) {
    std::string body(1, static_cast<char>(result));
    appendUInt32(body, nextOffset);
    return body;
}

} // namespace kiteweb
