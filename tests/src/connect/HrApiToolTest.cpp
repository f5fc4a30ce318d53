/*
 * Checks the connect helpers: the error tables and the responses built from them, the token
 * coding, the random keys and the counter, the device facts, the moving of windows and the
 * archiving of APIResponse. For the token coding and the archive, a small python3 program computes
 * or reads the same data, so the C++ code is not compared only with itself. The counter, the
 * settings overrides and the animation log outlive a single step, so the tests reset or clear them
 * around their use.
 */
#include "connect/HrApiTool.h"
#include "connect/HROpenSDKErrorUtil.h"
#include "core/KeyedArchiver.h"
#include "core/KeyedUnarchiver.h"
#include "core/Settings.h"
#include "device/DeviceFacts.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"
#include "ui/Application.h"
#include "ui/Screen.h"
#include "ui/ViewAnimation.h"
#include "ui/Window.h"
#include "uitest/Environment.h"
#include "uitest/SystemWindows.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace lirvo {
namespace {

// Runs a python3 program with one argument and returns what it printed, without the trailing
// newlines. A non-zero exit status puts "failed: " in front of the output, so a plain comparison
// fails and shows python's own message, since stderr is merged in. The argument stands in single
// quotes in the shell command: it may hold spaces, but not a single quote.
std::string python(const support::TempDir& dir, const std::string& program,
                   const std::string& argument = "") {
    const std::string script = dir.file("check.py");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // script before python3 opens it.
    std::ofstream(script) << program;
    int status = -1;
    std::string out = support::runCommand("python3 '" + script + "' '" + argument + "' 2>&1", &status);
    // When nothing but newlines was printed, find_last_not_of gives npos, and npos + 1 wraps to 0,
    // so the result is an empty string. The sparse archive step below compares with exactly that.
    out = out.substr(0, out.find_last_not_of('\n') + 1);
    return status == 0 ? out : "failed: " + out;
}

TEST(HROpenSDKErrorUtil, MappingTables) {
    struct Server {
        std::int64_t ret;
        int sdk;
    };
    // The codes that map to 3 are single values, not a range: 100014 and 100015 give 3, while
    // their neighbours 100013 and 100016 give 8. Codes with no entry of their own, even a negative
    // one such as -5, also end at 8.
    for (const Server& c : std::vector<Server>{{0, 0},
                                               {100014, 3},
                                               {100015, 3},
                                               {100023, 3},
                                               {100027, 3},
                                               {100030, 3},
                                               {100031, 4},
                                               {100000, 8},
                                               {100013, 8},
                                               {100016, 8},
                                               {100022, 8},
                                               {100028, 8},
                                               {100029, 8},
                                               {110000, 8},
                                               {-5, 8}})
        EXPECT_EQ(HROpenSDKErrorUtil::sdkCodeForServerCode(c.ret), c.sdk) << c.ret;

    struct Url {
        std::int64_t code;
        int sdk;
    };
    // Here the fallback is 1, not 8 as for server codes. The edge is tested on both sides: -1206
    // still gives 10 and -1207 already gives 1. 0 is no success in this table either and gives 1.
    for (const Url& c :
         std::vector<Url>{{-1003, 5},  {-1004, 5},  {-1005, 5},  {-1009, 5},  {-1020, 5},  {-1000, 6},
                          {-1002, 6},  {-1015, 7},  {-1017, 7},  {-1001, 9},  {-1012, 10}, {-1200, 10},
                          {-1202, 10}, {-1206, 10}, {-2000, 10}, {-1008, 11}, {-1100, 11}, {-3007, 11},
                          {-1007, 12}, {-1014, 12}, {-999, 1},   {-1207, 1},  {0, 1}})
        EXPECT_EQ(HROpenSDKErrorUtil::filterURLErrorCode(c.code), c.sdk) << c.code;

    // A code without a text is not passed on: ret itself becomes 1, so the caller sees neither 42
    // nor -1.
    EXPECT_EQ(HROpenSDKErrorUtil::openSDKErrorWithCode(42),
              core::Value::dictionary({{"ret", 1}, {"msg", "未知错误"}}));
    EXPECT_EQ(HROpenSDKErrorUtil::openSDKErrorWithCode(-1),
              core::Value::dictionary({{"ret", 1}, {"msg", "未知错误"}}));
    EXPECT_EQ(HROpenSDKErrorUtil::openSDKErrorWithCode(65536)["msg"].asString(),
              "设置头像图片过大, 需要小于(3264 * 2448)");
    // The extra dictionary goes under a key of its own. The whole-dictionary comparisons above
    // show that the key is absent when no extra is given.
    EXPECT_EQ(
        HROpenSDKErrorUtil::openSDKErrorWithCode(9, core::Value::dictionary({{"k", "v"}})),
        core::Value::dictionary({{"ret", 9},
                                 {"msg", "连接超时"},
                                 {"HROpenSDKErrorExtraInfoKey", core::Value::dictionary({{"k", "v"}})}}));
    EXPECT_EQ(HROpenSDKErrorUtil::openSDKErrorWithCommonServerCode(100031)["msg"].asString(),
              "应用没有操作权限");
    EXPECT_EQ(HROpenSDKErrorUtil::openSDKErrorMsgForErrorCode(-2),
              std::optional<std::string>("不支持的接口"));
    // The plain text lookup reports a missing text as nullopt. The fallback to 1 and its text
    // belongs to openSDKErrorWithCode, which was given the same -1 above.
    EXPECT_EQ(HROpenSDKErrorUtil::openSDKErrorMsgForErrorCode(-1), std::nullopt);

    // -1001 maps to 9 in the URL table above, but the number counts only together with its domain.
    // From another domain it gives 1.
    core::Error otherDomain{"NSPOSIXErrorDomain", -1001, "x", {}};
    EXPECT_EQ(HROpenSDKErrorUtil::openSDKErrorFromOSError(otherDomain)["ret"].asInteger(), 1);
}

TEST(HROpenSDKErrorUtil, ResponsesFromErrors) {
    auto fromCode = HROpenSDKErrorUtil::apiResponseFromErrorCode(2);
    EXPECT_EQ(fromCode->detailRetCode(), 2);
    EXPECT_EQ(fromCode->errorMsg(), std::optional<std::string>("用户取消"));
    // ret must be a number: the string "7" is not converted, and the response gets 1 with its text
    // instead of 7.
    auto noRet = HROpenSDKErrorUtil::apiResponse(core::Value::dictionary({{"ret", "7"}}));
    EXPECT_EQ(noRet->detailRetCode(), 1);
    EXPECT_EQ(noRet->errorMsg(), std::optional<std::string>("未知错误"));
    // Something that is no dictionary gives a null pointer, not a response holding an error, so
    // callers have to check before they use it.
    EXPECT_EQ(HROpenSDKErrorUtil::apiResponse(core::Value("not a dictionary")), nullptr);

    APIResponse converted;
    // The conversion reads ret from the JSON response and sets the code and the text from it:
    // 100030 becomes 3. The same object is then converted again with ret 0, to show that the code
    // and text of the earlier error are replaced and do not linger.
    converted.setJsonResponse(core::Value::dictionary({{"ret", 100030}}));
    HROpenSDKErrorUtil::apiResponseConvert(converted);
    EXPECT_EQ(converted.detailRetCode(), 3);
    EXPECT_EQ(converted.errorMsg(), std::optional<std::string>("请重新登录"));
    converted.setJsonResponse(core::Value::dictionary({{"ret", 0}}));
    HROpenSDKErrorUtil::apiResponseConvert(converted);
    EXPECT_EQ(converted.detailRetCode(), 0);
    EXPECT_EQ(converted.errorMsg(), std::optional<std::string>("操作成功"));
}

TEST(HrApiTool, TokenCodingAgainstPython) {
    support::TempDir dir;
    const std::string key = "3f9a";
    const std::string token = "ABCDEF0123456789token";
    const std::optional<std::string> encoded = HrApiTool::encryAccessToken(token, key);
    ASSERT_TRUE(encoded);
    // The reference XORs each character with the key, repeated as often as needed, and writes two
    // lower-case hex digits: 'A' (0x41) with '3' (0x33) gives "72". The script splits its argument
    // at the space, so neither token nor key may contain one.
    const std::string reference = python(dir,
                                         "import sys\n"
                                         "token, key = sys.argv[1].split(' ')\n"
                                         "print(''.join('%02x' % (ord(c) ^ ord(key[i % len(key)]))"
                                         " for i, c in enumerate(token)))\n",
                                         token + " " + key);
    EXPECT_EQ(*encoded, reference);
    EXPECT_EQ(encoded->size(), token.size() * 2);
    EXPECT_EQ(HrApiTool::decodeAccessToken(encoded, key), std::optional<std::string>(token));
    EXPECT_EQ(HrApiTool::decodeAccessToken(std::string("abc"), key), std::nullopt); // odd length
    // An empty key leaves nothing to XOR with, so both directions give nullopt. An empty token
    // with a usable key is valid and gives an empty string, which differs from no token at all.
    EXPECT_EQ(HrApiTool::decodeAccessToken(encoded, ""), std::nullopt);
    EXPECT_EQ(HrApiTool::encryAccessToken(std::nullopt, key), std::nullopt);
    EXPECT_EQ(HrApiTool::encryAccessToken(std::string(""), key), std::optional<std::string>(""));
    EXPECT_EQ(HrApiTool::encryAccessToken(std::string("a"), ""), std::nullopt);
    // Takes two hex digits in either case: "fF" is 15 * 16 + 15 = 255. Three digits give 0 rather
    // than a larger number, so 0 alone does not tell "00" from bad input.
    EXPECT_EQ(HrApiTool::NSString16toNSNumber("fF"), 255);
    EXPECT_EQ(HrApiTool::NSString16toNSNumber("0a"), 10);
    EXPECT_EQ(HrApiTool::NSString16toNSNumber("abc"), 0);
}

TEST(HrApiTool, RandomKeysAreSixteenHexDigitsAndTheCounterStartsAtOne) {
    // The counter belongs to the process, so without the reset the numbers expected below would
    // depend on which tests ran before.
    HrApiTool::resetForTesting(); // as in a fresh process
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string key = HrApiTool::random16Str();
        EXPECT_EQ(key.size(), 16u);
        EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
        seen.insert(key);
    }
    // The set drops duplicates, so 50 entries mean that none of the 50 keys came twice.
    EXPECT_EQ(seen.size(), 50u);
    EXPECT_EQ(HrApiTool::seq(), "1");
    EXPECT_EQ(HrApiTool::seq(), "2");
}

