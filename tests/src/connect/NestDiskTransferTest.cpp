/*
 * Runs NestDisk uploads and downloads against the local web server, which plays both the cgi and
 * the storage side. A transfer has two stages: the cgi answers with a ticket, then packets go to
 * /ftn_handler on the host it names. If the storage stage ran, the final response wraps the ticket
 * under "jsonResponse"; if it never began, the cgi answer itself is the final response, and many
 * checks rest on that difference. Scripted storage replies steer the second stage, and packet
 * counts taken before and after show when a transfer really stopped.
 */
#include "HRAPIRequestTestSupport.h"

#include "connect/NestDiskPacket.h"
#include "connect/NestDisk_download_photo_GET.h"
#include "connect/NestDisk_get_photo_thumb_GET.h"
#include "connect/NestDisk_upload_photo_GET.h"
#include "connect/NestDisk_upload_video_GET.h"
#include "core/Digest.h"
#include "foundation/http/HTTPRequest.h"

#include <cstdio>

namespace lirvo::testing {
namespace {

// The second term keeps the chunks apart. i * 31 alone repeats after 256 bytes, so chunks starting
// at 0 and at 524288 would look the same; with i / 977 added, byte 0 is 0 and byte 524288 is 536 &
// 0xff = 24. A chunk sent from the wrong offset is therefore noticed.
core::Bytes fileOf(std::size_t size) {
    core::Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 31 + i / 977) & 0xff);
    return bytes;
}

std::string sha1Hex(const core::Bytes& bytes) {
    return core::Digest::hex(core::Digest::sha1(bytes));
}

// Builds upload requests and reads back the packets the storage received; sending, the callback
// and the server come from the base fixture.
class NestDiskTransfer : public CgiRequestTest {
protected:
    std::shared_ptr<NestDisk_upload_photo_GET> upload(const core::Bytes& data,
                                                      std::optional<std::string> sha = {}) {
        // The digest is computed from the data unless the caller passes one, which lets a test
        // pair good data with a malformed digest.
        auto request = std::make_shared<NestDisk_upload_photo_GET>();
        request->setParam_sha(core::Value(sha.value_or(sha1Hex(data))));
        request->setParam_md5(core::Value(core::Digest::hex(core::Digest::md5(data))));
        request->setParam_size(core::Value(std::to_string(data.size())));
        request->setParam_name(core::Value("room.jpg"));
        request->setParam_upload_type(core::Value("0"));
        request->setParamUploadData(data);
        return request;
    }
    // Covers the packets of the whole test; a test with several cases has to remember where each
    // of them began.
    std::vector<std::uint32_t> packetOffsets() const {
        std::vector<std::uint32_t> offsets;
        for (const auto& packet : storage.packets())
            offsets.push_back(packet.offset);
        return offsets;
    }
};

