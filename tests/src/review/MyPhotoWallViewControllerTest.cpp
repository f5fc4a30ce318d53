/*
 * Checks the wall of a hotel's photos, grouped by stay, and the viewer that a photo opens. The
 * wall is built through the screen factory with the hotel's values, its scripted reply becomes
 * rows with a photo grid and state badges, and a clicked button hands its stay's photos to the
 * viewer. The viewer's labels are then followed by moving its scroll offset. One test builds the
 * viewer directly to compare its layout on two screen heights.
 */
#include "ReviewTestSupport.h"

#include "review/MyPhotoViewController.h"
#include "review/MyPhotoWallViewController.h"
#include "review/PhotoWallCell.h"
#include "shell/UrlImageButton.h"
#include "ui/Device.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/TextView.h"
#include "uitest/Environment.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

namespace lirvo::testing {
namespace {

constexpr const char* kWallPath = "/v20/getUpedImageByHotelid.php";

// `shenhe` is the state of the photo: 1 approved, 0 pending, -1 rejected, with `reason` shown for
// the last. The bonus is "2" throughout. The texts go into the JSON unescaped, so they must hold
// no quotes or backslashes.
std::string photoJson(int shenhe, const std::string& reason = "", const std::string& type = "客房全景") {
    return R"({"pic":"","bigpic":"","type":")" + type + R"(","shenhe":")" + std::to_string(shenhe) +
           R"(","jiangjin":"2","yuanyin":")" + reason + R"("})";
}

// Two stays: four photos (one rejected), then five.
std::string wallReply() {
    return R"({"isok":1,"result":{"pages":1,"orders":[)"
           R"({"orderid":"1","rztm":"2013-03-19","xinghao":"豪华大床房","pics":[)" +
           photoJson(1) + "," + photoJson(-1, "图片模糊") + "," + photoJson(0) + "," + photoJson(1) +
           R"(]},{"orderid":"2","rztm":"2013-02-04","xinghao":"标准双床房","pics":[)" +
           photoJson(1, "", "酒店外观") + "," + photoJson(0, "", "酒店大堂") + "," +
           photoJson(-1, "太暗", "舒服的床") + "," + photoJson(1) + "," + photoJson(0) + "]}]}}";
}

class MyPhotoWallViewControllerTest : public ReviewScreenTest {
protected:
    // The wall is registered because open() creates it by class name, and the viewer so that a
    // clicked photo opens the real screen, which the tests cast to its type.
    void SetUp() override {
        ReviewScreenTest::SetUp();
        MyPhotoWallViewController::registerScreen();
        MyPhotoViewController::registerScreen();
    }
    void open(bool settle = true) {
        signIn();
        server.clearRequests();
        // Built by name with values, as one screen opens another. The hotelId given here is what
        // the request must carry as "hotelid".
        wall = std::dynamic_pointer_cast<MyPhotoWallViewController>(ScreenFactory::shared().create(
            MyPhotoWallViewController::kClassName,
            ScreenValues().set("hotelId", core::Value("1034")).set("hotelName", core::Value("云岫酒店"))));
        push(wall, settle);
    }
    PhotoWallCell& row(int index) {
        auto cell = wall->photoWallTableView()->cellForRowAtIndexPath({0, index});
        EXPECT_TRUE(cell) << "row " << index << " is not on the screen";
        return dynamic_cast<PhotoWallCell&>(*cell);
    }
    // The photo frames among the container's direct subviews, in subview order. Tags from 5000 up
    // belong to the state badges, which are image views as well and have to be left out.
    std::vector<std::shared_ptr<ui::ImageView>> frames(PhotoWallCell& cell) {
        std::vector<std::shared_ptr<ui::ImageView>> found;
        for (const auto& view : cell.containerView().subviews())
            if (auto image = std::dynamic_pointer_cast<ui::ImageView>(view); image && image->tag() < 5000)
                found.push_back(image);
        return found;
    }

    std::shared_ptr<MyPhotoWallViewController> wall;
};

