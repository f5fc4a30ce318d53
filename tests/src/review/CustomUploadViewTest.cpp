/*
 * Sends single photos through one upload tile and checks both ends: the multipart request the
 * server received, read back by Python rather than by the app's code, and the status, reason and
 * callback the tile left behind. send() builds the record, wires the two targets and starts the
 * upload; waitFor() must follow before a result is read, since the reply comes later. Replies and
 * server state are scripted before send().
 */
#include "src/review/PhotoUploadTestSupport.h"

namespace lirvo::testing {
namespace {

// Sends one photo through a tile alone; what reached the tile's two targets.
struct Sent {
    std::shared_ptr<CustomUploadView> tile;
    std::shared_ptr<PhotoRecord> record;
    // In the order they came, so a comparison with one entry also proves that the other target
    // stayed silent.
    std::vector<std::string> calls;
};

class CustomUploadViewTest : public PhotoUploadTest {
protected:
    std::shared_ptr<Sent> send(ui::ImagePtr image, core::Value meta, const std::string& sid = "221",
                               const std::string& orderid = "13030100002") {
        auto sent = std::make_shared<Sent>();
        sent->record = PhotoRecord::initDic(image, meta);
        sent->tile = CustomUploadView::initWithFrame(
            {0, 0, 85, 85}, sent->record, {}, "photoAction:", [](ui::Control&, const ui::Event*) {}, 0);
        // Weak, because Sent owns the tile that holds these callbacks and a strong capture would
        // keep both alive for good. The caller therefore has to keep the returned pointer until a
        // target has been called.
        std::weak_ptr<Sent> weak = sent;
        sent->tile->setId3(sent);
        sent->tile->setSel3([weak] { weak.lock()->calls.push_back("answered"); });
        sent->tile->setId4(sent);
        sent->tile->setSel4([weak] { weak.lock()->calls.push_back("failed"); });
        UploadRequestRecord request{userid(),
                                    sid,
                                    orderid,
                                    image,
                                    sent->record->Latitude,
                                    sent->record->Longitude,
                                    sent->record->DateTime,
                                    sent->record->Model};
        // The request has to be in the tile before reloadStart(), which sends it.
        sent->tile->setRequestDic(request);
        sent->tile->reloadStart();
        return sent;
    }
    bool waitFor(const Sent& sent) {
        return support::spinMainUntil([&] { return !sent.calls.empty(); }, 10) && settleApp();
    }
};

TEST_F(CustomUploadViewTest, PicturesAreSentAtTheirSendingSizeAsPython) {
    signIn();
    // The proportions stay and nothing is enlarged: 3000x2000 is divided by 4, 600x1600 goes down
    // to a height of 1000, and 700x500 and 800x800 go out as they are.
    const std::vector<std::pair<std::pair<int, int>, std::string>> cases = {
        {{3000, 2000}, "750x500"}, {{600, 1600}, "375x1000"},   {{800, 800}, "800x800"},
        {{700, 500}, "700x500"},   {{1200, 1200}, "1000x1000"},
    };
    std::uint8_t shade = 10;
    for (const auto& [size, expected] : cases) {
        SCOPED_TRACE(expected);
        server.clearRequests();
        auto sent = send(picture(size.first, size.second, shade++), {});
        ASSERT_TRUE(waitFor(*sent));
        ASSERT_EQ(server.requestCount(kUploadPath), 1u);
        const std::string parts = pythonParts(server.requests(kUploadPath)[0]);
        EXPECT_NE(parts.find("|image/png|" + expected), std::string::npos) << parts;
        EXPECT_EQ(sent->record->status, 2);
    }
}

TEST_F(CustomUploadViewTest, TheUploadCarriesItsQueryPartsAndFieldsAsPythonReadsThem) {
    signIn();
    auto sent = send(picture(800, 800, 7), metadata("31.23", "121.47", "2013:05:01 10:00:00", "X 100"));
    ASSERT_TRUE(waitFor(*sent));
    const auto request = server.requests(kUploadPath).at(0);
    // x is the longitude and y the latitude, the reverse of the order metadata() takes them in,
    // and the space in "X 100" is taken out.
    EXPECT_EQ(request.rawQuery, "x=121.47&y=31.23&devicename=X100");
    // The photo's time is read as Shanghai time, eight hours ahead of UTC: 10:00 there is 02:00
    // UTC, so %f gives 1367373600.000000, which ends the file name.
    const std::string seconds =
        python("import datetime, zoneinfo\n"
               "d = datetime.datetime(2013, 5, 1, 10, 0, 0, tzinfo=zoneinfo.ZoneInfo(\"Asia/Shanghai\"))\n"
               "print(\"%f\" % d.timestamp())");
    const std::string code =
        python("import hashlib; print(hashlib.md5(b\"" + userid() + "portalkey&*!#@%vbnmq\").hexdigest())");
    // The fields in the order added, then the file part.
    EXPECT_EQ(pythonParts(request), "userid|" + userid() +
                                        "\nsid|221\norderid|13030100002\nkey|***\nos|ios\ncode|" + code +
                                        "\ncomefrom|iphone\nphotos|" + userid() + "__221__13030100002__" +
                                        seconds + "|image/png|800x800");
    EXPECT_EQ(request.files.at(0).contentType, "image/png");
    // The log keeps the body as sent but for the login key and the file's bytes,
    // which only the test store holds.
    const std::string key = MyLirvoObject::sharedMyLirvoObject()->key();
    // An empty key would be found at position 0 of any body, so the next check needs a real one.
    ASSERT_FALSE(key.empty());
    EXPECT_EQ(request.multipartBody.find(key), std::string::npos);
    EXPECT_EQ(request.multipartBody.find("\x89PNG"), std::string::npos);
    const auto bytes = server.uploadedFileBytes(request.sequence);
    ASSERT_EQ(bytes.size(), 1u);
    EXPECT_EQ(bytes[0].size(), request.files.at(0).size);
    EXPECT_EQ(bytes[0].rfind("\x89PNG", 0), 0u);
}

TEST_F(CustomUploadViewTest, MetadataCannotAddParametersAndNoGpsOrTimeGivesZeros) {
    signIn();
    auto plain = send(picture(800, 800, 8), {});
    ASSERT_TRUE(waitFor(*plain));
    auto tricky = send(picture(800, 800, 9), metadata("1&key=x", "2", "", "A&B=C D"));
    ASSERT_TRUE(waitFor(*tricky));
    const auto requests = server.requests(kUploadPath);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].rawQuery, "x=0&y=0&devicename=");
    EXPECT_EQ(requests[0].files.at(0).fileName, userid() + "__221__13030100002__0.000000");
    // The & and = arrive inside the value: the latitude was escaped, and no fourth parameter named
    // key came of it.
    EXPECT_EQ(requests[1].query.value("y"), "1&key=x");
    EXPECT_EQ(requests[1].query.value("devicename"), "A&B=CD");
    EXPECT_EQ(requests[1].query.names(), (std::vector<std::string>{"x", "y", "devicename"}));
}

