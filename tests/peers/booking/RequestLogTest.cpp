// The request log keeps what the client sent, in order, with secrets masked.

#include "ServiceClient.h"

#include <gtest/gtest.h>

namespace booking::test {
namespace {

// GoogleTest builds a new fixture for each TEST_F, so a test begins with its own server and an
// empty log, and can expect sequence numbers to count from 1.
class RequestLogTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no request is sent to a server
    // that did not start.
    void SetUp() override { ASSERT_TRUE(server.start()); }

    BookingServer server;
    // Must stay below the server: members are built in declaration order and destroyed in reverse,
    // so the client is made from a finished server and goes first.
    ServiceClient client{server};
};

std::vector<std::string> names(const FormFields& fields) {
    return fields.names();
}

TEST_F(RequestLogTest, GetParametersInOrderWithTheQueryAsSent) {
    // As the service base builds it: a nil value leaves its separator behind,
    // and the keyword arrives percent-encoded by the caller.
    client.getRaw(
        "/v20/search.php?cityid=0101&&page=2&tm1=2013-05-01&key=%E6%9C%9B%E8%88%92&os=ios&agent_id=182");
    auto logged = server.requests("/v20/search.php");
    // Has to be fatal, since the next line takes a reference to element 0.
    ASSERT_EQ(logged.size(), 1u);
    const LoggedRequest& entry = logged[0];
    EXPECT_EQ(entry.method, "GET");
    EXPECT_EQ(entry.sequence, 1u);
    EXPECT_EQ(entry.status, 200);
    EXPECT_EQ(entry.rawQuery,
              "cityid=0101&&page=2&tm1=2013-05-01&key=%E6%9C%9B%E8%88%92&os=ios&agent_id=182");
    // The empty piece between the two ampersands gives no field: six names are parsed, while the
    // raw query above keeps the double ampersand.
    EXPECT_EQ(names(entry.query),
              (std::vector<std::string>{"cityid", "page", "tm1", "key", "os", "agent_id"}));
    // Parsed values are percent-decoded as UTF-8, unlike the raw query, where the same word stays
    // encoded.
    EXPECT_EQ(entry.param("key"), "望舒");
    EXPECT_EQ(entry.paramNames(), names(entry.query));
    EXPECT_FALSE(entry.header("Host").empty());
    EXPECT_TRUE(entry.header("REMOTE_ADDR").empty()) << "only headers the client sent";
}

TEST_F(RequestLogTest, PostFieldsInOrderAndTheRawBody) {
    // In the content, %25 stands for a percent sign, so one decoding turns a%2520b into a%20b; a
    // second would wrongly give a space.
    client.postRaw("/v20/feedBack.php", "content=a%2520b&agent_id=182&code=x&os=ios&soft_version=v2.1.1",
                   "application/x-www-form-urlencoded");
    // With an empty log, at(0) throws and the test fails instead of reading out of range.
    auto entry = server.requests("/v20/feedBack.php").at(0);
    EXPECT_EQ(entry.method, "POST");
    EXPECT_EQ(entry.contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(names(entry.form),
              (std::vector<std::string>{"content", "agent_id", "code", "os", "soft_version"}));
    // One level of form decoding: the feedback text keeps its own encoding.
    EXPECT_EQ(entry.form.value("content"), "a%20b");
    EXPECT_EQ(entry.rawBody, "content=a%2520b&agent_id=182&code=x&os=ios&soft_version=v2.1.1");
    EXPECT_TRUE(entry.query.empty());
}

TEST_F(RequestLogTest, MultipartFieldsAndFilesInOrder) {
    client.postMultipart(
        "/v20/postUserImage.php?x=0&y=0&devicename=iPhone5",
        {{"userid", "5001"}, {"sid", "3"}, {"orderid", "13030100001"}, {"key", "k"}},
        {{"photos", "5001__3__13030100001__0.000000", "image/png", "\x89PNG\r\n\x1a\nrest"}});
    // The lookup uses the bare path, although the request was sent with a query string.
    auto entry = server.requests("/v20/postUserImage.php").at(0);
    EXPECT_EQ(names(entry.query), (std::vector<std::string>{"x", "y", "devicename"}));
    EXPECT_EQ(names(entry.form), (std::vector<std::string>{"userid", "sid", "orderid", "key"}));
    ASSERT_EQ(entry.files.size(), 1u);
    EXPECT_EQ(entry.files[0].field, "photos");
    EXPECT_EQ(entry.files[0].fileName, "5001__3__13030100001__0.000000");
    EXPECT_EQ(entry.files[0].contentType, "image/png");
    // Eight signature bytes (0x89, PNG, CR, LF, 0x1a, LF) plus the four of "rest" make 12.
    EXPECT_EQ(entry.files[0].size, 12u);
    // A multipart body is not kept raw; its content shows up only as form fields and file entries.
    EXPECT_TRUE(entry.rawBody.empty());
}

TEST_F(RequestLogTest, RequestsAreLoggedInArrivalOrderAcrossPaths) {
    client.get("/v20/AppList.php", {{"os", "ios"}});
    client.get("/v20/search.php", {{"cityid", "0101"}});
    client.get("/v20/AppList.php", {{"os", "ios"}});
    auto all = server.requests();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].path, "/v20/AppList.php");
    EXPECT_EQ(all[1].path, "/v20/search.php");
    // The sequence runs over the whole log, not per path: this is the second AppList.php request
    // but the third overall.
    EXPECT_EQ(all[2].sequence, 3u);
    EXPECT_EQ(server.requestCount("/v20/AppList.php"), 2u);
    server.clearRequests();
    EXPECT_TRUE(server.requests().empty());
}

