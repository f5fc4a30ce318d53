/*
 * Checks that values survive being written and read as XML and as binary property lists, and that
 * what has no form or is damaged is refused with an error. One sample of many kinds of value goes
 * through the writer and reader here and through Python's plistlib in both directions, so a
 * mistake that writer and reader share still shows. The later tests build damaged lists by hand or
 * at random, where a refusal is a null value with the corrupt-data code.
 */
#include "core/PropertyList.h"
#include "DataTestSupport.h"
#include "core/FileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <random>

using core::Bytes;
using core::Date;
using core::Error;
using core::PropertyList;
using core::Value;
using Format = core::PropertyList::Format;

namespace {

// Loops over this list run the same checks for each format. nameOf() and the Python scripts treat
// whatever is not Xml as binary, so a further format would need them changed too.
const Format kFormats[] = {Format::Xml, Format::Binary};

const char* nameOf(Format format) {
    return format == Format::Xml ? "xml" : "binary";
}

// One of every kind, keys deliberately out of alphabetical order.
Value sample() {
    // The lowest 64-bit integer is written as a subtraction because 9223372036854775808 does not
    // fit a long long. Dates are seconds from 1970: 1136214245 is 2006-01-02 15:04:05 UTC, and
    // -86400 * 365 is the start of 1969. A change here has to be made in kSampleInPython as well.
    return Value::dictionary({
        {"zeta", "上海 \"quoted\" <tag> & amp"},
        {"alpha", 42},
        {"negative", -9223372036854775807LL - 1},
        {"real", 0.1},
        {"tiny", -2.5e-300},
        {"yes", true},
        {"no", false},
        {"bytes", Value(Bytes{0x00, 0xFF, 0x10, 0x80})},
        {"empty", ""},
        {"when", Value(Date(1136214245))},
        {"before1970", Value(Date(-86400 * 365))},
        {"list", Value::array({1, "two", Value::array({}), Value::dictionary()})},
        {"nested", Value::dictionary({{"b", 2}, {"a", Value::array({3.5, "x"})}})},
        {"emoji 😀", "tab\tand\nnewline"},
    });
}

// The same content as a python literal, for plistlib to compare with.
const char* kSampleInPython = R"PY({
    "zeta": "上海 \"quoted\" <tag> & amp",
    "alpha": 42,
    "negative": -9223372036854775808,
    "real": 0.1,
    "tiny": -2.5e-300,
    "yes": True,
    "no": False,
    "bytes": b"\x00\xff\x10\x80",
    "empty": "",
    "when": datetime.datetime(2006, 1, 2, 15, 4, 5),
    "before1970": datetime.datetime(1969, 1, 1, 0, 0, 0),
    "list": [1, "two", [], {}],
    "nested": {"b": 2, "a": [3.5, "x"]},
    "emoji 😀": "tab\tand\nnewline",
})PY";

// Walks two python values comparing types (bool is not int), values and key order.
const char* kPythonSame = R"PY(
def same(a, b):
    if type(a) is not type(b):
        return False
    if isinstance(a, dict):
        return list(a.keys()) == list(b.keys()) and all(same(a[k], b[k]) for k in a)
    if isinstance(a, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    return a == b
)PY";

} // namespace

TEST(PropertyList, RoundTripsEveryKindInBothFormats) {
    for (Format format : kFormats) {
        Error error;
        std::optional<Bytes> bytes = PropertyList::serialize(sample(), format, &error);
        ASSERT_TRUE(bytes) << nameOf(format) << ": " << error.message;
        Format detected{};
        Value back = PropertyList::parse(*bytes, &error, &detected);
        EXPECT_EQ(detected, format);
        EXPECT_TRUE(datatest::identical(back, sample())) << nameOf(format);
    }
}

