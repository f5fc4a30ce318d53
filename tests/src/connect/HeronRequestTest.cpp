/*
 * Checks how a request is put on the wire and how its reply is read. GET parameters are escaped
 * into the address; a POST goes out as a form, or as multipart once a value holds bytes or a
 * picture. Multipart bodies and escaping are compared with python's own email and urllib packages,
 * so the expected results do not rest on this library alone. Tests that connect talk to a local
 * server, watch a recording delegate, and then look at what the server received.
 */
#include "KiteTestSupport.h"

#include "connect/HeronRequestDelegate.h"
#include "connect/HrApiTool.h"
#include "connect/URLTools.h"
#include "support/EscapeSamples.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/ImageRepresentation.h"

#include <nlohmann/json.hpp>

namespace lirvo::testing {
namespace {

// The boundary is fixed and not random, which is what lets a whole body be compared byte for byte.
constexpr const char* kBoundary = "ee4ZO4yibte349EH60lz0m95m3R0eBi6iP48BKO9";

core::Bytes bytesOf(const std::string& text) {
    return core::bytesFromString(text);
}

void append(core::Bytes& body, const std::string& text) {
    body.insert(body.end(), text.begin(), text.end());
}

void append(core::Bytes& body, const core::Bytes& bytes) {
    body.insert(body.end(), bytes.begin(), bytes.end());
}

// Draws a new image on each call. The multipart test encodes one of them itself and expects the
// bytes the request made from another, so the drawing has to be the same each time.
ui::ImagePtr picture() {
    return ui::Image::imageWithColor(ui::Color::colorWithRGB255(200, 40, 40), {8, 6}, 1);
}

// Records everything a request reports.
class RecordingRequestDelegate final : public HeronRequestResultDelegate {
public:
    int loading{0};
    int loads{0};
    int failures{0};
    int rawResponses{0};
    core::Value result;
    std::optional<core::Error> error;

