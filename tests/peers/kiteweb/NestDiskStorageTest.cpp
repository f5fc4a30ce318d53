/*
 * Drives an in-process server's file storage the way a client would: a ticket is fetched over
 * verified TLS, then the file travels over plain HTTP under what the ticket gave out. Uploads are
 * hand-built binary packets, so each field can be spoiled on its own; downloads repeat the
 * ticket's cookie. The fixture gives every test a fresh server and storage. A transfer needs its
 * ticket first, since the key, file id, path and cookie come from it.
 */
#include "kiteweb/NestDiskStorage.h"
#include "kiteweb/KiteWebServer.h"

#include "support/TempDir.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <openssl/sha.h>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using kiteweb::NestDiskStorage;

// The values are already percent-encoded (iPhone6%2C1 is iPhone6,1), because ticket() pastes the
// string into the URL as it stands.
const char* kCommon = "sdkv=1.8&sdkp=i&status_os=7.0&status_machine=iPhone6%2C1&status_version=7&format=json"
                      "&oauth_consumer_key=100392817&access_token=T&openid=O";

std::string sha1(const std::string& bytes) {
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    // The digest may hold a zero byte, so the length is given; without it the copy would stop at
    // the first zero.
    return std::string(reinterpret_cast<const char*>(digest), SHA_DIGEST_LENGTH);
}

std::string hex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (char c : bytes) {
        // Where char is signed, 0xAB would shift as a negative number and index before the table.
        // With the cast it gives 10 and 11, "ab".
        out += kDigits[static_cast<unsigned char>(c) >> 4];
        out += kDigits[static_cast<unsigned char>(c) & 0xf];
    }
    return out;
}

std::string unhex(const std::string& text) {
    std::string out;
    // Stops before a lone last digit, so "0a1" gives the single byte 0x0a. stoi throws on a pair
    // such as "zz".
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    return out;
}

void put32(std::string& out, std::uint32_t value) {
    // Highest byte first: 0xABCD9876 goes out as AB CD 98 76.
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>(value >> shift);
}

void put16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value);
}

// Nothing is checked here: the caller must make sure that four bytes exist from at onwards.
std::uint32_t get32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Nothing ties size, digest and chunk to each other, so packets that contradict themselves can be
// built.
struct Fields {
    std::uint32_t magic{0xABCD9876};
    std::string checkKey;
    std::string digest;
    std::uint32_t size{0};
    std::uint32_t offset{0};
    std::string chunk;
};

std::string packet(const Fields& f) {
    std::string out;
    put32(out, f.magic);
    put32(out, 1000);
    put32(out, 0);
    // Counts the bytes after this 16-byte head: 2 + 304 for the key, 2 + 20 for the digest and 3 *
    // 4 for size, offset and chunk length make 340, then the chunk. A new field has to be added
    // here too.
    put32(out, static_cast<std::uint32_t>(340 + f.chunk.size()));
    put16(out, 304);
    std::string key = f.checkKey;
    // The key field has a fixed width: a shorter key is padded with zero bytes and a longer one is
    // cut, so the fields after it keep their places.
    key.resize(304, '\0');
    out += key;
    put16(out, 20);
    // Goes out under a stated length of 20, so the caller must pass exactly 20 raw bytes, as
    // sha1() returns.
    out += f.digest;
    put32(out, f.size);
    put32(out, f.offset);
    put32(out, static_cast<std::uint32_t>(f.chunk.size()));
    return out + f.chunk;
}

class NestDiskStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        storage.attach(server);
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        caPath = dir.file("ca.pem");
        // The temporary stream closes at the end of this statement, so the certificate is on disk
        // before ticket() gives its path to a client.
        std::ofstream(caPath) << server.certificatePem();
    }

    // Nothing in query is escaped here. Without a reply the result is a null JSON value, whose
    // "ret" equals no expected code, so the caller's check fails.
    nlohmann::json ticket(const std::string& cgi, const std::string& query) {
        httplib::SSLClient client("127.0.0.1", server.openApiPort());
        client.set_ca_cert_path(caPath.c_str());
        client.enable_server_certificate_verification(true);
        auto reply = client.Get("/nestdisk/" + cgi + "?" + kCommon + "&" + query);
        return reply ? nlohmann::json::parse(reply->body) : nlohmann::json();
    }
    std::string post(const std::string& path, const std::string& body, const httplib::Headers& headers = {}) {
        httplib::Client client("127.0.0.1", server.plainPort());
        auto reply = client.Post(path, headers, body, "application/octet-stream");
        // The placeholder has 10 characters, so it cannot pass a check for a 16-byte reply packet.
        return reply ? reply->body : std::string("<no reply>");
    }

    support::TempDir dir;
    std::string caPath;
    kiteweb::KiteWebServer server;
    NestDiskStorage storage;
};

