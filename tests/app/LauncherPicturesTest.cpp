#include "LauncherTestSupport.h"
#include "launcher/Journeys.h"
#include "launcher/Launcher.h"
#include "shell/MyNavigationBar.h"
#include "shell/ScreenFactory.h"
#include "shell/UrlImageButton.h"
#include "shell/UrlImageView.h"
#include "ui/ViewController.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace lirvo::launcher {
namespace {

// A home screen with the screens' own bar and three remote pictures: one the
// image host has, one it has lost, one on a file address that is never loaded.
class PictureHomeScreen final : public ui::ViewController {
public:
    void viewDidLoad() override {
        ui::ViewController::viewDidLoad();
        auto bar = MyNavigationBar::initWithBgImage();
        std::weak_ptr<const void> self = weak_from_this();
        bar->addLeftItemWithStyle(MyNavigationBar::kLeftMenu, self,
                                  "menuItemClicked:", [this](ui::Control&, const ui::Event*) { ++menuTaps; });
        bar->addRightItemWithStyle(7, self, "clearAction:", [](ui::Control&, const ui::Event*) {});
        bar->setTitle("酒店搜索");
        view()->addSubview(bar);
        auto hotel = std::make_shared<UrlImageView>(ui::Rect{10, 80, 76, 53});
        hotel->setImageFromUrl(false, "/interface/hotelpic.php?id=h1001&s=153");
        view()->addSubview(hotel);
        auto lost = std::make_shared<UrlImageButton>(ui::Rect{100, 80, 92, 69});
        lost->setBackgroundImageFromUrl(false, "/interface/hotelpic.php?id=missing_9&s=160");
        view()->addSubview(lost);
        auto local = std::make_shared<UrlImageView>(ui::Rect{0, 200, 320, 180});
        local->setImageFromUrl(false, "file:///pic/1.jpg");
        view()->addSubview(local);
    }
    int menuTaps{0};
};

TEST(LauncherPicturesTest, TheScreenDumpShowsTheBarAndThePictures) {
    std::shared_ptr<PictureHomeScreen> home;
    const RealHomeScreenAfterwards realHome;
    ScreenFactory::shared().registerScreen("RootViewController", [&home](const ScreenValues&) {
        home = std::make_shared<PictureHomeScreen>();
        return home;
    });
    const KeptHome keptHome;
    LauncherOptions options;
    options.home = keptHome.path();
    std::ostringstream out;
    std::ostringstream err;
    Launcher launcher(options, out, err);
    ASSERT_TRUE(launcher.prepare());
    ASSERT_TRUE(launcher.launchApp());
    ASSERT_TRUE(launcher.step("scroll-to-end"));
    const std::size_t before = out.str().size();
    ASSERT_TRUE(launcher.step("tap [onStartButton:]"));
    ASSERT_TRUE(home);
    const std::string shown = out.str().substr(before);
    // The bar's title, its items by text or by picture and action, and each picture by its
    // address once there, by its placeholder while not (lost or never loaded).
    EXPECT_TRUE(hasLine(shown, "title: 酒店搜索")) << shown;
    EXPECT_TRUE(hasLine(shown, "bar: [img: nav_menu_btn] [menuItemClicked:] | \"清空\"")) << shown;
    EXPECT_TRUE(hasLine(shown, "pictures: <service>/interface/hotelpic.php?id=h1001&s=153 | 92-69.png | "
                               "640x360_app_default.png"))
        << shown;
    // Pictures load side by side: they print by what they ask for, not by arrival.
    EXPECT_NE(shown.find("request: GET /interface/hotelpic.php id=h1001 s=153\n"
                         "request: GET /interface/hotelpic.php id=missing_9 s=160 -> 404\n"),
              std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("127.0.0.1"), std::string::npos);

    ASSERT_TRUE(launcher.step("tap [menuItemClicked:]"));
    EXPECT_EQ(home->menuTaps, 1);
    const std::size_t dumped = out.str().size();
    ASSERT_TRUE(launcher.step("dump"));
    const std::string tree = out.str().substr(dumped);
    EXPECT_NE(tree.find("image=<service>/interface/hotelpic.php?id=h1001&s=153"), std::string::npos) << tree;
    EXPECT_NE(tree.find("background=92-69.png"), std::string::npos) << tree;
    EXPECT_EQ(err.str(), "");
}

// Requests show in the order the client sent them: a screen's pictures in the order its cells
// asked for them (not by what they ask for: "c1001_17_0" sorts before "c1001_1_0"), and
// `requests` lists every line the steps printed, in the order they printed them (not by path).
TEST(LauncherPicturesTest, RequestsShowInTheOrderTheyWereSent) {
    std::string script;
    for (const std::string& line : Journeys::find("hotel")->commands)
        script += line + "\n";
    script += "requests\n";
    const LauncherRun run = runScript(script);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string first = "request: GET /interface/hotelpic.php id=c1001_1_0 s=160\n";
    const std::string second = "request: GET /interface/hotelpic.php id=c1001_17_0 s=160\n";
    const std::size_t at = run.out.find(first);
    ASSERT_NE(at, std::string::npos) << run.out;
    EXPECT_EQ(run.out.compare(at + first.size(), second.size(), second), 0) << run.out.substr(at, 400);

    // What a step line and a list line both say: the method, the path and the fields.
    auto request = [](std::string line) {
        if (const std::size_t status = line.find(" -> "); status != std::string::npos)
            line.erase(status);
        while (!line.empty() && line.back() == ']' && line.rfind(" [") != std::string::npos)
            line.erase(line.rfind(" ["));
        return line;
    };
    std::vector<std::string> printed;
    std::vector<std::string> listed;
    bool inList = false;
    for (const std::string& line : lines(run.out)) {
        if (line == "all requests:") {
            inList = true;
        } else if (inList && line.rfind("  ", 0) == 0) {
            listed.push_back(line.substr(2));
        } else {
            inList = false;
            if (line.rfind("request: ", 0) == 0)
                printed.push_back(request(line.substr(9)));
        }
    }
    ASSERT_GT(printed.size(), 20u);
    // Sorted by path, the hotel's detail (/e/json_app.php) would come before the search that found it.
    EXPECT_EQ(listed, printed);
}

} // namespace
} // namespace lirvo::launcher
