/*
 * Generates one JSON document out of records that mix scripts, escapes, number spellings and
 * nesting. mixedDocument adds records until the size is nearly reached; record lays out fixed keys
 * and fills them through the helpers, and nested ends in leaf. Values are pasted together as
 * finished JSON text and pass through no writer, so each helper must return valid JSON or text fit
 * to stand in quotes. One fixed-seed generator feeds them all, so a changed draw alters what
 * follows it.
 */
#include "MixedDocument.h"

#include "FixedRandom.h"

#include <cstdint>
#include <string>

namespace {

const char* const kAsciiWords[] = {"hotel", "room",    "breakfast", "check-in", "airport", "shuttle",
                                   "quiet", "balcony", "sea view",  "late",     "deposit", "Wi-Fi"};
const char* const kCyrillicWords[] = {"гостиница", "номер",  "завтрак", "аэропорт",
                                      "тихий",     "балкон", "вид",     "Москва"};
const char* const kCjkWords[] = {"酒店", "客房", "早餐",   "机场接送", "安静",
                                 "阳台", "海景", "ホテル", "朝食付き"};
const char* const kEmoji[] = {"🏨", "🛏", "🍳", "✈️", "🌊", "😀", "👍🏽", "🇨🇳"};
// Escapes as they stand in JSON text: every short form, \u escapes of
// control, Latin and CJK characters, and surrogate pairs.
const char* const kEscapes[] = {"\\n",     "\\t",     "\\\"",           "\\\\",           "\\/",
                                "\\r\\n",  "\\b\\f",  "\\u0001",        "\\u00e9",        "\\u4e2d\\u6587",
                                "\\u00A0", "\\u20ac", "\\ud83d\\ude00", "\\uD83C\\uDFE8", "\\ud834\\udd1e"};
// Integers near and past the 64-bit limits: the last ones fit no int64.
const char* const kBigIntegers[] = {
    "9223372036854775807",  "-9223372036854775807", "9007199254740993",
    "-9007199254740993",    "4611686018427387904",  "9223372036854775808",
    "-9223372036854775808", "18446744073709551615", "123456789012345678901234567890"};
// Kept as text so that their spelling reaches the parser unchanged. Among them are the largest
// finite double, the smallest positive one (5e-324) and negative zero, whose sign is easily lost.
const char* const kExponents[] = {"6.02214076e23",          "-1.5E-7", "2e+10",  "1E3",        "-0.0",
                                  "1.7976931348623157e308", "5e-324",  "0.1e-5", "3.14159E+0", "-2.5e-3"};

// N is taken from the array's type, so a list used only here can grow without a count to update;
// words() gets a bare pointer and needs the right size from its caller.
template <std::size_t N> const char* pick(FixedRandom& random, const char* const (&list)[N]) {
    return list[random.below(static_cast<std::uint32_t>(N))];
}

std::string words(FixedRandom& random, const char* const* list, std::uint32_t size, const char* gap) {
    std::string text;
    for (std::uint32_t i = 0, n = 2 + random.below(5); i < n; ++i) {
        if (i)
            text += gap;
        text += list[random.below(size)];
    }
    return text;
}

// Escapes nothing: the kEscapes entries already carry their backslashes, and escaping them again
// would turn them into ordinary characters.
std::string quotedMixed(const std::string& text) {
    return "\"" + text + "\"";
}

std::string escapedText(FixedRandom& random) {
    std::string text;
    for (std::uint32_t i = 0, n = 2 + random.below(4); i < n; ++i) {
        text += pick(random, kAsciiWords);
        text += pick(random, kEscapes);
        text += pick(random, kCjkWords);
    }
    return text;
}

std::string number(FixedRandom& random) {
    switch (random.below(6)) {
    case 0:
        return std::to_string(random.below(1000));
    case 1:
        // wide() has 48 bits, so the value stays above -2^48 and fits an int64 and, exactly, a
        // double.
        return "-" + std::to_string(random.wide());
    case 2:
        return pick(random, kBigIntegers);
    case 3:
        return pick(random, kExponents);
    case 4:
        return std::to_string(random.below(100000)) + "." + std::to_string(random.below(1000)) + "e" +
               (random.below(2) ? "-" : "") + std::to_string(random.below(30));
    default:
        return std::to_string(random.below(10000)) + "." + std::to_string(10 + random.below(90));
    }
}

// Numbers take two of the nine cases, 0 and the default, so they come up twice as often as any
// other kind.
std::string leaf(FixedRandom& random) {
    switch (random.below(9)) {
    case 0:
        return number(random);
    case 1:
        return quotedMixed(words(random, kAsciiWords, 12, " "));
    case 2:
        return quotedMixed(words(random, kCyrillicWords, 8, " "));
    case 3:
        return quotedMixed(words(random, kCjkWords, 9, ""));
    case 4:
        return quotedMixed(words(random, kEmoji, 8, ""));
    case 5:
        return quotedMixed(escapedText(random));
    case 6:
        return random.below(2) ? "true" : "false";
    case 7:
        return "null";
    default:
        return number(random);
    }
}

// A container at `level` (the document's outer object is level 1) with a
// few leaves; the first member goes one level deeper until level 8.
std::string nested(FixedRandom& random, int level) {
    // record() starts the tree at level 4, so levels 4, 6 and 8 are objects and 5 and 7 are
    // arrays.
    const bool object = level % 2 == 0;
    std::string text = object ? "{" : "[";
    // At least one member, so the chain of first members always gets down to level 8, where the
    // level < 8 test ends it with leaves.
    const std::uint32_t members = 1 + random.below(3);
    for (std::uint32_t i = 0; i < members; ++i) {
        if (i)
            text += ",";
        if (object)
            text += quotedMixed(std::string("k") + std::to_string(level) + "_" + std::to_string(i)) + ":";
        text += (i == 0 && level < 8) ? nested(random, level + 1) : leaf(random);
    }
    return text + (object ? "}" : "]");
}

std::string record(FixedRandom& random, int index) {
    std::string r = "{\"id\":" + std::to_string(index);
    // 48 bits shifted by 15 fill at most 63, so the cast never yields a negative number; the low
    // 15 bits are zero.
    r += ",\"serial\":" + std::to_string(static_cast<std::int64_t>(random.wide() << 15));
    r += ",\"limit\":" + std::string(pick(random, kBigIntegers));
    r += ",\"scale\":" + std::string(pick(random, kExponents));
    r += ",\"amount\":" + number(random);
    r += ",\"title\":" + quotedMixed(words(random, kAsciiWords, 12, " "));
    r += ",\"title_ru\":" + quotedMixed(words(random, kCyrillicWords, 8, " "));
    r += ",\"title_zh\":" + quotedMixed(words(random, kCjkWords, 9, ""));
    r += ",\"mood\":" + quotedMixed(words(random, kEmoji, 8, " "));
    r += ",\"note\":" + quotedMixed(escapedText(random));
    r += ",\"flags\":[true,false,null," + std::string(random.below(2) ? "true" : "false") + "]";
    r += ",\"empty\":" + std::string(random.below(2) ? "{}" : "[]");
    // The record stands at level 3 (document object, records array, record).
    r += ",\"tree\":" + nested(random, 4);
    return r + "}";
}

} // namespace

std::string mixedDocument(std::size_t bytes) {
    FixedRandom random(19700101u);
    std::string records;
    int count = 0;
    // Leaves room for the wrapper, whose count is known only after the loop. The last record may
    // run past `bytes`, and 200 or fewer gives an empty array.
    while (records.size() + 200 < bytes) {
        records += count ? "," : "";
        records += record(random, count);
        ++count;
    }
    return "{\"kind\":\"mixed\",\"count\":" + std::to_string(count) + ",\"records\":[" + records + "]}";
}