TEST(PropertyList, BinaryKeepsFractionalDatesXmlKeepsWholeSeconds) {
    // The fractions are halves and quarters, which a double holds exactly, so the binary check can
    // ask for equality even though binary dates are counted from 2001 (978307200). Two of the
    // instants lie just either side of that point.
    const double instants[] = {1136214245.5, -1.25, -86400.5, 978307200.75, 978307198.5, 0};
    for (double t : instants) {
        Value value = Value::array({Value(Date(t))});
        Value binary = PropertyList::parse(*PropertyList::serialize(value, Format::Binary));
        EXPECT_EQ(binary.at(0).asDate().timeIntervalSince1970(), t);
        Value xml = PropertyList::parse(*PropertyList::serialize(value, Format::Xml));
        // Rounds down, not towards zero: -1.25 has to come back as -2, and -86400.5 as -86401.
        EXPECT_EQ(xml.at(0).asDate().timeIntervalSince1970(), std::floor(t)) << t;
    }

    support::TempDir dir;
    std::string path = dir.file("dates.bin");
    int status = -1;
    std::string output =
        datatest::runPython(dir,
                            "import plistlib, datetime, sys\n"
                            "d = datetime.datetime\n"
                            "plistlib.dump([d(1969, 12, 31, 23, 59, 58, 750000), "
                            "d(2000, 12, 30, 23, 59, 59, 500000), d(2006, 1, 2, 15, 4, 5, 250000)], "
                            "open(sys.argv[1], 'wb'), fmt=plistlib.FMT_BINARY)\n",
                            path, &status);
    ASSERT_EQ(status, 0) << output;
    Value dates = PropertyList::readFile(path);
    ASSERT_EQ(dates.size(), 3u);
    EXPECT_EQ(dates.at(0).asDate().timeIntervalSince1970(), -1.25);
    // 978307200 is the start of 2001; a day less is 2000-12-31 00:00:00, and half a second before
    // that is the 23:59:59.5 on the 30th that Python wrote.
    EXPECT_EQ(dates.at(1).asDate().timeIntervalSince1970(), 978307200 - 86400 - 0.5);
    EXPECT_EQ(dates.at(2).asDate().timeIntervalSince1970(), 1136214245.25);
}

TEST(PropertyList, PlistlibReadsWhatWeWrite) {
    support::TempDir dir;
    for (Format format : kFormats) {
        std::string path = dir.file(std::string("ours.") + nameOf(format));
        ASSERT_TRUE(PropertyList::writeFile(path, sample(), format));
        // The comparison runs in Python, where wrong types and key order are visible. On a
        // mismatch the script prints what it read, which then appears in the failed check against
        // "same".
        std::string script = std::string("import plistlib, datetime, sys\n") + kPythonSame +
                             "expected = " + kSampleInPython + "\n" +
                             "with open(sys.argv[1], 'rb') as f:\n"
                             "    got = plistlib.load(f, fmt=plistlib.FMT_" +
                             (format == Format::Xml ? "XML" : "BINARY") +
                             ")\n"
                             "print('same' if same(got, expected) else repr(got))\n";
        int status = -1;
        std::string output = datatest::runPython(dir, script, path, &status);
        EXPECT_EQ(status, 0) << output;
        EXPECT_EQ(output, "same\n") << nameOf(format);
    }
}

TEST(PropertyList, WeReadWhatPlistlibWrites) {
    support::TempDir dir;
    for (Format format : kFormats) {
        std::string path = dir.file(std::string("theirs.") + nameOf(format));
        // With sort_keys=False the file keeps the literal's key order; by default plistlib sorts
        // the keys as it writes.
        std::string script = std::string("import plistlib, datetime, sys\n") + "value = " + kSampleInPython +
                             "\n" +
                             "with open(sys.argv[1], 'wb') as f:\n"
                             "    plistlib.dump(value, f, sort_keys=False, fmt=plistlib.FMT_" +
                             (format == Format::Xml ? "XML" : "BINARY") + ")\n";
        int status = -1;
        std::string output = datatest::runPython(dir, script, path, &status);
        ASSERT_EQ(status, 0) << output;
        Error error;
        Format detected{};
        Value read = PropertyList::readFile(path, &error, &detected);
        ASSERT_FALSE(read.isNull()) << error.message;
        EXPECT_EQ(detected, format);
        EXPECT_TRUE(datatest::identical(read, sample())) << nameOf(format);
    }
}

TEST(PropertyList, ArchiveReferencesTravelAsUids) {
    support::TempDir dir;
    // A dictionary whose one entry is CF$UID with an integer stands for an archive reference. The
    // binary writer has to turn it into the format's own uid object, which plistlib shows as
    // UID(1), and the reader has to give the dictionary back.
    Value archive =
        Value::dictionary({{"$top", Value::dictionary({{"root", Value::dictionary({{"CF$UID", 1}})}})}});
    std::string path = dir.file("archive.bin");
    ASSERT_TRUE(PropertyList::writeFile(path, archive, Format::Binary));
    int status = -1;
    std::string output = datatest::runPython(
        dir, "import plistlib, sys\nprint(repr(plistlib.load(open(sys.argv[1], 'rb'))['$top']['root']))\n",
        path, &status);
    EXPECT_EQ(output, "UID(1)\n");
    EXPECT_TRUE(datatest::identical(PropertyList::readFile(path), archive));
}

