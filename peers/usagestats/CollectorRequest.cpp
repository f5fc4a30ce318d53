/*
 * Looks up a request header by exact key, giving empty text when absent.
 */
#include "usagestats/CollectorRequest.h"

namespace usagestats {

std::string CollectorRequest::header(const std::string& lowerCaseName) const {
    auto found = headers.find(lowerCaseName);
    return found == headers.end() ? std::string() : found->second;
}

} // namespace usagestats
