/*
 * Checks how a form request turns its fields and files into a POST body, URL-encoded or multipart,
 * and how it reports input it cannot send. Most tests add parts, build the body without sending it
 * and compare it byte for byte, or let Python's email package parse it as an independent reader.
 * The build also sets the content type and the multipart boundary, so those are read after it. One
 * test sends a form to a local server and compares what arrives.
 */
#include "foundation/http/FormDataRequest.h"
#include "core/Digest.h"
#include "foundation/http/HTTPRequestDelegate.h"
#include "net/CharsetRegistry.h"
#include "support/EscapeSamples.h"
#include "support/MainLoop.h"
#include "support/TempDir.h"
#include "support/TempHome.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace lirvo {
namespace {

// Reads bytes without line-end conversion. A file that cannot be opened gives an empty string, not
// an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // a request or a script opens the file.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A part's payload as the python script prints it: length and MD5.
std::string payload(const std::string& bytes) {
    return std::to_string(bytes.size()) + "|" + core::Digest::md5Hex(bytes);
}

class FormDataRequestTest : public ::testing::Test {
protected:
    std::shared_ptr<FormDataRequest> makeRequest() {
        // The tests that use this request build its body but do not start it, so nothing needs to
        // listen at the address.
        return FormDataRequest::requestWithURL("http://127.0.0.1:9/form.php");
    }

    // The body as the request would send it: in memory, or in its temporary
    // file once a file part made it stream from disk.
    static std::string builtBody(FormDataRequest& request) {
        // Building decides between memory and file, so the path below means something only after
        // this call.
        request.buildPostBody();
        if (!request.postBodyFilePath().empty())
            return readFile(request.postBodyFilePath());
        // The marker keeps a request without a body apart from one whose body is empty.
        return request.postBody() ? core::stringFromBytes(*request.postBody()) : std::string("<none>");
    }

    static std::string contentType(const FormDataRequest& request) {
        return request.requestHeaders()["Content-Type"].description();
    }

    static std::string boundaryOf(const FormDataRequest& request) {
        std::string type = contentType(request);
        // The 9 skipped characters are the length of the search text. Everything after it is
        // taken, which works because the boundary is the last parameter of the content type.
        std::size_t at = type.find("boundary=");
        return at == std::string::npos ? std::string() : type.substr(at + 9);
    }

    // What python's email package reads from a multipart body: one line per
    // part, "name|filename|content type|payload length|payload MD5", then the
    // count of defects python found.
    std::string parsedByPython(const FormDataRequest& request, const std::string& body) {
        std::string message = dir.file("message");
        // The content type goes in front of the body as a mail header, since the parser needs the
        // boundary from it. The blank line ends the headers.
        writeFile(message, "Content-Type: " + contentType(request) + "\r\nMIME-Version: 1.0\r\n\r\n" + body);
        std::string script = dir.file("parse.py");
        writeFile(script,
                  "import sys, email\n"
                  "from email import policy\n"
                  "m = email.message_from_bytes(open(sys.argv[1], 'rb').read(), policy=policy.HTTP)\n"
                  "assert m.is_multipart()\n"
                  "import hashlib\n"
                  "for p in m.get_payload():\n"
                  "    data = p.get_payload(decode=True)\n"
                  "    print('%s|%s|%s|%d|%s' % (p.get_param('name', header='content-disposition'),\n"
                  "          p.get_filename() or '', p.get_content_type(), len(data), "
                  "hashlib.md5(data).hexdigest()))\n"
                  "print('defects', len(m.defects) + sum(len(p.defects) for p in m.get_payload()))\n");
        // Starts as a failure, so a command that sets no status is not taken for a success. The
        // script's own assert on a non-multipart body also shows up here.
        int status = -1;
        std::string out = support::runCommand("python3 " + script + " " + message, &status);
        EXPECT_EQ(status, 0) << out;
        return out;
    }

