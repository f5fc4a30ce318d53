/*
 * Splits a URL text into the public parts of a decoder in a single call, with core::Url doing the
 * parsing.
 */
#include "connect/KiteApiURLDecoder.h"

#include "core/Url.h"

namespace lirvo {

std::shared_ptr<KiteApiURLDecoder> KiteApiURLDecoder::decoderWithUrl(const std::optional<std::string>& url) {
    if (!url)
        return nullptr;
    // Absent and unparsable text both give nullptr, so callers must test the result before reading
    // a part.
    std::optional<core::Url> parsed = core::Url::parse(*url);
    if (!parsed)
        return nullptr;
    auto decoder = std::make_shared<KiteApiURLDecoder>();
    decoder->scheme = parsed->scheme();
    decoder->host = parsed->host();
    decoder->path = parsed->path();
    for (auto& [name, value] : core::Url::queryPairs(parsed->query()))
        decoder->m_queryItem.set(name, core::Value(std::move(value)));
    return decoder;
}

} // namespace lirvo
