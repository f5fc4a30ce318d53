// The stand-in checks every request as the service does: method, path, the
// parameters a call needs and its signature.

#include "ServiceClient.h"

#include "booking/RequestCode.h"
#include "core/Settings.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdio>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace booking::test {
namespace {

// Runs a BookingServer inside the test process and sends it real requests, to pin when a call is
// answered, refused or not served, and when the server will not start. Tests on the fixture use a
// server with default options, started in SetUp before the body runs; tests that need other
// options build their own server and must start it before calling. Signatures are computed in the
// test from the fields and the salt, so a call can be made right or wrong by one detail. The data
// tests copy the default data folder, break files in the copy and read the error that start()
// reports.
class RequestCheckTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }

    BookingServer server;
    // Must stay below server: members are built in order of declaration, and the client is made
    // from the server.
    ServiceClient client{server};
};

TEST_F(RequestCheckTest, RequestCodeIsTheMd5OfFieldsAndSaltAsPythonComputesIt) {
    // An outside reference: the same digest from python's hashlib.
    std::string python = support::runCommand(
        "python3 -c \"import "
        "hashlib;print(hashlib.md5(('1234'+'portalkey&*!#@%vbnmq').encode()).hexdigest())\"");
    ASSERT_FALSE(python.empty());
    // Python's print ends its output with a newline, so one is added to the digest before
    // comparing.
    EXPECT_EQ(client.code({"1234"}) + "\n", python);
}

