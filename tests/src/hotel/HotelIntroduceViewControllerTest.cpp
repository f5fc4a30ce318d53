/*
 * Walks the hotel introduction screen the way a guest reaches it, from the detail screen, and
 * checks its table of three sections: the facilities grid, the traffic rows that open and close,
 * and the description. openFromDetail() leaves the pushed controller in intro, and the table,
 * cell, height and header helpers read through that pointer, so a test opens the screen before it
 * uses them. The screen sends its request while it opens, so a reply, a fault or a text measurer
 * has to be in place before that. The last tests cover unusable figures, a missing list, failed
 * reads and a screen popped while its reply is held.
 */
#include "HotelDetailTestSupport.h"
#include "src/shell/ReadFaults.h"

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
        // The measurer is set through a free function and would outlive the test that replaced it.
        // An empty one is put in its place, so that the fixed height of 100 used further down does
        // not reach other tests.
        measuredText::setMeasurerForTesting({});
        intro.reset();
        HotelDetailTest::TearDown();
    }

    // The detail screen's header opens the introduction of hotel 1001.
    void openFromDetail() {
        open();
        detail->detailButtonClicked();
        settleApp();
        // The cast proves the type as well: it gives null when the click pushed nothing or pushed
        // some other screen.
        intro = std::dynamic_pointer_cast<HotelIntroduceViewController>(stack->topViewController());
        ASSERT_TRUE(intro) << "the detail screen did not open the introduction";
    }

    ui::TableView& table() { return *intro->introductTableView(); }
    // The row has to be on the screen, since the table is asked for the cell it shows there. The
    // cast to a reference throws std::bad_cast for a cell of another class.
    IntroductViewCell& cell(int section, int row) {
        auto shown = table().cellForRowAtIndexPath({section, row});
        EXPECT_TRUE(shown) << section << "/" << row << " is not on the screen";
        return dynamic_cast<IntroductViewCell&>(*shown);
    }
    // Taken from the table's rectangle for the row, so the tests check the space the row gets in
    // the table and not the cell's own frame.
    double height(int section, int row) { return table().rectForRowAtIndexPath({section, row}).height(); }
    // "(none)" stands for two cases: no label as the header view, or a header whose rectangle has
    // no height. A collapsed header therefore reads the same as an absent one.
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
        // Each label becomes "text@x,y", with the coordinates cut to whole numbers, so one
        // comparison covers the texts, their order and their places.
        grid.push_back(label->text() + "@" + std::to_string(static_cast<int>(label->frame().origin.x)) + "," +
                       std::to_string(static_cast<int>(label->frame().origin.y)));
    }
    EXPECT_EQ(grid, (std::vector<std::string>{"洗衣服务@10,12", "外币兑换@115,12", "会议室@220,12",
                                              "无线上网@10,37", "叫醒服务@115,37", "健身房@220,37",
                                              "接机服务@10,62"}));
    // The grid row uses the same cell class as the traffic rows and so has their view too; at
    // alpha 0 it does not show over the facilities.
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
    // The arguments have to match those the screen measures with, or the sums below fail. A
    // measured height of 100 would give a row of 120 and a label of 110.
    const double measured = measuredText::heightOfText(content, ui::Font::systemFontOfSize(13), 300, 2000);
    EXPECT_EQ(height(2, 0), measured + 20);
    EXPECT_EQ(cell(2, 0).detailTextView().frame().height(), measured + 10);
}

// currentRow() is followed through three taps: from none to 0, from 0 to 1, which closes row 0,
// and from 1 back to kNoRow when the open row is tapped again.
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
    // The 31 is the label's 15 + 16 from above, so an open row comes to 74, the figure row 1 is
    // checked against next.
    EXPECT_EQ(height(1, 0), 43 + 31);
    EXPECT_EQ(height(1, 1), 43);

    ASSERT_TRUE(ui::test::tapRow(table(), {1, 1}));
    settleApp();
    EXPECT_EQ(intro->currentRow(), 1);
    EXPECT_EQ(height(1, 0), 43);
    EXPECT_EQ(height(1, 1), 74);
    // The cell is fetched anew instead of using the earlier reference, so the check does not
    // depend on the table keeping the same cell for the row.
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