TEST_F(NestDiskTransfer, MegabyteAndOneGoesUpInThreeChunksCheckedByPython) {
    const core::Bytes data = fileOf(1048577);
    const std::string path = writeFile("room.jpg", data);
    // The caller's digest is the file's SHA-1 as python's hashlib gives it.
    const std::string sha =
        python("import hashlib,sys\nprint(hashlib.sha1(open(sys.argv[1],'rb').read()).hexdigest())", path);
    // A python failure returns an error text instead of 40 digits, and the test stops here with
    // that text.
    ASSERT_EQ(sha.size(), 40u) << sha;
    auto request = upload(data, sha);
    const core::Value userData("upload-1");
    // The caller's own value must come back in the response but must not travel to the server,
    // which the ticket request is checked for below.
    request->setParamUserData(userData);

    std::shared_ptr<APIResponse> response = send(request);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->retCode(), 0);
    EXPECT_EQ(response->detailRetCode(), 0);
    EXPECT_EQ(response->errorMsg().value_or(""), "操作成功");
    EXPECT_EQ(response->userData(), userData);
    EXPECT_EQ(callback->responses.size(), 1u);
    // The final response carries the cgi answer (the ticket) under "jsonResponse".
    const core::Value& cgi = response->jsonResponse()["jsonResponse"];
    ASSERT_TRUE(cgi.isDictionary());
    EXPECT_EQ(cgi["ret"].asInteger(), 0);
    const std::string fileId = cgi["data"]["file_id"].asString();
    const std::string csum = cgi["data"]["csum"].asString();
    EXPECT_EQ(cgi["data"]["host"].asString(), "127.0.0.1:" + std::to_string(server.plainPort()));
    EXPECT_EQ(storage.file(fileId), core::stringFromBytes(data));

    auto ticket = server.requests("/nestdisk/upload_photo");
    ASSERT_EQ(ticket.size(), 1u);
    EXPECT_EQ(ticket[0].param("sha"), sha);
    EXPECT_EQ(ticket[0].param("size"), "1048577");
    // The ticket request carries the file's digest and size as parameters, but not the caller's
    // user data.
    EXPECT_FALSE(ticket[0].has("userData"));

    auto packets = server.requests("/ftn_handler");
    ASSERT_EQ(packets.size(), 3u);
    for (std::size_t i = 0; i < packets.size(); ++i) {
        EXPECT_EQ(packets[i].method, "POST");
        EXPECT_FALSE(packets[i].secure);
        EXPECT_EQ(packets[i].header("User-Agent"), "HX_KITEF_IOS");
        EXPECT_EQ(packets[i].header("Pragma"), "no-cache");
        EXPECT_EQ(packets[i].contentType, "");
        // Each body is saved as a file so that the script below can take the packets apart
        // independently of the C++ code that built them.
        writeFile("packet" + std::to_string(i), core::bytesFromString(packets[i].body));
    }
    // A packet is an 18-byte header, a 304-byte key field holding the ticket's csum padded with
    // zeros, 2 bytes of digest length, the 20-byte digest, then size, offset and length, so the
    // chunk begins at 18 + 304 + 2 + 20 + 12 = 356. The fourth header number counts what follows
    // the first 16 bytes, hence 340 + length: 341 for the last packet, which carries one byte. The
    // numbers are big-endian.
    const std::string check = R"(import hashlib, struct, sys, os
folder, csum = sys.argv[1].split('|')
data = open(os.path.join(folder, 'room.jpg'), 'rb').read()
key = bytes.fromhex(csum).ljust(304, b'\0')
lengths = []
for i in range(3):
    p = open(os.path.join(folder, 'packet%d' % i), 'rb').read()
    magic, cmd, zero, rest, ksize = struct.unpack('>IIIIH', p[:18])
    assert (magic, cmd, zero, ksize) == (0xABCD9876, 1000, 0, 304), (magic, cmd, zero, ksize)
    assert p[18:322] == key, 'check key'
    dsize, = struct.unpack('>H', p[322:324])
    assert dsize == 20 and p[324:344] == hashlib.sha1(data).digest(), 'digest'
    size, offset, length = struct.unpack('>III', p[344:356])
    assert size == len(data) and rest == 340 + length and len(p) == 356 + length, (size, rest, length)
    assert p[356:] == data[offset:offset + length], 'chunk at %d' % offset
    lengths.append('%d@%d' % (length, offset))
print(' '.join(lengths))
)";
    // Folder and csum share one argument, split at the bar by the script. 1048577 bytes are two
    // full chunks of 524288 and a single byte.
    EXPECT_EQ(python(check, dir.path() + "|" + csum), "524288@0 524288@524288 1@1048576");
}

