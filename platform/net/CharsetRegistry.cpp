/*
 * Maps character-set names to encoding numbers and back, and turns bytes into UTF-8 text and UTF-8
 * text into bytes. It rests on one constant table, searched from the top, so the order of the rows
 * decides which name and which converter an encoding gets. UTF-8, ASCII and ISO Latin-1 bytes are
 * decoded directly; other decoding, and encoding to anything but UTF-8, goes through one iconv
 * loop. Failures come back as nullopt, kInvalid or an empty name, without a partial result.
 */
#include "net/CharsetRegistry.h"

#include "core/Text.h"

#include <array>
#include <cerrno>
#include <iconv.h>

namespace net {

namespace {

// An encoding may have several rows, but conversions read decodeAs and encodeAs from its first
// one. The converter columns of an alias row are not consulted, so a change there has no effect
// unless the first row changes too.
struct Entry {
    std::uint32_t encoding;
    const char* ianaName; // preferred name, first in the table for its encoding
    const char* decodeAs; // iconv name used to read bytes
    const char* encodeAs; // iconv name used to write bytes
};

// Names first, aliases after; the first entry of an encoding is its preferred name.
constexpr std::array kEntries{
    Entry{StringEncoding::kUTF8, "utf-8", "UTF-8", "UTF-8"},
    Entry{StringEncoding::kUTF8, "utf8", "UTF-8", "UTF-8"},
    Entry{StringEncoding::kASCII, "us-ascii", "ASCII", "ASCII"},
    Entry{StringEncoding::kASCII, "ascii", "ASCII", "ASCII"},
    Entry{StringEncoding::kASCII, "ansi_x3.4-1968", "ASCII", "ASCII"},
    Entry{StringEncoding::kASCII, "iso646-us", "ASCII", "ASCII"},
    Entry{StringEncoding::kISOLatin1, "iso-8859-1", "ISO-8859-1", "ISO-8859-1"},
    Entry{StringEncoding::kISOLatin1, "iso_8859-1", "ISO-8859-1", "ISO-8859-1"},
    Entry{StringEncoding::kISOLatin1, "latin1", "ISO-8859-1", "ISO-8859-1"},
    Entry{StringEncoding::kISOLatin1, "l1", "ISO-8859-1", "ISO-8859-1"},
    Entry{StringEncoding::kISOLatin2, "iso-8859-2", "ISO-8859-2", "ISO-8859-2"},
    Entry{StringEncoding::kISOLatin2, "latin2", "ISO-8859-2", "ISO-8859-2"},
    Entry{StringEncoding::kJapaneseEUC, "euc-jp", "EUC-JP", "EUC-JP"},
    Entry{StringEncoding::kShiftJIS, "shift_jis", "SHIFT_JIS", "SHIFT_JIS"},
    Entry{StringEncoding::kShiftJIS, "sjis", "SHIFT_JIS", "SHIFT_JIS"},
    Entry{StringEncoding::kISO2022JP, "iso-2022-jp", "ISO-2022-JP", "ISO-2022-JP"},
    Entry{StringEncoding::kUnicode, "utf-16", "UTF-16", "UTF-16"},
    Entry{StringEncoding::kUTF16BigEndian, "utf-16be", "UTF-16BE", "UTF-16BE"},
    Entry{StringEncoding::kUTF16LittleEndian, "utf-16le", "UTF-16LE", "UTF-16LE"},
    Entry{StringEncoding::kUTF32, "utf-32", "UTF-32", "UTF-32"},
    Entry{StringEncoding::kUTF32BigEndian, "utf-32be", "UTF-32BE", "UTF-32BE"},
    Entry{StringEncoding::kUTF32LittleEndian, "utf-32le", "UTF-32LE", "UTF-32LE"},
    Entry{StringEncoding::kWindowsCP1250, "windows-1250", "CP1250", "CP1250"},
    Entry{StringEncoding::kWindowsCP1251, "windows-1251", "CP1251", "CP1251"},
    Entry{StringEncoding::kWindowsCP1252, "windows-1252", "CP1252", "CP1252"},
    Entry{StringEncoding::kWindowsCP1253, "windows-1253", "CP1253", "CP1253"},
    Entry{StringEncoding::kWindowsCP1254, "windows-1254", "CP1254", "CP1254"},
    Entry{StringEncoding::kMacOSRoman, "macintosh", "MACINTOSH", "MACINTOSH"},
    Entry{StringEncoding::kGB18030, "gb18030", "GB18030", "GB18030"},
    Entry{StringEncoding::kGBK, "gbk", "GBK", "GBK"},
    Entry{StringEncoding::kGBK, "cp936", "GBK", "GBK"},
    Entry{StringEncoding::kGBK, "windows-936", "GBK", "GBK"},
    Entry{StringEncoding::kGBK, "x-gbk", "GBK", "GBK"},
    // Pages labelled gb2312 routinely carry GBK characters; read them as GBK,
    // write strictly.
    Entry{StringEncoding::kEUCCN, "gb2312", "GBK", "GB2312"},
    Entry{StringEncoding::kEUCCN, "euc-cn", "GBK", "GB2312"},
    Entry{StringEncoding::kEUCKR, "euc-kr", "EUC-KR", "EUC-KR"},
    Entry{StringEncoding::kKOI8R, "koi8-r", "KOI8-R", "KOI8-R"},
    Entry{StringEncoding::kBig5, "big5", "BIG5", "BIG5"},
};

// kInvalid has no row, so an unrecognised name ends up here as nullptr, which decode and encode
// answer with nullopt.
const Entry* entryFor(std::uint32_t encoding) {
    for (const Entry& entry : kEntries) {
        if (entry.encoding == encoding)
            return &entry;
    }
    return nullptr;
}

// Converts with iconv; nullopt on any invalid or unconvertible sequence.
std::optional<std::string> convert(std::string_view input, const char* from, const char* to) {
    // iconv_open takes the target first and the source second, the reverse of this function's
    // parameters.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string output;
    // A first guess that is non-zero even for empty input (0 bytes give 16, 10 give 56), so the
    // doubling below can grow it.
    output.resize(input.size() * 4 + 16);
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    std::size_t written = 0;
    bool ok = true;
    while (true) {
        // Worked out afresh on each pass because resize may move the buffer. The input pointer
        // needs no such care: iconv advances in and inLeft past what it has consumed, so the next
        // pass resumes there.
        char* out = output.data() + written;
        std::size_t outLeft = output.size() - written;
        std::size_t rc = iconv(cd, inLeft > 0 ? &in : nullptr, &inLeft, &out, &outLeft);
        written = output.size() - outLeft;
        if (rc != static_cast<std::size_t>(-1)) {
            if (inLeft == 0) {
                // Flush any shift state (stateful encodings such as ISO-2022-JP).
                out = output.data() + written;
                outLeft = output.size() - written;
                if (iconv(cd, nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1)) {
                    ok = false;
                } else {
                    written = output.size() - outLeft;
                }
                break;
            }
            continue;
        }
        if (errno == E2BIG) {
            output.resize(output.size() * 2);
            continue;
        }
        ok = false; // EILSEQ, EINVAL (truncated sequence)
        break;
    }
    iconv_close(cd);
    if (!ok)
        return std::nullopt;
    output.resize(written);
    return output;
}

} // namespace

std::uint32_t CharsetRegistry::encodingForIanaName(std::string_view name) {
    // The names in the table are in lower case, so lowering the key makes the match
    // case-insensitive: Latin1 becomes latin1 and gives kISOLatin1.
    std::string key = core::text::toLowerAscii(core::text::trimWhitespaceAndNewlines(name));
    // At least two characters are needed, or a lone quote would count as both ends. White space
    // inside the quotes stays and makes the lookup fail.
    if (key.size() >= 2 && (key.front() == '"' || key.front() == '\'') && key.back() == key.front())
        key = key.substr(1, key.size() - 2);
    for (const Entry& entry : kEntries) {
        if (key == entry.ianaName)
            return entry.encoding;
    }
    return StringEncoding::kInvalid;
}

std::string CharsetRegistry::ianaNameForEncoding(std::uint32_t encoding) {
    // For kGBK this gives gbk, the first of its four rows.
    const Entry* entry = entryFor(encoding);
    return entry ? entry->ianaName : "";
}

std::optional<std::string> CharsetRegistry::decode(std::string_view bytes, std::uint32_t encoding) {
    switch (encoding) {
    case StringEncoding::kUTF8:
        if (!core::text::isValidUtf8(bytes))
            return std::nullopt;
        return std::string(bytes);
    case StringEncoding::kASCII:
        for (char c : bytes) {
            if (static_cast<unsigned char>(c) > 0x7F)
                return std::nullopt;
        }
        return std::string(bytes);
    case StringEncoding::kISOLatin1: {
        std::string text;
        text.reserve(bytes.size());
        // A Latin-1 byte is its own code point, so no byte can fail: 0xE9 becomes U+00E9, the two
        // bytes C3 A9. The cast keeps a signed char from turning negative.
        for (char c : bytes)
            core::text::appendUtf8(text, static_cast<unsigned char>(c));
        return text;
    }
    default:
        break;
    }
    const Entry* entry = entryFor(encoding);
    if (entry == nullptr)
        return std::nullopt;
    return convert(bytes, entry->decodeAs, "UTF-8");
}

std::optional<core::Bytes> CharsetRegistry::encode(std::string_view utf8, std::uint32_t encoding) {
    if (!core::text::isValidUtf8(utf8))
        return std::nullopt;
    const Entry* entry = entryFor(encoding);
    if (entry == nullptr)
        return std::nullopt;
    // UTF-8 was checked above and is copied; ASCII and Latin-1 do use iconv here, unlike in
    // decode. For kEUCCN the strict encodeAs applies, so text decoded from a gb2312 page can fail
    // to encode back when it holds GBK-only characters.
    std::optional<std::string> converted = encoding == StringEncoding::kUTF8
                                               ? std::optional<std::string>(std::string(utf8))
                                               : convert(utf8, "UTF-8", entry->encodeAs);
    if (!converted)
        return std::nullopt;
    return core::bytesFromString(*converted);
}

} // namespace net
