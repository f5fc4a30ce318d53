#include "src/shell/ShellTestSupport.h"

#include "booking/LoggedRequest.h"
#include "review/HotelPhotoUpload.h"
#include "review/ImageUploadButton.h"
#include "review/UploadImageManager.h"
#include "service/MyLirvoService.h"
#include "shell/CircularProgressView.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Window.h"
#include "uitest/Alerts.h"

#include <fstream>

namespace lirvo::testing {
namespace {

constexpr const char* kPath = "/utf-8/u.uploadCHotelPics.php";
// The first two pieces give their length because the second starts with NUL bytes: built from the
// bare literal it would be empty. The whole is 8 + 8 + 7 = 23 bytes.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\rIHDR", 8) + "picture";

// Serves as delegate of both the manager and the button: one override answers for either interface
// that declares the method. The tag is written into the text, so a test can tell which upload a
// call belongs to.
class Recorder final : public UploadImageDelegate, public UploadImageManagerDelegate {
public:
    void uploadImageStarted(int tag) override { calls.push_back("started " + std::to_string(tag)); }
    void uploadImageFinished(int tag) override { calls.push_back("finished " + std::to_string(tag)); }
    void uploadImageFailed(int tag) override { calls.push_back("failed " + std::to_string(tag)); }
    std::vector<std::string> calls;
};

class StandaloneUploadTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The shared manager outlives a test, and shared() hands back the existing one whatever
        // delegate it is given. Without the reset a test could get a manager made for an earlier
        // test's recorder.
        UploadImageManager::resetSharedForTesting();
        window = std::make_shared<ui::Window>();
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        UploadImageManager::resetSharedForTesting();
        ShellTest::TearDown();
    }

    // Signs the stand-in's member in; its id and login key.
    std::pair<std::string, std::string> signIn() {
        auto service = std::make_shared<MyLirvoService>();
        service->userLogin(core::Value::dictionary({{"mobile", "10012345601"}, {"password", "lirvo1234"}}));
        settleApp();
        const core::Value& result = service->loginDictionary()["result"];
        // EXPECT and not ASSERT, because a fatal assertion can only return from a function without
        // a result.
        EXPECT_TRUE(result.isDictionary());
        return {result["userid"].stringValue(), result["key"].stringValue()};
    }
    // Counts delegate calls, not uploads: one that starts and then ends gives two, so two uploads
    // need a count of 4. The settling afterwards lets surplus calls arrive before the test
    // compares the list.
    bool waitForUploads(std::size_t count) {
        return support::spinMainUntil([&] { return recorder->calls.size() >= count; }, 10) && settleApp();
    }
    // A title is added only when there is one, so a comparison with the bare message also checks
    // that the alert has no title.
    static std::vector<std::string> alertMessages() {
        std::vector<std::string> messages;
        for (const auto& alert : ui::test::alerts())
            messages.push_back(alert.message + (alert.title.empty() ? "" : " titled " + alert.title));
        return messages;
    }
    // The parts python's email package finds in a raw multipart body: "name filename type" each.
    static std::string pythonParts(const booking::LoggedRequest& request) {
        support::TempDir dir;
        const std::string file = dir.path() + "/body";
        // The parser needs the Content-Type header, which holds the boundary, and a blank line
        // before the body. The stream is a temporary, so the file is flushed and closed at the end
        // of this statement, before python opens it.
        std::ofstream(file, std::ios::binary) << "Content-Type: " << request.contentType << "\r\n\r\n"
                                              << request.multipartBody;
        int status = -1;
        std::string out = support::runCommand(
            "python3 -c 'import email,sys\n"
            "m = email.message_from_binary_file(open(sys.argv[1], \"rb\"))\n"
            "for p in m.get_payload():\n"
            "    print(p.get_param(\"name\", header=\"content-disposition\"), p.get_filename(), "
            "p.get_content_type())' " +
                file,
            &status);
        // Drops the newline of the last print. With no output find_last_not_of gives npos, and
        // npos + 1 wraps to 0, so the result is an empty string.
        return status == 0 ? out.substr(0, out.find_last_not_of('\n') + 1) : "python failed";
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(StandaloneUploadTest, TheManagerSendsEachEntryWithItsPositionAsTag) {
    const auto [uid, key] = signIn();
    auto manager = UploadImageManager::shared(recorder);
    EXPECT_EQ(UploadImageManager::shared({}), manager) << "one manager, made once";
    const core::Value entry =
        core::Value::dictionary({{"uid", core::Value(uid)},
                                 {"userKey", core::Value(key)},
                                 {"imageData", core::Value(core::Bytes(kPng.begin(), kPng.end()))},
                                 {"imageName", core::Value("大堂 1.png")}});
    // Differs from the first entry in its key, which the service refuses, and in its file name, by
    // which the two requests are told apart below.
    const core::Value refused =
        core::Value::dictionary({{"uid", core::Value(uid)},
                                 {"userKey", core::Value("wrong&key")},
                                 {"imageData", core::Value(core::Bytes(kPng.begin(), kPng.end()))},
                                 {"imageName", core::Value("x.png")}});
    // The tag is the position in this array: the entry is 0 and the refused one 2. The empty
    // dictionary at 1 sends nothing and makes no call, but still uses up its position.
    manager->uploadImages(core::Value::array({entry, core::Value::dictionary(), refused}));
    ASSERT_TRUE(waitForUploads(4));
    std::vector<std::string> calls = recorder->calls;
    // The two uploads may overlap, so their calls can come in different orders; sorting makes the
    // comparison independent of that.
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"failed 2", "finished 0", "started 0", "started 2"}));
    EXPECT_TRUE(alertMessages().empty()) << "a refusal is no network failure";
    ASSERT_EQ(server.requestCount(kPath), 2u);
    const auto requests = server.requests(kPath);
    // The log order of the two requests is not fixed either, so the accepted one is found as the
    // one not named x.png.
    const booking::LoggedRequest& sent =
        requests[0].files.at(0).fileName == "x.png" ? requests[1] : requests[0];
    EXPECT_EQ(sent.query.value("uid"), uid);
    EXPECT_EQ(sent.query.value("key"), "***") << "the login key is masked in the log";
    EXPECT_EQ(sent.contentType.rfind("multipart/form-data;", 0), 0u) << sent.contentType;
    // The file name travels as percent-encoded UTF-8: 大 is E5 A4 A7, 堂 is E5 A0 82 and the space
    // is %20.
    EXPECT_EQ(pythonParts(sent), "photos %E5%A4%A7%E5%A0%82%201.png image/png");
    EXPECT_EQ(sent.files.at(0).size, kPng.size());
    EXPECT_EQ(manager->runningUploads(), 0u);
}

