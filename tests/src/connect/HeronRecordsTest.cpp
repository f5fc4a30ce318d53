/*
 * Checks the request, response and message records: how they are archived, which foreign data they
 * refuse, and where their size limits lie. Requests come from a keyed archive written by a python
 * script, so decoding is tested against data the library did not write itself; the way back is
 * read with python's plistlib. The other tests build messages directly and ask isVaild, or change
 * one half of a picture-or-video message and look at the other. The files they write live in the
 * fixture's temporary directory.
 */
#include "KiteRecordTestSupport.h"

#include "connect/HeronApiReq.h"
#include "connect/HeronApiResp.h"
#include "connect/HeronAudioMessageObjV1.h"
#include "connect/HeronImageAndVideoMessageObjV1.h"
#include "connect/HeronImageMessageObjV1.h"
#include "connect/HeronTextMessageObjV1.h"
#include "connect/HeronVideoMessageV1.h"
#include "core/Bundle.h"
#include "core/Exception.h"
#include "core/KeyedArchiver.h"

namespace lirvo::testing {
namespace {

class HeronRecordsTest : public ::testing::Test {
protected:
    // Writes the program to a file and runs it with one argument. Standard error is merged into
    // the result, so a failing script returns its traceback after "failed: " and shows up in the
    // comparison. The argument stands in single quotes and so must not contain one.
    std::string python(const std::string& program, const std::string& argument) {
        const std::string script = dir.file("check.py");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before python opens it.
        std::ofstream(script) << program;
        int status = -1;
        std::string out = support::runCommand("python3 '" + script + "' '" + argument + "' 2>&1", &status);
        // Strips the trailing newlines. For empty output find_last_not_of gives npos, and npos + 1
        // wraps to 0, which leaves an empty string.
        out = out.substr(0, out.find_last_not_of('\n') + 1);
        return status == 0 ? out : "failed: " + out;
    }
    // The encoded bytes of a real PNG, for the checks that ask whether data is a picture.
    static core::Bytes picture() { return readBytes(core::Bundle::pathForResource("Icon", "png")); }

    support::TempDir dir;
};

// The Kite side's archive decodes with all seven fields; archived again it
// reads back the same in python, keys in order and the class chains intact.
TEST_F(HeronRecordsTest, ARequestArchiveTravelsBothWays) {
    // The number 42, platform 1, and one letter for each message: "ti" gives a text and then an
    // image, in that order.
    std::shared_ptr<HeronApiReq> request = kiteRequest(dir, 42, 1, "ti");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->nMessageType(), 1);
    EXPECT_EQ(request->nPlatform(), 1);
    EXPECT_EQ(request->nSdkVersion(), 3);
    EXPECT_EQ(request->nSeq(), 42);
    EXPECT_EQ(request->sAppID(), std::optional<std::string>("100392817"));
    EXPECT_EQ(request->sDescription(), std::optional<std::string>("a request"));
    ASSERT_EQ(request->arrMessage().size(), 2u);
    auto text = std::dynamic_pointer_cast<HeronTextMessageObjV1>(request->arrMessage()[0]);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->sText(), std::optional<std::string>("hello \U0001F600"));
    EXPECT_EQ(text->sName(), std::optional<std::string>("nt"));
    auto image = std::dynamic_pointer_cast<HeronImageMessageObjV1>(request->arrMessage()[1]);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->sUrl(), std::optional<std::string>("http://kite.example/i"));
    EXPECT_EQ(image->nVersion(), 1);

    const auto archive = core::KeyedArchiver::archivedDataWithRootObject(core::ArchiveObject(request));
    ASSERT_TRUE(archive);
    const std::string path = dir.file("again.plist");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(archive->data()), static_cast<std::streamsize>(archive->size()));
    // A keyed archive is a flat table, $objects, whose entries point at each other by index. The
    // script follows $top to the root record and prints its keys in stored order, its class chain
    // and some values, then does the same for the two messages. The final word checks that
    // imageWidth was written as a real number and not as an integer.
    EXPECT_EQ(python("import plistlib,sys\n"
                     "a=plistlib.load(open(sys.argv[1],'rb'))\n"
                     "o=a['$objects']\n"
                     "r=o[a['$top']['root'].data]\n"
                     "def chain(x): return o[x['$class'].data]['$classes']\n"
                     "print([k for k in r if k!='$class'], chain(r))\n"
                     "print(r['nSeq'], r['nPlatform'], o[r['description'].data], o[r['sAppID'].data])\n"
                     "ms=[o[u.data] for u in o[r['arrMessage'].data]['NS.objects']]\n"
                     "print(chain(ms[0]), o[ms[0]['sText'].data])\n"
                     "print([k for k in ms[1] if k!='$class'], type(ms[1]['imageWidth']).__name__)\n",
                     path),
              "['nMessageType', 'nPlatform', 'nSdkVersion', 'nSeq', 'arrMessage', 'sAppID', 'description'] "
              "['HeronApiReq', 'NSObject']\n"
              "42 1 a request 100392817\n"
              "['HeronTextMessageObjV1', 'HeronBaseMessageObj', 'NSObject'] hello \U0001F600\n"
              "['nVersion', 'sName', 'dictExpandInfo', 'dataImage', 'sUrl', 'dataThumbImage', 'description', "
              "'imageWidth', 'imageHeight', 'nType'] float");
}