TEST_F(MyPhotoWallViewControllerTest, StaysWithTheirPhotoGridsAndBadges) {
    server.replaceReply(kWallPath, wallReply(), 1);
    open();
    ASSERT_EQ(server.requestCount(kWallPath), 1u);
    EXPECT_EQ(server.requests(kWallPath)[0].param("hotelid"), "1034");
    // The wall asks for page 0, unlike the two lists, which start at 1.
    EXPECT_EQ(server.requests(kWallPath)[0].param("page"), "0");
    ASSERT_EQ(wall->myPhotoWallArray().size(), 2u);
    EXPECT_DOUBLE_EQ(wall->photoWallTableView()->rectForRowAtIndexPath({0, 0}).height(), 200);
    // Not taller for its fifth photo, as four and five both fill two lines of three. The further
    // 20 points go with the last row: rowHeightFor(4, true) gives 220 for four photos too.
    EXPECT_DOUBLE_EQ(wall->photoWallTableView()->rectForRowAtIndexPath({0, 1}).height(), 220);
    EXPECT_DOUBLE_EQ(MyPhotoWallViewController::rowHeightFor(4, true), 220);

    PhotoWallCell& first = row(0);
    EXPECT_EQ(first.titleLabel().text(), "豪华大床房");
    // Taken from "2013-03-19", with the leading zero of the month dropped.
    EXPECT_EQ(first.monthLabel().text(), "3月");
    EXPECT_EQ(first.dayLabel().text(), "19日");
    const auto grid = frames(first);
    ASSERT_EQ(grid.size(), 4u);
    const std::vector<ui::Point> expected{{48, 50}, {138, 50}, {228, 50}, {48, 130}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(grid[i]->frame().origin.x, expected[i].x) << i;
        EXPECT_DOUBLE_EQ(grid[i]->frame().origin.y, expected[i].y) << i;
    }
    // Badge tags are 5000 plus the photo's index, so 5001 is the second photo, the rejected one.
    auto rejected = std::dynamic_pointer_cast<ui::ImageView>(first.containerView().viewWithTag(5001));
    ASSERT_TRUE(rejected);
    ASSERT_TRUE(rejected->image());
    EXPECT_EQ(rejected->image()->name(), "photo_wall_check_type_3.png");
    EXPECT_DOUBLE_EQ(rejected->frame().origin.x, 138 - 2.5);
    EXPECT_DOUBLE_EQ(first.colLineView().frame().origin.y, 15);
}

TEST_F(MyPhotoWallViewControllerTest, APhotoOpensItsStayInTheViewer) {
    server.replaceReply(kWallPath, wallReply(), 1);
    open();
    PhotoWallCell& second = row(1);
    std::shared_ptr<UrlImageButton> third;
    for (const auto& button : ui::test::findViews<UrlImageButton>(second.containerView()))
        if (button->tag() == 2)
            third = button;
    ASSERT_TRUE(third);
    wall->imageButtonClicked(*third);
    settleApp();
    ui::test::advance(1);
    settleApp();
    auto viewer = std::dynamic_pointer_cast<MyPhotoViewController>(stack->topViewController());
    ASSERT_TRUE(viewer);
    // Counts the five photos of this stay, not all nine on the wall.
    EXPECT_EQ(viewer->pageLable().text(), "3/5");
    EXPECT_EQ(viewer->titleLable().text(), "舒服的床");
    EXPECT_EQ(viewer->infoTextView().text(), "照片审核未通过。原因：太暗");
    // Opening on the third of five photos must not build all the pages at once.
    EXPECT_LE(viewer->madePages(), 4);
    // Pages are 320 points wide, so offset 320 is the second photo, a pending one. Moving the
    // offset is enough to change the labels; no drag is needed.
    viewer->scrollView().setContentOffset({320 * 1, 0});
    EXPECT_EQ(viewer->pageLable().text(), "2/5");
    EXPECT_EQ(viewer->infoTextView().text(),
              "照片处于待审核阶段。我们将在您离店后2-3日完成审核，请耐心等候！");
    viewer->scrollView().setContentOffset({0, 0});
    EXPECT_EQ(viewer->infoTextView().text(), "该照片已通过审核，您成功获得￥2。您可在个人中心查看余额变动。");
}

