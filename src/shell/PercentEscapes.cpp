#include "shell/PercentEscapes.h"

#include "core/Url.h"

namespace lirvo::percentEscapes {

std::string escapeAscii(const std::string& text) {
    // Letters and digits stay by themselves; these are the other characters kept.
    return core::Url::percentEscape(text, "!#$&'()*+,-./:;=?@[]_~");
}

} // namespace lirvo::percentEscapes
