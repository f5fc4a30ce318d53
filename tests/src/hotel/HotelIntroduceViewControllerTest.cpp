#include "HotelDetailTestSupport.h"

#include "hotel/HotelIntroduceViewController.h"
#include "hotel/IntroductViewCell.h"
#include "shell/LoadingAnimation.h"
#include "shell/MeasuredText.h"
#include "ui/Label.h"
#include "uitest/Tables.h"

namespace lirvo::testing {
namespace {

constexpr const char* kIntroducePath = "/v20/getHotelInfo.php";

class HotelIntroduceViewControllerTest : public HotelDetailTest {
protected:
    void SetUp() override {
        HotelDetailTest::SetUp();
        HotelIntroduceViewController::registerScreen();
    }
    void TearDown() override {
        measuredText::setMeasurerForTesting({});
        intro.reset();
        HotelDetailTest::TearDown();
    }

    // The detail screen's header opens the introduction of hotel 1001.
    void openFromDetail() {
        open();
        detail->detailButtonClicked();
        settleApp();
        intro = std::dynamic_pointer_cast<HotelIntroduceViewController>(stack->topViewController());
        ASSERT_TRUE(intro) << "the detail screen did not open the introduction";
    }

    ui::TableView& table() { return *intro->introductTableView(); }
    IntroductViewCell& cell(int section, int row) {
        auto shown = table().cellForRowAtIndexPath({section, row});
        EXPECT_TRUE(shown) << section << "/" << row << " is not on the screen";
        return dynamic_cast<IntroductViewCell&>(*shown);
    }
    double height(int section, int row) { return table().rectForRowAtIndexPath({section, row}).height(); }
    std::string header(int section) {
        auto view = std::dynamic_pointer_cast<ui::Label>(table().headerViewForSection(section));
        return view && table().rectForHeaderInSection(section).height() > 0 ? view->text() : "(none)";
    }

