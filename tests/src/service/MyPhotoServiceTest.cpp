/*
 * Runs the photo list service and the picture upload service against a test server, checking the
 * requests they send and what the replies leave behind. The fixture signs a member in first,
 * because the photo calls carry the login key the server gave out, then clears the event log and
 * the recorded requests. Hotel calls and wall calls fill the same list and page count, so results
 * are read through the same accessors whichever call was made. The calls are asynchronous: a photo
 * test starts one through finish, which waits for the log to grow, and looks at the results
 * afterwards.
 */
#include "ServiceTestSupport.h"

#include "service/MyPhotoService.h"
#include "service/UploadImageService.h"

namespace lirvo::testing {
namespace {

using core::Value;

// Each path serves twice: to look up what the server recorded and to choose where a prepared reply
// is put.
const std::string kHotelListPath = "/v20/userUpedHotelList.php";
const std::string kWallPath = "/v20/getUpedImageByHotelid.php";
// The login key is fetched by this number but sent together with the user id below, so both have
// to belong to the same account.
const std::string kPhotoMobile = "10012345601";
const std::string kPhotoUserId = "5001";

class MyPhotoServiceTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // The member signs in the way the login screen does; the photo calls need the key.
        auto login = makeService();
        login->post(0, "/v20/userLogin.php",
                    {{"mobile", kPhotoMobile},
                     {"password", "lirvo1234"},
                     {"code", Constants::requestCode({kPhotoMobile, "lirvo1234"})},
                     {"os", "ios"}});
        // The key exists once the login has been answered. A fatal failure in SetUp makes gtest
        // skip the test body, so no test runs without a key.
        ASSERT_TRUE(waitForEvents(2));
        key = server.loginKeyFor(kPhotoMobile);
        ASSERT_FALSE(key.empty());
        // The login left its own events and request behind; tests that count requests or compare
        // log entries must not see them.
        log->clear();
        server.clearRequests();

        photos = std::make_shared<MyPhotoService>();
        auto delegate = std::make_shared<FullDelegate>(log, photos);
        // The fixture's list holds a reference to the delegate after the local pointer goes out of
        // scope at the end of SetUp.
        delegates.push_back(delegate);
        photos->setDelegate(delegate);
    }

    // The page size of 2 is part of the expected results: the member's three hotels make two
    // pages, the first with two entries and the second with one.
    Value page(int number, const std::string& hotelId = "") {
        Value dic = Value::dictionary(
            {{"userid", kPhotoUserId}, {"page", std::to_string(number)}, {"pagesize", "2"}, {"key", key}});
        // A hotel list request must have no hotelid at all, so an empty id adds no member. For the
        // wall it is added last here but sent second, since the service puts the fields in its own
        // order.
        if (!hotelId.empty())
            dic.set("hotelid", Value(hotelId));
        return dic;
    }

    // Runs one call and waits for it to finish.
    void finish(const std::function<void()>& call) {
        // Counting from the present size lets a test make several calls without clearing the log;
        // each call is expected to add two entries.
        const std::size_t before = log->size();
        call();
        // A timeout returns from this helper and not from the test, which then goes on with its
        // own checks.
        ASSERT_TRUE(waitFor([&] { return log->size() >= before + 2; }));
        // The delegate's entry has to name the same state the service still reports after the
        // call.
        EXPECT_EQ(log->back(), "finished 16 state " + std::to_string(photos->myPhotoServiceState()));
    }

    std::string key;
    std::shared_ptr<MyPhotoService> photos;
};

TEST_F(MyPhotoServiceTest, HotelListIsReadPageByPageIntoOneList) {
    const MyPhotoList list = photos->myPhotoHotelArray(); // the album keeps it
    finish([&] { photos->getMyPhotoHotelList(page(1)); });
    EXPECT_EQ(photos->myPhotoServiceState(), MyPhotoService::kHotelListState);
    const auto sent = server.requests(kHotelListPath);
    ASSERT_EQ(sent.size(), 1u);
    // The last two fields are not in the dictionary from page(): the service adds them. The code
    // is computed from the user id alone.
    EXPECT_EQ(sent[0].paramNames(),
              (std::vector<std::string>{"userid", "page", "pagesize", "key", "code", "os"}));
    EXPECT_EQ(sent[0].query.value("code"), Constants::requestCode({kPhotoUserId}));
    EXPECT_EQ(sent[0].query.value("os"), "ios");

    EXPECT_EQ(photos->totalPage().intValue(), 2);
    // This pointer was taken before the call, so finding the hotels through it shows that the
    // service fills the existing list and does not swap in another.
    ASSERT_EQ(list->size(), 2u);
    // An entry holds either a hotel or a stay. get_if gives null for the wrong kind where std::get
    // would throw. The pointer leads into the list itself, so it must not be used after the next
    // call refills it.
    const auto* held = std::get_if<std::shared_ptr<MyPhotoHotelItem>>(&(*list)[0]);
    ASSERT_NE(held, nullptr);
    const std::shared_ptr<MyPhotoHotelItem>& first = *held;
    // The most recent stay first: hotel 1034, five photos.
    EXPECT_EQ(first->hid, Value("1034"));
    EXPECT_EQ(first->nums, Value("5"));
    EXPECT_FALSE(first->hotelName.stringValue().empty());
    EXPECT_FALSE(first->picture.stringValue().empty());
    EXPECT_EQ(first->uptime, Value("2013-03-20 21:00:00"));

    // The next page replaces the last one in the same list.
    finish([&] { photos->getMyPhotoHotelList(page(2)); });
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(std::get<std::shared_ptr<MyPhotoHotelItem>>((*list)[0])->hid, Value("1001"));
}