TEST(HrApiTool, DeviceFactsAndInfoPlist) {
    ui::test::resetKit();
    ui::test::useSystemVersion("7.0.4");
    core::Settings::setOverride(device::DeviceFacts::kMachineKey, "");
    const core::Value info = HrApiTool::SDKInfo();
    // status_version is the major number alone, as text: "7" out of "7.0.4". The call below
    // returns the version as a float, where the third part has no place.
    EXPECT_EQ(info, core::Value::dictionary({{"sdkv", "1.8"},
                                             {"sdkp", "i"},
                                             {"status_os", "7.0.4"},
                                             {"status_machine", "i386"},
                                             {"status_version", "7"}}));
    EXPECT_FLOAT_EQ(HrApiTool::systemVersion(), 7.0f);
    EXPECT_TRUE(HrApiTool::isRegistSchemeInfoPlistFile(std::string("heron100392817")));
    // The scheme is compared with its case: the same letters in capitals do not match. No scheme
    // at all counts as not registered.
    EXPECT_FALSE(HrApiTool::isRegistSchemeInfoPlistFile(std::string("HERON100392817")));
    EXPECT_FALSE(HrApiTool::isRegistSchemeInfoPlistFile(std::nullopt));
    EXPECT_TRUE(HrApiTool::getAppDefinePath().isNull());
    // Overrides stay in force until cleared and would otherwise reach the tests that run later.
    core::Settings::clearOverrides();
}

