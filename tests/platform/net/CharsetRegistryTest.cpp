#include "net/CharsetRegistry.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using net::CharsetRegistry;
namespace Enc = net::StringEncoding;

TEST(CharsetRegistry, IanaNamesAndBack) {
    struct Case {
        const char* name;
        std::uint32_t encoding;
    };
    for (const Case& c :
         {Case{"utf-8", Enc::kUTF8}, Case{"UTF8", Enc::kUTF8}, Case{" \"utf-8\" ", Enc::kUTF8},
          Case{"ISO-8859-1", Enc::kISOLatin1}, Case{"latin1", Enc::kISOLatin1}, Case{"GBK", Enc::kGBK},
          Case{"gb18030", Enc::kGB18030}, Case{"GB2312", Enc::kEUCCN}, Case{"Big5", Enc::kBig5},
          Case{"us-ascii", Enc::kASCII}, Case{"x-unknown-charset", Enc::kInvalid}, Case{"", Enc::kInvalid}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CharsetRegistry::encodingForIanaName(c.name), c.encoding);
    }
    EXPECT_EQ(CharsetRegistry::ianaNameForEncoding(Enc::kUTF8), "utf-8");
    EXPECT_EQ(CharsetRegistry::ianaNameForEncoding(Enc::kGB18030), "gb18030");
    EXPECT_EQ(CharsetRegistry::ianaNameForEncoding(12345), "");
}

TEST(CharsetRegistry, DecodesWhatPythonEncodes) {
    // A known answer from elsewhere: python's codecs make the bytes.
    const std::string text = "北京松涛饭店 Songtao Hotel ￥388 — 住宿";
    support::TempDir dir;
    struct Case {
        const char* pythonCodec;
        std::uint32_t encoding;
    };
    for (const Case& c : {Case{"gbk", Enc::kGBK}, Case{"gb18030", Enc::kGB18030}, Case{"utf-8", Enc::kUTF8},
                          Case{"big5", Enc::kBig5}}) {
        SCOPED_TRACE(c.pythonCodec);
        std::string sample = std::string(c.pythonCodec) == "big5" ? "台北晴川飯店" : text;
        std::string path = dir.file(c.pythonCodec);
        int status = -1;
        support::runCommand("python3 -c \"import sys; open(sys.argv[1],'wb').write(sys.argv[2].encode('" +
                                std::string(c.pythonCodec) + "'))\" '" + path + "' '" + sample + "'",
                            &status);
        ASSERT_EQ(status, 0);
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto decoded = CharsetRegistry::decode(bytes, c.encoding);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, sample);
        auto encoded = CharsetRegistry::encode(sample, c.encoding);
        ASSERT_TRUE(encoded);
        EXPECT_EQ(core::stringFromBytes(*encoded), bytes);
    }
}

TEST(CharsetRegistry, InvalidBytesGiveNothing) {
    EXPECT_FALSE(CharsetRegistry::decode(std::string("caf\xc3"), Enc::kUTF8));
    EXPECT_FALSE(CharsetRegistry::decode(std::string("\xff\xfe\xfd"), Enc::kUTF8));
    EXPECT_FALSE(CharsetRegistry::decode(std::string("\x81"), Enc::kGBK)); // a lead byte alone
    EXPECT_FALSE(CharsetRegistry::decode(std::string("caf\xe9"), Enc::kASCII));
    EXPECT_FALSE(CharsetRegistry::decode(std::string("abc"), Enc::kInvalid));
    // Every byte is a Latin-1 character.
    EXPECT_EQ(CharsetRegistry::decode(std::string("caf\xe9"), Enc::kISOLatin1), "café");
    // GB18030 holds every character; GBK and Latin-1 do not.
    EXPECT_TRUE(CharsetRegistry::encode("😀", Enc::kGB18030));
    EXPECT_FALSE(CharsetRegistry::encode("😀", Enc::kGBK));
    EXPECT_FALSE(CharsetRegistry::encode("北京", Enc::kISOLatin1));
    EXPECT_EQ(CharsetRegistry::decode(std::string(""), Enc::kGBK), "");
}
