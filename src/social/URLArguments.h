#pragma once

#include <string>

namespace lirvo::url_arguments {

// Percent-escapes (UTF-8) what URL escaping always escapes and each of
// "!*'();:@&=+$,/?%#[]".
std::string url_stringByEscapingForURLArgument(const std::string& text);
// Percent-escapes what URL escaping always escapes, leaving each of
// ";/?:@=&$-_.+!*'(),%" as it is.
std::string url_stringByEscapingForURLArgumentOnly(const std::string& text);
// "+" becomes a blank, then percent escapes are decoded.
std::string url_stringByUnescapingFromURLArgument(const std::string& text);
// "+" becomes a blank, "\x" or "\X" becomes "%", then percent escapes are decoded.
std::string url_stringByEncodeByJsonAndUrlEncode(const std::string& text);

} // namespace lirvo::url_arguments