TEST_F(StandaloneUploadTest, TheKeyIsPercentEncodedInTheQuery) {
    const auto [uid, key] = signIn();
    // Only builds the request, nothing is sent. Left as it is, the & in the key would end the
    // parameter after "a" and the service would read a wrong key.
    auto request =
        HotelPhotoUpload::makeRequest(uid, "a&b=c d", core::Bytes(kPng.begin(), kPng.end()), "x.png");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->url()->absoluteString(),
              server.baseAddress() + kPath + "?uid=" + uid + "&key=a%26b%3Dc%20d");
}

TEST_F(StandaloneUploadTest, TheButtonShowsProgressThenItsResult) {
    const auto [uid, key] = signIn();
    auto button = std::make_shared<ImageUploadButton>(ui::Rect{10, 100, 100, 100});
    window->addSubview(button);
    // Against its name, imageFailed() is true on a new button and after a successful upload, and
    // turns false once an upload has failed.
    EXPECT_TRUE(button->imageFailed());
    button->setBackgroundUpload();
    EXPECT_EQ(button->currentImage()->name(), "100-100.png");
    button->setTag(7);
    button->setDelegate(recorder);
    button->setUid(uid);
    button->setUserKey(key);
    button->setImageData(core::Bytes(kPng.begin(), kPng.end()));
    button->setImageName("lobby.png");
    // Everything but images_ is set here, and the start is silently ignored: no request goes out.
    button->uploadImageStart();
    EXPECT_EQ(server.requestCount(kPath), 0u) << "nothing without images_";
    button->setImages_(true);
    // Holding the reply stops the upload between its start and its end, which gives the test time
    // to see the progress view and the title.
    server.holdReplies(kPath);
    button->uploadImageStart();
    ASSERT_TRUE(support::spinMainUntil([&] { return !recorder->calls.empty(); }, 10));
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"started 7"});
    EXPECT_FALSE(button->progressView().isHidden());
    EXPECT_FALSE(button->imageTitle().isHidden());
    server.releaseReplies(kPath);
    ASSERT_TRUE(waitForUploads(2));
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"started 7", "finished 7"}));
    EXPECT_TRUE(button->progressView().isHidden());
    EXPECT_FALSE(button->finishImage().isHidden());
    // After a success the button stays disabled, so a tap cannot send the same picture again.
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(button->imageFailed());

    // The default picture is chosen by the button's size. A size without a picture of its own,
    // such as 90 x 90, gives a null image, which the check turns into an empty name.
    for (const auto& [size, picture] : std::vector<std::pair<ui::Size, std::string>>{
             {{92, 69}, "92-69.png"}, {{75, 75}, "75-75.png"}, {{100, 80}, "100-80.png"}, {{90, 90}, ""}}) {
        auto other = std::make_shared<ImageUploadButton>(ui::Rect{{0, 0}, size});
        ui::ImagePtr image = other->getDefaultImage();
        EXPECT_EQ(image ? image->name() : std::string(), picture);
    }
}