    support::TempHome home;
    support::TempDir dir;
};

TEST_F(FormDataRequestTest, FieldsAreSentURLEncodedInOrderWithTheirContentType) {
    auto request = makeRequest();
    // The value comes first and the field name second, so this is the field a with the value 1.
    request->addPostValue("1", std::string("a"));
    request->addPostValue("x y", std::string("b"));
    // A space becomes %20, not a plus sign, and the fields keep the order in which they were
    // added. The text is 11 characters long, the length expected below.
    EXPECT_EQ(builtBody(*request), "a=1&b=x%20y");
    EXPECT_EQ(contentType(*request), "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(request->requestMethod(), "POST");
    EXPECT_EQ(request->postLength(), 11u);
}

TEST_F(FormDataRequestTest, URLEncodingKeepsOnlyLettersDigitsAndThreeMarks) {
    auto request = makeRequest();
    // Whatever is not a letter, a digit, a hyphen, a dot or an underscore is escaped byte by byte
    // in UTF-8, so each Chinese character gives three escapes. Tilde, asterisk and apostrophe are
    // escaped too, and so is an existing percent sign.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"AZaz09-._", "AZaz09-._"},
        {"~*'", "%7E%2A%27"},
        {"!()", "%21%28%29"},
        {"a+b&c=d", "a%2Bb%26c%3Dd"},
        {"50%", "50%25"},
        {"上海", "%E4%B8%8A%E6%B5%B7"},
        {"line\r\nbreak", "line%0D%0Abreak"},
        {"", ""},
    };
    for (const auto& [text, escaped] : cases)
        EXPECT_EQ(request->encodeURL(text), escaped) << text;
}

TEST_F(FormDataRequestTest, ValuesAreTheirTextAndMissingKeysOrValuesAddNothing) {
    auto request = makeRequest();
    request->addPostValue(42, std::string("n"));
    request->addPostValue(2.5, std::string("d"));
    // A missing value or a null field name adds no field at all, not one with an empty value; only
    // the first two calls leave something behind.
    request->addPostValue("ignored", std::nullopt);
    request->addPostValue(core::Value(), std::string("nothing"));
    ASSERT_TRUE(request->postData());
    ASSERT_EQ(request->postData()->size(), 2u);
    EXPECT_EQ(builtBody(*request), "n=42&d=2.5");
}

TEST_F(FormDataRequestTest, SetPostValueReplacesEveryFieldOfThatNameAtTheEnd) {
    auto request = makeRequest();
    request->addPostValue("1", std::string("k"));
    request->addPostValue("x", std::string("other"));
    request->addPostValue("2", std::string("k"));
    request->addPostValue("3", std::string("k"));
    // All three fields named k go, wherever they stood, and the new one is appended. That is why
    // other now comes first.
    request->setPostValue("4", std::string("k"));
    EXPECT_EQ(builtBody(*request), "other=x&k=4");
}

TEST_F(FormDataRequestTest, ARequestWithoutFormKeepsTheBodyItsCallerSet) {
    auto request = makeRequest();
    // With no fields or files there is no form to build, so the build must leave both the body and
    // this content type alone.
    request->addRequestHeader("Content-Type", "application/json");
    request->appendPostData(core::bytesFromString("{\"a\":1}"));
    EXPECT_EQ(builtBody(*request), "{\"a\":1}");
    EXPECT_EQ(contentType(*request), "application/json");
}

TEST_F(FormDataRequestTest, TwoFieldsWithoutFilesHaveOneSeparatorAndTheClosingLine) {
    auto request = makeRequest();
    request->setPostFormat(FormDataRequest::kMultipartFormat);
    request->addPostValue("1", std::string("a"));
    request->addPostValue("x y", std::string("b"));
    std::string body = builtBody(*request);
    std::string boundary = boundaryOf(*request);
    // A fixed prefix followed by upper-case hexadecimal groups of 8, 4, 4, 4 and 12 digits.
    EXPECT_TRUE(std::regex_match(
        boundary, std::regex("0xLiRvObOuNdArY-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")))
        << boundary;
    EXPECT_EQ(contentType(*request), "multipart/form-data; charset=utf-8; boundary=" + boundary);
    // Each part ends with a line break before the next boundary line, and only the last boundary
    // carries the two closing hyphens. Multipart values are written unescaped, so the space stays
    // a space.
    EXPECT_EQ(body, "--" + boundary + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--" +
                        boundary + "\r\nContent-Disposition: form-data; name=\"b\"\r\n\r\nx y\r\n--" +
                        boundary + "--\r\n");

    auto second = makeRequest();
    second->setPostFormat(FormDataRequest::kMultipartFormat);
    second->addPostValue("1", std::string("a"));
    // Built only to give the second request its boundary.
    builtBody(*second);
    EXPECT_NE(boundaryOf(*second), boundary) << "each body has a boundary of its own";
}

TEST_F(FormDataRequestTest, AFileTurnsAURLEncodedFormIntoMultipartThatPythonReads) {
    std::string photo = dir.file("stay photo.png");
    // The explicit length 8 covers the PNG signature, which contains line breaks and a control
    // byte. A copy in text mode or a line-end conversion would change the payload's MD5.
    std::string photoBytes = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(300000, '\x7f');
    writeFile(photo, photoBytes);

    auto request = makeRequest();
    request->addPostValue("上海 & more", std::string("city"));
    request->addPostValue("2", std::string("say \"hi\""));
    // The length 7 is given because the data starts with a NUL, which would end a plain string.
    // The hyphens and line break resemble a boundary line and must still arrive as data. Without a
    // content type the part is sent as application/octet-stream.
    request->addData(core::bytesFromString(std::string("\0\1\2--\r\n", 7)), "raw.bin", std::nullopt, "blob");
    request->addFile(photo, "pic");
    ASSERT_FALSE(request->error());
    // Adding a file does not change the format; the switch to multipart happens in the build
    // below.
    EXPECT_EQ(request->postFormat(), FormDataRequest::kURLEncodedFormat);

    std::string body = builtBody(*request);
    EXPECT_EQ(request->postFormat(), FormDataRequest::kMultipartFormat);
    EXPECT_TRUE(request->shouldStreamPostDataFromDisk());
    EXPECT_EQ(request->postLength(), body.size());

    // The file part carries the path's last component, the type for its
    // extension and every byte of the file.
    EXPECT_EQ(parsedByPython(*request, body),
              "city||text/plain|" + payload("上海 & more") + "\n" + "say \"hi\"||text/plain|" + payload("2") +
                  "\n" + "blob|raw.bin|application/octet-stream|" + payload(std::string("\0\1\2--\r\n", 7)) +
                  "\n" + "pic|stay photo.png|image/png|" + payload(photoBytes) + "\n" + "defects 0\n");
}

TEST_F(FormDataRequestTest, FilesOnlyFollowTheOpeningLineDirectly) {
    auto request = makeRequest();
    request->setData(core::bytesFromString("old"), "pic");
    // Replaces the part of the same name, so old does not appear in the body. Without a file name
    // or type the part gets file and application/octet-stream.
    request->setData(core::bytesFromString("new"), "pic");
    std::string body = builtBody(*request);
    std::string boundary = boundaryOf(*request);
    EXPECT_EQ(body, "--" + boundary +
                        "\r\nContent-Disposition: form-data; name=\"pic\"; filename=\"file\"\r\n"
                        "Content-Type: application/octet-stream\r\n\r\nnew\r\n--" +
                        boundary + "--\r\n");
}

TEST_F(FormDataRequestTest, LineBreaksInPartHeadersFailTheRequestBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        std::function<void(FormDataRequest&)> add;
    };
    const std::vector<Case> cases = {
        {"field name", [](FormDataRequest& r) { r.addPostValue("v", std::string("a\r\nX-Evil: 1")); }},
        {"file field name",
         [](FormDataRequest& r) { r.addData(core::bytesFromString("d"), "f.txt", {}, "f\n"); }},
        {"file name", [](FormDataRequest& r) { r.addData(core::bytesFromString("d"), "f\r.txt", {}, "f"); }},
        {"content type",
         [](FormDataRequest& r) { r.addData(core::bytesFromString("d"), "f", "text/a\r\nB: c", "f"); }},
    };
    for (const Case& c : cases) {
        auto request = makeRequest();
        request->setPostFormat(FormDataRequest::kMultipartFormat);
        // A valid field comes first, so an error noticed only on reaching the bad part would leave
        // some output behind. The checks below expect no body in memory and at most an empty
        // temporary file.
        request->addPostValue("kept", std::string("ok"));
        c.add(*request);
        request->buildPostBody();
        ASSERT_TRUE(request->error()) << c.what;
        EXPECT_EQ(request->error()->code, 6) << c.what;
        EXPECT_NE(request->error()->message.find("line break"), std::string::npos) << c.what;
        EXPECT_FALSE(request->postBody()) << c.what;
        EXPECT_TRUE(request->postBodyFilePath().empty() || readFile(request->postBodyFilePath()).empty())
            << c.what;
    }
    // URL-encoded, the same name is simply escaped.
    auto encoded = makeRequest();
    encoded->addPostValue("v", std::string("a\r\nb"));
    EXPECT_EQ(builtBody(*encoded), "a%0D%0Ab=v");
    EXPECT_FALSE(encoded->error());
}