// From 480 to 568 points the title, the photos and the page label all move down by the same 35, so
// the distances between them stay the same.
TEST_F(MyPhotoWallViewControllerTest, TheViewerFollowsTheScreenHeight) {
    struct Case {
        double height;
        double scrollY, titleY, pageY;
    };
    for (const Case& c : {Case{480, 62, 34, 390}, Case{568, 97, 69, 425}}) {
        // The screen height is chosen before the viewer is created, since the layout follows the
        // height found then.
        if (c.height > 480)
            ui::test::useTallScreen();
        else
            ui::test::useShortScreen();
        auto viewer = MyPhotoViewController::create();
        viewer->setImageArray({std::make_shared<MyPhotoItem>()});
        ASSERT_DOUBLE_EQ(viewer->view()->frame().size.height, c.height);
        EXPECT_DOUBLE_EQ(viewer->scrollView().frame().origin.y, c.scrollY) << c.height;
        EXPECT_DOUBLE_EQ(viewer->titleLable().frame().origin.y, c.titleY) << c.height;
        EXPECT_DOUBLE_EQ(viewer->pageLable().frame().origin.y, c.pageY) << c.height;
    }
}

// The wall must be freed while its request is open: the fixture's reference is reset, the pop
// drops the stack's, and the reply released afterwards must raise no alert.
TEST_F(MyPhotoWallViewControllerTest, LeavingWhileTheWallIsHeldHearsNothing) {
    hold(kWallPath);
    open(false);
    ASSERT_TRUE(server.waitForRequests(kWallPath, 1, 5));
    std::weak_ptr<MyPhotoWallViewController> gone = wall;
    wall.reset();
    stack->popViewControllerAnimated(false);
    ui::test::settle();
    ui::test::advance(1);
    EXPECT_TRUE(gone.expired());
    server.releaseReplies(kWallPath);
    settleApp();
    EXPECT_TRUE(ui::test::alerts().empty());
}

// A stay without its room type and photos without their type, reason or
// bonus: the wall and the viewer leave those texts empty (an approved photo
// names no bonus), and no text on either screen reads "(null)".
TEST_F(MyPhotoWallViewControllerTest, MissingFieldsLeaveTextsEmptyNeverNull) {
    // Ends just after the opening quote of the state, so the reply below completes it with 1 for
    // an approved photo and -1 for a rejected one.
    const std::string bare = R"({"pic":"","bigpic":"","shenhe":")";
    server.replaceReply(
        kWallPath,
        R"({"isok":1,"result":{"pages":1,"orders":[{"orderid":"1","rztm":"2013-03-19","pics":[)" + bare +
            R"(1"},)" + bare + R"(-1"}]}]}})",
        1);
    open();
    PhotoWallCell& first = row(0);
    EXPECT_EQ(first.titleLabel().text(), "");
    for (const std::string& text : ui::test::visibleTexts())
        EXPECT_EQ(text.find("(null)"), std::string::npos) << text;

    std::shared_ptr<UrlImageButton> photo;
    for (const auto& button : ui::test::findViews<UrlImageButton>(first.containerView()))
        if (button->tag() == 0)
            photo = button;
    ASSERT_TRUE(photo);
    wall->imageButtonClicked(*photo);
    settleApp();
    ui::test::advance(1);
    settleApp();
    auto viewer = std::dynamic_pointer_cast<MyPhotoViewController>(stack->topViewController());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->titleLable().text(), "");
    // The whole clause about the amount is left out, not just the number; with a bonus the text
    // names "￥2".
    EXPECT_EQ(viewer->infoTextView().text(), "该照片已通过审核。您可在个人中心查看余额变动。");
    viewer->scrollView().setContentOffset({320 * 1, 0});
    // The second photo is the rejected one: its sentence stays and simply ends after "原因：".
    EXPECT_EQ(viewer->infoTextView().text(), "照片审核未通过。原因：");
    // The earlier sweep read the wall; this one reads the viewer on its second page.
    for (const std::string& text : ui::test::visibleTexts())
        EXPECT_EQ(text.find("(null)"), std::string::npos) << text;
}

} // namespace
} // namespace lirvo::testing