TEST(PropertyList, ValuesWithoutAFormFailWithTheirPlace) {
    Value selfHolding = Value::array();
    selfHolding.append(selfHolding);
    struct Case {
        const char* name;
        Value value;
        bool xmlFails;
        bool binaryFails;
        // The expected start of the error message, compared as a prefix: "root" also accepts a
        // place further down, such as "root[0]".
        const char* where;
    };
    // Texts with a NUL are given a length, since a plain literal would end there. 0xC3 opens a
    // two-byte UTF-8 sequence that 0x28 cannot continue. The control character, U+FFFE and U+FFFF
    // are barred from XML but not from binary, hence the differing flags. A bad key is reported at
    // the dictionary that holds it.
    const Case cases[] = {
        {"null root", Value(), true, true, "root"},
        {"null member", Value::dictionary({{"list", Value::array({1, Value()})}}), true, true,
         "root[\"list\"][1]"},
        {"not UTF-8", Value::array({std::string("\xC3\x28")}), true, true, "root[0]"},
        {"NUL in text", Value::array({std::string("a\0b", 3)}), true, true, "root[0]"},
        {"NUL in key", Value::dictionary({{std::string("k\0", 2), 1}}), true, true, "root"},
        {"control character", Value::array({"bell\x07"}), true, false, "root[0]"},
        {"U+FFFE", Value::array({"\xEF\xBF\xBE"}), true, false, "root[0]"},
        {"U+FFFF in a key", Value::dictionary({{"k\xEF\xBF\xBF", 1}}), true, false, "root"},
        {"date after 2069", Value::array({Value(Date(4000000000.0))}), true, true, "root[0]"},
        {"date before 1932", Value::array({Value(Date(-1300000000.0))}), true, true, "root[0]"},
        {"holds itself", selfHolding, true, true, "root[0][0]"},
    };
    for (const auto& c : cases) {
        for (Format format : kFormats) {
            bool shouldFail = format == Format::Xml ? c.xmlFails : c.binaryFails;
            Error error;
            std::optional<Bytes> bytes = PropertyList::serialize(c.value, format, &error);
            EXPECT_EQ(!bytes, shouldFail) << c.name << " " << nameOf(format);
            // isValid() has to agree with serialize() for each format, or a caller that asks first
            // would still meet a failed write.
            EXPECT_EQ(PropertyList::isValid(c.value, format), !shouldFail) << c.name;
            if (shouldFail) {
                EXPECT_EQ(error.domain, PropertyList::kErrorDomain);
                EXPECT_EQ(error.code, PropertyList::kWriteInvalidError);
                EXPECT_EQ(error.message.rfind(c.where, 0), 0u) << c.name << ": " << error.message;
            }
        }
    }
    selfHolding.clear(); // break the cycle so the array can be freed
}

// XML readers take a raw carriage return for a line feed (python's among
// them): in XML one travels as a character reference, and both readers give
// it back, in texts and in keys.
TEST(PropertyList, ACarriageReturnReadsBackInAnyXmlReader) {
    support::TempDir dir;
    const Value value = Value::dictionary({{"key\rwith CR", Value::array({"line\rend\r\n", "\r"})}});
    const std::string path = dir.file("returns.plist");
    ASSERT_TRUE(PropertyList::writeFile(path, value, Format::Xml));
    EXPECT_TRUE(datatest::identical(PropertyList::readFile(path), value));
    int status = -1;
    // ascii() prints a carriage return as a backslash and an r, so the output tells it apart from
    // a line feed.
    const std::string output = datatest::runPython(
        dir, "import plistlib, sys\nprint(ascii(plistlib.load(open(sys.argv[1], 'rb'))))\n", path, &status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output, "{'key\\rwith CR': ['line\\rend\\r\\n', '\\r']}\n");
}