TEST(HrApiTool, SystemWindowsNeverMoveTheOthersMoveAWidthAndBack) {
    support::ManualClock clock;
    ui::test::resetKit();
    ui::test::useShortScreen();
    const double width = ui::Screen::mainScreen().bounds().size.width;
    // This window is not handed to the tool in either call, yet it is expected to move: the tool
    // finds the windows itself, and its argument lists those to leave alone.
    auto main = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 480));
    auto layer = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 480));
    std::vector<std::shared_ptr<ui::Window>> system = {
        ui::test::makeSystemWindow(ui::test::kTextEffectsWindow, {0, 0, 320, 480}),
        ui::test::makeSystemWindow(ui::test::kAlertNormalizingOverlayWindow, {0, 0, 320, 480}),
        ui::test::makeSystemWindow(ui::test::kAlertOverlayWindow, {0, 0, 320, 480}),
    };
    // Makes sure the first window really presents itself as the text effects one. Otherwise its
    // staying in place would prove nothing.
    ASSERT_TRUE(system[0]->description().starts_with("<UITextEffectsWindow"));

    // Empties the log so that the count of 1 below can come only from this move.
    ui::ViewAnimation::clearLog();
    HrApiTool::MoveAllWindowOutOfScreen({layer}, true);
    // The frame holds its target at once, although the animation is finished only at the end of
    // the test. The distance is exactly one screen width.
    EXPECT_EQ(main->frame().origin.x, width);
    EXPECT_EQ(layer->frame().origin.x, 0);
    for (const auto& window : system)
        EXPECT_EQ(window->frame().origin.x, 0) << window->description();
    ASSERT_EQ(ui::ViewAnimation::log().size(), 1u);
    EXPECT_DOUBLE_EQ(ui::ViewAnimation::log()[0].duration, 0.3);
    EXPECT_TRUE(ui::ViewAnimation::log()[0].changed(main.get(), "frame"));

    HrApiTool::MoveAllWindowIntoScreen({layer}, false);
    EXPECT_EQ(main->frame().origin.x, 0);
    EXPECT_EQ(ui::ViewAnimation::log().size(), 1u); // no animation asked
    for (const auto& window : system)
        EXPECT_EQ(window->frame().origin.x, 0);
    // Ends the animation begun by the first move, so that it is not left running for a later test.
    ui::test::finishAnimations();
}

