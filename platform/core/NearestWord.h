#pragma once

#include <string>
#include <vector>

namespace core::text {

// The name of `names` the word is most likely a slip of ("tapp": tap; "scroll": scroll-to-end, the
// one name it begins), for a program that suggests the name it does know; "" for none. At most two
// slips and fewer than half the word's letters; a word longer than every name by the slips allowed
// costs nothing, whatever its size.
std::string nearestWord(const std::string& word, const std::vector<std::string>& names);

} // namespace core::text