TEST(PropertyList, FailedWriteKeepsTheExistingFile) {
    support::TempDir dir;
    std::string path = dir.file("cityList.sav");
    Value cities = Value::array({"北京", "上海"});
    ASSERT_TRUE(PropertyList::writeFile(path, cities));
    std::optional<Bytes> before = core::FileSystem::readFile(path);

    Error error;
    // The first entry can be written and the second is null, so the value fails partway through.
    // The raw bytes are compared as well as the value, which would also show a rewrite in another
    // form.
    EXPECT_FALSE(PropertyList::writeFile(path, Value::array({"广州", Value()}), Format::Xml, &error));
    EXPECT_EQ(error.code, PropertyList::kWriteInvalidError);
    EXPECT_EQ(core::FileSystem::readFile(path), before);
    EXPECT_TRUE(datatest::identical(PropertyList::readFile(path), cities));

    EXPECT_FALSE(PropertyList::writeFile(dir.file("no/such/folder.sav"), cities, Format::Xml, &error));
    EXPECT_EQ(error.code, PropertyList::kFileWriteUnknownError);
    EXPECT_TRUE(PropertyList::readFile(dir.file("absent.sav"), &error).isNull());
    EXPECT_EQ(error.code, PropertyList::kFileReadNoSuchFileError);
}

namespace {

// The body goes in as it stands, unescaped, so a case can leave a tag or a comment open.
std::string xmlPlist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
}

// A binary list of `count` objects; object i is built by `object(i)` and the
// root is object 0. References and offsets are four bytes wide.
template <typename Object> Bytes binaryPlist(std::uint32_t count, Object object) {
    Bytes out = core::bytesFromString("bplist00");
    std::vector<std::uint32_t> offsets;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Taken before the object is appended, so it is the object's distance from the start of
        // the list: object 0 is at 8, right after the header.
        offsets.push_back(static_cast<std::uint32_t>(out.size()));
        Bytes bytes = object(i);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    auto put = [&](std::uint64_t value, int size) {
        // Most significant byte first: put(258, 4) shifts by 24, 16, 8 and 0 and appends 0, 0, 1,
        // 2.
        for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
            out.push_back(static_cast<std::uint8_t>(value >> shift));
    };
    std::uint64_t table = out.size();
    for (std::uint32_t offset : offsets)
        put(offset, 4);
    // The trailer is 32 bytes: six zeros, the two sizes, then the object count, the root's index
    // and the table's offset at eight bytes each.
    out.insert(out.end(), 6, 0);
    out.push_back(4); // offset size
    out.push_back(4); // reference size
    put(count, 8);
    put(0, 8);
    put(table, 8);
    return out;
}

// Four bytes, most significant first, to agree with the reference size that binaryPlist() puts in
// the trailer.
Bytes objectRef(std::uint32_t index) {
    return Bytes{static_cast<std::uint8_t>(index >> 24), static_cast<std::uint8_t>(index >> 16),
                 static_cast<std::uint8_t>(index >> 8), static_cast<std::uint8_t>(index)};
}

