/*
 * Turns proxy script runs and their outcomes into bytes for a stream channel, and reads them back.
 * A request is seven lines, ending in two lengths, followed by the URL and the script; a reply is
 * a code line, a length line and the payload. The reading methods start again from the front of
 * the accumulated bytes on each call and report Short until enough has come, so a caller appends
 * what arrives and calls again. Text parsers shared by both directions refuse a malformed field
 * instead of guessing at it.
 */
#include "net/ProxyScriptWire.h"

#include "core/Text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace net {

namespace {

// Takes one line off the front of `rest`.
std::optional<std::string_view> takeWireLine(std::string_view& rest) {
    const std::size_t end = rest.find('\n');
    // Without a newline `rest` stays as it was, since the line may still be arriving.
    if (end == std::string_view::npos)
        return std::nullopt;
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    return line;
}

std::optional<std::size_t> wireLength(std::optional<std::string_view> line) {
    // Digits only: strtoull alone would also take leading spaces or a sign, so "-1" has to be
    // refused here.
    if (!line || line->empty() || line->size() > ProxyScriptWire::kMaxLengthDigits ||
        line->find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return static_cast<std::size_t>(std::strtoull(std::string(*line).c_str(), nullptr, 10));
}

std::optional<double> wireNumber(std::optional<std::string_view> line) {
    if (!line || line->empty() || line->size() > ProxyScriptWire::kMaxNumberCharacters)
        return std::nullopt;
    double value = 0;
    const auto read = std::from_chars(line->data(), line->data() + line->size(), value);
    // The number must fill the line, so "1.5x" is refused, and so are "inf" and "nan", which
    // from_chars accepts.
    if (read.ec != std::errc() || read.ptr != line->data() + line->size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string wireNumberText(double value) {
    char text[64];
    // Gives the shortest text that from_chars reads back as the same double, in any locale; it
    // adds no terminating null, hence the end pointer below.
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

} // namespace

// The zone travels as a bare line and must hold no newline; the URL and script are counted in
// bytes, so they may hold anything.
std::string ProxyScriptWire::requestText(const Request& request) {
    std::string text(kHeader);
    text += "\n" + wireNumberText(request.seconds) + "\n" + std::to_string(request.bytes) + "\n" +
            wireNumberText(request.now) + "\n" + request.zone + "\n" + std::to_string(request.url.size()) +
            "\n" + std::to_string(request.script.size()) + "\n";
    text += request.url;
    text += request.script;
    return text;
}

ProxyScriptWire::Read ProxyScriptWire::takeRequest(std::string& buffer, Request* request) {
    std::string_view rest = buffer;
    std::optional<std::string_view> lines[7];
    for (auto& line : lines) {
        line = takeWireLine(rest);
        // The size limit keeps a head that never completes from growing the buffer without end.
        if (!line)
            return buffer.size() > kMaxRequestHeadBytes ? Read::Malformed : Read::Short;
    }
    const std::optional<double> seconds = wireNumber(lines[1]);
    const std::optional<std::size_t> bytes = wireLength(lines[2]);
    const std::optional<double> now = wireNumber(lines[3]);
    const std::optional<std::size_t> urlLength = wireLength(lines[5]);
    const std::optional<std::size_t> scriptLength = wireLength(lines[6]);
    if (*lines[0] != kHeader || !seconds || *seconds < 0 || !bytes || !now || !urlLength || !scriptLength ||
        *urlLength + *scriptLength > kMaxRequestBytes)
        return Read::Malformed;
    if (rest.size() < *urlLength + *scriptLength)
        return Read::Short;
    request->seconds = *seconds;
    request->bytes = *bytes;
    request->now = *now;
    request->zone = std::string(*lines[4]);
    request->url = std::string(rest.substr(0, *urlLength));
    request->script = std::string(rest.substr(*urlLength, *scriptLength));
    // Done last, because `rest` and the lines are views into `buffer`. With a 60-byte head, a
    // 20-byte URL and a 100-byte script, 180 bytes go and any following request stays.
    buffer.erase(0, buffer.size() - rest.size() + *urlLength + *scriptLength);
    return Read::Whole;
}

std::string ProxyScriptWire::replyText(int code, std::string_view payload) {
    return std::to_string(code) + "\n" + std::to_string(payload.size()) + "\n" + std::string(payload);
}

// On Whole, `payload` is a view into the caller's `reply`, valid only while those bytes stay
// unchanged.
ProxyScriptWire::Read ProxyScriptWire::readReply(std::string_view reply, std::size_t* code,
                                                 std::string_view* payload) {
    std::string_view rest = reply;
    std::optional<std::string_view> codeLine = takeWireLine(rest);
    std::optional<std::string_view> lengthLine = codeLine ? takeWireLine(rest) : std::nullopt;
    if (!lengthLine)
        return reply.size() > kMaxReplyHeadBytes ? Read::Malformed : Read::Short;
    const std::optional<std::size_t> number = wireLength(codeLine);
    const std::optional<std::size_t> length = wireLength(lengthLine);
    // Unlike a request, a reply may have nothing after it: "0\n6\nDIRECT" is Whole, "0\n6\nDIR" is
    // Short, and one byte more than six is Malformed.
    if (!number || !length || *length > kMaxReplyBytes || rest.size() > *length)
        return Read::Malformed;
    if (rest.size() < *length)
        return Read::Short;
    *code = *number;
    *payload = rest;
    return Read::Whole;
}

std::string ProxyScriptWire::listText(const std::vector<ProxyEntry>& entries) {
    std::string text;
    for (const ProxyEntry& entry : entries) {
        std::string item;
        switch (entry.type) {
        case ProxyEntry::Type::None:
            item = "DIRECT";
            break;
        case ProxyEntry::Type::Http:
            item = "PROXY ";
            break;
        case ProxyEntry::Type::Https:
            item = "HTTPS ";
            break;
        case ProxyEntry::Type::Socks:
            item = "SOCKS ";
            break;
        case ProxyEntry::Type::AutoConfigurationUrl:
            continue;
        }
        if (entry.type != ProxyEntry::Type::None)
            item += entry.host + ":" + std::to_string(entry.port);
        // The 2 counts the "; " separator. The first item goes in whatever its size, and the list
        // ends at the first later one that does not fit, so the order of preference holds.
        if (!text.empty() && text.size() + item.size() + 2 > kMaxListBytes)
            break;
        if (!text.empty())
            text += "; ";
        text += item;
    }
    return text;
}

std::string ProxyScriptWire::shortened(std::string_view text, std::size_t limit) {
    if (text.size() <= limit)
        return std::string(text);
    // The ellipsis comes on top of `limit`, which counts bytes, not characters.
    return std::string(text.substr(0, core::text::utf8WholeSequencesLength(text.substr(0, limit)))) + "…";
}

} // namespace net