TEST(APIResponseCoding, ArchiveRoundTripAndPythonsPlistlib) {
    APIResponse::registerClass();
    auto response = APIResponse::create();
    response->setDetailRetCode(100030);
    response->setRetCode(1);
    response->setSeq(7);
    response->setErrorMsg(std::string("请重新登录"));
    response->setJsonResponse(core::Value::dictionary({{"ret", 100030}, {"msg", "x"}}));
    response->setMessage(std::string(R"({"ret":100030,"msg":"x"})"));
    // Set on purpose: its missing key in python's list and its null value after decoding show that
    // the archive leaves it out.
    response->setUserData(core::Value("never coded"));

    std::optional<core::Bytes> archive = core::KeyedArchiver::archivedDataWithRootObject(response);
    ASSERT_TRUE(archive);
    support::TempDir dir;
    const std::string path = dir.file("response.plist");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(archive->data()), static_cast<std::streamsize>(archive->size()));
    // Follows the archive's layout: $top holds the index of the root in $objects, and a value that
    // is a UID is looked up there again, while plain numbers stand in place. This checks key names
    // and storage without the C++ reader, which could share a mistake with the writer.
    const std::string keys = python(dir,
                                    "import plistlib, sys\n"
                                    "d = plistlib.load(open(sys.argv[1], 'rb'))\n"
                                    "o = d['$objects']\n"
                                    "top = o[d['$top']['root'].data]\n"
                                    "def v(x): return o[x.data] if isinstance(x, plistlib.UID) else x\n"
                                    "print(sorted(k for k in top if k != '$class'))\n"
                                    "print(v(top['detailRetCode']), v(top['retCode']), v(top['seq']),"
                                    " v(top['errorMsg']), v(top['message']))\n"
                                    "print(o[top['$class'].data]['$classname'])\n",
                                    path);
    EXPECT_EQ(keys, "['detailRetCode', 'errorMsg', 'jsonResponse', 'message', 'retCode', 'seq']\n"
                    "100030 1 7 请重新登录 {\"ret\":100030,\"msg\":\"x\"}\n"
                    "APIResponse");

    auto decoded = core::KeyedUnarchiver::unarchivedObjectOfClasses({APIResponse::kClassName}, *archive)
                       .objectAs<APIResponse>();
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->detailRetCode(), 100030);
    EXPECT_EQ(decoded->retCode(), 1);
    EXPECT_EQ(decoded->seq(), 7);
    EXPECT_EQ(decoded->errorMsg(), response->errorMsg());
    EXPECT_EQ(decoded->jsonResponse(), response->jsonResponse());
    EXPECT_EQ(decoded->message(), response->message());
    EXPECT_TRUE(decoded->userData().isNull());

    // A record written without most keys reads them as 0 and nil.
    const std::string sparse = dir.file("sparse.plist");
    // Builds an archive by hand in which object 1 is the response, 2 its class and 3 the text
    // 'raw', with only retCode and message present. The program prints nothing, so the empty
    // string expected here also shows that it succeeded.
    ASSERT_EQ(
        python(dir,
               "import plistlib, sys\n"
               "objs = ['$null', {'$class': plistlib.UID(2), 'retCode': 1, 'message': plistlib.UID(3)},"
               " {'$classname': 'APIResponse', '$classes': ['APIResponse', 'NSObject']}, 'raw']\n"
               "d = {'$version': 100000, '$archiver': 'NSKeyedArchiver', '$top': {'root': plistlib.UID(1)},"
               " '$objects': objs}\n"
               "plistlib.dump(d, open(sys.argv[1], 'wb'), fmt=plistlib.FMT_BINARY)\n",
               sparse),
        "");
    // Binary mode keeps the bytes unchanged. In the next statement the extra parentheses around
    // the first iterator are needed, or the line would declare a function instead of a variable.
    std::ifstream in(sparse, std::ios::binary);
    const core::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto partial = core::KeyedUnarchiver::unarchivedObjectOfClasses({APIResponse::kClassName}, bytes)
                       .objectAs<APIResponse>();
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->retCode(), 1);
    EXPECT_EQ(partial->detailRetCode(), 0);
    EXPECT_EQ(partial->seq(), 0);
    EXPECT_EQ(partial->errorMsg(), std::nullopt);
    EXPECT_TRUE(partial->jsonResponse().isNull());
    EXPECT_EQ(partial->message(), std::optional<std::string>("raw"));
}

} // namespace
} // namespace lirvo
