/*
 * Formats an error's domain, code and quoted message, leaving out userInfo and note.
 */
#include "core/Error.h"

namespace core {

std::string Error::description() const {
    return "Error Domain=" + domain + " Code=" + std::to_string(code) + " \"" + message + "\"";
}

} // namespace core