Bytes arrayOf(std::initializer_list<std::uint32_t> refs) {
    // The low four bits of the marker hold the count, so this form is for up to 14 references; 15
    // would say that the count follows separately. Two references give 0xA2 and eight bytes.
    Bytes out{static_cast<std::uint8_t>(0xA0 | refs.size())};
    for (std::uint32_t r : refs) {
        Bytes b = objectRef(r);
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

} // namespace

TEST(PropertyList, DamagedOrHostileBytesGiveAnError) {
    // Deep enough that a reader calling itself once per level, with no limit, could run out of
    // stack.
    const std::uint32_t kDeep = 100000;
    Bytes valid = *PropertyList::serialize(sample(), Format::Binary);
    Bytes truncatedBinary(valid.begin(), valid.end() - 40);
    Bytes badTrailer = valid;
    // The last eight bytes hold the table's offset with its highest byte first, and this is that
    // byte.
    badTrailer[badTrailer.size() - 8] = 0x7F; // the offset table placed far past the end
    std::string validXml = core::stringFromBytes(*PropertyList::serialize(sample(), Format::Xml));

    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty", Bytes()},
        {"text", core::bytesFromString("hello, world")},
        {"magic alone", core::bytesFromString("bplist00")},
        {"truncated binary", truncatedBinary},
        {"bad trailer", badTrailer},
        {"truncated xml", core::bytesFromString(validXml.substr(0, validXml.size() / 2))},
        {"unclosed array", core::bytesFromString(xmlPlist("<array><string>a</string>"))},
        {"unterminated comment", core::bytesFromString(xmlPlist("<array><!-- <array>"))},
        {"no root", core::bytesFromString(xmlPlist(""))},
        {"deep xml", core::bytesFromString(xmlPlist([&] {
             std::string s;
             for (std::uint32_t i = 0; i < kDeep; ++i)
                 s += "<array>";
             for (std::uint32_t i = 0; i < kDeep; ++i)
                 s += "</array>";
             return s;
         }()))},
        {"deep binary",
         binaryPlist(kDeep, [&](std::uint32_t i) { return i + 1 < kDeep ? arrayOf({i + 1}) : arrayOf({}); })},
        {"holds itself", binaryPlist(1, [](std::uint32_t) { return arrayOf({0}); })},
        {"missing object", binaryPlist(1, [](std::uint32_t) { return arrayOf({7}); })},
        {"shared forty times over", binaryPlist(40,
                                                [](std::uint32_t i) {
                                                    // Each array names the next object twice, so 40
                                                    // small objects stand for 2 to the power 39 copies
                                                    // of the last one if every reference is followed.
                                                    return i + 1 < 40 ? arrayOf({i + 1, i + 1}) : Bytes{0x09};
                                                })},
        {"number key", binaryPlist(2,
                                   [](std::uint32_t i) {
                                       // A dictionary of one entry: the marker, a key reference,
                                       // then a value reference. Both point at object 1, an
                                       // integer, which cannot be a key.
                                       Bytes dict{0xD1};
                                       for (int k = 0; k < 2; ++k) {
                                           Bytes r = objectRef(1);
                                           dict.insert(dict.end(), r.begin(), r.end());
                                       }
                                       return i == 0 ? dict : Bytes{0x10, 0x05};
                                   })},
        {"key holding NUL",
         binaryPlist(3,
                     [](std::uint32_t i) {
                         Bytes dict{0xD1};
                         for (std::uint32_t r : {1u, 2u}) {
                             Bytes b = objectRef(r);
                             dict.insert(dict.end(), b.begin(), b.end());
                         }
                         // Object 1 is the key, a two-character string of 'a' and NUL; object 2 is
                         // a plain value, so the key alone is the reason to refuse the list.
                         return i == 0 ? dict : i == 1 ? Bytes{0x52, 'a', 0x00} : Bytes{0x09};
                     })},
        {"string past the end", binaryPlist(1,
                                            [](std::uint32_t) {
                                                // The length stands apart from the marker and says
                                                // 255, while the object has one character and the
                                                // whole list is 48 bytes long.
                                                return Bytes{0x5F, 0x10, 0xFF, 'a'};
                                            })},
    };
    for (const auto& c : cases) {
        Error error;
        Value value = PropertyList::parse(c.bytes, &error);
        EXPECT_TRUE(value.isNull()) << c.name;
        EXPECT_EQ(error.code, PropertyList::kReadCorruptError) << c.name;
        EXPECT_EQ(error.domain, PropertyList::kErrorDomain) << c.name;
    }
}

TEST(PropertyList, RandomDamageNeverCrashes) {
    // With a fixed seed, and a generator whose sequence the C++ standard lays down, each run does
    // the same damage, so a failure can be repeated.
    std::mt19937 random(20240611);
    for (Format format : kFormats) {
        const Bytes original = *PropertyList::serialize(sample(), format);
        for (int round = 0; round < 20000; ++round) {
            Bytes damaged = original;
            int edits = 1 + static_cast<int>(random() % 6);
            // A cut at position 0 empties the bytes. The edits stop then, because the remainder by
            // a size of zero is undefined.
            for (int e = 0; e < edits && !damaged.empty(); ++e) {
                std::size_t at = random() % damaged.size();
                switch (random() % 4) {
                case 0:
                    damaged[at] = static_cast<std::uint8_t>(random());
                    break;
                case 1:
                    damaged[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
                    break;
                case 2:
                    damaged.resize(at);
                    break;
                default:
                    damaged.insert(damaged.begin() + static_cast<long>(at),
                                   static_cast<std::uint8_t>(random()));
                }
            }
            Error error;
            Value value = PropertyList::parse(damaged, &error);
            // Some damage leaves a readable list, for instance one changed letter in a text, so
            // getting a value is no failure; a refusal has to carry the corrupt-data code.
            if (value.isNull()) {
                EXPECT_EQ(error.code, PropertyList::kReadCorruptError);
            }
        }
    }
}
