#pragma once

#include "core/Value.h"

#include <string>
#include <string_view>

// The Kite connect layer's string operations on URL text.
namespace lirvo::url_extend {

// The text without leading and trailing blanks and line breaks.
std::string trim(std::string_view text);
// Removes every percent escape, then escapes again with the request object's
// set ("!*'();:@&=+$,/?%#[]"), so an escaped value is not escaped twice.
// Text whose escapes do not decode as UTF-8 is escaped as it stands.
std::string stringByEncodeUrl(std::string_view text);
// The "name=value" pairs after the first `separator` ("#" or "?"), split at
// "&", as a dictionary (empty without the separator). A piece counts only
// with exactly one "=" and a non-empty name; names and values lose their
// percent escapes (a part whose escapes do not decode as UTF-8 stays as it
// is); a later repeat of a name replaces the earlier value.
core::Value dictionaryByParseUrlFromSeparator(std::string_view text, std::string_view separator);

} // namespace lirvo::url_extend
