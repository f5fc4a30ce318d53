#pragma once

#include "net/ProxySettings.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// What crosses between the client and its proxy-script child (ProxyScriptProcess, ProxyScriptChild)
// over their channel, both ways, and the limits each reader holds the other to. Text lines of
// numbers and lengths, then the bytes they count; numbers in the shortest form that reads back
// the same, whatever locale either side has set.
//
// A run's request:                         The child's answer:
//     lirvo-proxy-script 1                     CODE            (0, or the engine's error code)
//     SECONDS          (the engine's budget)   LENGTH
//     BYTES            (its heap's budget)     PAYLOAD         (the entries, or the error's text)
//     NOW              (seconds since 1970)
//     ZONE
//     URL LENGTH
//     SCRIPT LENGTH
//     URL SCRIPT
class ProxyScriptWire final {
public:
    ProxyScriptWire() = delete;

    // The request's first line: a helper of another build (or a program named by mistake) is
    // refused, not misread.
    static constexpr std::string_view kHeader = "lirvo-proxy-script 1";

    // The most a request may carry (its script and URL), and the most an answer may: the child
    // sends the first entries of a long list and a shortened error text, so more than this is no
    // answer of the helper's.
    static constexpr std::size_t kMaxRequestBytes = 64u * 1024u * 1024u;
    static constexpr std::size_t kMaxReplyBytes = 256u * 1024u;
    static constexpr std::size_t kMaxListBytes = 64u * 1024u;
    static constexpr std::size_t kMaxMessageBytes = 4096u;
    // A line of a length or a code: at most 12 digits (under a terabyte), nothing else.
    static constexpr std::size_t kMaxLengthDigits = 12;
    // A line of a number: at most 40 characters, more than any double's shortest form.
    static constexpr std::size_t kMaxNumberCharacters = 40;
    // The answer's two lines come within 32 bytes (two lengths of 12 digits and their line
    // ends), the request's seven lines within 512 (its header, three numbers, a zone's name and
    // two lengths): a reader that has that much without the lines has no answer or request.
    static constexpr std::size_t kMaxReplyHeadBytes = 32;
    static constexpr std::size_t kMaxRequestHeadBytes = 512;

    struct Request {
        double seconds{0};    // the engine's time budget
        std::size_t bytes{0}; // its heap's budget
        double now{0};        // the caller's moment, seconds since 1970
        std::string zone;     // the caller's time zone
        std::string url;
        std::string script;
    };

    enum class Read { Whole, Short, Malformed };

    // The request's text (the client writes it).
    static std::string requestText(const Request& request);
    // One request from the front of `buffer`, taken off it when whole (the child reads it):
    // Short while more may make it whole, Malformed when nothing can.
    static Read takeRequest(std::string& buffer, Request* request);

    // The answer's text (the child writes it): code 0 and the entries, or an error's code and text.
    static std::string replyText(int code, std::string_view payload);
    // Whether `reply` holds a whole answer and nothing more (its code and payload then set), is
    // still short of one, or cannot be one (the client reads it).
    static Read readReply(std::string_view reply, std::size_t* code, std::string_view* payload);

    // The entries as the script language writes them ("PROXY host:port; DIRECT"), the first
    // ones within kMaxListBytes; ProxyAutoConfiguration::parseResult reads them back.
    static std::string listText(const std::vector<ProxyEntry>& entries);
    // `text` within `limit` bytes, cut at a whole UTF-8 character and marked "…" when cut.
    static std::string shortened(std::string_view text, std::size_t limit = kMaxMessageBytes);
};

} // namespace net