// A booking with a new card: every card and identity field is masked wherever
// the log keeps it; the card number keeps its last four digits.
TEST_F(RequestLogTest, CardDataPasswordsAndKeysAreMasked) {
    // Sixteen digits, so the masked form is twelve stars followed by 1235.
    const std::string card = "0500000000001235";
    Params booking{{"hid", "1001"},
                   {"rid", "100101"},
                   {"pid", "1001011"},
                   {"tm1", "2030-05-01"},
                   {"tm2", "2030-05-02"},
                   {"roomNum", "1"},
                   {"guestname", "李明"},
                   {"mobile", "10098765400"},
                   {"uid", "5001"},
                   {"ishold", "0"},
                   {"pucardno", card},
                   {"puyear", "2031"},
                   {"pumonth", "05"},
                   {"puname", "李明"},
                   {"puidtype", "0"},
                   {"puidno", "990000000000000012"},
                   {"pucode", "737"},
                   {"bank", "CMB"},
                   {"has_card", "0"},
                   {"os", "ios"},
                   {"code", client.code({"1001"})}};
    ASSERT_TRUE(client.post("/v20/postBook.php", booking).ok());
    client.post("/v20/userLogin.php", {{"mobile", "10012345601"}, {"password", "lirvo1234"}});
    client.get("/v20/userGetCommonGuest.php?userid=5001&key=0123456789abcdef&os=ios", {});
    // Same field name as in the request before, but here it carries a search word, which must
    // survive.
    client.get("/v20/getAround.php", {{"lat", "31.2"}, {"lng", "121.4"}, {"key", "餐饮"}});

    // Raw and decoded forms are gathered into one text, so a secret masked in one place but left
    // in another is still found.
    std::string everything;
    for (const auto& entry : server.requests()) {
        everything += entry.rawQuery + "\n" + entry.rawBody + "\n";
        for (const auto& f : entry.query.items())
            everything += f.name + "=" + f.value + "\n";
        for (const auto& f : entry.form.items())
            everything += f.name + "=" + f.value + "\n";
    }
    // The code is searched with its name, as three digits alone could turn up by chance. The last
    // entry is the card's final ten digits, which catches a mask that leaves more than four
    // showing.
    for (const char* secret : {"0500000000001235", "990000000000000012", "pucode=737", "lirvo1234",
                               "0123456789abcdef", "0000001235"})
        EXPECT_EQ(everything.find(secret), std::string::npos) << secret;

    auto book = server.requests("/v20/postBook.php").at(0);
    EXPECT_EQ(book.form.value("pucardno"), "************1235");
    // The identity number and the card code both become three stars, so unlike the card number
    // their length is not revealed.
    EXPECT_EQ(book.form.value("puidno"), "***");
    EXPECT_EQ(book.form.value("pucode"), "***");
    EXPECT_EQ(book.form.value("guestname"), "李明") << "only secrets are masked";
    // The stars stand unencoded in the raw body, and the ampersand after them shows that the next
    // field still follows.
    EXPECT_NE(book.rawBody.find("pucardno=************1235&"), std::string::npos) << book.rawBody;
    // Names and order stay, so a test can still check how the request was built.
    EXPECT_EQ(book.paramNames().size(), booking.size());
    EXPECT_EQ(server.requests("/v20/userLogin.php").at(0).form.value("password"), "***");
    auto guests = server.requests("/v20/userGetCommonGuest.php").at(0);
    // Only the value is replaced in the raw query; the neighbouring fields keep their text and
    // place.
    EXPECT_EQ(guests.rawQuery, "userid=5001&key=***&os=ios");
    // A search word is not a secret, even under the name "key".
    EXPECT_EQ(server.requests("/v20/getAround.php").at(0).param("key"), "餐饮");
}

// Masking depends on path and name together. In the first case the password holds %26, an encoded
// ampersand, so the text has to be split into fields before any decoding, or the tail of the
// password would pass for another field.
TEST(SecretMaskTest, MasksByNameAndKeepsOtherBytes) {
    // The login's code is worked out from the password; other calls' codes are not secrets.
    EXPECT_EQ(SecretMask::maskEncoded("/v20/userLogin.php", "mobile=1&password=p%26w&code=c"),
              "mobile=1&password=***&code=***");
    // Both names are masked on this path, while the getCitylists.php case below leaves the same
    // two readable.
    EXPECT_EQ(SecretMask::maskEncoded("/v20/userResetPassword.php", "mobile=1&code=c&verifyCode=123456"),
              "mobile=1&code=***&verifyCode=***");
    EXPECT_EQ(SecretMask::maskEncoded("/v20/sendResetPasswordCode.php", "mobile=1&code=c"),
              "mobile=1&code=c");
    EXPECT_EQ(SecretMask::maskEncoded("/v20/getCitylists.php", "os=ios&code=c&verifyCode=1"),
              "os=ios&code=c&verifyCode=1");
    // Text without secrets comes back byte for byte: the percent-encoding, the empty piece and a
    // name without an equals sign all stay.
    EXPECT_EQ(SecretMask::maskEncoded("/v20/search.php", "key=%E6%9C%9B&&x"), "key=%E6%9C%9B&&x");
    // Keeping the last four digits would show a four-digit value whole, so it is starred
    // completely; with five digits, only the first is hidden.
    EXPECT_EQ(SecretMask::mask("pucardno", "1234"), "****");
    EXPECT_EQ(SecretMask::mask("pucardno", "12345"), "*2345");
}

} // namespace
} // namespace booking::test