TEST_F(NestDiskTransfer, ResendsTheOffsetAtMostTenTimes) {
    struct Case {
        const char* name;
        int resends; // result 2 answers before the server takes the chunk
        std::vector<std::uint32_t> offsets;
        int detailRetCode;
    };
    const std::vector<Case> cases = {
        {"two resends", 2, {0, 0, 0, 524288}, 0},
        {"ten resends", 10, {}, 0},
        {"eleven: the transfer ends", 11, std::vector<std::uint32_t>(11, 0), 7},
    };
    for (const Case& c : cases) {
        storage.clearScripts();
        server.clearRequests();
        // Taken before the case sends anything, so the checks look only at this case's packets.
        const std::size_t before = storage.packetCount();
        storage.scriptResult(2, 0, c.resends);
        std::shared_ptr<APIResponse> response = send(upload(fileOf(600000)));
        ASSERT_TRUE(response) << c.name;
        EXPECT_EQ(response->detailRetCode(), c.detailRetCode) << c.name;
        auto packets = storage.packets();
        std::vector<std::uint32_t> offsets;
        for (std::size_t i = before; i < packets.size(); ++i)
            offsets.push_back(packets[i].offset);
        if (c.detailRetCode == 0) {
            // Every resend at 0, then the rest of the file.
            ASSERT_EQ(offsets.size(), static_cast<std::size_t>(c.resends) + 2) << c.name;
            // With ten resends the eleventh packet, index 10, is the one the storage takes: 10 + 2
            // = 12 packets in all, the last of them at 524288.
            EXPECT_EQ(offsets[static_cast<std::size_t>(c.resends)], 0u) << c.name;
            EXPECT_EQ(offsets.back(), 524288u) << c.name;
            EXPECT_EQ(packets.back().chunkLength, 600000u - 524288u) << c.name;
        } else {
            EXPECT_EQ(offsets, c.offsets) << c.name;
            EXPECT_EQ(response->errorMsg().value_or(""), "解析数据出错") << c.name;
            // Gives a packet sent too late the time to arrive before the count is checked again.
            // Eleven packets went out at offset 0, and the eleventh request to resend ended the
            // transfer.
            support::spinMainFor(0.05);
            EXPECT_EQ(storage.packetCount(), before + 11) << c.name;
        }
    }
}

TEST_F(NestDiskTransfer, AServerSendingTheClientBackAndForthGetsTheChunksAndTenPacketsMore) {
    // Continue answers alternating between 524288 and 0 never ask for one
    // offset twice in a row; the transfer's own packet count ends them.
    // 600000 bytes are two chunks: twelve packets at most, then code 7.
    for (int i = 0; i < 100; ++i)
        storage.scriptResult(0, i % 2 == 0 ? 524288 : 0);
    // A hundred answers are scripted, far more than the transfer can use up, so it cannot finish
    // by running out of them.
    const std::size_t before = storage.packetCount();
    std::shared_ptr<APIResponse> response = send(upload(fileOf(600000)));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->detailRetCode(), 7);
    EXPECT_EQ(response->errorMsg().value_or(""), "解析数据出错");
    support::spinMainFor(0.05);
    const std::size_t packets = storage.packetCount() - before;
    // Two chunks plus ten spare packets. Odd packets go out at 0 and even ones at 524288, so the
    // twelfth and last is at 524288 and the one before it at 0.
    EXPECT_EQ(packets, 12u);
    std::printf("[ figures ] packets the storage counted: %zu\n", packets);
    std::vector<std::uint32_t> offsets = packetOffsets();
    ASSERT_GE(offsets.size(), 2u);
    EXPECT_EQ(offsets[offsets.size() - 2], 0u); // the first packet at 0, then back and forth
    EXPECT_EQ(offsets.back(), 524288u);
}

TEST_F(NestDiskTransfer, DigestThatIsNotTwentyBytesDeliversTheCgiAnswer) {
    const core::Bytes data = fileOf(1000);
    const std::string sha = sha1Hex(data);
    struct Case {
        const char* name;
        std::string sha;
    };
    // The first has half a byte left over and the second has the right length but a character that
    // is no hexadecimal digit. The last two decode cleanly to 38 / 2 = 19 and 42 / 2 = 21 bytes,
    // so the length must be checked after decoding too.
    const std::vector<Case> cases = {
        {"39 digits", sha.substr(0, 39)},
        {"a G among the digits", "G" + sha.substr(1)},
        {"19 bytes", sha.substr(0, 38)},
        {"21 bytes", sha + "00"},
    };
    for (const Case& c : cases) {
        std::shared_ptr<APIResponse> response = send(upload(data, c.sha));
        ASSERT_TRUE(response) << c.name;
        EXPECT_EQ(response->retCode(), 0) << c.name;
        EXPECT_EQ(response->detailRetCode(), 0) << c.name;
        // "ret" sits at the top level, not under "jsonResponse": this is the cgi answer itself,
        // with its ticket, and no storage outcome wraps it.
        EXPECT_EQ(response->jsonResponse()["ret"].asInteger(), 0) << c.name;
        EXPECT_TRUE(response->jsonResponse()["data"]["file_id"].isString()) << c.name;
    }
    // Checked over all cases together: the digest is examined before the caller is asked and
    // before any packet is sent.
    EXPECT_EQ(callback->uploadQuestions, 0);
    EXPECT_EQ(server.requestCount("/ftn_handler"), 0u);
    // Lower case and blanks are fine.
    std::string spaced = sha;
    for (char& ch : spaced)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // The blank falls between the tenth and eleventh byte. It is skipped in decoding, so the
    // digest still has its 20 bytes and the upload runs.
    spaced.insert(20, " ");
    std::shared_ptr<APIResponse> response = send(upload(data, spaced));
    ASSERT_TRUE(response);
    EXPECT_EQ(server.requestCount("/ftn_handler"), 1u);
    EXPECT_EQ(response->errorMsg().value_or(""), "操作成功");
}