TEST_F(FormDataRequestTest, AFileThatIsNotThereFailsTheRequestButKeepsThePart) {
    // The second path is a directory: it exists, but it is refused with the same message as a
    // missing file.
    for (const std::string& path : {dir.file("missing.jpg"), dir.path()}) {
        auto request = makeRequest();
        request->addFile(path, "photo");
        ASSERT_TRUE(request->error()) << path;
        EXPECT_EQ(request->error()->domain, "HTTPRequestErrorDomain");
        EXPECT_EQ(request->error()->code, 6);
        EXPECT_EQ(request->error()->message, "No file exists at " + path);
        ASSERT_TRUE(request->fileData());
        ASSERT_EQ(request->fileData()->size(), 1u);
        // The part stays in the list with its path despite the error, so callers must check the
        // error and not the number of parts.
        EXPECT_TRUE(request->fileData()->at(0).isFilePath());
    }
    auto request = makeRequest();
    request->addFile(dir.file("missing.jpg"), "photo");
    // The .jpg extension does not give an image type here: for a missing file the type falls back
    // to the general one, while the name is still the path's last component.
    EXPECT_EQ(request->fileData()->at(0).contentType, "application/octet-stream");
    EXPECT_EQ(request->fileData()->at(0).fileName, "missing.jpg");
}

