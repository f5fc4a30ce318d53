#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kiteweb {

class KiteWebServer;

// The Kite vendor's cloud storage: the ticket cgis under "/nestdisk" on the
// open-API (graph) listener and the storage server "/ftn_handler" on the
// plain listener.
//
//  - "/nestdisk/upload_photo" (video, music) GET with "sha" and "size":
//    {"ret": 0, "data": {"csum", "file_id", "host" "127.0.0.1:<plain port>",
//    "port"}}. The storage server then takes the upload packets (all
//    integers big-endian: magic 0xABCD9876, 1000, 0, 340 + chunk length,
//    304 and the check key, 20 and the SHA-1, size, offset, length, chunk),
//    checks each against its ticket, keeps the chunk and answers result 0
//    with the next offset it wants, or 1 once the file is whole and its
//    SHA-1 matches; a packet that does not fit is answered with an error
//    code (kBadPacket, kBadDigest).
//  - "/nestdisk/download_photo" (video, music, get_photo_thumb) GET with
//    "file_id" of a stored file: {"ret": 0, "data": {"dl_encrypt_url",
//    "dl_cookie_name", "dl_cookie_value", "dl_svr_host", "dl_svr_port"}};
//    a POST to "/ftn_handler/<dl_encrypt_url>/" with that cookie gets the
//    file's bytes, a wrong or missing cookie a 16-byte error packet.
//
// Upload replies can be scripted (results, error codes, any bytes) one per
// packet; the packets are parsed and kept in arrival order either way.
// Attach before the server starts. Any thread.
//
//   kiteweb::NestDiskStorage storage;
//   storage.attach(server);
//   core::Settings::setOverride("KiteGraphHost", server.openApiAddress());
class NestDiskStorage final {
public:
    static constexpr const char* kStoragePath = "/ftn_handler";
    static constexpr const char* kCookieName = "FTN5K";
    static constexpr std::uint32_t kMagic = 0xABCD9876;
    static constexpr std::uint32_t kMaxChunkBytes = 524288;
    static constexpr std::uint32_t kBadPacket = 0x1001; // a field that does not fit its ticket
    static constexpr std::uint32_t kBadDigest = 0x1002; // the whole file's SHA-1 is not the ticket's
    static constexpr std::uint32_t kBadCookie = 0x2001; // a download without its ticket's cookie
    static constexpr int kUnknownFileRet = 100009;

    // One upload packet as the server read it.
    struct Packet {
        std::size_t sequence{0}; // 1 for the first packet
        std::uint32_t magic{0};
        std::uint32_t command{0};
        std::uint32_t reserved{0};
        std::uint32_t length{0};
        std::uint16_t checkKeySize{0};
        std::string checkKey; // as sent (304 bytes)
        std::uint16_t digestSize{0};
        std::string digest; // 20 bytes
        std::uint32_t fileSize{0};
        std::uint32_t offset{0};
        std::uint32_t chunkLength{0};
        std::string chunk;
        std::string error; // why the server refused it ("" when it fit)
        std::string reply; // the bytes answered
    };

    NestDiskStorage();
    ~NestDiskStorage();
    NestDiskStorage(const NestDiskStorage&) = delete;
    NestDiskStorage& operator=(const NestDiskStorage&) = delete;

    void attach(KiteWebServer& server);

    // A file the downloads can fetch.
    void putFile(const std::string& fileId, std::string bytes);
    // A file as stored (uploads land here once whole).
    std::optional<std::string> file(const std::string& fileId) const;

    std::vector<Packet> packets() const;
    std::size_t packetCount() const;

    // ---- scripting: the next `times` upload packets get this answer
    // instead of the server's own (their chunks are not kept) ----
    void scriptResult(std::uint8_t result, std::uint32_t nextOffset = 0, int times = 1);
    void scriptError(std::uint32_t code, int times = 1);
    void scriptReply(std::string bytes, int times = 1);
    // The next `times` downloads get an error packet with this code.
    void scriptDownloadError(std::uint32_t code, int times = 1);
    void clearScripts();

    // The reply packet: magic, the error code, 0, the body length, the body.
    static std::string replyPacket(std::uint32_t errorCode, const std::string& body);
    static std::string resultBody(std::uint8_t result, std::uint32_t nextOffset);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace kiteweb