TEST_F(MyPhotoServiceTest, WallGroupsThePhotosByStayWithTheirReviewStates) {
    finish([&] { photos->getMyPhotoWallList(page(1, "1034")); });
    EXPECT_EQ(photos->myPhotoServiceState(), MyPhotoService::kPhotoWallState);
    EXPECT_EQ(server.requests(kWallPath).at(0).paramNames(),
              (std::vector<std::string>{"userid", "hotelid", "page", "pagesize", "key", "code", "os"}));

    const MyPhotoList& list = photos->myPhotoHotelArray();
    ASSERT_EQ(list->size(), 1u);
    // After a wall call the list holds stays, never hotels.
    EXPECT_FALSE(std::holds_alternative<std::shared_ptr<MyPhotoHotelItem>>((*list)[0]));
    const MyPhotoWallItem& stay = *std::get<std::shared_ptr<MyPhotoWallItem>>((*list)[0]);
    EXPECT_EQ(stay.orderId, Value("13030100007"));
    EXPECT_EQ(stay.rztm, Value("2013-03-19"));
    EXPECT_FALSE(stay.xinghao.stringValue().empty());
    ASSERT_TRUE(stay.photos);
    ASSERT_EQ(stay.photos->size(), 5u);
    std::vector<int> states;
    for (const auto& photo : *stay.photos) {
        states.push_back(photo->shenhe.intValue());
        EXPECT_FALSE(photo->pic.stringValue().empty());
        EXPECT_FALSE(photo->bigpic.stringValue().empty());
        EXPECT_EQ(photo->jiangjin.intValue(), 2);
    }
    EXPECT_EQ(states, (std::vector<int>{0, 1, -1, 0, 1}));
    // Index 2 is the photo with state -1 above, and it is the one whose reason text is checked.
    EXPECT_EQ((*stay.photos)[2]->yuanyin, Value("图片模糊"));
    // Each photo's category by its label, as the upload chose it.
    std::vector<std::string> labels;
    for (const auto& photo : *stay.photos)
        labels.push_back(photo->type.stringValue());
    EXPECT_EQ(labels,
              (std::vector<std::string>{"酒店外观", "舒服的床", "卫生间全景", "附近美食", "酒店其他"}));
    EXPECT_EQ(photos->totalPage().intValue(), 1);
}