TEST_F(NestDiskTransfer, StorageRepliesThatEndTheTransfer) {
    using kiteweb::NestDiskStorage;
    // A five-byte body, the result and a four-byte offset. The offset is one this file allows, so
    // the stated length changed next is the only thing wrong with the reply.
    std::string past = NestDiskStorage::replyPacket(0, NestDiskStorage::resultBody(0, 524288));
    past[15] = 9; // states 9 body bytes; 5 came
    std::string wrongMagic = NestDiskStorage::replyPacket(0, NestDiskStorage::resultBody(1, 0));
    wrongMagic[0] = 0x12;
    // Three bytes: the result for continue and only two of the four bytes its offset needs.
    std::string shortContinue = NestDiskStorage::replyPacket(0, std::string(1, '\0') + "ab");
    struct Case {
        const char* name;
        std::string reply;
        int detailRetCode;
        core::Value ret; // "ret" of the final response's own dictionary
    };
    // A reply needs 16 header bytes, so 15 are one too few. The continue offset 600000 equals the
    // file size and already counts as past the end, since the last byte is at 599999. Only the
    // error code in the header gives detail code 1 and hands its number on as "ret"; the malformed
    // replies give 7 and no "ret".
    const std::vector<Case> cases = {
        {"error code", NestDiskStorage::replyPacket(0x1234, ""), 1, core::Value(0x1234)},
        {"15 bytes", NestDiskStorage::replyPacket(0, "").substr(0, 15), 7, {}},
        {"wrong magic", wrongMagic, 7, {}},
        {"stated length past the bytes", past, 7, {}},
        {"no body", NestDiskStorage::replyPacket(0, ""), 7, {}},
        {"continue without its offset", shortContinue, 7, {}},
        {"continue past the end",
         NestDiskStorage::replyPacket(0, NestDiskStorage::resultBody(0, 600000)),
         7,
         {}},
        {"result 3", NestDiskStorage::replyPacket(0, NestDiskStorage::resultBody(3, 0)), 7, {}},
        {"not a packet", "<html>busy</html>", 7, {}},
    };
    for (const Case& c : cases) {
        storage.clearScripts();
        storage.scriptReply(c.reply);
        const std::size_t before = storage.packetCount();
        auto request = upload(fileOf(600000));
        request->setParamUserData(core::Value(c.name));
        std::shared_ptr<APIResponse> response = send(request);
        ASSERT_TRUE(response) << c.name;
        // The exchange with the server itself worked, so retCode stays 0 and only detailRetCode
        // tells that the transfer failed.
        EXPECT_EQ(response->retCode(), 0) << c.name;
        EXPECT_EQ(response->detailRetCode(), c.detailRetCode) << c.name;
        EXPECT_EQ(response->errorMsg().value_or(""), c.detailRetCode == 1 ? "未知错误" : "解析数据出错")
            << c.name;
        EXPECT_EQ(response->jsonResponse()["ret"], c.ret) << c.name;
        EXPECT_EQ(response->jsonResponse()["jsonResponse"]["ret"].asInteger(), 0) << c.name;
        EXPECT_EQ(response->userData().asString(), c.name);
        support::spinMainFor(0.02);
        // One packet per case: a bad reply ends the transfer and is not answered with a resend.
        EXPECT_EQ(storage.packetCount(), before + 1) << c.name;
    }
    // The callback collects over all cases, so equal numbers mean exactly one final response for
    // each transfer.
    EXPECT_EQ(callback->responses.size(), cases.size());
}

