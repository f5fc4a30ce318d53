#include "core/NearestWord.h"

#include <algorithm>
#include <utility>

namespace core::text {

std::string nearestWord(const std::string& word, const std::vector<std::string>& names) {
    // At most two slips, and fewer than half the word's letters: "xyz" is no slip of "tap".
    std::size_t best = std::min<std::size_t>(3, (word.size() + 1) / 2);
    // A word longer than every name by the slips allowed is a slip of none: no table is built,
    // whatever its size.
    std::size_t longest = 0;
    for (const std::string& name : names)
        longest = std::max(longest, name.size());
    if (word.size() >= longest + best)
        return {};
    // Typing slips: a letter too many, too few or another, two letters swapped (each costs 1); the
    // table's last three rows are all the count needs.
    auto distance = [](const std::string& a, const std::string& b) {
        std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
        for (std::size_t j = 0; j <= b.size(); ++j)
            last[j] = j;
        for (std::size_t i = 1; i <= a.size(); ++i) {
            row[0] = i;
            for (std::size_t j = 1; j <= b.size(); ++j) {
                row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (a[i - 1] != b[j - 1])});
                if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                    row[j] = std::min(row[j], before[j - 2] + 1);
            }
            std::swap(before, last);
            std::swap(last, row);
        }
        return last[b.size()];
    };
    std::string nearest;
    std::vector<std::string> beginning; // the names the word begins ("scroll": scroll-to-end)
    for (const std::string& name : names) {
        if (word.size() >= 3 && name.rfind(word, 0) == 0)
            beginning.push_back(name);
        // The lengths' difference is slips already: a name that far off is not counted.
        const std::size_t apart =
            word.size() > name.size() ? word.size() - name.size() : name.size() - word.size();
        if (apart >= best)
            continue;
        if (const std::size_t d = distance(word, name); d < best) {
            best = d;
            nearest = name;
        }
    }
    if (nearest.empty() && beginning.size() == 1)
        return beginning.front();
    return nearest;
}

} // namespace core::text
