#pragma once

#include <string>
#include <vector>

namespace lirvo::launcher::launcherText {

// The items with `separator` between them.
std::string join(const std::vector<std::string>& items, const char* separator);
// A field value on one line: line breaks and tabs written as escapes.
std::string oneLine(const std::string& value);
// Every `from` in the text replaced by `to`.
std::string replaceAll(std::string text, const std::string& from, const std::string& to);
// The words of a text, split at blanks and tabs.
std::vector<std::string> words(const std::string& text);

} // namespace lirvo::launcher::launcherText
