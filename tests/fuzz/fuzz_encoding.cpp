// The decoders that take outside text (Base64, hex, percent escapes, query
// strings) and the text tests, on any bytes: no crash, no leak, no read past
// the input, and encodings that read back.
#include "foundation/encoding/BinaryText.h"
#include "foundation/encoding/StringTools.h"
#include "foundation/encoding/UrlEncoding.h"
#include "fuzz/FuzzCheck.h"

#include "core/Text.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using fuzzing::check;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lirvo::encoding;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    core::Bytes bytes(data, data + size);

    check(dataWithBase64EncodedString(base64Encoding(bytes)) == bytes);
    check(dataFromHex16String(base16Encoding(bytes)) == bytes);
    (void)dataWithBase64EncodedString(text);
    (void)dataFromHex16String(text);

    auto decoded = URLDecodedString(text);
    if (decoded)
        check(core::text::isValidUtf8(*decoded));
    if (core::text::isValidUtf8(text))
        check(URLDecodedString(URLEncodedString(text)) == std::string(text));

    core::Value pairs = queryDictionaryUsingEncoding(text);
    for (const auto& [key, value] : pairs.entries())
        check(value.isString() && core::text::isValidUtf8(key));
    (void)queryContentsUsingEncoding(text);

    (void)isWebURL(text);
    (void)isWhitespaceAndNewlines(text);
    (void)isEmptyOrWhitespace(text);
    (void)versionStringCompare(text, "1.0a2");
    (void)containsString(text, text.substr(size / 2));
    return 0;
}