    std::shared_ptr<HotelIntroduceViewController> intro;
};

TEST_F(HotelIntroduceViewControllerTest, SevenFacilitiesMakeThreeGridLines) {
    openFromDetail();
    auto sent = server.requests(kIntroducePath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(queryOf(sent[0])["hid"], "1001");
    EXPECT_TRUE(screenShows("酒店介绍"));

    ASSERT_EQ(intro->hotelServices().size(), 7u);
    EXPECT_EQ(intro->section0Height(), 90);
    EXPECT_EQ(height(0, 0), 90);
    EXPECT_EQ(header(0), "  酒店设施");
    EXPECT_EQ(header(1), "  交通信息");
    EXPECT_EQ(header(2), "  酒店简介");
    std::vector<std::string> grid;
    for (const auto& view : cell(0, 0).contentView().subviews()) {
        auto label = std::dynamic_pointer_cast<ui::Label>(view);
        ASSERT_TRUE(label);
        grid.push_back(label->text() + "@" + std::to_string(static_cast<int>(label->frame().origin.x)) + "," +
                       std::to_string(static_cast<int>(label->frame().origin.y)));
    }
    EXPECT_EQ(grid, (std::vector<std::string>{"洗衣服务@10,12", "外币兑换@115,12", "会议室@220,12",
                                              "无线上网@10,37", "叫醒服务@115,37", "健身房@220,37",
                                              "接机服务@10,62"}));
    EXPECT_EQ(cell(0, 0).introductView().alpha(), 0);

    // Traffic rows, closed.
    IntroductViewCell& station = cell(1, 0);
    EXPECT_EQ(station.introductView().titleLabel().text(), "北京火车站");
    EXPECT_EQ(station.introductView().valueLabel().text(), "2.3公里");
    EXPECT_EQ(station.introductView().moreBgView().alpha(), 0);
    EXPECT_EQ(height(1, 0), 43);

    // The description: its measured height plus 20.
    const std::string content = intro->introductTableView() ? cell(2, 0).detailTextView().text() : "";
    EXPECT_FALSE(content.empty());
    const double measured = measuredText::heightOfText(content, ui::Font::systemFontOfSize(13), 300, 2000);
    EXPECT_EQ(height(2, 0), measured + 20);
    EXPECT_EQ(cell(2, 0).detailTextView().frame().height(), measured + 10);
}

TEST_F(HotelIntroduceViewControllerTest, OneTrafficRowOpensAtATime) {
    openFromDetail();
    ASSERT_GE(intro->hotelTraffic().size(), 2u);
    ASSERT_TRUE(ui::test::tapRow(table(), {1, 0}));
    settleApp();
    EXPECT_EQ(intro->currentRow(), 0);
    IntroductViewCell& open = cell(1, 0);
    EXPECT_EQ(open.introductView().moreBgView().alpha(), 1);
    EXPECT_EQ(open.introductView().arrowView().image()->name(), "hotel_introduce_up.png");
    EXPECT_EQ(open.introductView().detailView().text(), "搭乘出租车约10分钟可到达，费用约15元");
    // One line of 12-point text and its inset, under the 43 of the closed row.
    EXPECT_EQ(open.introductView().detailView().frame().height(), 15 + 16);
    EXPECT_EQ(height(1, 0), 43 + 31);
    EXPECT_EQ(height(1, 1), 43);

    ASSERT_TRUE(ui::test::tapRow(table(), {1, 1}));
    settleApp();
    EXPECT_EQ(intro->currentRow(), 1);
    EXPECT_EQ(height(1, 0), 43);
    EXPECT_EQ(height(1, 1), 74);
    EXPECT_EQ(cell(1, 0).introductView().moreBgView().alpha(), 0);
    EXPECT_EQ(cell(1, 0).introductView().arrowView().image()->name(), "hotel_introduce_done.png");

    ASSERT_TRUE(ui::test::tapRow(table(), {1, 1}));
    settleApp();
    EXPECT_EQ(intro->currentRow(), HotelIntroduceViewController::kNoRow);
    EXPECT_EQ(height(1, 1), 43);

    // Rows of the other sections do nothing.
    ui::test::tapRow(table(), {2, 0});
    settleApp();
    EXPECT_EQ(intro->currentRow(), HotelIntroduceViewController::kNoRow);
}

// A distance, minutes or fare that is negative or no number shows as none,
// as a missing one does: no "费用约-20元".
TEST_F(HotelIntroduceViewControllerTest, TrafficFiguresThatAreNoNumbersShowAsNone) {
    server.replaceReply(
        kIntroducePath,
        R"({"isok":1,"result":{"content":"","traffics":[{"distance_km":"-1","time_minute":"abc",)"
        R"("dayPrice_yuan":"-20","traffic_name":"码头"},{"distance_km":2.5,"time_minute":8,)"
        R"("dayPrice_yuan":"15.50","traffic_name":"车站"}]}})",
        1);
    openFromDetail();
    ASSERT_EQ(table().numberOfRowsInSection(1), 2);
    EXPECT_EQ(cell(1, 0).introductView().valueLabel().text(), "公里");
    EXPECT_EQ(cell(1, 1).introductView().valueLabel().text(), "2.5公里");
    ASSERT_TRUE(ui::test::tapRow(table(), {1, 0}));
    settleApp();
    EXPECT_EQ(cell(1, 0).introductView().detailView().text(), "搭乘出租车约分钟可到达，费用约元");
    ASSERT_TRUE(ui::test::tapRow(table(), {1, 1}));
    settleApp();
    EXPECT_EQ(cell(1, 1).introductView().detailView().text(), "搭乘出租车约8分钟可到达，费用约15.50元");
}

TEST_F(HotelIntroduceViewControllerTest, AHotelWithoutFacilitiesShowsNoGrid) {
    server.replaceReply(
        kIntroducePath,
        R"({"isok":1,"result":{"content":"","traffics":[{"distance_km":"1","time_minute":"5",)"
        R"("dayPrice_yuan":"12","traffic_name":"码头"}]}})",
        1);
    measuredText::setMeasurerForTesting(
        [](const std::string&, const ui::Font&, double, double) { return 100.0; });
    openFromDetail();
    EXPECT_EQ(table().numberOfRowsInSection(0), 0);
    EXPECT_EQ(header(0), "(none)");
    EXPECT_EQ(header(1), "  交通信息");
    EXPECT_EQ(table().numberOfRowsInSection(1), 1);
    // No description text: a row of 20, the label hidden.
    EXPECT_EQ(height(2, 0), 20);
    EXPECT_EQ(cell(2, 0).detailTextView().alpha(), 0);
}

TEST_F(HotelIntroduceViewControllerTest, AFailedRequestLeavesTheTableEmpty) {
    server.failWithStatus(kIntroducePath, 500, 1);
    openFromDetail();
    ui::test::pressAlertButtonAtIndex(0);
    EXPECT_EQ(table().numberOfRowsInSection(0), 0);
    EXPECT_EQ(table().numberOfRowsInSection(1), 0);
    EXPECT_EQ(height(2, 0), 20);
    EXPECT_FALSE(loadingAnimation::isLoadingAnimationShown());
}

TEST_F(HotelIntroduceViewControllerTest, LeavingWhileTheIntroductionIsHeldHearsNothing) {
    server.holdReplies(kIntroducePath);
    open();
    detail->detailButtonClicked();
    ui::test::settle();
    ASSERT_TRUE(server.waitForRequests(kIntroducePath, 1, 5));
    std::weak_ptr<ui::ViewController> gone = stack->topViewController();
    ASSERT_TRUE(std::dynamic_pointer_cast<HotelIntroduceViewController>(gone.lock()));
    stack->popViewControllerAnimated(false);
    ui::test::settle();
    ui::test::advance(1);
    EXPECT_TRUE(gone.expired());
    server.releaseReplies(kIntroducePath);
    settleApp();
    EXPECT_EQ(stack->topViewController(), detail);
    EXPECT_TRUE(ui::test::alerts().empty());
}

} // namespace
} // namespace lirvo::testing