TEST_F(NestDiskStorageTest, UploadPacketsAreCheckedAgainstTheirTicket) {
    // Takes two packets at 524288 bytes (512 KiB) a chunk; the second carries the remaining
    // 175712.
    const std::string file(700000, 'k');
    const std::string digest = sha1(file);
    nlohmann::json issued = ticket("upload_photo", "sha=" + hex(digest) + "&size=700000");
    ASSERT_EQ(issued["ret"], 0) << issued.dump();
    const nlohmann::json data = issued["data"];
    EXPECT_EQ(data["host"], "127.0.0.1:" + std::to_string(server.plainPort()));
    const std::string key = unhex(data["csum"].get<std::string>());

    Fields good{0xABCD9876, key, digest, 700000, 0, file.substr(0, 524288)};
    struct Case {
        const char* name;
        Fields fields;
        std::uint32_t error;
    };
    // Each copy differs from the good packet in one place, by the smallest step: one bit of the
    // key or digest, or one more in magic, size, offset or chunk length. A refusal can then be put
    // down to that field.
    Fields wrongMagic = good;
    wrongMagic.magic = 0xABCD9877;
    Fields wrongKey = good;
    wrongKey.checkKey[0] ^= 1;
    Fields wrongDigest = good;
    wrongDigest.digest[19] ^= 1;
    Fields wrongSize = good;
    wrongSize.size = 700001;
    Fields wrongOffset = good;
    wrongOffset.offset = 1;
    Fields tooLong = good;
    tooLong.chunk = file.substr(0, 524289);
    const std::vector<Case> cases = {
        {"magic", wrongMagic, NestDiskStorage::kBadPacket},
        {"check key", wrongKey, NestDiskStorage::kBadPacket},
        {"digest", wrongDigest, NestDiskStorage::kBadPacket},
        {"size", wrongSize, NestDiskStorage::kBadPacket},
        {"offset", wrongOffset, NestDiskStorage::kBadPacket},
        {"over 512 KiB", tooLong, NestDiskStorage::kBadPacket},
    };
    for (const Case& c : cases) {
        const std::string reply = post("/ftn_handler", packet(c.fields));
        // Fatal, because get32 would read past the end of a shorter reply.
        ASSERT_EQ(reply.size(), 16u) << c.name;
        EXPECT_EQ(get32(reply, 0), 0xABCD9876u) << c.name;
        EXPECT_EQ(get32(reply, 4), c.error) << c.name;
        EXPECT_FALSE(storage.packets().back().error.empty()) << c.name;
    }

    // Continue at 524288, then complete; the file lands under its id.
    std::string reply = post("/ftn_handler", packet(good));
    // The refused packets did not move the upload on: offset 0 is still accepted, and the answer
    // names 524288 as the next one.
    EXPECT_EQ(reply, NestDiskStorage::replyPacket(0, NestDiskStorage::resultBody(0, 524288)));
    Fields rest = good;
    rest.offset = 524288;
    rest.chunk = file.substr(524288);
    reply = post("/ftn_handler", packet(rest));
    EXPECT_EQ(reply, NestDiskStorage::replyPacket(0, NestDiskStorage::resultBody(1, 0)));
    EXPECT_EQ(storage.file(data["file_id"]), file);
    auto packets = storage.packets();
    // Refused packets are logged as well: 6 of them and the 2 accepted make 8.
    ASSERT_EQ(packets.size(), cases.size() + 2);
    EXPECT_EQ(packets.back().offset, 524288u);
    EXPECT_EQ(packets.back().chunkLength, 700000u - 524288u);

    // A whole file that is not the ticket's is refused at its end.
    const std::string other(100, 'z');
    nlohmann::json second = ticket("upload_music", "sha=" + hex(sha1("something else")) + "&size=100");
    // Key, digest, size and offset all agree with the ticket, so the field checks pass. Only
    // hashing the 100 received bytes shows the mismatch, hence kBadDigest and not kBadPacket.
    reply = post("/ftn_handler",
                 packet({0xABCD9876, unhex(second["data"]["csum"]), sha1("something else"), 100, 0, other}));
    EXPECT_EQ(get32(reply, 4), NestDiskStorage::kBadDigest);
    EXPECT_EQ(ticket("upload_video", "size=1")["ret"], 100001);
}

TEST_F(NestDiskStorageTest, DownloadsNeedTheirTicketsCookie) {
    storage.putFile("f-1", "photo bytes");
    nlohmann::json issued = ticket("download_photo", "file_id=f-1");
    ASSERT_EQ(issued["ret"], 0) << issued.dump();
    const nlohmann::json data = issued["data"];
    EXPECT_EQ(data["dl_svr_port"], server.plainPort());
    const std::string path = "/ftn_handler/" + data["dl_encrypt_url"].get<std::string>() + "/";
    const std::string cookie =
        data["dl_cookie_name"].get<std::string>() + "=" + data["dl_cookie_value"].get<std::string>();
    EXPECT_EQ(post(path, "", {{"Cookie", cookie}}), "photo bytes");
    const std::string refused = post(path, "", {{"Cookie", "FTN5K=wrong"}});
    // A refusal is a 16-byte packet with an error code, so its length alone tells it from the 11
    // bytes of the photo.
    ASSERT_EQ(refused.size(), 16u);
    EXPECT_EQ(get32(refused, 4), NestDiskStorage::kBadCookie);
    // An unknown file is refused at the ticket request, before there is a download path to try.
    EXPECT_EQ(ticket("get_photo_thumb", "file_id=f-none")["ret"], NestDiskStorage::kUnknownFileRet);
}

} // namespace