TEST_F(CustomUploadViewTest, AFileNameWithALineBreakFailsTheUploadInsteadOfSendingIt) {
    signIn();
    // The order id becomes part of the file name, and a line break there would end the part's
    // header line and start another.
    auto sent = send(picture(800, 800, 11), {}, "221", "1303\r\nX: y");
    ASSERT_TRUE(waitFor(*sent));
    EXPECT_EQ(sent->record->status, 3);
    EXPECT_EQ(sent->calls, (std::vector<std::string>{"failed"}));
    EXPECT_EQ(server.requestCount(kUploadPath), 0u);
}

TEST_F(CustomUploadViewTest, RepliesGiveTheirStatuses) {
    signIn();
    struct Case {
        std::string body;
        int status;
        std::string call;
        std::string errString;
    };
    // With isok 0 the message text picks the status from 4 to 9, and an unlisted one falls to 3;
    // isok 2 also gives 3 but leaves no reason. These count as answered, while an unreadable or
    // lost reply calls the other target.
    std::vector<Case> cases = {
        {R"({"isok":1,"msg":"上传成功"})", 2, "answered", ""},
        {R"({"isok":0,"msg":"图片大小超过服务器限制!"})", 4, "answered", "图片大小超过服务器限制!"},
        {R"({"isok":0,"msg":"图片太大!"})", 5, "answered", "图片太大!"},
        {R"({"isok":0,"msg":"对不起，这里您只能上传图片文件！"})", 6, "answered",
         "对不起，这里您只能上传图片文件！"},
        {R"({"isok":0,"msg":"压缩原图片失败!"})", 7, "answered", "压缩原图片失败!"},
        {R"({"isok":0,"msg":"该图片已经存在!"})", 8, "answered", "该图片已经存在!"},
        {R"({"isok":0,"msg":"发送到图片服务器过程中出现问题，请联系客服人员!"})", 9, "answered",
         "发送到图片服务器过程中出现问题，请联系客服人员!"},
        {R"({"isok":0,"msg":"别的"})", 3, "answered", "别的"},
        {R"({"isok":2,"msg":"?"})", 3, "answered", ""},
        // The service had the whole photo and said nothing readable: it may be stored.
        {"<html>busy</html>", PhotoRecord::kMayBeStored, "failed", CustomUploadView::kOutcomes.unknown.text},
        {"", PhotoRecord::kMayBeStored, "failed", CustomUploadView::kOutcomes.unknown.text}, // dropped
    };
    std::uint8_t shade = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // An empty body in the table means a dropped connection rather than an empty reply.
        if (c.body.empty())
            server.dropConnection(kUploadPath);
        else
            server.replaceReply(kUploadPath, c.body, 1);
        auto sent = send(picture(800, 800, shade++), {});
        ASSERT_TRUE(waitFor(*sent));
        server.clearScript(kUploadPath);
        EXPECT_EQ(sent->record->status, c.status);
        EXPECT_EQ(sent->record->ErrString, c.errString);
        EXPECT_EQ(sent->calls, (std::vector<std::string>{c.call}));
        // The overlay stays on the photo unless it was accepted, also when the photo may have been
        // stored.
        EXPECT_EQ(sent->tile->errorOverlay().isHidden(), c.status == 2);
    }
}

TEST_F(CustomUploadViewTest, TheStayTakesNineAtMost) {
    signIn();
    server.withState([](booking::ServiceState& state) {
        auto* order = state.order("13030100002");
        // The limit sits in the service, so its state is filled with nine before the tenth is
        // sent; the tile passes on the refusal with the general status 3.
        order->photos.resize(9);
        for (std::size_t i = 0; i < 9; ++i)
            order->photos[i].id = "p" + std::to_string(i);
    });
    auto sent = send(picture(800, 800, 99), {});
    ASSERT_TRUE(waitFor(*sent));
    EXPECT_EQ(sent->record->status, 3);
    EXPECT_EQ(sent->record->ErrString, "该订单最多上传9张照片");
}

} // namespace
} // namespace lirvo::testing
