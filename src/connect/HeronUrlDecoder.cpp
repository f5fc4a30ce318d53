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
    if (parsed->path().size() >= 2)
        decoder->m_path = parsed->path().substr(1);
    const std::string& query = parsed->query();
    std::size_t start = 0;
    while (!query.empty()) {
        const std::size_t end = query.find('&', start);
        const std::string piece =
            query.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::size_t equals = piece.find('=');
        if (equals != std::string::npos)
            decoder->m_queryItem.set(piece.substr(0, equals), core::Value(piece.substr(equals + 1)));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return decoder;
}

} // namespace lirvo