// Only the record classes decode from another application's archive.
TEST_F(HeronRecordsTest, ForeignClassesReadAsNil) {
    // Runs the usual writer and then renames the class record at index 2 to NSTask before writing
    // the file again. The archive stays well formed, so a refusal can come from the class alone.
    const std::string script = dir.file("evil.py");
    std::ofstream(script) << std::string(kKiteRequestWriter) +
                                 "\ndata['$objects'][2]['$classname']='NSTask'\n"
                                 "data['$objects'][2]['$classes']=['NSTask','NSObject']\n"
                                 "open(out,'wb').write(plistlib.dumps(data, fmt=plistlib.FMT_BINARY))\n";
    int status = -1;
    support::runCommand("python3 '" + script + "' '" + dir.file("evil.plist") + "' 1 1 t", &status);
    // Without this check a script that failed to run could make the next line pass for the wrong
    // reason.
    ASSERT_EQ(status, 0);
    EXPECT_EQ(HeronApiReq::fromArchive(readBytes(dir.file("evil.plist"))), nullptr);
    // A single byte is no archive at all, and it too must give null instead of throwing.
    EXPECT_EQ(HeronApiReq::fromArchive(core::Bytes{'x'}), nullptr);
    EXPECT_EQ(HeronApiReq::reqFromSeq(1, 1), nullptr);
    EXPECT_EQ(HeronApiReq::initWithData(core::Bytes{'x'}, 1), nullptr);
}

// A response keeps the very request object it was made from and starts with return code 0.
TEST_F(HeronRecordsTest, ResponsesAreMadeOnlyForRequests) {
    std::shared_ptr<HeronApiReq> request = kiteRequest(dir, 7, 0, "t");
    ASSERT_TRUE(request);
    auto response = HeronApiResp::respFromReq(request);
    EXPECT_EQ(response->nRetCode(), 0);
    EXPECT_EQ(response->objReq(), request);
    // Two wrong arguments: a record that can be archived but is no request, and null. Both have to
    // raise the same exception.
    for (const std::shared_ptr<core::Coding>& wrong :
         {std::shared_ptr<core::Coding>(response), std::shared_ptr<core::Coding>()}) {
        try {
            HeronApiResp::respFromReq(wrong);
            // Reached when nothing was thrown; without it a missing exception would go unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const core::Exception& e) {
            EXPECT_EQ(e.name(), "HeronApiResp init error");
            EXPECT_STREQ(e.what(), "req is not HeronApiReq class or subClass");
        }
    }
}

