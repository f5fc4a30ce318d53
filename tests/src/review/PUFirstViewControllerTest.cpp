#include "src/review/PhotoUploadTestSupport.h"
#include "support/TestSockets.h"

namespace lirvo::testing {
namespace {

// Hidden and empty labels are left out, so a counter text that exists but is not on show does not
// count as shown.
std::vector<std::string> labelTexts(ui::ViewController& screen) {
    std::vector<std::string> texts;
    for (const auto& label : ui::test::findViews<ui::Label>(*screen.view()))
        if (label->isEffectivelyVisible() && !label->text().empty())
            texts.push_back(label->text());
    return texts;
}

// Matches a label's whole text: "9" is not found in "0/9" or "9元", so each part of the counter
// line needs a label of its own.
bool shows(ui::ViewController& screen, const std::string& text) {
    auto texts = labelTexts(screen);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Each case pushes a fresh upload screen on the same stack and has to end back at the root, or the
// next case would start from the wrong place.
TEST_F(PhotoUploadTest, TheCounterLineAndTheAddCellFollowHowManyTheStayTakes) {
    signIn();
    struct Case {
        const char* picnums;
        std::vector<std::string> shown; // counter texts
        int photosTaken;
        bool addCellAfter;
    };
    // picnums is how many photos the stay still takes. With "3" the line reports 6 as already
    // uploaded, which is 9 - 3, and with "0" it reports 9. "12" has no texts to look for and stops
    // at nine photos all the same.
    const std::vector<Case> cases = {
        {"9", {"上传照片可获", "9元", "0/9"}, 1, true},
        {"3", {"您已上传", "6", "张照片，还可上传", "0/3"}, 3, false},
        {"0", {"9", "0/0"}, 0, false},
        {"12", {}, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picnums);
        auto screen = pushUploadScreen(c.picnums);
        ASSERT_EQ(top(), screen) << ui::test::dump(*window);
        for (const std::string& text : c.shown)
            EXPECT_TRUE(shows(*screen, text)) << text;
        // The empty list for "12" makes the loop above check nothing, so the missing counter line
        // is checked here.
        if (std::string(c.picnums) == "12") {
            EXPECT_FALSE(shows(*screen, "上传照片可获")) << "no counter line above nine";
        }
        // Before any photo is taken, only an allowance of zero hides the add cell.
        EXPECT_EQ(screen->addCell() != nullptr, std::string(c.picnums) != "0");
        // takePhoto() needs the add cell, so the loop also proves that the cell stays until the
        // last photo: with "3" it is there for photos 0, 1 and 2 and gone afterwards.
        for (int i = 0; i < c.photosTaken; ++i)
            takePhoto(*screen, picture(800, 800, static_cast<std::uint8_t>(i)));
        EXPECT_EQ(screen->allArray()->size(), static_cast<std::size_t>(c.photosTaken));
        EXPECT_EQ(screen->addCell() != nullptr, c.addCellAfter);
        // Leaving with photos asks first.
        screen->back();
        // The "0" case has no photos, so back() leaves at once and there is no alert to press.
        if (c.photosTaken > 0) {
            ASSERT_TRUE(ui::test::pressAlertButton("离开"));
        }
        finishSlides();
        EXPECT_EQ(top(), root);
    }
}

// The picture is scaled down when it is taken, not when it is sent: 3000 x 2000 becomes 750 x 500,
// a quarter of each side with the 3:2 shape kept.
TEST_F(PhotoUploadTest, ACameraPhotoIsKeptAtItsSendingSizeWithItsMetadata) {
    signIn();
    auto screen = pushUploadScreen("9");
    takePhoto(*screen, picture(3000, 2000), metadata("31.2", "121.5", "2013:05:01 10:00:00", "X 100"));
    ASSERT_EQ(screen->allArray()->size(), 1u);
    const auto& photo = *screen->allArray()->at(0);
    EXPECT_EQ(photo.image->size().width, 750);
    EXPECT_EQ(photo.image->size().height, 500);
    EXPECT_EQ(photo.Latitude, "31.2");
    EXPECT_EQ(photo.Model, "X 100");
    EXPECT_EQ(photo.title, "添加图片信息");
    // The picker's event log shows the full 3000 x 2000 picture going in, so the smaller size
    // above is the upload screen's work.
    EXPECT_EQ(photos::ImagePickerController::events(),
              (std::vector<std::string>{"presented camera (editing)",
                                        "picked bitmap 3000x2000 pixels 3000x2000@1", "dismissed camera"}));
}

TEST_F(PhotoUploadTest, WithoutACameraTheSheetStaysOpen) {
    signIn();
    // SetUp() made a camera available; this reset takes it away again, before the sheet's camera
    // button is tapped.
    photos::ImagePickerController::resetForTesting();
    auto screen = pushUploadScreen("9");
    ASSERT_TRUE(ui::test::tap(*screen->addCell()));
    finishSlides();
    ASSERT_TRUE(tapAction(*screen, "openCermaAction"));
    finishSlides();
    EXPECT_TRUE(screen->isSheetShown("photo"));
    EXPECT_TRUE(photos::ImagePickerController::events().empty());
}

TEST_F(PhotoUploadTest, PublishAsksForCategoriesThenSendsEachPhotoAndEndsWithDone) {
    signIn();
    auto screen = pushUploadScreen("9");
    takePhoto(*screen, picture(800, 800, 1));
    takePhoto(*screen, picture(700, 500, 2));
    // Only photo 0 gets a category, which leaves one photo open and gives the 1 in the message
    // below.
    chooseCategory(*screen, 0, "客房全景");
    screen->submit();
    EXPECT_EQ(alertMessages(), (std::vector<std::string>{"您有1张图片未选类型！"}));
    acknowledgeAlerts();
    // One missing category holds back the whole batch, including the photo that already has one.
    EXPECT_EQ(server.requestCount(kUploadPath), 0u);
    chooseCategory(*screen, 1, "酒店外观");
    EXPECT_EQ(screen->tileAt(1)->caption().text(), "酒店外观");
    screen->submit();
    // Checked straight after submit(), before anything waits for the uploads to end.
    EXPECT_EQ(screen->rightItemTitle(), "") << "no item while the uploads run";
    ASSERT_TRUE(waitForUploads(2));
    EXPECT_EQ(screen->rightItemTitle(), " 确定 ");
    // Status 2 goes with a visible done badge; the next test shows status 3 with the error
    // overlay.
    EXPECT_EQ(screen->allArray()->at(0)->status, 2);
    EXPECT_FALSE(screen->tileAt(0)->doneBadge().isHidden());
    EXPECT_TRUE(shows(*screen, "2/9"));
    const auto sent = server.requests(kUploadPath);
    ASSERT_EQ(sent.size(), 2u);
    // The two uploads may arrive in either order, so the category codes are sorted before they are
    // compared.
    std::vector<std::string> sids = {sent[0].form.value("sid"), sent[1].form.value("sid")};
    std::sort(sids.begin(), sids.end());
    EXPECT_EQ(sids, (std::vector<std::string>{"183", "221"}));
}

// A batch whose uploads never reached the service (nothing listens) still ends with " 确定 ", and
// the failed photo goes again from its sheet. One whose upload went out and got no answer may be
// stored: the tap says so, and 重新上传 asks first (取消 sends nothing, 再次上传 sends it).
TEST_F(PhotoUploadTest, ABatchThatAllFailedStillEndsWithDoneAndTheFailureCanBeRetried) {
    signIn();
    auto screen = pushUploadScreen("9");
    takePhoto(*screen, picture(800, 800, 3));
    chooseCategory(*screen, 0, "附近美食");
    core::Settings::setOverride(
        Constants::kAPIHostKey,
        core::Value("http://127.0.0.1:" + std::to_string(support::sockets::closedLoopbackPort())));
    screen->submit();
    // No request arrives at the server here, so waitForUploads() would run out; the screen's own
    // count of running uploads is the only sign that the batch ended.
    ASSERT_TRUE(support::spinMainUntil([&] { return screen->uploadNow() == 0; }, 10));
    // The working address must be back before the retry, or the second attempt would fail like the
    // first.
    core::Settings::setOverride(Constants::kAPIHostKey, core::Value(server.baseAddress()));
    EXPECT_EQ(screen->allArray()->at(0)->status, 3);
    EXPECT_EQ(screen->rightItemTitle(), " 确定 ");
    EXPECT_FALSE(screen->tileAt(0)->errorOverlay().isHidden());
    // Its alert, then its sheet: sent again.
    ASSERT_TRUE(ui::test::tap(screen->tileAt(0)->photoButton()));
    EXPECT_EQ(alertMessages(), (std::vector<std::string>{"上传失败"}));
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    finishSlides();
    EXPECT_TRUE(screen->isSheetShown("error"));
    ASSERT_TRUE(tapAction(*screen, "restartUpload"));
    ASSERT_TRUE(support::spinMainUntil([&] { return screen->uploadNow() == 0; }, 10));
    settleApp();
    EXPECT_EQ(screen->allArray()->at(0)->status, 2);
    EXPECT_EQ(screen->uploadNow(), 0);
    // One request, not two: the first attempt went to the closed port and never reached this
    // server.
    EXPECT_EQ(server.requestCount(kUploadPath), 1u);

    // The next photo's answer is lost after the service stored it.
    takePhoto(*screen, picture(800, 800, 4));
    chooseCategory(*screen, 1, "附近美食");
    // Set before the submit so that it applies to photo 1's upload; photo 0 is stored by now and
    // is not sent again.
    server.loseReply(kUploadPath, 1);
    ASSERT_TRUE(tapAction(*screen, "submit"));
    ASSERT_TRUE(support::spinMainUntil([&] { return screen->uploadNow() == 0; }, 10));
    settleApp();
    EXPECT_EQ(screen->allArray()->at(1)->status, PhotoRecord::kMayBeStored);
    ASSERT_TRUE(ui::test::tap(screen->tileAt(1)->photoButton()));
    EXPECT_EQ(alertMessages(), (std::vector<std::string>{CustomUploadView::kOutcomes.unknown.text}));
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    finishSlides();
    // Each round starts with the error sheet open. The first one cancels, the second one sends.
    for (const char* answer : {"取消", CustomUploadView::kOutcomes.againButton}) {
        SCOPED_TRACE(answer);
        ASSERT_TRUE(tapAction(*screen, "restartUpload"));
        finishSlides();
        EXPECT_EQ(alertMessages(), (std::vector<std::string>{CustomUploadView::kOutcomes.askAgain}));
        ASSERT_TRUE(ui::test::pressAlertButton(answer));
        settleApp();
        finishSlides();
        if (std::string(answer) == "取消") {
            // The two are photo 0's retry and photo 1's upload whose answer was lost.
            EXPECT_EQ(server.requestCount(kUploadPath), 2u) << "nothing sent";
            // Cancelling closed the sheet, so the tile is tapped and its alert acknowledged again
            // to bring the sheet back for the second round.
            ASSERT_TRUE(ui::test::tap(screen->tileAt(1)->photoButton()));
            ASSERT_TRUE(ui::test::pressAlertButton("确定"));
            finishSlides();
        }
    }
    ASSERT_TRUE(support::spinMainUntil([&] { return screen->uploadNow() == 0; }, 10));
    settleApp();
    EXPECT_EQ(server.requestCount(kUploadPath), 3u) << "sent again as the user chose";
}

TEST_F(PhotoUploadTest, DeletingOnTheCategoryScreenRenumbersTheTiles) {
    signIn();
    auto screen = pushUploadScreen("9");
    takePhoto(*screen, picture(800, 800, 4));
    takePhoto(*screen, picture(800, 800, 5));
    // Kept so that the check after the delete can tell that the very same record moved from index
    // 1 to index 0.
    auto second = screen->allArray()->at(1);
    ASSERT_TRUE(ui::test::tap(screen->tileAt(0)->photoButton()));
    finishSlides();
    auto category = std::dynamic_pointer_cast<PhotoTitleViewController>(top());
    ASSERT_TRUE(category);
    ASSERT_TRUE(tapAction(*category, "delete"));
    finishSlides();
    ASSERT_EQ(screen->allArray()->size(), 1u);
    EXPECT_EQ(screen->allArray()->at(0), second);
    // The survivor is now at position 0, so its tile and button must carry that position's tags,
    // 1000 and 2000.
    EXPECT_EQ(screen->tileAt(0)->tag(), 1000);
    EXPECT_EQ(screen->tileAt(0)->photoButton().tag(), 2000);
}

// Builds the category screen directly, with no upload screen below it and no sign-in, to test its
// choice alone.
TEST_F(PhotoUploadTest, TheCategoryScreenKeepsOneChoiceAndAsksForOne) {
    auto screen = PhotoTitleViewController::create();
    screen->setTitle_("客房全景");
    screen->setImage_(picture(750, 500));
    stack->pushViewController(screen);
    finishSlides();
    // Collects the labels of all selected buttons rather than the first, so a second choice left
    // on would show. Button i has tag 1000 + i and the text labels()[i].
    auto selected = [&] {
        std::vector<std::string> on;
        for (int i = 0; i < 9; ++i) {
            auto button = std::dynamic_pointer_cast<ui::Button>(screen->view()->viewWithTag(1000 + i));
            if (button && button->isSelected())
                on.push_back(PhotoTitleViewController::labels()[static_cast<std::size_t>(i)]);
        }
        return on;
    };
    EXPECT_EQ(selected(), (std::vector<std::string>{"客房全景"}));
    ASSERT_TRUE(ui::test::tapText("酒店大堂"));
    ASSERT_TRUE(ui::test::tapText("早餐美食"));
    EXPECT_EQ(selected(), (std::vector<std::string>{"早餐美食"}));

    auto blank = PhotoTitleViewController::create();
    // This is the title a new photo carries. It is no category, so nothing is selected and
    // confirming must ask and stay on the screen.
    blank->setTitle_("添加图片信息");
    stack->pushViewController(blank);
    finishSlides();
    blank->SureAction();
    EXPECT_EQ(alertMessages(), (std::vector<std::string>{"请选择照片类别"}));
    EXPECT_EQ(top(), blank);
    EXPECT_EQ(PhotoTitleViewController::codeOf("卫生间全景"), "225");
    // The placeholder title has no code of its own and gives "0".
    EXPECT_EQ(PhotoTitleViewController::codeOf("添加图片信息"), "0");
}

} // namespace
} // namespace lirvo::testing