TEST_F(FormDataRequestTest, ACopySendsTheFormAsItWasWhenCopied) {
    auto request = makeRequest();
    request->setRequestMethod("PUT");
    request->addPostValue("1", std::string("a"));
    request->addData(core::bytesFromString("bytes"), "b.txt", "text/plain", "file");
    // copy returns a pointer to a base type; the cast proves that the copy is still a form request
    // and not a plain one.
    auto copied = std::dynamic_pointer_cast<FormDataRequest>(request->copy());
    ASSERT_TRUE(copied);
    // The original is changed after copying, once by replacing a field, once by adding one and
    // once by replacing the file. If the two shared their lists, the copy would show it.
    request->setPostValue("changed", std::string("a"));
    request->addPostValue("2", std::string("c"));
    request->setData(core::bytesFromString("other"), "file");

    EXPECT_EQ(copied->requestMethod(), "PUT");
    ASSERT_EQ(copied->postData()->size(), 1u);
    EXPECT_EQ(copied->postData()->at(0).value, "1");
    ASSERT_EQ(copied->fileData()->size(), 1u);
    EXPECT_EQ(copied->fileData()->at(0).fileName, "b.txt");
    std::string parsed = parsedByPython(*copied, builtBody(*copied));
    EXPECT_EQ(parsed, "a||text/plain|" + payload("1") + "\nfile|b.txt|text/plain|" + payload("bytes") +
                          "\ndefects 0\n");
}

