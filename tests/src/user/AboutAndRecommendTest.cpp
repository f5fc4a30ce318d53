/*
 * Drives the about pages and the list of recommended apps through simulated touches, with the test
 * server supplying the addresses and icons. The fixture registers the screens, a test pushes one
 * by name with its start values, reads the row texts and then taps. The effect of a tap is seen in
 * one of two places: the screen on top of the stack, or the list of addresses the app asked to
 * open. That list grows through a test, so comparing it whole also shows that earlier taps opened
 * nothing.
 */
#include "src/user/ExtrasTestSupport.h"

#include "shell/UrlImageView.h"
#include "ui/Application.h"
#include "ui/ImageView.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "uitest/AppEvents.h"
#include "uitest/Tables.h"
#include "user/AboutAppBanQuanViewController.h"
#include "user/AboutAppSecondViewController.h"
#include "user/AboutAppViewController.h"
#include "user/AppRecommendViewController.h"

namespace lirvo::testing {
namespace {

// pushScreen has a screen created by its name, so the screens are registered here before a test
// body runs, after the base class has done its own set-up.
class AboutAndRecommendTest : public ExtrasScreenTest {
protected:
    void SetUp() override {
        ExtrasScreenTest::SetUp();
        AboutAppViewController::registerScreen();
        AboutAppSecondViewController::registerScreen();
        AboutAppBanQuanViewController::registerScreen();
        AppRecommendViewController::registerScreen();
    }
    // Reduces the recorded openings to their addresses in the recorded order. The inner call needs
    // its full qualification, since the plain name would find this method itself.
    static std::vector<std::string> openedURLs() {
        std::vector<std::string> urls;
        for (const auto& opened : ui::test::openedURLs())
            urls.push_back(opened.url);
        return urls;
    }
};

TEST_F(AboutAndRecommendTest, TheAboutPageListsItsFactsAndLeadsToItsPictures) {
    // The page is given a null dictionary and still has to list all its rows: they do not depend
    // on that value.
    auto about = pushScreen<AboutAppViewController>(AboutAppViewController::kClassName,
                                                    ScreenValues().set("allDictionary", core::Value()));
    EXPECT_TRUE(about->allDictionary().isNull());
    EXPECT_EQ(ui::test::rowTexts(*about->tableView(), 0),
              (std::vector<std::string>{"", "客户端版本：v2.1.1", "手机网站：" + server.baseAddress(),
                                        "云雀知更：@Lirvo酒店预订", "雀信公众号：lirvo_hotel", "关于Lirvo"}));
    EXPECT_TRUE(screenShowsText("Copyright © 2010-2014 Lirvo旅行 版权所有"));
    ASSERT_TRUE(ui::test::tapRow(*about->tableView(), {0, 3}));
    EXPECT_EQ(top(), about) << "the account rows do nothing";
    ASSERT_TRUE(ui::test::tapRow(*about->tableView(), {0, 2}));
    // Row 2 shows the address without the final slash but opens it with one. A single entry also
    // proves that the tap on row 3 before it opened nothing.
    EXPECT_EQ(openedURLs(), std::vector<std::string>{server.baseAddress() + "/"});

    // A page is reached in one of two ways: by tapping the table row when row is 0 or more, or,
    // when row is -1, by tapping the control that runs action.
    struct Case {
        const char* action;
        int row;
        const char* className;
        const char* title;
        double height;
    };
    for (const Case& c :
         {Case{"", 5, "AboutAppSecondViewController", "关于Lirvo", 541},
          Case{"BanQuanShengMingAction", -1, "AboutAppBanQuanViewController", "版权声明", 374}}) {
        SCOPED_TRACE(c.className);
        if (c.row >= 0)
            ASSERT_TRUE(ui::test::tapRow(*about->tableView(), {0, c.row}));
        else
            ASSERT_TRUE(tapAction(*about, c.action));
        finishSlides();
        // Both pages are checked through their common type. The cast gives null if some other
        // screen came up, and the assertion then stops the test before the pointer is used.
        auto picture = std::dynamic_pointer_cast<AboutPictureViewController>(top());
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->className(), c.className);
        EXPECT_TRUE(screenShowsText(c.title));
        EXPECT_EQ(picture->scrollView()->frame(), (ui::Rect{0, 64, 320, 504}));
        EXPECT_EQ(picture->pictureView()->frame(), (ui::Rect{0, 20, 320, c.height}));
        // The content is as high as the picture: 541 exceeds the 504 of the scroll view, so that
        // page scrolls, while 374 fits into it.
        EXPECT_EQ(picture->scrollView()->contentSize(), (ui::Size{320, c.height}));
        // Going back puts the about page on top again, which the next case needs for its own tap.
        ASSERT_TRUE(tapAction(*picture, "back"));
        finishSlides();
        EXPECT_EQ(top(), about);
    }
}

TEST_F(AboutAndRecommendTest, RecommendedAppsListWithTheirDownloadAddresses) {
    // The first icon is a path without a host and the second a full address. Both lead to the same
    // path on the test server, so two requests there mean that both forms were resolved.
    const core::Value apps = core::Value::array({
        core::Value::dictionary({{"app_name", core::Value("途记")},
                                 {"app_icon", core::Value("/interface/hotelpic.php?id=app_tuji&s=57")},
                                 {"app_desc", core::Value("记录每一段旅程")},
                                 {"app_downurl", core::Value(server.baseAddress() + "/store/tuji")}}),
        core::Value::dictionary(
            {{"app_name", core::Value("随行天气")},
             {"app_icon", core::Value(server.baseAddress() + "/interface/hotelpic.php?id=x")},
             {"app_desc", core::Value("出行前看看天气")},
             {"app_downurl", core::Value(server.baseAddress() + "/store/tianqi")}}),
    });
    auto screen = pushScreen<AppRecommendViewController>(AppRecommendViewController::kClassName,
                                                         ScreenValues().set("cellArray", apps));
    EXPECT_TRUE(screenShowsText("应用推荐"));
    EXPECT_EQ(ui::test::rowTexts(*screen->tableView(), 0),
              (std::vector<std::string>{"途记 记录每一段旅程", "随行天气 出行前看看天气"}));
    // The icons arrive after the screen is up, so the main loop is run until both requests are
    // counted or the time limit ends the wait.
    EXPECT_TRUE(
        support::spinMainUntil([&] { return server.requestCount("/interface/hotelpic.php") == 2; }, 10))
        << "a relative icon from the image host";
    // A download button's tag is the base plus its row, so base + 1 belongs to the second app and
    // has to open that app's address.
    auto buttons =
        ui::test::findViewsWithTag(*screen->view(), AppRecommendViewController::kDownloadTagBase + 1);
    ASSERT_EQ(buttons.size(), 1u);
    ASSERT_TRUE(ui::test::tap(*buttons[0]));
    EXPECT_EQ(openedURLs(), std::vector<std::string>{server.baseAddress() + "/store/tianqi"});
    ASSERT_TRUE(ui::test::tapRow(*screen->tableView(), {0, 0}));
    EXPECT_EQ(top(), screen);

    // A null list and an empty one are both accepted and give a table without rows.
    for (const core::Value& none : {core::Value(), core::Value::array()}) {
        auto empty = pushScreen<AppRecommendViewController>(AppRecommendViewController::kClassName,
                                                            ScreenValues().set("cellArray", none));
        EXPECT_EQ(empty->tableView()->numberOfRowsInSection(0), 0);
    }
}

// Entries of the app list that are not dictionaries get no row and no
// download button; the others keep their order and their buttons.
TEST_F(AboutAndRecommendTest, RecommendedAppsThatAreNotDictionariesAreLeftOut) {
    // Six entries of which two are dictionaries, at positions 1 and 5; they become rows 0 and 1.
    const core::Value apps = core::Value::array({
        core::Value(7),
        core::Value::dictionary({{"app_name", core::Value("途记")},
                                 {"app_desc", core::Value("记录每一段旅程")},
                                 {"app_downurl", core::Value(server.baseAddress() + "/store/tuji")}}),
        core::Value("str"),
        core::Value(),
        core::Value::array({core::Value("随行天气")}),
        core::Value::dictionary({{"app_name", core::Value("随行天气")},
                                 {"app_desc", core::Value("出行前看看天气")},
                                 {"app_downurl", core::Value(server.baseAddress() + "/store/tianqi")}}),
    });
    auto screen = pushScreen<AppRecommendViewController>(AppRecommendViewController::kClassName,
                                                         ScreenValues().set("cellArray", apps));
    EXPECT_EQ(ui::test::rowTexts(*screen->tableView(), 0),
              (std::vector<std::string>{"途记 记录每一段旅程", "随行天气 出行前看看天气"}));
    // With two rows the tags in use are base + 0 and base + 1. A tag of base + 2 would mean that a
    // left-out entry had got a button.
    EXPECT_TRUE(ui::test::findViewsWithTag(*screen->view(), AppRecommendViewController::kDownloadTagBase + 2)
                    .empty());
    auto buttons =
        ui::test::findViewsWithTag(*screen->view(), AppRecommendViewController::kDownloadTagBase + 1);
    ASSERT_EQ(buttons.size(), 1u);
    // The last app sits at position 5 of the list but at row 1 of the table. Its button opens the
    // right address only if tags and lookups both count the kept entries.
    ASSERT_TRUE(ui::test::tap(*buttons[0]));
    EXPECT_EQ(openedURLs(), std::vector<std::string>{server.baseAddress() + "/store/tianqi"});
    // Values share their container when copied, so removing entries in place would have shrunk
    // this list too.
    EXPECT_EQ(apps.size(), 6u) << "the caller's list is left as it was";
}

} // namespace
} // namespace lirvo::testing