TEST_F(StandaloneUploadTest, NetworkFailuresShowTheirAlerts) {
    struct Case {
        const char* what;
        std::function<void()> script;
        std::vector<std::string> alerts;
    };
    const auto [uid, key] = signIn();
    // An empty alert list also selects the wrong key further down: the first case loses its
    // connection with a good key, the second reaches the service and is refused without an alert.
    const std::vector<Case> cases = {
        {"connection lost (code 1)", [&] { server.dropConnection(kPath); }, {"网络连接失败"}},
        {"refused by the service", [] {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorder is shared by the cases. A "failed 0" left from the one before would end the
        // wait at once.
        recorder->calls.clear();
        c.script();
        auto button = std::make_shared<ImageUploadButton>(ui::Rect{0, 0, 75, 75});
        window->addSubview(button);
        button->setDelegate(recorder);
        button->setUid(uid);
        button->setUserKey(c.alerts.empty() ? "wrong" : key);
        button->setImageData(core::Bytes(kPng.begin(), kPng.end()));
        button->setImageName("x.png");
        button->setImages_(true);
        button->uploadImageStart();
        // The start is told only while the request has not failed: a failure that comes first
        // (the hang-up can, on a loaded machine) leaves the failure alone.
        ASSERT_TRUE(
            support::spinMainUntil(
                [&] { return !recorder->calls.empty() && recorder->calls.back() == "failed 0"; }, 10) &&
            settleApp());
        EXPECT_LE(recorder->calls.size(), 2u);
        // The tag is 0 because this button never gets one set.
        EXPECT_EQ(recorder->calls.back(), "failed 0");
        EXPECT_FALSE(button->imageFailed());
        EXPECT_FALSE(button->failedImage().isHidden());
        EXPECT_EQ(alertMessages(), c.alerts);
        // Alerts left open would be counted in the next case.
        while (!ui::test::alerts().empty())
            ui::test::pressAlertButton("确定");
        server.clearScripts();
    }
}

TEST_F(StandaloneUploadTest, ATimedOutUploadSaysSo) {
    const auto [uid, key] = signIn();
    server.holdReplies(kPath);
    auto button = std::make_shared<ImageUploadButton>(ui::Rect{0, 0, 75, 75});
    window->addSubview(button);
    button->setDelegate(recorder);
    button->setUid(uid);
    button->setUserKey(key);
    button->setImageData(core::Bytes(kPng.begin(), kPng.end()));
    button->setImageName("x.png");
    button->setImages_(true);
    button->uploadImageStart();
    // The clock may move only once the request has reached the server, so that the timeout strikes
    // an upload waiting for its reply.
    ASSERT_TRUE(server.waitForRequests(kPath, 1, 10));
    ASSERT_TRUE(support::spinMainUntil(
        [&] {
            // Each poll moves the test clock on by one step until the upload gives up. Two calls
            // are expected, the start and the failure.
            ui::test::advance(1);
            return recorder->calls.size() >= 2;
        },
        10));
    EXPECT_EQ(recorder->calls.back(), "failed 0");
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"网络连接超时"});
    server.releaseReplies(kPath);
}

} // namespace
} // namespace lirvo::testing