// Counts success and failure alike, so waiting for an outcome ends in both cases and the test then
// looks at the request's error to tell them apart.
class FormDelegate : public HTTPRequestDelegate {
public:
    void requestFinished(HTTPRequest&) override { ++outcomes; }
    void requestFailed(HTTPRequest&) override { ++outcomes; }
    int outcomes{0};
};

// What the server receives is what was built: the body from its temporary
// file, its length and its content type.
TEST_F(FormDataRequestTest, AMultipartFormReachesTheServerWhole) {
    support::TestHttpServer server;
    server.route("/upload",
                 [](const support::TestHttpRequest&) { return support::TestHttpReply::text("ok"); });
    std::string photo = dir.file("p.jpg");
    // The 70000 bytes let the server side show that a larger body from the temporary file is sent
    // to its end.
    writeFile(photo, std::string(70000, 'j'));

    auto request = FormDataRequest::requestWithURL(server.url("/upload"));
    auto delegate = std::make_shared<FormDelegate>();
    request->setDelegate(delegate);
    request->addPostValue("8", std::string("orderid"));
    request->addFile(photo, "pic");
    request->startAsynchronous();
    ASSERT_TRUE(support::spinMainUntil([&] { return delegate->outcomes > 0; }, 10));
    ASSERT_FALSE(request->error());

    auto received = server.lastRequest();
    ASSERT_TRUE(received);
    EXPECT_EQ(received->method, "POST");
    EXPECT_EQ(received->header("Content-Type").value_or(""), contentType(*request));
    EXPECT_EQ(received->header("Content-Length").value_or(""), std::to_string(received->body.size()));
    // The received body is parsed with the boundary from the request's own content type, so body
    // and header have to come from the same build.
    EXPECT_EQ(parsedByPython(*request, received->body),
              "orderid||text/plain|" + payload("8") + "\npic|p.jpg|image/jpeg|" +
                  payload(std::string(70000, 'j')) + "\ndefects 0\n");
}

// The form escaping on the samples every escaping caller is held to, in UTF-8
// and in a form whose text encoding is GBK: the text is converted first, and
// what cannot be written in the encoding gives nothing.
TEST_F(FormDataRequestTest, URLEncodingOnTheSharedSamplesInUtf8AndGbk) {
    auto request = makeRequest();
    // Refers to the request itself, so the same function escapes in GBK once the encoding is
    // changed below.
    const auto escape = [&](const std::string& text) -> std::optional<std::string> {
        return request->encodeURL(text);
    };
    support::expectEscapes("FormDataRequest::encodeURL, UTF-8", escape,
                           {"%7E", "%5B", "%5D", "%23", "%27", "%40", "%2541", "%25zz", "%E9%94%A6", "a%FFb",
                            "a%5Bb%5Dc%23d%7Ee%25f"});
    request->setStringEncoding(net::StringEncoding::kGBK);
    // The results follow the order of the shared samples. One sample gives three UTF-8 bytes but
    // two in GBK, and the one after it has no GBK form, so its result is empty; the plain ASCII
    // samples come out the same in both.
    support::expectEscapes(
        "FormDataRequest::encodeURL, GBK", escape,
        {"%7E", "%5B", "%5D", "%23", "%27", "%40", "%2541", "%25zz", "%BD%F5", "", "a%5Bb%5Dc%23d%7Ee%25f"});
}

} // namespace
} // namespace lirvo
