#pragma once

#include "core/Value.h"

#include <optional>
#include <string>
#include <string_view>

// Percent-encoding, query strings and address tests for request building.
namespace lirvo::encoding {

// The text's UTF-8 bytes with everything but ASCII letters, digits and
// "-", ".", "_", "~" written as "%" and two upper-case hex digits (a space
// gives "%20", a plus sign "%2B").
std::string URLEncodedString(std::string_view text);
// The same encoding.
std::string urlEncoded(std::string_view text);
// Every percent escape replaced by the byte it encodes; nullopt when an escape
// is malformed or the result is not UTF-8. "+" stays "+".
std::optional<std::string> URLDecodedString(std::string_view text);

// The pairs of a query string ("a=1&b=2;c=3") as a dictionary of strings, the
// escapes decoded as UTF-8 (the one encoding the client's addresses use). A
// piece that is not exactly key=value is ignored, a later key replaces an
// earlier one, and a pair whose escapes do not decode is skipped.
core::Value queryDictionaryUsingEncoding(std::string_view query);
// Each key to an array of its values in the order of the text: a piece with
// no "=" adds a null, key=value adds the value; other pieces and pairs whose
// escapes do not decode are skipped.
core::Value queryContentsUsingEncoding(std::string_view query);
// `base` followed by "?" (or "&" when it already holds a "?") and the pairs of
// `query` as key=value joined by "&", in the dictionary's order; "?" and "="
// in values are escaped, keys are used as they are.
std::string stringByAddingQueryDictionary(std::string_view base, const core::Value& query);
// The same after percent-encoding every key and value.
std::string stringByAddingURLEncodedQueryDictionary(std::string_view base, const core::Value& query);

// True when the address has a scheme of http, https, ftp, ftps, data or file
// (in any case); false for a relative path or any other scheme.
bool isWebURL(std::string_view url);

// The integer value of `timeStamp` as seconds since 1970 written "yyyy-MM-dd"
// in UTC.
std::string timeStampToNSString(const core::Value& timeStamp);

} // namespace lirvo::encoding
