#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace contacts {

// The phone's localised alphabetical sections for lists of names, as on a
// phone set to Chinese: the sections "A" to "Z" and "#". A name goes to the
// section of the first letter of its Latin form (accents folded, Chinese
// characters by the first letter of their pinyin), "#" when it has none;
// names sort by the Chinese collator at primary strength (case and accents
// do not count). The index titles are the section titles.
//
// Any thread (the transliterator and collator are shared under a lock).
class IndexedCollation final {
public:
    static constexpr int kSectionCount = 27;

    // The one collation of the phone's language.
    static const IndexedCollation& currentCollation();

    const std::vector<std::string>& sectionTitles() const { return m_titles; }
    const std::vector<std::string>& sectionIndexTitles() const { return m_titles; }
    // The section an index title leads to (the same position here).
    int sectionForSectionIndexTitleAtIndex(int index) const;
    // The section of a name; no name counts as an empty one ("#").
    int sectionForName(const std::optional<std::string>& name) const;
    // Orders by name at primary strength; the order of equal names is kept.
    template <class T, class NameOf> void sortByName(std::vector<T>& items, NameOf nameOf) const;
    // <0, 0, >0 as `a` sorts before, with or after `b`.
    int compare(std::string_view a, std::string_view b) const;

    // Whether `name` begins with `prefix`, case and diacritics not counting,
    // the prefix's length counted in UTF-16 units: a name shorter than the
    // prefix never matches. No name matches nothing.
    static bool hasPrefixIgnoringCaseAndDiacritics(const std::optional<std::string>& name,
                                                   std::string_view prefix);

    // The Latin form of a text (pinyin for Chinese characters, accents kept).
    static std::string latinForm(std::string_view text);

private:
    IndexedCollation();
    std::vector<std::string> m_titles;
};

template <class T, class NameOf>
void IndexedCollation::sortByName(std::vector<T>& items, NameOf nameOf) const {
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) {
        const std::optional<std::string> left = nameOf(a);
        const std::optional<std::string> right = nameOf(b);
        return compare(left.value_or(""), right.value_or("")) < 0;
    });
}

} // namespace contacts
