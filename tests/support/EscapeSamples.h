#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace support {

// The texts every percent-escaping caller is held to, so that a table per
// caller shows where the callers differ: "~", "[", "]", "#", "'", "@", a
// valid escape "%41", a broken one "%zz", a character beyond ASCII ("锦"),
// bytes that are not UTF-8 ("a\xff" "b") and "a[b]c#d~e%f".
const std::vector<std::string>& escapeSamples();

// Checks `escape` on each sample against the expected text in the same place
// (none where the caller refuses the sample); `caller` names the table in a
// failure.
void expectEscapes(const char* caller,
                   const std::function<std::optional<std::string>(const std::string&)>& escape,
                   const std::vector<std::optional<std::string>>& expected);

} // namespace support
