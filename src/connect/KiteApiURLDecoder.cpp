#include "connect/KiteApiURLDecoder.h"

#include "core/Url.h"

namespace lirvo {

std::shared_ptr<KiteApiURLDecoder> KiteApiURLDecoder::decoderWithUrl(const std::optional<std::string>& url) {
    if (!url)
        return nullptr;
    std::optional<core::Url> parsed = core::Url::parse(*url);
    if (!parsed)
        return nullptr;
    auto decoder = std::make_shared<KiteApiURLDecoder>();
    decoder->scheme = parsed->scheme();
    decoder->host = parsed->host();
    decoder->path = parsed->path();
    const std::string& query = parsed->query();
    std::size_t start = 0;
    while (start <= query.size() && !query.empty()) {
        std::size_t end = query.find('&', start);
        std::string part = query.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::size_t equals = part.find('=');
        if (equals != std::string::npos)
            decoder->m_queryItem.set(part.substr(0, equals), core::Value(part.substr(equals + 1)));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return decoder;
}

} // namespace lirvo
