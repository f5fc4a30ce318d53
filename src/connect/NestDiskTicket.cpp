/*
 * Turns a ticket dictionary from the network into ready-to-use storage addresses, or into nothing
 * at all. Both entry points first fetch and type-check the fields, then test the characters of the
 * texts that go into a URL or header, and only then join the strings. No state is kept, so a
 * caller sees either a complete result or an empty optional.
 */
#include "connect/NestDiskTicket.h"

#include "connect/NestDiskPacket.h"

namespace lirvo {

namespace {

bool isAlphaNumeric(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool allOf(const std::string& text, bool (*allowed)(char)) {
    // An empty text has no bad character, yet it would leave a hole in the address, so it fails
    // here for hosts and ports alike.
    if (text.empty())
        return false;
    for (char c : text) {
        if (!allowed(c))
            return false;
    }
    return true;
}

// A text value, or a number's description ("port": 8080).
std::optional<std::string> text(const core::Value& value) {
    if (value.isString())
        return value.asString();
    if (value.isNumber())
        return value.description();
    return std::nullopt;
}

std::optional<std::string> nonEmptyString(const core::Value& value) {
    if (!value.isString() || value.asString().empty())
        return std::nullopt;
    return value.asString();
}

} // namespace

bool NestDiskTicket::isHost(const std::string& host) {
    // A name, an IPv4 address or a bracketed IPv6 one, with an optional port.
    return allOf(host, [](char c) {
        return isAlphaNumeric(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
    });
}

std::optional<NestDiskTicket::Upload> NestDiskTicket::upload(const core::Value& ticket) {
    if (!ticket.isDictionary())
        return std::nullopt;
    const core::Value& csum = ticket["csum"];
    const core::Value& fileId = ticket["file_id"];
    const core::Value& host = ticket["host"];
    // The port must be present although the address leaves it out, and the file id may be of any
    // type but null.
    if (!csum.isString() || fileId.isNull() || !host.isString() || ticket["port"].isNull())
        return std::nullopt;
    std::optional<core::Bytes> checkKey = NestDiskPacket::bytesFromHex(csum.asString());
    if (!checkKey || !isHost(host.asString()))
        return std::nullopt;
    return Upload{std::move(*checkKey), fileId.stringValue(), "http://" + host.asString() + "/ftn_handler"};
}

std::optional<NestDiskTicket::Download> NestDiskTicket::download(const core::Value& ticket) {
    if (!ticket.isDictionary())
        return std::nullopt;
    std::optional<std::string> url = nonEmptyString(ticket["dl_encrypt_url"]);
    std::optional<std::string> cookieName = nonEmptyString(ticket["dl_cookie_name"]);
    std::optional<std::string> cookieValue = nonEmptyString(ticket["dl_cookie_value"]);
    std::optional<std::string> host = nonEmptyString(ticket["dl_svr_host"]);
    std::optional<std::string> port = text(ticket["dl_svr_port"]);
    if (!url || !cookieName || !cookieValue || !host || !port)
        return std::nullopt;
    // The value must stay one path segment: "." and ".." would be resolved away, and "a/b" or
    // "a?b" would change the path or start a query.
    const bool urlIsOneSegment =
        *url != "." && *url != ".." && url->find_first_of("/?#\\ \r\n\t") == std::string::npos;
    // Bytes from 0x80 up fail whether char is signed (negative, so not above 0x20) or unsigned
    // (not below 0x7f).
    auto cookiePart = [](char c) { return c > 0x20 && c < 0x7f && c != ';' && c != ','; };
    bool cookieIsPlain = true;
    for (char c : *cookieName + *cookieValue)
        cookieIsPlain = cookieIsPlain && cookiePart(c);
    const bool portIsNumber = allOf(*port, [](char c) { return c >= '0' && c <= '9'; });
    // An "=" is barred from the name only: "a=b" with value "c" would read back as "a" with "b=c".
    if (!urlIsOneSegment || !cookieIsPlain || !isHost(*host) || !portIsNumber ||
        cookieName->find('=') != std::string::npos)
        return std::nullopt;
    return Download{"http://" + *host + ":" + *port + "/ftn_handler/" + *url + "/",
                    *cookieName + "=" + *cookieValue};
}

} // namespace lirvo