TEST_F(NestDiskTransfer, StorageServerUnreachableEndsWithAFailure) {
    // Only the storage path is cut. The ticket still arrives, which is why the failed response can
    // carry a cgi answer with "ret" 0.
    server.dropConnection("/ftn_handler");
    auto request = upload(fileOf(2000));
    request->setParamUserData(core::Value("dropped"));
    std::shared_ptr<APIResponse> response = send(request);
    ASSERT_TRUE(response);
    // Unlike a bad reply, a broken connection shows in retCode too.
    EXPECT_EQ(response->retCode(), 1);
    EXPECT_NE(response->detailRetCode(), 0);
    EXPECT_EQ(response->userData().asString(), "dropped");
    EXPECT_EQ(response->jsonResponse()["jsonResponse"]["ret"].asInteger(), 0);
    support::spinMainFor(0.05);
    EXPECT_EQ(callback->responses.size(), 1u);
}

TEST_F(NestDiskTransfer, CallerQuestionsAndRefusedTickets) {
    // The caller sees each storage request before it goes, and may stop it.
    std::vector<std::string> urls;
    callback->onUploadQuestion = [&](const HTTPRequest& storageRequest) {
        urls.push_back(storageRequest.url() ? storageRequest.url()->absoluteString() : "");
    };
    // The refusal comes after the ticket was fetched, so the caller gets the cgi answer as its
    // final response and no packet leaves.
    callback->allowStorage = false;
    std::shared_ptr<APIResponse> refused = send(upload(fileOf(100)));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->jsonResponse()["ret"].asInteger(), 0); // the cgi answer itself
    EXPECT_EQ(callback->uploadQuestions, 1);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], "http://127.0.0.1:" + std::to_string(server.plainPort()) + "/ftn_handler");
    EXPECT_EQ(server.requestCount("/ftn_handler"), 0u);

    // A failed cgi answer is the final response; nothing is asked.
    callback->allowStorage = true;
    // The failure is scripted for one answer and only for the video path. It reaches the caller as
    // detail code 4.
    server.answerRet("/nestdisk/upload_video", 100031, 1);
    auto video = std::make_shared<NestDisk_upload_video_GET>();
    video->setParam_sha(core::Value(sha1Hex(fileOf(100))));
    video->setParam_size(core::Value("100"));
    video->setParamUploadData(fileOf(100));
    std::shared_ptr<APIResponse> failed = send(video);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->detailRetCode(), 4);
    // Still the one question from the refused upload above; a request without a ticket has nothing
    // to ask about.
    EXPECT_EQ(callback->uploadQuestions, 1);

    // A ticket whose host is more than a host and a port sends nothing.
    for (const char* host : {"127.0.0.1:1/elsewhere?", "evil.example/x", ""}) {
        server.replaceReply("/nestdisk/upload_photo",
                            std::string(R"({"ret":0,"data":{"csum":"0A0B","file_id":"f","host":")") + host +
                                R"(","port":80}})",
                            200, 1);
        std::shared_ptr<APIResponse> response = send(upload(fileOf(100)));
        ASSERT_TRUE(response) << host;
        EXPECT_EQ(response->jsonResponse()["data"]["host"].asString(), host);
    }
    EXPECT_EQ(callback->uploadQuestions, 1);
    EXPECT_EQ(server.requestCount("/ftn_handler"), 0u);
}

TEST_F(NestDiskTransfer, CancelledBetweenChunksSendsAndTellsNothingMore) {
    // Holding the answer fixes the moment of the cancel: the first packet has arrived but its
    // reply has not. The file needs three chunks, so a transfer that missed the cancel would send
    // a second packet after the release.
    server.holdReplies("/ftn_handler");
    auto request = upload(fileOf(1048577));
    ASSERT_TRUE(facade->sendAPIRequest(request, callback));
    ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount("/ftn_handler") == 1; }, 10));
    request->cancel();
    EXPECT_EQ(request->state(), HRAPIRequest::kStateCancelled);
    server.releaseReplies("/ftn_handler");
    support::spinMainFor(0.2);
    EXPECT_EQ(storage.packetCount(), 1u);
    EXPECT_EQ(server.requestCount("/ftn_handler"), 1u);
    // A cancelled request delivers no final response, not even one that reports the cancel.
    EXPECT_TRUE(callback->responses.empty());
    EXPECT_EQ(callback->uploadQuestions, 1);
}

