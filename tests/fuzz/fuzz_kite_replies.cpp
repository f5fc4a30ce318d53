// The Kite layer's replies and the addresses it reads: a cgi reply's body as
// JSON and as text, the analytics collector's answer to the events it was
// sent (the configurations under "cfg", read as its dispatcher reads them),
// the access token kept in the clear's reverse, the permission word of a cgi
// address, the query splitters of the web login and of the web view. The
// input is the reply or address as it stands. No crash, no leak; a reply
// reads as a dictionary, an array or null, text is UTF-8, a configuration
// that reads has its content as JSON text, and every query reader gives a
// dictionary.
#include "connect/APIBase.h"
#include "connect/HRLoginViewKit.h"
#include "connect/HXJCDictionary.h"
#include "connect/HXJSONDecoder.h"
#include "connect/HeronRequest.h"
#include "connect/HrApiTool.h"
#include "connect/KiteWebViewKit.h"
#include "connect/MHADataConfig.h"
#include "connect/URLExtend.h"
#include "core/Text.h"
#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <string>

namespace {

using fuzzing::check;

// The configurations of the collector's answer, each read into the record the
// analytics keeps ("1" the engine's own, "2" the app's).
void analyticsConfigurations(const core::Bytes& reply) {
    core::Error error;
    lirvo::HXJCValue decoded =
        lirvo::HXJSONDecoder::decoderWithParseOptions(0)->objectWithData(reply, &error);
    lirvo::HXJCDictionary* members = decoded.dictionary();
    if (members == nullptr)
        return;
    lirvo::HXJCDictionary* entries = members->objectForKey("cfg").dictionary();
    if (entries == nullptr)
        return;
    for (const char* type : {"1", "2"}) {
        lirvo::MHADataConfig config;
        if (config.decode(entries->objectForKey(type)))
            check(!config.content.empty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const core::Bytes bytes(data, data + size);
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::optional<core::Error> error;
    core::Value reply = lirvo::HeronRequest::parseJsonResponse(bytes, &error);
    check(reply.isDictionary() || reply.isArray() || reply.isNull());
    analyticsConfigurations(bytes);
    if (std::optional<std::string> decoded = lirvo::HeronRequest::decodeText(bytes))
        check(core::text::isValidUtf8(*decoded));

    // The key is the input's first half, the token its second.
    const std::string key = text.substr(0, text.size() / 2);
    (void)lirvo::HrApiTool::decodeAccessToken(text.substr(text.size() / 2), key);
    (void)lirvo::HrApiTool::decodeAccessToken(text, "k");

    if (std::optional<std::string> word = lirvo::APIBase::parsePermissionFromURL(text))
        check(word->find('/') == std::string::npos);
    check(lirvo::url_extend::dictionaryByParseUrlFromSeparator(text, "?").isDictionary());
    check(lirvo::KiteWebViewKit::dictionaryByParseUrlFromSeparator(text, "#").isDictionary());
    if (std::optional<core::Value> params = lirvo::HRLoginViewKit::parseURLParams(text))
        check(params->isDictionary());
    return 0;
}
