// The cloud-storage transfer's outside input: the upload and download reply
// packets of the storage servers and the tickets the cgis hand out (read
// from their JSON answer). The first byte picks which. No crash, no leak, no
// read past the reply; a ticket that reads yields addresses made only of a
// host, a port and a path without query or fragment, and a cookie with no
// separators.
#include "connect/HROSDKJSON.h"
#include "connect/NestDiskPacket.h"
#include "connect/NestDiskTicket.h"
#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

using fuzzing::check;

bool plainAddress(const std::string& address) {
    for (char c : address)
        if (c == '?' || c == '#' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return address.starts_with("http://");
}

void packets(const core::Bytes& reply) {
    using lirvo::NestDiskPacket;
    NestDiskPacket::UploadReply read = NestDiskPacket::readUploadReply(reply);
    if (read.kind != NestDiskPacket::UploadReply::Kind::Malformed)
        check(reply.size() >= NestDiskPacket::kHeaderBytes);
    if (read.kind == NestDiskPacket::UploadReply::Kind::Error)
        check(read.errorCode != 0);
    if (auto code = NestDiskPacket::downloadErrorCode(reply))
        check(reply.size() == NestDiskPacket::kErrorPacketBytes);
    std::string_view text(reinterpret_cast<const char*>(reply.data()), reply.size());
    if (auto bytes = NestDiskPacket::bytesFromHex(text))
        check(bytes->size() * 2 <= text.size());
}

void tickets(std::string_view text) {
    lirvo::HROSDKJSON parser;
    core::Value answer = parser.objectWithString(text).value_or(core::Value());
    core::Value ticket = answer.isDictionary() && answer["data"].isDictionary() ? answer["data"] : answer;
    if (auto upload = lirvo::NestDiskTicket::upload(ticket)) {
        check(plainAddress(upload->address));
        check(upload->checkKey.size() <= 1u << 20);
    }
    if (auto download = lirvo::NestDiskTicket::download(ticket)) {
        check(plainAddress(download->address));
        for (char c : download->cookie)
            check(c != ';' && c != ',' && c != '\r' && c != '\n');
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    if (data[0] & 1)
        tickets(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    else
        packets(core::Bytes(data + 1, data + size));
    return 0;
}
