/*
 * Finds which of the texts on show a wanted text means when only the blanks around it differ, and
 * words a note for a miss. An exact match wins, then a single text equal once trimmed; several
 * such texts are reported as ambiguous. When nothing matches, the note names the closest texts by
 * edit distance, counted in characters rather than bytes so that a Chinese character weighs as
 * much as a Latin one.
 */
#include "launcher/TextMatch.h"

#include "launcher/LauncherText.h"

#include <algorithm>
#include <cstddef>

namespace lirvo::launcher {

namespace {

// The blank a text starts with at `at` (its length in bytes), or 0.
std::size_t blankAt(const std::string& text, std::size_t at) {
    if (text[at] == ' ' || text[at] == '\t')
        return 1;
    // U+3000, the ideographic space of Chinese layouts.
    if (text.compare(at, 3, "\xE3\x80\x80") == 0)
        return 3;
    return 0;
}

// The blank a text ends with before `end`, or 0.
std::size_t blankBefore(const std::string& text, std::size_t end) {
    // `end` must be at least 1, since the byte before it is read; both callers see to that.
    if (text[end - 1] == ' ' || text[end - 1] == '\t')
        return 1;
    if (end >= 3 && text.compare(end - 3, 3, "\xE3\x80\x80") == 0)
        return 3;
    return 0;
}

// The first `limit` characters of a UTF-8 text, one string each.
std::vector<std::string> characters(const std::string& text, std::size_t limit) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < text.size() && out.size() < limit;) {
        // Bytes of the form 10xxxxxx continue a character, so "入住" gives two strings of three
        // bytes. Each pass takes at least one byte, so malformed text cannot stall the loop.
        std::size_t length = 1;
        while (length < 4 && at + length < text.size() &&
               (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80)
            ++length;
        out.push_back(text.substr(at, length));
        at += length;
    }
    return out;
}

std::size_t editDistance(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    // One row of the Levenshtein table is enough: before pass i, row[j] is the distance between
    // the first i - 1 characters of `a` and the first j of `b`.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // The old row[j] is saved before it is overwritten, as the next column needs it as its
            // diagonal.
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Screens show long texts (a hotel's description): they are measured by their start.
constexpr std::size_t kMeasuredCharacters = 64;

} // namespace

std::string TextMatch::trimmed(const std::string& text) {
    std::size_t start = 0;
    std::size_t end = text.size();
    while (start < end) {
        const std::size_t blank = blankAt(text, start);
        if (blank == 0)
            break;
        start += blank;
    }
    // A text of blanks alone has already brought `start` up to `end`, so this loop does not run
    // and the result is empty.
    while (end > start) {
        const std::size_t blank = blankBefore(text, end);
        if (blank == 0)
            break;
        end -= blank;
    }
    return text.substr(start, end - start);
}

bool TextMatch::padded(const std::string& text) {
    // The test for an empty text must come first: blankBefore would read before its start.
    return !text.empty() && (blankAt(text, 0) > 0 || blankBefore(text, text.size()) > 0);
}

std::string TextMatch::marked(const std::string& text) {
    return padded(text) ? "\"" + text + "\"" : text;
}

std::optional<std::string> TextMatch::find(const std::string& wanted, const std::vector<std::string>& shown,
                                           std::vector<std::string>* ambiguous) {
    // The exact text wins even when others differ from it only in their blanks, so writing a text
    // whole settles an ambiguity.
    if (std::find(shown.begin(), shown.end(), wanted) != shown.end())
        return wanted;
    const std::string bare = trimmed(wanted);
    // A wanted text of blanks alone would otherwise match whatever blank text is on show.
    if (bare.empty())
        return std::nullopt;
    std::vector<std::string> alike;
    // The same text shown twice counts once, so it is no ambiguity; "OK" and " OK" count as two.
    for (const std::string& text : shown)
        if (trimmed(text) == bare && std::find(alike.begin(), alike.end(), text) == alike.end())
            alike.push_back(text);
    if (alike.size() == 1)
        return alike.front();
    // This is reached with no match as well as with several, so `ambiguous` may be set to an empty
    // list; a caller has to look at its size.
    if (ambiguous)
        *ambiguous = alike;
    return std::nullopt;
}

std::vector<std::string> TextMatch::nearest(const std::string& wanted, const std::vector<std::string>& shown,
                                            std::size_t count) {
    const std::vector<std::string> want = characters(trimmed(wanted), kMeasuredCharacters);
    struct Near {
        std::size_t distance;
        std::size_t order;
        // Points into `shown`, which outlives the list.
        const std::string* text;
    };
    std::vector<Near> near;
    std::vector<std::string> seen;
    for (const std::string& text : shown) {
        if (std::find(seen.begin(), seen.end(), text) != seen.end())
            continue;
        seen.push_back(text);
        const std::vector<std::string> have = characters(trimmed(text), kMeasuredCharacters);
        // For four wanted characters up to two changes pass. The second test drops texts that
        // share nothing: "a" against "b" is 1 change of 1 character and is skipped, while "a"
        // against "ab" is 1 of 2 and stays. An empty wanted text has no near ones.
        const std::size_t distance = editDistance(want, have);
        // Near: no more than half its characters changed, and something in common.
        if (distance > std::max<std::size_t>(1, want.size() / 2) ||
            distance >= std::max(want.size(), have.size()))
            continue;
        near.push_back({distance, near.size(), &text});
    }
    // Stable, so texts at the same distance keep the order in which they are shown.
    std::stable_sort(near.begin(), near.end(),
                     [](const Near& a, const Near& b) { return a.distance < b.distance; });
    std::vector<std::string> out;
    for (std::size_t i = 0; i < near.size() && i < count; ++i)
        out.push_back(*near[i].text);
    return out;
}

std::string TextMatch::missNote(const std::string& wanted, const std::vector<std::string>& shown) {
    std::vector<std::string> ambiguous;
    if (find(wanted, shown, &ambiguous))
        return {};
    std::vector<std::string> names;
    // Only two or more candidates are an ambiguity; with none the note falls through to the
    // nearest texts. The quotes let the blanks that tell the candidates apart be seen.
    if (ambiguous.size() > 1) {
        for (const std::string& text : ambiguous)
            names.push_back(launcherText::oneLine("\"" + text + "\""));
        return " (shown apart from their blanks: " + launcherText::join(names, ", ") + "; write one whole)";
    }
    for (const std::string& text : nearest(wanted, shown))
        names.push_back(launcherText::oneLine("\"" + text + "\""));
    if (names.empty())
        return {};
    return " (the nearest shown: " + launcherText::join(names, ", ") + ")";
}

} // namespace lirvo::launcher
