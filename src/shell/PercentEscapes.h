#pragma once

#include <string>

namespace lirvo::percentEscapes {

// Escapes text for an address the way the phone's string category does:
// printable ASCII stays, except the blank and " % < > \ ^ ` { | }; every
// other byte (UTF-8 included) becomes "%" and two upper-case hex digits.
std::string escapeAscii(const std::string& text);

} // namespace lirvo::percentEscapes