TEST_F(MyPhotoServiceTest, RepliesThatFailEmptyTheListAndKeepThePageCount) {
    finish([&] { photos->getMyPhotoHotelList(page(1)); });
    ASSERT_EQ(photos->totalPage().intValue(), 2);

    struct Case {
        const char* why;
        bool wall;
        std::string reply;
        std::size_t entries;
        int pages;
    };
    // The cases share one service and run in order, so the expected page count carries over. The
    // first reply sets 5, and the three failing ones keep it, even where a refused reply says 9.
    // The text "3" is then read as 3, with "junk" skipped so that one of two entries remains. The
    // wall reply sets 4 and counts its second order although it has no pictures, and the last
    // refusal leaves 4 and not 8.
    const std::vector<Case> cases = {
        {"no hotels still sets the pages", false, R"({"isok":1,"result":{"pages":5,"hotels":[]}})", 0, 5},
        {"isok 0", false, R"({"isok":0,"msg":"登录已过期","result":{"pages":9,"hotels":[{"hid":"1"}]}})", 0,
         5},
        {"result not an object", false, R"({"isok":1,"result":[{"hid":"1"}]})", 0, 5},
        {"not JSON", false, "<html></html>", 0, 5},
        {"pages as text", false, R"({"isok":"1","result":{"pages":"3","hotels":[{"hid":"7"},"junk"]}})", 1,
         3},
        {"wall", true,
         R"({"isok":1,"result":{"pages":4,"orders":[{"orderid":"1","pics":[{"pic":"p"}]},{"orderid":"2"}]}})",
         2, 4},
        {"wall isok 0", true, R"({"isok":0,"result":{"pages":8,"orders":[{"orderid":"1"}]}})", 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        server.replaceReply(c.wall ? kWallPath : kHotelListPath, c.reply, 1);
        finish([&] {
            c.wall ? photos->getMyPhotoWallList(page(1, "1034")) : photos->getMyPhotoHotelList(page(1));
        });
        EXPECT_EQ(photos->myPhotoHotelArray()->size(), c.entries);
        EXPECT_EQ(photos->totalPage().intValue(), c.pages);
    }
    // The page count stays as the JSON reader delivered it.
    EXPECT_EQ(photos->totalPage(), Value(4));
}

TEST_F(MyPhotoServiceTest, MissingMembersLeaveFieldsNullAndPhotosAbsentUnlessTheyAreAList) {
    server.replaceReply(kHotelListPath,
                        R"({"isok":1,"result":{"pages":1,"hotels":[{"hid":"1","hotelname":"甲"}]}})", 1);
    finish([&] { photos->getMyPhotoHotelList(page(1)); });
    ASSERT_EQ(photos->myPhotoHotelArray()->size(), 1u);
    const auto& hotel = *std::get<std::shared_ptr<MyPhotoHotelItem>>((*photos->myPhotoHotelArray())[0]);
    EXPECT_EQ(hotel.hotelName, Value("甲"));
    EXPECT_TRUE(hotel.nums.isNull());
    EXPECT_TRUE(hotel.uptime.isNull());

    server.replaceReply(kWallPath, R"({"isok":1,"result":{"pages":1,"orders":[
        {"orderid":"a","pics":{"pic":"single"}},
        {"orderid":"b"},
        {"orderid":"c","pics":[]},
        {"orderid":"d","pics":[{"pic":"p","shenhe":"-1"},{"bigpic":"b"}],"rztm":"2013-05-01"}]}})",
                        1);
    finish([&] { photos->getMyPhotoWallList(page(1, "1")); });
    const auto& list = *photos->myPhotoHotelArray();
    // std::get throws if the entry were a hotel, so a list of the wrong kind fails the test here.
    auto stayAt = [&](std::size_t i) -> const MyPhotoWallItem& {
        return *std::get<std::shared_ptr<MyPhotoWallItem>>(list[i]);
    };
    ASSERT_EQ(list.size(), 4u);
    // Order a has an object where a list belongs and order b has nothing, so neither gets a photo
    // list. Order c keeps its empty list as an empty one, which is why the pointer has to be
    // tested before the size is asked.
    EXPECT_FALSE(stayAt(0).photos);
    EXPECT_FALSE(stayAt(1).photos);
    ASSERT_TRUE(stayAt(2).photos);
    EXPECT_TRUE(stayAt(2).photos->empty());
    const MyPhotoWallItem& last = stayAt(3);
    EXPECT_EQ(last.rztm, Value("2013-05-01"));
    EXPECT_TRUE(last.xinghao.isNull());
    ASSERT_EQ(last.photos->size(), 2u);
    // The state came as the text "-1" here and as a number elsewhere; intValue reads both.
    EXPECT_LT((*last.photos)[0]->shenhe.intValue(), 0);
    EXPECT_TRUE((*last.photos)[0]->bigpic.isNull());
    EXPECT_EQ((*last.photos)[1]->bigpic, Value("b"));
    EXPECT_TRUE((*last.photos)[1]->shenhe.isNull());
}

TEST_F(MyPhotoServiceTest, AMissingKeyIsSentAsNullTextAndTheServiceRefusesIt) {
    Value dic = page(1);
    dic.remove("key");
    finish([&] { photos->getMyPhotoHotelList(dic); });
    ASSERT_TRUE(photos->request());
    const std::string address = photos->request()->url()->absoluteString();
    // Searching up to the next field name pins the whole value of the key, so nothing else can
    // stand beside the placeholder text.
    EXPECT_NE(address.find("&key=(null)&code="), std::string::npos) << address;
    EXPECT_TRUE(photos->myPhotoHotelArray()->empty());
}

TEST_F(MyPhotoServiceTest, UploadPostsEachPictureAsAPlainFormValueInOrder) {
    auto upload = std::make_shared<UploadImageService>();
    // This delegate writes to the same log as the photo service's one, so the log is cleared again
    // before the upload and then compared as a whole.
    auto delegate = std::make_shared<FullDelegate>(log, upload);
    delegates.push_back(delegate);
    upload->setDelegate(delegate);

    const core::Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 0x0d};
    const core::Bytes second = {0x89, 'P', 'N', 'G', 1, 2};
    // The names are deliberately not in alphabetical order: photo_b has to leave before photo_a,
    // as inserted. The note is text and not bytes, so it must not appear in the form.
    Value images = Value::dictionary({{"photo_b", png}, {"note", "not a picture"}, {"photo_a", second}});
    log->clear();
    upload->postImageUpload(images, heardBy(*upload));
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(*log, (EventLog{"started 10", "ended 10 done state 0"}));

    const auto sent = server.requests(UploadImageService::kUploadImagePath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_TRUE(sent[0].files.empty());
    EXPECT_EQ(sent[0].form.names(), (std::vector<std::string>{"photo_b", "photo_a"}));
    // The picture travels as the text description of its bytes in an ordinary form field, which is
    // also why the list of files above is empty.
    EXPECT_EQ(sent[0].form.value("photo_b"), Value(png).description());
}

} // namespace
} // namespace lirvo::testing
