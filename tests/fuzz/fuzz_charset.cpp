// Charset decoding of response bodies on any bytes, in every encoding a
// "charset" can name (the first byte picks it), and the UTF-8 character
// reader: no crash, no leak; what decodes is valid UTF-8 and, for encodings
// of Unicode itself, encodes back and decodes to the same text.
#include "core/Text.h"
#include "foundation/encoding/CharacterSets.h"
#include "fuzz/FuzzCheck.h"
#include "net/CharsetRegistry.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

using fuzzing::check;

using namespace net::StringEncoding;
constexpr std::uint32_t kEncodings[] = {kASCII,
                                        kJapaneseEUC,
                                        kUTF8,
                                        kISOLatin1,
                                        kShiftJIS,
                                        kISOLatin2,
                                        kUnicode,
                                        kWindowsCP1251,
                                        kWindowsCP1252,
                                        kWindowsCP1253,
                                        kWindowsCP1254,
                                        kWindowsCP1250,
                                        kISO2022JP,
                                        kMacOSRoman,
                                        kUTF16BigEndian,
                                        kUTF16LittleEndian,
                                        kUTF32,
                                        kUTF32BigEndian,
                                        kUTF32LittleEndian,
                                        kGBK,
                                        kGB18030,
                                        kEUCCN,
                                        kEUCKR,
                                        kKOI8R,
                                        kBig5,
                                        kInvalid};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint32_t encoding = kEncodings[data[0] % std::size(kEncodings)];
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    std::optional<std::string> text = net::CharsetRegistry::decode(bytes, encoding);
    if (text) {
        check(core::text::isValidUtf8(*text));
        // A byte-order mark left in the text after the one the decoder takes
        // off would be taken off again: such text is not compared.
        const bool leadingMark = text->starts_with("\xEF\xBB\xBF");
        if (!leadingMark &&
            (encoding == kUTF8 || encoding == kUTF16LittleEndian || encoding == kUTF16BigEndian ||
             encoding == kUTF32BigEndian || encoding == kUTF32LittleEndian)) {
            std::optional<core::Bytes> again = net::CharsetRegistry::encode(*text, encoding);
            check(again.has_value());
            check(net::CharsetRegistry::decode(*again, encoding) == text);
        }
    }
    const std::string name = net::CharsetRegistry::ianaNameForEncoding(encoding);
    if (!name.empty())
        check(net::CharsetRegistry::encodingForIanaName(name) != kInvalid);
    (void)net::CharsetRegistry::encodingForIanaName(bytes);

    namespace characters = lirvo::encoding::characters;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t before = pos;
        char32_t c = characters::decodeNext(bytes, pos);
        check(pos > before && pos <= bytes.size());
        if (c != characters::kInvalid)
            (void)characters::isWhitespaceOrNewline(c);
    }
    return 0;
}
