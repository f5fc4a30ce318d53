/*
 * Splits a parsed URL into fields, returning null before any object is built when the text is
 * missing or does not parse.
 */
#include "connect/HeronUrlDecoder.h"

#include "core/Url.h"

namespace lirvo {

std::shared_ptr<HeronUrlDecoder> HeronUrlDecoder::decoderWithUrl(const std::optional<std::string>& url) {
    if (!url)
        return nullptr;
    std::optional<core::Url> parsed = core::Url::parse(*url);
    if (!parsed)
        return nullptr;
    auto decoder = std::make_shared<HeronUrlDecoder>();
    decoder->m_scheme = parsed->scheme();
    decoder->m_host = parsed->host();
    // A path of "/" stays unset, while "/ab" is stored as "ab".
    if (parsed->path().size() >= 2)
        decoder->m_path = parsed->path().substr(1);
    for (auto& [name, value] : core::Url::queryPairs(parsed->query()))
        decoder->m_queryItem.set(name, core::Value(std::move(value)));
    return decoder;
}

} // namespace lirvo