// What a reply cannot say is left out whole, its label and unit with the
// number: a distance that is negative or no number leaves the row its name
// alone (no "公里"), the taxi line keeps only the clauses it can fill (none at
// all: no line), and facilities that are no names are not listed.
TEST_F(HotelIntroduceViewControllerTest, FiguresThatAreNoNumbersAreLeftOutWithTheirWords) {
    server.replaceReply(
        kIntroducePath,
        R"({"isok":1,"result":{"content":"","services":["洗衣服务",7,""," ",null,{},"会议室"],"traffics":[)"
        R"({"distance_km":"-1","time_minute":"abc","dayPrice_yuan":"-20","traffic_name":"码头"},)"
        R"({"distance_km":2.5,"time_minute":8,"dayPrice_yuan":"15.50","traffic_name":"车站"},)"
        R"({"distance_km":"x","time_minute":"12","dayPrice_yuan":null,"traffic_name":"机场"},)"
        R"({"time_minute":"-1","dayPrice_yuan":"30","traffic_name":"码头二"}]}})",
        1);
    openFromDetail();
    // Of the seven entries two remain: the number 7, the empty string, the single space, the null
    // and the object are dropped, not turned into text.
    EXPECT_EQ(intro->hotelServices(), (std::vector<std::string>{"洗衣服务", "会议室"}));
    ASSERT_EQ(table().numberOfRowsInSection(1), 4);
    struct Row {
        const char* value;
        const char* taxi;
    };
    // Row 0 has no usable figure at all. Row 1 shows that numbers and numeric strings both count,
    // and that "15.50" keeps its last zero. Row 2 has no price, so the comma goes with the clause.
    // Row 3 has no distance and a time of -1, which leaves the price clause alone.
    const Row rows[] = {{"", ""},
                        {"2.5公里", "搭乘出租车约8分钟可到达，费用约15.50元"},
                        {"", "搭乘出租车约12分钟可到达"},
                        {"", "费用约30元"}};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(cell(1, row).introductView().valueLabel().text(), rows[row].value);
        ASSERT_TRUE(ui::test::tapRow(table(), {1, row}));
        settleApp();
        EXPECT_EQ(cell(1, row).introductView().detailView().text(), rows[row].taxi);
    }
    // These are the scraps a sentence would show around an empty figure. A plain "公里" would also
    // match the valid "2.5公里", so it is looked for with a space before it.
    for (const char* hole : {"约分钟", "约元", "费用约元", " 公里"})
        EXPECT_FALSE(screenShows(hole)) << hole;
}

TEST_F(HotelIntroduceViewControllerTest, AHotelWithoutFacilitiesShowsNoGrid) {
    server.replaceReply(
        kIntroducePath,
        R"({"isok":1,"result":{"content":"","traffics":[{"distance_km":"1","time_minute":"5",)"
        R"("dayPrice_yuan":"12","traffic_name":"码头"}]}})",
        1);
    // With every text measured as 100, a description that went through the measurer would make a
    // row of 120. The 20 expected below shows that empty text is not given a measured height.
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

// A read of the introduction that fails is told (the service's reason, or
// the reload alert whose 重新加载 asks again), never an empty introduction.
TEST_F(HotelIntroduceViewControllerTest, AFailedReadIsToldAndItsReloadAsksAgain) {
    for (const ReadFault& fault : readFaults()) {
        SCOPED_TRACE(fault.what);
        closeScreen();
        intro.reset();
        // The server's count runs on from one fault to the next, so each pass counts from its own
        // start: the failed read and the reload make before + 2.
        const std::size_t before = server.requestCount(kIntroducePath);
        scriptFault(server, kIntroducePath, fault);
        openFromDetail();
        // Cleared after the failed read and before the reload button is pressed, so that the
        // second request gets the ordinary reply with its seven facilities.
        server.clearScript(kIntroducePath);
        EXPECT_FALSE(loadingAnimation::isLoadingAnimationShown());
        EXPECT_EQ(table().numberOfRowsInSection(0), 0);
        EXPECT_EQ(table().numberOfRowsInSection(1), 0);
        ASSERT_TRUE(expectToldOnce(fault, "数据加载失败，是否重新加载"));
        // A fault told by the service's own reason is left out of the reload step, and so is one
        // whose scripted status is 0.
        if (!fault.toldByReason && fault.reply.status != 0) {
            ASSERT_TRUE(ui::test::pressAlertButton("重新加载"));
            settleApp();
            EXPECT_EQ(server.requestCount(kIntroducePath), before + 2);
            EXPECT_EQ(intro->hotelServices().size(), 7u) << "the reload brings the introduction";
        }
    }
}

TEST_F(HotelIntroduceViewControllerTest, LeavingWhileTheIntroductionIsHeldHearsNothing) {
    server.holdReplies(kIntroducePath);
    open();
    detail->detailButtonClicked();
    ui::test::settle();
    ASSERT_TRUE(server.waitForRequests(kIntroducePath, 1, 5));
    // Only a weak pointer is kept. Storing the controller in intro would own it, and expired()
    // could then not become true.
    std::weak_ptr<ui::ViewController> gone = stack->topViewController();
    ASSERT_TRUE(std::dynamic_pointer_cast<HotelIntroduceViewController>(gone.lock()));
    stack->popViewControllerAnimated(false);
    ui::test::settle();
    ui::test::advance(1);
    EXPECT_TRUE(gone.expired());
    // Released only once the controller is known to be gone, so the late reply really meets a
    // destroyed screen; neither an alert nor a change of the stack may follow.
    server.releaseReplies(kIntroducePath);
    settleApp();
    EXPECT_EQ(stack->topViewController(), detail);
    EXPECT_TRUE(ui::test::alerts().empty());
}

} // namespace
} // namespace lirvo::testing