TEST_F(HeronRecordsTest, ValidityLimits) {
    const core::Bytes png = picture();
    ASSERT_FALSE(png.empty());
    const std::string astral = "\U0001F600"; // two UTF-16 units
    // Each character takes two UTF-16 units and four UTF-8 bytes, so kMi / 2 of them make exactly
    // kMi units but 2 * kMi bytes. Counting bytes would reject the case at the limit, and counting
    // characters would accept the one with "a" added.
    std::string halfMi;
    for (std::size_t i = 0; i < HeronBaseMessageObj::kMi / 2; ++i)
        halfMi += astral;
    struct Case {
        const char* name;
        std::shared_ptr<HeronBaseMessageObj> message;
        bool valid;
    };
    // Sets the fields directly, with nullopt for a missing one, so that a case can hold a
    // combination that isVaild must reject.
    auto imageOfType = [](std::int32_t type, std::optional<core::Bytes> data,
                          std::optional<std::string> url = {}) {
        auto image = HeronImageMessageObjV1::initWithType(type);
        image->setDataImage(std::move(data));
        image->setSUrl(std::move(url));
        return image;
    };
    // The text "t" is within its own limit, so the name alone can make this message invalid.
    auto named = [](std::string name) {
        auto text = HeronTextMessageObjV1::initWithText(std::string("t"));
        text->setSName(std::move(name));
        return text;
    };
    // The cases come mostly in pairs on either side of a rule. Image data may hold 10 * 1024 *
    // 1024 = 10485760 bytes and not one more; type 0 takes any bytes, type 2 needs data that is a
    // picture, and type 1 needs an address. Texts, names and previews stop at kMi.
    const Case cases[] = {
        {"10 MiB of data", imageOfType(0, core::Bytes(10485760, 'x')), true},
        {"one byte more", imageOfType(0, core::Bytes(10485761, 'x')), false},
        {"type 2, no picture", imageOfType(2, core::Bytes(100, 'x')), false},
        {"type 2, a picture", imageOfType(2, png), true},
        {"type 0, no picture", imageOfType(0, core::Bytes(100, 'x')), true},
        {"type 1 without address", imageOfType(1, std::nullopt), false},
        {"type 1 with address", imageOfType(1, std::nullopt, std::string("http://a")), true},
        {"text of 1 Mi units, astral", HeronTextMessageObjV1::initWithText(halfMi), true},
        {"text one unit over", HeronTextMessageObjV1::initWithText(halfMi + "a"), false},
        {"name one unit over", named(halfMi + "a"), false},
        {"audio preview of 1 Mi bytes",
         [] {
             auto audio = HeronAudioMessageObjV1::initWithAudioUrl(std::string("http://a"));
             audio->setDataImagePreview(core::Bytes(HeronBaseMessageObj::kMi, 'x'));
             return audio;
         }(),
         true},
        {"video preview one byte over",
         [] {
             // The address is present, so the extra preview byte is what makes this message
             // invalid.
             auto video = HeronVideoMessageV1::initWithVideoUrl(std::string("http://v"), 1);
             video->setDataImagePreview(core::Bytes(HeronBaseMessageObj::kMi + 1, 'x'));
             return video;
         }(),
         false},
        {"picture or video, both held",
         HeronImageAndVideoMessageObjV1::initWithMessage(png, std::string("v")), true},
        {"picture or video, none held", std::make_shared<HeronImageAndVideoMessageObjV1>(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.message->isVaild(), c.valid) << c.name;
}

// When both are offered, data that is a picture wins and the address is dropped. The single byte
// 'x' is not a picture, so there the address stays and the data goes. The setters keep the same
// rule later on: setting either half clears the other.
TEST_F(HeronRecordsTest, APictureOrAVideoNeverBoth) {
    const core::Bytes png = picture();
    auto withPicture = HeronImageAndVideoMessageObjV1::initWithMessage(png, std::string("http://v"));
    EXPECT_EQ(withPicture->nVersion(), 4);
    EXPECT_EQ(withPicture->objImageMessage()->dataImage(), std::optional<core::Bytes>(png));
    EXPECT_EQ(withPicture->objVideoMessage()->sUrl(), std::nullopt);

    auto withUrl = HeronImageAndVideoMessageObjV1::initWithMessage(core::Bytes{'x'}, std::string("http://v"));
    EXPECT_EQ(withUrl->objImageMessage()->dataImage(), std::nullopt);
    EXPECT_EQ(withUrl->objVideoMessage()->sUrl(), std::optional<std::string>("http://v"));

    withUrl->setDataImage(png);
    EXPECT_EQ(withUrl->objVideoMessage()->sUrl(), std::nullopt);
    withUrl->setVideoUrl(std::string("http://w"));
    EXPECT_EQ(withUrl->objImageMessage()->dataImage(), std::nullopt);
}

} // namespace
} // namespace lirvo::testing