TEST_F(NestDiskTransfer, DownloadsOverTheTicket) {
    std::string photo(3000, '\0');
    // Values run from 0 to 250, so the content includes zero bytes and bytes above 127 and comes
    // back equal only if it is handled as binary data.
    for (std::size_t i = 0; i < photo.size(); ++i)
        photo[i] = static_cast<char>(i % 251);
    storage.putFile("f-photo", photo);
    storage.putFile("f-sixteen", std::string(16, 'x'));

    auto request = std::make_shared<NestDisk_download_photo_GET>();
    request->setParam_file_id(core::Value("f-photo"));
    request->setParamUserData(core::Value("mine"));
    std::shared_ptr<APIResponse> response = send(request);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->retCode(), 0);
    EXPECT_EQ(response->detailRetCode(), 0);
    // The download's own outcome gives "ret" as the text "0", while the cgi answer nested in it
    // has a number.
    EXPECT_EQ(response->jsonResponse()["ret"].asString(), "0");
    EXPECT_EQ(core::stringFromBytes(response->jsonResponse()["data"].asData()), photo);
    EXPECT_TRUE(response->userData().isNull()); // a download's outcome carries none
    const core::Value& cgi = response->jsonResponse()["jsonResponse"];
    EXPECT_EQ(cgi["ret"].asInteger(), 0);
    auto fetched = server.requests();
    // The ticket request comes first and the storage request second. The ticket supplies both the
    // path and the cookie of the second one.
    ASSERT_EQ(fetched.size(), 2u);
    EXPECT_EQ(fetched[1].method, "POST");
    EXPECT_EQ(fetched[1].path, "/ftn_handler/" + cgi["data"]["dl_encrypt_url"].asString() + "/");
    EXPECT_EQ(fetched[1].header("Cookie"), "FTN5K=" + cgi["data"]["dl_cookie_value"].asString());
    EXPECT_EQ(fetched[1].header("Accept-Encoding"), "gzip,deflate");
    EXPECT_EQ(fetched[1].header("User-Agent"), "HX_KITEF_IOS");
    EXPECT_EQ(callback->downloadQuestions, 1);

    struct Case {
        const char* name;
        std::shared_ptr<NestDisk_download_photo_GET> request;
        std::string fileId;
        std::optional<std::uint32_t> scriptedError;
        int retCode;
        int detailRetCode;
        core::Value ret;
    };
    const std::vector<Case> cases = {
        // A file of exactly 16 bytes reads as an error packet ("xxxx" as its code).
        {"16-byte file", std::make_shared<NestDisk_get_photo_thumb_GET>(), "f-sixteen", std::nullopt, 0, 1,
         core::Value(0x78787878)},
        {"error packet", std::make_shared<NestDisk_download_photo_GET>(), "f-photo", 0x2001u, 0, 1,
         core::Value(0x2001)},
        // No ticket: the cgi answer itself.
        {"unknown file", std::make_shared<NestDisk_download_photo_GET>(), "f-none", std::nullopt, 0, 8,
         core::Value(kiteweb::NestDiskStorage::kUnknownFileRet)},
    };
    for (const Case& c : cases) {
        storage.clearScripts();
        // Scripts are cleared for each case, so an error set for one cannot reach the next; a case
        // without a value gets the storage's regular reply.
        if (c.scriptedError)
            storage.scriptDownloadError(*c.scriptedError);
        c.request->setParam_file_id(core::Value(c.fileId));
        std::shared_ptr<APIResponse> outcome = send(c.request);
        ASSERT_TRUE(outcome) << c.name;
        EXPECT_EQ(outcome->retCode(), c.retCode) << c.name;
        EXPECT_EQ(outcome->detailRetCode(), c.detailRetCode) << c.name;
        // For the two storage errors "ret" is the code read from the packet; for the unknown file
        // it is the cgi's own, since no storage request follows.
        EXPECT_EQ(outcome->jsonResponse()["ret"], c.ret) << c.name;
    }
}

} // namespace
} // namespace lirvo::testing
