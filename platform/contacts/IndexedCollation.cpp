/*
 * Sorts names into the sections A to Z and "#", and compares them, with ICU doing the language
 * work. A name is turned into ASCII and its first letter picks the section; ordering and prefix
 * tests use a Chinese collator instead. The ICU objects are made once, shared by all calls and
 * used under one lock. Where one could not be made, the methods fall back to simpler handling.
 */
#include "contacts/IndexedCollation.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>

namespace contacts {

namespace {

// Index 26, after the 26 letters at 0 to 25.
constexpr int kOtherSection = IndexedCollation::kSectionCount - 1; // "#"

// ICU's objects are not safe to share between threads unguarded.
struct Tools {
    std::mutex lock;
    std::unique_ptr<icu::Transliterator> toLatin; // guarded by lock
    std::unique_ptr<icu::Transliterator> toAscii; // guarded by lock
    std::unique_ptr<icu::Collator> primary;       // guarded by lock
};

// Built on first use and never destroyed. The status is reset before each creation because ICU
// calls do nothing when handed a failed status, so one failure would otherwise stop the rest. A
// tool that fails stays null, which callers check.
Tools& tools() {
    static Tools* shared = [] {
        auto* made = new Tools;
        UErrorCode status = U_ZERO_ERROR;
        made->toLatin.reset(icu::Transliterator::createInstance("Any-Latin", UTRANS_FORWARD, status));
        status = U_ZERO_ERROR;
        made->toAscii.reset(
            icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
        status = U_ZERO_ERROR;
        made->primary.reset(icu::Collator::createInstance(icu::Locale("zh"), status));
        if (made->primary)
            made->primary->setStrength(icu::Collator::PRIMARY);
        return made;
    }();
    return *shared;
}

std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace

const IndexedCollation& IndexedCollation::currentCollation() {
    static const IndexedCollation* shared = new IndexedCollation;
    return *shared;
}

// The order matters: a title's position must equal its letter minus 'A', as sectionForName
// computes it.
IndexedCollation::IndexedCollation() {
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        m_titles.emplace_back(1, letter);
    m_titles.emplace_back("#");
}

int IndexedCollation::sectionForSectionIndexTitleAtIndex(int index) const {
    // An index outside 0 to 26 leads to "#".
    return index >= 0 && index < kSectionCount ? index : kOtherSection;
}

int IndexedCollation::sectionForName(const std::optional<std::string>& name) const {
    if (!name || name->empty())
        return kOtherSection;
    Tools& t = tools();
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(*name);
    {
        std::lock_guard guard(t.lock);
        // Without the transliterator the text stays as it is, so names that start with a plain
        // ASCII letter still find their section.
        if (t.toAscii)
            t.toAscii->transliterate(text);
    }
    // Trimmed so that leading spaces don't send a name to "#". For example "Émile" becomes
    // "Emile", and 'E' - 'A' gives section 4.
    const std::string ascii = toUtf8(text.trim());
    if (ascii.empty())
        return kOtherSection;
    const char first = ascii[0];
    if (first >= 'a' && first <= 'z')
        return first - 'a';
    if (first >= 'A' && first <= 'Z')
        return first - 'A';
    return kOtherSection;
}

int IndexedCollation::compare(std::string_view a, std::string_view b) const {
    Tools& t = tools();
    std::lock_guard guard(t.lock);
    // Without a collator, or if it fails below, the order is by bytes, where case and accents do
    // count.
    if (!t.primary)
        return a.compare(b);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        t.primary->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                               icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_FAILURE(status))
        return a.compare(b);
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

bool IndexedCollation::hasPrefixIgnoringCaseAndDiacritics(const std::optional<std::string>& name,
                                                          std::string_view prefix) {
    if (!name)
        return false;
    const icu::UnicodeString whole = icu::UnicodeString::fromUTF8(*name);
    const icu::UnicodeString wanted =
        icu::UnicodeString::fromUTF8(icu::StringPiece(prefix.data(), static_cast<int32_t>(prefix.size())));
    // Lengths are in UTF-16 units, and this check keeps the cut below within the name.
    if (whole.length() < wanted.length())
        return false;
    // Only as many units as the prefix has are compared: for "Éric" and "er" that is "Ér" against
    // "er", equal at primary strength. An empty prefix matches any name that is present.
    const icu::UnicodeString start(whole, 0, wanted.length());
    Tools& t = tools();
    std::lock_guard guard(t.lock);
    // This fallback ignores case but still tells accents apart.
    if (!t.primary)
        return start.caseCompare(wanted, U_FOLD_CASE_DEFAULT) == 0;
    UErrorCode status = U_ZERO_ERROR;
    return t.primary->compare(start, wanted, status) == UCOL_EQUAL && U_SUCCESS(status);
}

std::string IndexedCollation::latinForm(std::string_view text) {
    Tools& t = tools();
    icu::UnicodeString value =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::lock_guard guard(t.lock);
    // Without the transliterator the text comes back unconverted.
    if (t.toLatin)
        t.toLatin->transliterate(value);
    return toUtf8(value);
}

} // namespace contacts
