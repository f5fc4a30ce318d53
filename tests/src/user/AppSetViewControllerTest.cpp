/*
 * Checks the settings page: its two switches, which are stored as the texts "yes" and "no" under
 * their own keys, and the row that clears the image cache. The switch test writes the defaults
 * before pushing the screen, since it expects the new screen to show what is stored, then taps and
 * reads the result back with a separate Python process. The cache test puts real files into the
 * cache folder and looks at the disk afterwards.
 */
#include "src/user/ExtrasTestSupport.h"

#include "core/FileSystem.h"
#include "foundation/image/ImageCache.h"
#include "shell/ToggleSwitch.h"
#include "ui/TableView.h"
#include "uitest/Tables.h"
#include "user/AppSetViewController.h"
#include "user/PreferencesViewController.h"

#include <filesystem>
#include <fstream>

namespace lirvo::testing {
namespace {

class AppSetViewControllerTest : public ExtrasScreenTest {
protected:
    void SetUp() override {
        ExtrasScreenTest::SetUp();
        AppSetViewController::registerScreen();
        PreferencesViewController::registerScreen();
    }
    std::shared_ptr<AppSetViewController> pushSettings() {
        return pushScreen<AppSetViewController>(AppSetViewController::kClassName);
    }
    // The key as python's plistlib reads it from the defaults file.
    static std::string storedByPython(const std::string& key) {
        // A missing key prints "(none)" and a failed command gives "unreadable", so neither can be
        // mistaken for a stored "yes" or "no".
        int status = -1;
        std::string out = support::runCommand(
            "python3 -c 'import plistlib,sys; print(plistlib.load(open(sys.argv[1],\"rb\")).get(sys.argv[2], "
            "\"(none)\"))' '" +
                defaults().path() + "' " + key,
            &status);
        // Cuts the newline that print adds: in "yes\n" the last other character is at 2, so 3
        // characters are kept. For output of newlines alone, npos + 1 wraps to 0 and the result is
        // empty.
        return status == 0 ? out.substr(0, out.find_last_not_of('\n') + 1) : "unreadable";
    }
};

TEST_F(AppSetViewControllerTest, SwitchesShowTheStoredValuesAndStoreTheirChanges) {
    struct Case {
        const char* what;
        std::optional<std::string> stored;
        bool shownOn;
    };
    // Only the exact text "no" shows a switch as off. A missing key counts as on, and so does
    // "NO", because the comparison minds the case.
    const std::vector<Case> cases = {{"missing", std::nullopt, true},
                                     {"yes", "yes", true},
                                     {"no", "no", false},
                                     {"other text", "NO", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* key :
             {AppSetViewController::kNotificationKey, AppSetViewController::kDataSavingKey}) {
            if (c.stored)
                defaults().setString(key, *c.stored);
            else
                defaults().removeObject(key);
        }
        auto screen = pushSettings();
        EXPECT_EQ(screen->mySwitch0()->isOn(), c.shownOn);
        EXPECT_EQ(screen->mySwitch1()->isOn(), c.shownOn);
        stack->popViewControllerAnimated(false);
        finishSlides();
    }

    // With its key missing this switch starts on, so the first tap has to store "no" rather than
    // "yes".
    defaults().removeObject(AppSetViewController::kDataSavingKey);
    defaults().setString(AppSetViewController::kNotificationKey, "yes");
    auto screen = pushSettings();
    EXPECT_EQ(ui::test::rowTexts(*screen->tableView(), 0),
              (std::vector<std::string>{"信息推送开关", "流量节省模式", "清除缓存"}));
    ASSERT_TRUE(ui::test::tap(*screen->mySwitch1())) << ui::test::lastRefusal();
    ui::test::advance(1);
    EXPECT_FALSE(screen->mySwitch1()->isOn());
    EXPECT_EQ(storedByPython(AppSetViewController::kDataSavingKey), "no");
    // The other key must keep its value; this would catch the two switches writing to each other's
    // key.
    EXPECT_EQ(storedByPython(AppSetViewController::kNotificationKey), "yes");
    ASSERT_TRUE(ui::test::tap(*screen->mySwitch0()));
    ui::test::advance(1);
    EXPECT_EQ(storedByPython(AppSetViewController::kNotificationKey), "no");
    ASSERT_TRUE(ui::test::tap(*screen->mySwitch1()));
    ui::test::advance(1);
    EXPECT_EQ(storedByPython(AppSetViewController::kDataSavingKey), "yes");
}

TEST_F(AppSetViewControllerTest, ClearingEmptiesTheImageCacheEachTime) {
    const std::string folder = ImageCache::create()->diskCachePath();
    auto screen = pushSettings();
    // The second round refills the folder and clears it through the same screen, so a clearing
    // that worked once per screen would fail.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::filesystem::create_directories(folder + "/sub");
        std::ofstream(folder + "/0123456789abcdef0123456789abcdef") << "picture";
        // A file in a subfolder makes sure that whole trees are removed, while the cache folder
        // itself has to remain.
        std::ofstream(folder + "/sub/old") << "picture";
        ASSERT_TRUE(ui::test::tapRow(*screen->tableView(), {0, 2})) << ui::test::lastRefusal();
        settleApp();
        EXPECT_TRUE(std::filesystem::is_directory(folder));
        EXPECT_TRUE(std::filesystem::is_empty(folder));
        EXPECT_EQ(alertMessages(), std::vector<std::string>{"清除缓存成功！"});
        EXPECT_TRUE(screenShowsText("提示"));
        // Closing the alert keeps the next round's list at one message and leaves none open for
        // the check after the loop.
        pressOk();
    }
    ASSERT_TRUE(ui::test::tapRow(*screen->tableView(), {0, 0}));
    EXPECT_TRUE(alertMessages().empty()) << "the switch rows react only through their switches";
}

TEST_F(AppSetViewControllerTest, ThePreferencesPageIsEmpty) {
    auto screen = pushScreen<ui::ViewController>(PreferencesViewController::kClassName);
    EXPECT_EQ(screen->className(), "PreferencesViewController");
    EXPECT_TRUE(screen->view()->subviews().empty());
}

} // namespace
} // namespace lirvo::testing
