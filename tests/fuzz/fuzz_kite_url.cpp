// The URLs other applications open this app with, as the Kite layers take
// them apart: the share interface's URL decoder and the messages it reads
// back (Base64 fields in the query), the app-to-app decoder, the login
// reply's query splitter and the argument unescaping of the Robin layer.
// No crash, no leak; every query item is text, and every text a message
// carries is UTF-8.
#include "connect/HeronUrlDecoder.h"
#include "connect/KiteApiMessage.h"
#include "connect/KiteApiMessageAndUrlConverter.h"
#include "connect/KiteApiObject.h"
#include "connect/KiteApiResultObject.h"
#include "connect/KiteApiTextObject.h"
#include "connect/KiteApiURLDecoder.h"
#include "connect/URLTools.h"
#include "core/Text.h"
#include "fuzz/FuzzCheck.h"
#include "social/URLArguments.h"
#include "support/TempHome.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

using fuzzing::check;

void allText(const core::Value& items) {
    check(items.isDictionary());
    for (const auto& [key, value] : items.entries())
        check(value.isString());
}

void utf8(const std::optional<std::string>& text) {
    if (text)
        check(core::text::isValidUtf8(*text));
}

void message(const std::shared_ptr<lirvo::KiteApiMessage>& read) {
    if (!read || !read->object)
        return;
    utf8(read->object->title);
    utf8(read->object->description);
    if (auto result = std::dynamic_pointer_cast<lirvo::KiteApiResultObject>(read->object)) {
        utf8(result->errorDescription);
        utf8(result->extendInfo);
    }
    if (auto text = std::dynamic_pointer_cast<lirvo::KiteApiTextObject>(read->object))
        utf8(text->text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static support::TempHome home; // the share log's file
    std::string url(reinterpret_cast<const char*>(data), size);

    if (auto decoder = lirvo::KiteApiURLDecoder::decoderWithUrl(url))
        allText(decoder->queryItem());
    if (auto decoder = lirvo::HeronUrlDecoder::decoderWithUrl(url)) {
        allText(decoder->queryItem());
        if (decoder->path())
            check(!decoder->path()->empty());
    }
    message(lirvo::KiteApiMessageAndUrlConverter::messageWithUrl(url));

    core::Value query = lirvo::URLTools::parseQueryParams(url);
    allText(query);
    if (auto plain = lirvo::URLTools::unescape(url))
        check(core::text::isValidUtf8(*plain));
    (void)lirvo::url_arguments::url_stringByUnescapingFromURLArgument(url);
    if (core::text::isValidUtf8(url)) {
        auto escaped = lirvo::URLTools::escape(url, lirvo::URLTools::kParameterEscapeSet);
        if (escaped)
            check(lirvo::URLTools::unescape(*escaped) == url);
    }
    return 0;
}