TEST_F(RequestCheckTest, WrongCodeGetsTheFailureReplyAndChangesNothing) {
    // The password field is the right one and only the signature is made from another, so the
    // refusal comes from the code and not from the password.
    Answer answer = client.post("/v20/userLogin.php", {{"mobile", "10012345601"},
                                                       {"password", "lirvo1234"},
                                                       {"code", client.code({"10012345601", "wrong"})},
                                                       {"os", "ios"}});
    // A refusal travels in the reply's body under HTTP 200, so the status alone doesn't tell it
    // from an answer.
    EXPECT_EQ(answer.status, 200);
    EXPECT_TRUE(answer.refused());
    EXPECT_FALSE(answer.msg().empty());
    EXPECT_EQ(server.loginKeyFor("10012345601"), "") << "a refused login must not log the member in";
    // An upper-case digest is a different text and is refused as well.
    std::string upper = client.code({"10012345601", "lirvo1234"});
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char may hold.
    for (auto& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(client
                    .post("/v20/userLogin.php",
                          {{"mobile", "10012345601"}, {"password", "lirvo1234"}, {"code", upper}})
                    .refused());
}

// Each signing rule the service knows, with one call that uses it.
Params recommended(const ServiceClient&, const std::string& code) {
    return {{"cityid", "0101"}, {"agent_id", "182"}, {"os", "ios"}, {"code", code}};
}
Params around(const ServiceClient&, const std::string& code) {
    // The signature covers the coordinates as text, so the trailing zeros belong to it: "39.9042"
    // would need another digest than "39.904200".
    return {{"lat", "39.904200"}, {"lng", "116.407400"}, {"key", "餐饮"}, {"code", code}};
}
Params cityList(const ServiceClient&, const std::string& code) {
    return {{"os", "ios"}, {"code", code}};
}
Params appList(const ServiceClient&, const std::string& code) {
    return {{"os", "ios"}, {"code", code}};
}
Params brandChains(const ServiceClient&, const std::string& code) {
    return {{"ecityid", "0101"}, {"type", "1"}, {"os", "ios"}, {"code", code}};
}
Params cancel(const ServiceClient&, const std::string& key) {
    // This call carries its signature in "key", the name under which member calls send their login
    // key.
    return {{"orderid", "13030100012"}, {"key", key}};
}
Params imageClasses(const ServiceClient&, const std::string& md) {
    return {{"hotelId", "1001"}, {"md", md}};
}
Params olderCode(const ServiceClient&, const std::string& code) {
    return {{"mobile", "10012345601"}, {"code", code}};
}

// One row of the signing table. The params function puts a given signature into an otherwise valid
// call, so the test can send the same call with a right, a wrong and an empty signature.
struct SigningCase {
    const char* name;
    const char* path;
    Params (*params)(const ServiceClient&, const std::string&);
    std::string signedText; // the text whose MD5 is the right signature
};

// GoogleTest finds this overload by argument lookup and prints the case's name with it, where it
// would otherwise dump the struct's bytes.
void PrintTo(const SigningCase& c, std::ostream* out) {
    *out << c.name;
}

// GoogleTest makes a new fixture object for each case, so each signing rule is tried on a freshly
// started server.
class SigningRuleTest : public RequestCheckTest, public ::testing::WithParamInterface<SigningCase> {};

TEST_P(SigningRuleTest, RightSignatureAnswersAndWrongOneIsRefused) {
    const SigningCase& c = GetParam();
    Answer right = client.get(c.path, c.params(client, md5Hex(c.signedText)));
    EXPECT_EQ(right.status, 200);
    EXPECT_FALSE(right.refused()) << right.body;
    EXPECT_FALSE(right.json.is_discarded()) << right.body;
    // One more character in the signed text changes the whole digest while the other parameters
    // stay the same, so a refusal here can only come from the signature.
    Answer wrong = client.get(c.path, c.params(client, md5Hex(c.signedText + "x")));
    EXPECT_TRUE(wrong.refused()) << wrong.body;
    // The signature parameter is still sent, but with an empty value.
    Answer missing = client.get(c.path, c.params(client, ""));
    EXPECT_TRUE(missing.refused()) << missing.body;
}

const std::string kSalt = "portalkey&*!#@%vbnmq";

// Fields are joined without a separator, in a fixed order, with the salt last: city "0101" and
// type "1" are signed as "01011" plus the salt. The last three rows don't use the salt. They put a
// fixed text before the order number or mobile number, or after the hotel id. The names become
// part of the test names, so they may hold only letters, digits and underscores and must differ
// from each other.
INSTANTIATE_TEST_SUITE_P(
    Rules, SigningRuleTest,
    ::testing::Values(
        SigningCase{"OneField", "/v20/getRecommendHotelByCityId.php", recommended, "0101" + kSalt},
        SigningCase{"LatitudeThenLongitude", "/v20/getAround.php", around, "39.904200116.407400" + kSalt},
        SigningCase{"SaltAlone", "/v20/getCitylists.php", cityList, kSalt},
        SigningCase{"FixedTextIos", "/v20/AppList.php", appList, "ios" + kSalt},
        SigningCase{"CityAndCategory", "/v20/getLiansuoByCity.php", brandChains, "01011" + kSalt},
        SigningCase{"CancelKeyWithoutSalt", "/v20/CancelOrder.php", cancel, "QZ#13030100012"},
        SigningCase{"PictureDigest", "/utf-8/hotel.room.type.php", imageClasses, "1001TeroMo.kv"},
        SigningCase{"OlderAccountCode", "/utf-8/u.sendGetPWDsms.php", olderCode, "Vexum10012345601"}),
    [](const auto& info) { return std::string(info.param.name); });

// Doesn't use the fixture, because the salt has to be in the options before the server is built
// from them.
TEST(RequestCheckKeys, TheSaltIsADeploymentValue) {
    BookingServer::Options options;
    options.keys.salt = "another-salt-of-20ch";
    BookingServer server(options);
    ASSERT_TRUE(server.start());
    ServiceClient client(server);
    EXPECT_TRUE(
        client.get("/v20/getCitylists.php", {{"os", "ios"}, {"code", md5Hex("another-salt-of-20ch")}}).ok());
    // The configured salt replaces the default one: a code that is right under the default must
    // now fail.
    EXPECT_TRUE(client.get("/v20/getCitylists.php", {{"os", "ios"}, {"code", md5Hex(kSalt)}}).refused());
}

TEST_F(RequestCheckTest, MissingParameterIsNamedInTheRefusal) {
    // The code is made over an empty field, to match the hid that isn't there. The message must
    // name the parameter, so a plain signature refusal would not pass.
    Answer answer = client.get("/v20/getHotelPic.php", {{"os", "ios"}, {"code", client.code({""})}});
    EXPECT_TRUE(answer.refused());
    EXPECT_NE(answer.msg().find("hid"), std::string::npos) << answer.msg();
    // Present but empty counts as missing.
    EXPECT_TRUE(client.get("/v20/getHotelPic.php", {{"hid", ""}, {"code", client.code({""})}}).refused());
}

TEST_F(RequestCheckTest, WrongMethodAndUnknownPath) {
    Answer wrongMethod = client.get("/v20/userLogin.php", {{"mobile", "10012345601"}});
    // A known path called with the wrong method gets a status of its own and still a refusal in
    // the body, while an unknown path gets 404.
    EXPECT_EQ(wrongMethod.status, 405);
    EXPECT_TRUE(wrongMethod.refused());
    EXPECT_EQ(client.get("/v20/noSuchCall.php", {}).status, 404);
    // Both are logged all the same.
    EXPECT_EQ(server.requestCount("/v20/noSuchCall.php"), 1u);
    EXPECT_EQ(server.requests("/v20/noSuchCall.php")[0].status, 404);
}

TEST_F(RequestCheckTest, MemberCallsNeedTheCurrentLoginKey) {
    auto [userid, key] = logIn(client, "10012345601", "lirvo1234");
    ASSERT_FALSE(key.empty());
    // The code covers the userid and not the login key, so it stays right after the second login.
    // The same parameters can then be sent again, and only the replaced key can cause the refusal.
    Params params{{"userid", userid}, {"key", key}, {"os", "ios"}, {"code", client.code({userid})}};
    EXPECT_TRUE(client.get("/v20/userGetCommonGuest.php", params).ok());
    // A second login replaces the key; the first one stops working.
    auto [again, newKey] = logIn(client, "10012345601", "lirvo1234");
    EXPECT_NE(newKey, key);
    Answer stale = client.get("/v20/userGetCommonGuest.php", params);
    EXPECT_TRUE(stale.refused());
    EXPECT_EQ(stale.msg(), "登录已失效，请重新登录");
}

// A search whose dates are no days of the calendar, or whose page comes
// before the first, gets the service's failure reply, not a list.
TEST_F(RequestCheckTest, ASearchWithAnImpossibleDateOrPageIsRefused) {
    struct Row {
        Params params;
        const char* msg; // empty: the list comes
    };
    const Params city = {{"cityid", "0101"}, {"os", "ios"}, {"agent_id", "182"}};
    // Adds a row's parameters to a copy of the city's, so rows don't affect each other. No code is
    // among them, and the first row shows that the search is answered without one.
    auto with = [&](Params extra) {
        Params all = city;
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    };
    // Each refused row has one thing wrong. February 2013 has 28 days, so "2013-02-30" is no day,
    // and two equal dates leave no night between them. A bad arrival date is refused even when no
    // departure date is given.
    const Row rows[] = {
        {with({{"page", "1"}, {"tm1", "2013-05-01"}, {"tm2", "2013-05-02"}}), ""},
        {with({{"tm1", "2013-99-99"}}), "入住日期或离店日期有误"},
        {with({{"tm1", "2013-05-01"}, {"tm2", "2013-02-30"}}), "入住日期或离店日期有误"},
        {with({{"tm1", "tomorrow"}}), "入住日期或离店日期有误"},
        // Dates in the wrong order, or none between them, as the plans' call refuses them.
        {with({{"tm1", "2013-05-03"}, {"tm2", "2013-05-01"}}), "入住日期或离店日期有误"},
        {with({{"tm1", "2013-05-03"}, {"tm2", "2013-05-03"}}), "入住日期或离店日期有误"},
        {with({{"page", "-5"}}), "页码有误"},
        {with({{"page", "0"}}), "页码有误"},
        {with({{"page", "two"}}), "页码有误"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(ServiceClient::encode(row.params));
        const Answer answer = client.get("/v20/search.php", row.params);
        EXPECT_EQ(answer.status, 200);
        // msg must point to a text, never be null, because its first character is read to tell the
        // two kinds of row apart.
        if (*row.msg == '\0') {
            EXPECT_TRUE(answer.ok()) << answer.body;
        } else {
            EXPECT_TRUE(answer.refused()) << answer.body;
            EXPECT_EQ(answer.msg(), row.msg);
        }
    }
}

// A body over the size limit is answered 413 and never served as a call
// with its fields missing; one within it is served.
TEST(RequestCheckBody, ABodyOverTheLimitGets413) {
    BookingServer::Options options;
    options.maxRequestBodyBytes = 4096;
    BookingServer server(options);
    ASSERT_TRUE(server.start());
    ServiceClient client(server);
    const Params login = {{"mobile", "10012345601"},
                          {"password", "lirvo1234"},
                          {"code", client.code({"10012345601", "lirvo1234"})},
                          {"os", "ios"}};
    // Keeps the valid login and its right code, and only adds 8000 bytes against the limit of
    // 4096. Size is thus the one reason left for a refusal.
    Params padded = login;
    padded.emplace_back("note", std::string(8000, 'x'));
    EXPECT_TRUE(client.post("/v20/userLogin.php", login).ok());
    const Answer large = client.post("/v20/userLogin.php", padded);
    EXPECT_EQ(large.status, 413) << large.body;
    const Answer upload = client.postMultipart("/v20/uploadImage.php", {{"userid", "5001"}},
                                               {{"photo", "a.png", "image/png", std::string(8000, 'p')}});
    EXPECT_EQ(upload.status, 413) << upload.body;
    // A body refused for its size doesn't enter the request list, unlike a call to an unknown
    // path, which does.
    EXPECT_EQ(server.requests().size(), 1u) << "only the call within the limit was served";
}

// A chunked body states no length: the limit holds for it all the same, the
// server stopping at the limit rather than holding the whole body.
TEST(RequestCheckBody, AChunkedBodyOverTheLimitGets413) {
    BookingServer::Options options;
    options.maxRequestBodyBytes = 4096;
    BookingServer server(options);
    ASSERT_TRUE(server.start());
    // Sends the body in chunks of 1 KiB over a socket of its own; the reply's status line.
    auto postChunked = [&](std::size_t bodyBytes) {
        // Writing to the socket directly lets the test set the framing itself: the request has no
        // Content-Length, so the server learns the size only as chunks arrive.
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(server.port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // "Connection: close" asks the server to close after its reply. The read loop below relies
        // on that, since it runs until the connection ends.
        std::string message = "POST /v20/userLogin.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                              "Content-Type: application/x-www-form-urlencoded\r\n"
                              "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
        std::string body = "os=ios&note=" + std::string(bodyBytes, 'x');
        // Cuts the body back so that bodyBytes counts the 12 characters of "os=ios&note=" too:
        // 2000 means these and 1988 times "x". Without it the case one byte over the limit would
        // be 13 over.
        body.resize(bodyBytes);
        for (std::size_t at = 0; at < body.size(); at += 1024) {
            const std::string chunk = body.substr(at, 1024);
            char size[16];
            // Chunk sizes are written in hexadecimal: a body of 2000 bytes goes out as "400"
            // (1024) and "3d0" (976). The size line counts the data only, not the line break after
            // it.
            std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
            message += size + chunk + "\r\n";
        }
        // A chunk of size zero ends the body; without it the server would go on waiting for more.
        message += "0\r\n\r\n";
        for (std::size_t sent = 0; sent < message.size();) {
            // send may take only part of the message, hence the loop. The server may answer 413
            // and close before everything is sent; MSG_NOSIGNAL turns that into an error return,
            // where a SIGPIPE would end the test program. The reply is read in either case.
            const ssize_t n = send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
        std::string reply;
        char buffer[4096];
        for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
            reply.append(buffer, static_cast<std::size_t>(n));
        close(fd);
        // If no line break came, find gives npos and the whole reply is returned, so a failed
        // exchange shows up in the comparison as an empty or partial text.
        return reply.substr(0, reply.find("\r\n"));
    };
    // This body has no mobile, password or code. The 200 says only that it passed the size check
    // and reached the call, as refusals come with 200 as well.
    EXPECT_EQ(postChunked(2000), "HTTP/1.1 200 OK") << "a chunked body within the limit is served";
    EXPECT_EQ(postChunked(16 * 1024), "HTTP/1.1 413 Payload Too Large");
    EXPECT_EQ(postChunked(4097), "HTTP/1.1 413 Payload Too Large") << "one byte over";
    EXPECT_EQ(server.requests().size(), 1u) << "only the call within the limit was served";
}

TEST(RequestCheckData, BadDataFolderIsAClearErrorNotACrash) {
    support::TempDir empty;
    BookingServer::Options options;
    options.dataDirectory = empty.path();
    BookingServer server(options);
    std::string error;
    EXPECT_FALSE(server.start(&error));
    EXPECT_NE(error.find("cities.json"), std::string::npos) << error;

    // A damaged file is named too.
    support::runCommand("cp " + BookingServer::defaultDataDirectory() + "/*.json " + empty.path());
    // Valid JSON up to the point where it stops, so the file exists and can be read but not
    // parsed.
    support::runCommand("printf '{\"broken\":' > " + empty.file("hotels.json"));
    BookingServer damaged([&] {
        BookingServer::Options o;
        o.dataDirectory = empty.path();
        return o;
    }());
    EXPECT_FALSE(damaged.start(&error));
    EXPECT_NE(error.find("hotels.json"), std::string::npos) << error;
}

// The hotels file is checked beside the others: with several files broken, the start
// still names the first of them in the order the files are read.
TEST(RequestCheckData, OfSeveralBrokenFilesTheFirstReadIsNamed) {
    struct Case {
        std::vector<const char*> broken;
        const char* named;
    };
    // The names in a row needn't follow the reading order: the third lists users.json first, yet
    // hotels.json must be named. Together the rows fix areas before hotels, hotels before comments
    // and users, cities before trains, and around before extras.
    const Case cases[] = {
        {{"areas.json", "hotels.json"}, "areas.json"},
        {{"hotels.json", "comments.json", "users.json"}, "hotels.json"},
        {{"users.json", "hotels.json"}, "hotels.json"},
        {{"cities.json", "trains.json"}, "cities.json"},
        {{"around.json", "extras.json"}, "around.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        support::TempDir folder;
        support::runCommand("cp " + BookingServer::defaultDataDirectory() + "/*.json " + folder.path());
        for (const char* file : c.broken)
            std::ofstream(folder.file(file)) << "{\"broken\":";
        BookingServer::Options options;
        options.dataDirectory = folder.path();
        BookingServer server(options);
        std::string error;
        EXPECT_FALSE(server.start(&error));
        // The slash in front ties the match to a whole file name at the end of a path.
        EXPECT_NE(error.find(std::string("/") + c.named), std::string::npos) << error;
    }
}

// The large files and the areas are made into JSON only when a call first reads them, but
// what is wrong with them is still refused when the service starts.
TEST(RequestCheckData, LargeFilesAreCheckedAtStart) {
    struct Case {
        const char* file;
        std::string text;
        const char* error; // empty: the service starts
    };
    const Case cases[] = {
        {"hotels.json", R"([{"id":"h1","rooms":[{"rid":"r1"}]}])", ""},
        {"hotels.json", R"([{"rooms":[{"id":"r1"}],"id":"h1"}])", ""},
        {"hotels.json", R"([{"id":"h1"},{"name":"no id"}])", "has a hotel without an id"},
        {"hotels.json", R"([{"id":7}])", "has a hotel without an id"},
        {"hotels.json", R"([{"rooms":[{"id":"r1"}]}])", "has a hotel without an id"},
        {"hotels.json", R"([{"id":"h1"},"h2"])", "has a hotel without an id"},
        {"hotels.json", R"({"id":"h1"})", "is not a JSON array"},
        {"hotels.json", R"([{"id":"h1"}] [])", "is not a JSON array"},
        {"comments.json", R"([])", "is not a JSON object"},
        {"around.json", R"({"1":[)", "is not a JSON object"},
        {"areas.json", R"([{"1":{}}])", "is not a JSON object"},
        {"areas.json", R"({"1":{"shangyequ":[{"id":"a1"}]})", "is not a JSON object"},
        // What the start's quick look leaves to the parser is still taken...
        {"hotels.json", R"([{"id":"\u0068\u0031","name":"\ud83d\ude00"}])", ""},
        {"hotels.json", R"([{"\u0069d":"h1"}])", ""},
        {"hotels.json", R"([{"id":"h1","score":4.5e1,"rank":1E+2}])", ""},
        {"hotels.json", " [ { \"id\" : \"h\\\"1\\\\/\\n\" , \"a\" : [ -0 , 0.25 , -12 , true , null ] } ] \n",
         ""},
        {"hotels.json", "[{\"id\":\"h1\",\"name\":\"\xE6\x9B\xA6\xF0\x9F\x98\x80\xEF\xBF\xBF\"}]", ""},
        {"hotels.json", "[{\"id\":\"h1\",\"deep\":" + std::string(300, '[') + std::string(300, ']') + "}]",
         ""},
        {"hotels.json", "[{\"id\":\"h1\",\"long\":0." + std::string(400, '5') + "}]", ""},
        {"around.json", R"({})", ""},
        {"areas.json", R"({"1":{"shangyequ":[{"id":"a1","lat":39.9}],"subway":[]}})", ""},
        // ...and what is wrong is refused whichever of the two looks at it.
        {"hotels.json", R"([{"i\/d":"h1"}])", "has a hotel without an id"},
        {"hotels.json", R"([{}])", "has a hotel without an id"},
        {"hotels.json", "[{\"id\":\"\xC0\x80\"}]", "is not a JSON array"},
        {"hotels.json", "[{\"id\":\"\xED\xA0\x80\"}]", "is not a JSON array"},
        {"hotels.json", "[{\"id\":\"\xF4\x90\x80\x80\"}]", "is not a JSON array"},
        {"hotels.json", "[{\"id\":\"\xE6\x9B\"}]", "is not a JSON array"},
        {"hotels.json", "[{\"id\":\"\x80\"}]", "is not a JSON array"},
        {"hotels.json", "[{\"id\":\"a\tb\"}]", "is not a JSON array"},
        {"hotels.json", R"([{"id":"\x"}])", "is not a JSON array"},
        {"hotels.json", R"([{"id":"\u12"}])", "is not a JSON array"},
        {"hotels.json", R"([{"id":"h1","n":01}])", "is not a JSON array"},
        {"hotels.json", R"([{"id":"h1","n":1.}])", "is not a JSON array"},
        {"hotels.json", R"([{"id":"h1","n":-}])", "is not a JSON array"},
        {"hotels.json", R"([{"id":"h1","n":.5}])", "is not a JSON array"},
        {"hotels.json", R"([{"id":"h1","n":+1}])", "is not a JSON array"},
        {"hotels.json", R"([{"id":"h1","n":1e}])", "is not a JSON array"},
        {"hotels.json", R"([{"id":"h1","n":1e999}])", "is not a JSON array"},
        {"hotels.json", "[{\"id\":\"h1\",\"n\":1" + std::string(400, '0') + "}]", "is not a JSON array"},
        {"hotels.json", R"([{"id":"h1","ok":tru}])", "is not a JSON array"},
        {"hotels.json", R"([{"id":"h1"},])", "is not a JSON array"},
        {"hotels.json", R"([{"id":"h1",}])", "is not a JSON array"},
        {"hotels.json", R"([{"id":"h1"}]x)", "is not a JSON array"},
        {"hotels.json", R"([{"id":"h1})", "is not a JSON array"},
        {"hotels.json", "[{\"id\":\"h1\",\"deep\":" + std::string(300, '[') + std::string(299, ']') + "}]",
         "is not a JSON array"},
        {"around.json", R"({"1":[1 2]})", "is not a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.text);
        support::TempDir folder;
        support::runCommand("cp " + BookingServer::defaultDataDirectory() + "/*.json " + folder.path());
        // The other files stay as copied, so the outcome depends on this one. The unnamed stream
        // is destroyed at the end of the statement, which flushes and closes the file before the
        // server reads it.
        std::ofstream(folder.file(c.file)) << c.text;
        BookingServer::Options options;
        options.dataDirectory = folder.path();
        BookingServer server(options);
        std::string error;
        const bool started = server.start(&error);
        if (*c.error == '\0') {
            EXPECT_TRUE(started) << error;
            continue;
        }
        EXPECT_FALSE(started);
        // The file name and the complaint are looked for separately, so the wording between them
        // may change without breaking the test.
        EXPECT_NE(error.find(c.file), std::string::npos) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

} // namespace
} // namespace booking::test