    // Adds up every kind of report, so one comparison can show that nothing further arrived.
    int calls() const { return loading + loads + failures + rawResponses; }
    void requestLoading(HeronRequest&) override { ++loading; }
    void requestDidLoadRawResponse(HeronRequest&, const core::Bytes&) override { ++rawResponses; }
    void requestDidLoad(HeronRequest&, const core::Value& loaded, const core::Bytes&) override {
        ++loads;
        result = loaded;
    }
    void requestDidFailWithError(HeronRequest&, const core::Error& failure) override {
        ++failures;
        error = failure;
    }
};

using HeronRequestBody = KiteStandInTest;

TEST_F(HeronRequestBody, MultipartBodyIsExactAndReadableByPythonsEmailPackage) {
    // Awkward bytes on purpose: a zero, 0xff, and then a line break followed by "--A", which looks
    // like the start of a boundary. They must come through unchanged.
    const core::Bytes block = {0x00, 0xff, 0x0d, 0x0a, 0x2d, 0x2d, 0x41};
    // The text values become parts first and the files follow, so desc comes before picture
    // although it is listed after it. filename gets no part of its own; it names both files.
    HeronParams params{{"title", core::Value("西湖 view")},
                       {"filename", core::Value("room.jpg")},
                       {"picture", picture()},
                       {"desc", core::Value("a&b=c")},
                       {"raw", core::Value(block)}};
    auto request = HeronRequest::getRequestWithParams(params, "POST", {}, "https://unused.example/");

    const core::Bytes jpeg = *ui::ImageRepresentation::JPEGRepresentation(picture(), 0.4);
    const std::string b = kBoundary;
    // Built by hand from the multipart layout. The line break before a boundary belongs to the
    // boundary and not to the value before it, so the first boundary has none.
    core::Bytes expected;
    append(expected, "--" + b + "\r\n");
    append(expected, "Content-Disposition: form-data; name=\"title\"\r\n\r\n西湖 view");
    append(expected, "\r\n--" + b + "\r\n");
    append(expected, "Content-Disposition: form-data; name=\"desc\"\r\n\r\na&b=c");
    append(expected, "\r\n--" + b + "\r\n");
    append(expected, "Content-Disposition: form-data; name=\"picture\"; filename=\"room.jpg\"\r\n"
                     "Content-Type: image/jpeg\r\n\r\n");
    append(expected, jpeg);
    append(expected, "\r\n--" + b + "\r\n");
    append(expected, "Content-Disposition: form-data; name=\"raw\"; filename=\"room.jpg\"\r\n"
                     "Content-Type: image/jpeg\r\n\r\n");
    append(expected, block);
    append(expected, "\r\n--" + b + "--\r\n");
    const core::Bytes body = request->generatePostBody();
    EXPECT_EQ(body, expected);

    const std::string path = writeFile("body.bin", body);
    // The body carries no header of its own, so the script puts a Content-Type line with the
    // boundary in front; without it the parser would not find the parts.
    const std::string parts =
        python("import email, email.policy, json, sys\n"
               "raw = open(sys.argv[1], 'rb').read()\n"
               "head = b'Content-Type: multipart/form-data; boundary=" +
                   b +
                   "\\r\\n\\r\\n'\n"
                   "m = email.message_from_bytes(head + raw, policy=email.policy.HTTP)\n"
                   "out = []\n"
                   "for p in m.iter_parts():\n"
                   "    out.append([p.get_param('name', header='content-disposition'),"
                   " p.get_filename(), p.get_content_type(),"
                   " len(p.get_payload(decode=True))])\n"
                   "print(json.dumps(out, ensure_ascii=False))\n",
               path);
    // The last number is the length in bytes: the title has two characters of three bytes each
    // plus " view", which makes 11, and the raw block has 7.
    const std::string expectedParts =
        nlohmann::json::array({
                                  {"title", nullptr, "text/plain", 11},
                                  {"desc", nullptr, "text/plain", 5},
                                  {"picture", "room.jpg", "image/jpeg", jpeg.size()},
                                  {"raw", "room.jpg", "image/jpeg", block.size()},
                              })
            .dump(-1, ' ', false);
    // Parsing runs with exceptions off, so an error message from python fails the comparison and
    // is printed instead of ending the test with a throw.
    EXPECT_EQ(nlohmann::json::parse(parts, nullptr, false), nlohmann::json::parse(expectedParts)) << parts;
}

TEST_F(HeronRequestBody, FilePartsAreNamedPictureWithoutAFileName) {
    // An empty file name and a missing one must lead to the same fallback name.
    for (const char* name : std::initializer_list<const char*>{"", nullptr}) {
        HeronParams params{{"raw", core::Value(bytesOf("xyz"))}};
        if (name)
            params.set("filename", core::Value(std::string(name)));
        auto request = HeronRequest::getRequestWithParams(params, "POST", {}, "https://unused.example/");
        const std::string body = core::stringFromBytes(request->generatePostBody());
        EXPECT_NE(body.find("name=\"raw\"; filename=\"picture\"\r\nContent-Type: image/jpeg\r\n\r\nxyz"),
                  std::string::npos)
            << body;
        EXPECT_EQ(body.find("name=\"filename\""), std::string::npos);
    }
}

TEST(HeronRequestURL, GetSerialisation) {
    struct Case {
        const char* name;
        std::string base;
        HeronParams params;
        std::string expected;
    };
    // The joiner is "?" when the address has no query yet and "&" when it has one. It is added
    // even without parameters, hence the trailing "?" and "&" in two of the results. Pictures,
    // bytes and lists are left out without leaving an empty key or a doubled "&".
    const std::vector<Case> cases = {
        {"no query, no parameters",
         "https://h.example/user/get_user_info",
         {},
         "https://h.example/user/get_user_info?"},
        {"a query already",
         "https://h.example/cgi?a=1",
         {{"b", core::Value("2")}},
         "https://h.example/cgi?a=1&b=2"},
        {"picture and bytes skipped",
         "https://h.example/cgi",
         {{"k", core::Value("v w")},
          {"pic", picture()},
          {"n", core::Value(5)},
          {"raw", core::Value(bytesOf("x"))},
          {"q", core::Value("a/b")}},
         "https://h.example/cgi?k=v%20w&n=5&q=a%2Fb"},
        {"empty dictionary with a query", "https://h.example/cgi?x", {}, "https://h.example/cgi?x&"},
        {"containers are not sent",
         "https://h.example/cgi",
         {{"list", core::Value::array({1, 2})}, {"t", core::Value("1")}},
         "https://h.example/cgi?t=1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HeronRequest::serializeURL(c.base, c.params), c.expected) << c.name;
}

TEST_F(HeronRequestBody, EscapeSetsMatchPythonsQuote) {
    std::string sample;
    // Covers the printable ASCII characters from space to "~". The characters appended after it
    // need two or three bytes each in UTF-8.
    for (char c = 0x20; c < 0x7f; ++c)
        sample += c;
    sample += "中文\u2019é";
    struct Case {
        const char* name;
        std::string ours;
        const char* safe; // python's extra safe characters for the same set
    };
    // Both results start with "u?v=", which is cut off below so that the escaped value alone is
    // compared.
    const std::string request = HeronRequest::serializeURL("u", {{"v", core::Value(sample)}});
    const std::string tool =
        *HrApiTool::GetURLWithParam(std::string("u"), core::Value::dictionary({{"v", sample}}));
    // Python leaves letters, digits and "_.-~" as they are, so the safe string names just the
    // extra characters a set lets through: none for the request object, the apostrophe and "@" for
    // the builder.
    const std::vector<Case> cases = {
        {"request object set", request.substr(std::string("u?v=").size()), ""},
        {"parameter builder set (U+2019, no @)", tool.substr(std::string("u?v=").size()), "'@"},
    };
    // The sample holds quotes, "$" and backslashes, so it reaches python through a file and not on
    // the command line.
    const std::string samplePath = writeFile("sample.txt", bytesOf(sample));
    for (const Case& c : cases) {
        const std::string quoted = python(std::string("import sys, urllib.parse\n"
                                                      "text = open(sys.argv[1], encoding='utf-8').read()\n"
                                                      "print(urllib.parse.quote(text, safe=\"") +
                                              c.safe + "\"))\n",
                                          samplePath);
        EXPECT_EQ(c.ours, quoted) << c.name;
    }
    // The builder leaves "@" and a plain apostrophe, and escapes "&", "=" and "/".
    EXPECT_EQ(*HrApiTool::GetURLWithParam(std::string("https://h.example/p?x=1"),
                                          core::Value::dictionary({{"a", "me@kite's"}, {"b", "&=/"}})),
              "https://h.example/p?x=1?a=me@kite's&b=%26%3D%2F");
    // Without an address there is no result to add to, not even an empty string.
    EXPECT_EQ(HrApiTool::GetURLWithParam(std::nullopt, core::Value::dictionary()), std::nullopt);
    // A value that cannot be escaped (not UTF-8) leaves "key=".
    EXPECT_EQ(
        *HrApiTool::GetURLWithParam(std::string("u"), core::Value::dictionary({{"a", "\xff"}, {"b", "1"}})),
        "u?a=&b=1");
}

TEST_F(HeronRequestBody, FormPostCarriesItsTypeTheAgentTheCookieAndNoMultipart) {
    auto delegate = std::make_shared<RecordingRequestDelegate>();
    // uin and skey are ordinary form fields, but they are also copied into the Cookie header,
    // which is checked below.
    HeronParams params{{"title", core::Value("a b&c")},
                       {"skey", core::Value("@secretKey")},
                       {"uin", core::Value("10001")},
                       {"count", core::Value(3)}};
    auto request = HeronRequest::getRequestWithParams(params, "POST", delegate,
                                                      KiteHosts::openAPIBase() + "share/add_share");
    // A header set after the request is made, but before connect, still has to be sent.
    request->httpHeaders().set("X-Extra", core::Value("1"));
    request->connect();
    EXPECT_TRUE(request->loading());
    // Either outcome ends the wait, so a failed request shows up in the checks below and not as a
    // timeout.
    ASSERT_TRUE(support::spinMainUntil([&] { return delegate->loads + delegate->failures > 0; }, 10));
    EXPECT_FALSE(request->loading());
    EXPECT_EQ(delegate->loading, 1);

    auto sent = server.requests("/share/add_share");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(sent[0].header("User-Agent"), "HeronConnect");
    EXPECT_EQ(sent[0].header("X-Extra"), "1");
    EXPECT_EQ(sent[0].header("Cookie"), "_uin=10001;_oskey=***"); // the log masks the key
    EXPECT_EQ(sent[0].param("title"), "a b&c");
    EXPECT_EQ(sent[0].param("count"), "3");
    EXPECT_EQ(sent[0].param("skey"), "***");
    EXPECT_TRUE(sent[0].files.empty());
}

TEST_F(HeronRequestBody, OneByteBlockMakesTheWholePostMultipart) {
    auto delegate = std::make_shared<RecordingRequestDelegate>();
    // The bytes under picture are what turn this post into multipart; the text values then travel
    // as parts of the same body instead of as a form.
    HeronParams params{{"albumid", core::Value("a-1001")},
                       {"picture", core::Value(bytesOf("JPEGDATA"))},
                       {"filename", core::Value("x.jpg")},
                       {"access_token", core::Value(kKiteToken)}};
    auto request = HeronRequest::getRequestWithParams(params, "POST", delegate,
                                                      KiteHosts::openAPIBase() + "photo/upload_pic");
    request->connect();
    ASSERT_TRUE(support::spinMainUntil([&] { return delegate->loads + delegate->failures > 0; }, 10));
    auto sent = server.requests("/photo/upload_pic");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].contentType, std::string("multipart/form-data; boundary=") + kBoundary);
    EXPECT_EQ(sent[0].param("albumid"), "a-1001");
    EXPECT_EQ(sent[0].param("access_token"), "***");
    ASSERT_EQ(sent[0].files.size(), 1u);
    EXPECT_EQ(sent[0].files[0].field, "picture");
    EXPECT_EQ(sent[0].files[0].fileName, "x.jpg");
    EXPECT_EQ(sent[0].files[0].contentType, "image/jpeg");
    EXPECT_EQ(sent[0].files[0].data, "JPEGDATA");
}

TEST_F(HeronRequestBody, CancelBeforeTheReplySilencesEverything) {
    server.holdReplies("/user/get_user_info");
    auto delegate = std::make_shared<RecordingRequestDelegate>();
    auto request = HeronRequest::getRequestWithParams({}, "GET", delegate,
                                                      KiteHosts::openAPIBase() + "user/get_user_info");
    request->connect();
    // The request must have reached the server before the cancel, so that a reply is really
    // outstanding.
    ASSERT_TRUE(server.waitForRequests("/user/get_user_info", 1, 10));
    // The total so far may already include the loading report, so the later check compares with
    // this number and not with 0.
    const int before = delegate->calls();
    request->cancel();
    EXPECT_FALSE(request->loading());
    server.releaseReplies("/user/get_user_info");
    // Gives the released reply time to arrive, since a report that came late would otherwise be
    // missed.
    support::spinMainFor(0.3);
    EXPECT_EQ(delegate->calls(), before);
    request->cancel(); // idle: nothing
}

TEST(HeronRequestReply, ParseRules) {
    struct Case {
        const char* name;
        core::Bytes body;
        core::Value result;
        std::optional<std::int64_t> errorCode;
    };
    const core::Value reply = core::Value::dictionary({{"ret", 0}, {"error_msg", "x"}});
    // The error cases fall in two groups. With "error" or "error_code" the result is null, while
    // with "error_msg" or "error_reason" the parsed reply is returned beside the error. The code
    // is 10000 unless error_code supplies one, as the 3 does here. Text that is not JSON gives a
    // null result and no error, so a caller cannot rely on the error alone.
    const std::vector<Case> cases = {
        {"true", bytesOf("true"), core::Value::dictionary({{"result", "true"}}), std::nullopt},
        {"false", bytesOf("false"), core::Value(), 10000},
        {"error", bytesOf(R"({"error":"bad"})"), core::Value(), 10000},
        {"error_code", bytesOf(R"({"error_code":3,"msg":"m"})"), core::Value(), 3},
        {"error_msg", bytesOf(R"({"ret":0,"error_msg":"x"})"), reply, 10000},
        {"error_reason", bytesOf(R"({"ret":0,"error_reason":"y"})"),
         core::Value::dictionary({{"ret", 0}, {"error_reason", "y"}}), 10000},
        {"array", bytesOf("[1,2]"), core::Value::array({1, 2}), std::nullopt},
        {"not JSON", bytesOf("<html>"), core::Value(), std::nullopt},
        {"empty object", bytesOf("{}"), core::Value::dictionary(), std::nullopt},
        // "{"ret":0,"msg":"中文"}" in GB 18030: not UTF-8.
        {"GB 18030", core::Bytes{'{', '"', 'm', '"', ':', '"', 0xd6, 0xd0, 0xce, 0xc4, '"', '}'},
         core::Value::dictionary({{"m", "中文"}}), std::nullopt},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so an error from one reply cannot be taken for the next one's.
        std::optional<core::Error> error;
        const core::Value result = HeronRequest::parseJsonResponse(c.body, &error);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(error.has_value(), c.errorCode.has_value()) << c.name;
        // The line above has already reported a mismatch; this guard just avoids reading an empty
        // optional.
        if (error && c.errorCode) {
            EXPECT_EQ(error->code, *c.errorCode) << c.name;
            EXPECT_EQ(error->domain, "heronErrDomain") << c.name;
        }
    }
}

// The layer's escapers on the samples every escaping caller is held to: both
// sets refuse bytes that are not UTF-8; the request object then escapes every
// byte of the value and the parameter builder leaves "key=".
TEST(HeronRequestURL, EscapingOnTheSharedSamples) {
    // The results are listed in the order of the shared samples, with nullopt where the text is
    // refused. An existing "%" is escaped again, so "%41" becomes "%2541".
    support::expectEscapes(
        "URLTools::escape, request set",
        [](const std::string& text) { return URLTools::escape(text, URLTools::kRequestEscapeSet); },
        {"~", "%5B", "%5D", "%23", "%27", "%40", "%2541", "%25zz", "%E9%94%A6", std::nullopt,
         "a%5Bb%5Dc%23d~e%25f"});
    // Differs from the request set in two places: the apostrophe and "@" stay as they are.
    support::expectEscapes(
        "URLTools::escape, parameter set",
        [](const std::string& text) { return URLTools::escape(text, URLTools::kParameterEscapeSet); },
        {"~", "%5B", "%5D", "%23", "'", "@", "%2541", "%25zz", "%E9%94%A6", std::nullopt,
         "a%5Bb%5Dc%23d~e%25f"});
    // For the sample that is refused above, even the plain letters are escaped: "a", the byte 0xff
    // and "b" become "%61%FF%62".
    support::expectEscapes("HeronRequest::serializeURL",
                           [](const std::string& text) -> std::optional<std::string> {
                               return HeronRequest::serializeURL("u", {{"v", core::Value(text)}})
                                   .substr(std::string("u?v=").size());
                           },
                           {"~", "%5B", "%5D", "%23", "%27", "%40", "%2541", "%25zz", "%E9%94%A6",
                            "%61%FF%62", "a%5Bb%5Dc%23d~e%25f"});
    // The builder gives an empty value for that same sample, which keeps the key in the address.
    support::expectEscapes(
        "URLTools::GetURLWithParam",
        [](const std::string& text) -> std::optional<std::string> {
            return URLTools::GetURLWithParam(std::string("u"), core::Value::dictionary({{"v", text}}))
                ->substr(std::string("u?v=").size());
        },
        {"~", "%5B", "%5D", "%23", "'", "@", "%2541", "%25zz", "%E9%94%A6", "", "a%5Bb%5Dc%23d~e%25f"});
}

} // namespace
} // namespace lirvo::testing
