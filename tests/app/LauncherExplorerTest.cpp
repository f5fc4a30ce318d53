// The explorer: `lirvo --explore SEED` walks the app at random against a
// faulty service with its invariants checked after every step; the walk's
// output is a script `--script FILE --check` replays.
#include "explorer/FieldKind.h"
#include "launcher/Command.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace lirvo::launcher {

using explorer::FieldKind;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSteps = 150;
#else
constexpr int kSteps = 500;
#endif

struct ExploreRun {
    int status{-1};
    std::string out;
    std::string err;
};

// The launcher run with `arguments`; with `timeoutSeconds`, ended (status 124) once past it.
ExploreRun runLauncher(const std::string& arguments, int timeoutSeconds = 0) {
    support::TempDir dir;
    ExploreRun run;
    const std::string bound = timeoutSeconds > 0 ? "timeout " + std::to_string(timeoutSeconds) + " " : "";
    run.out = support::runCommand(
        bound + LIRVO_LAUNCHER + " " + arguments + " </dev/null 2>'" + dir.file("err") + "'", &run.status);
    std::ifstream err(dir.file("err"));
    std::stringstream text;
    text << err.rdbuf();
    run.err = text.str();
    return run;
}

// A member without frequent guests or saved cards at the hotel list.
constexpr const char* kMemberAtTheList = "remember-login 10012345602 lirvo1235\n"
                                         "relaunch\n"
                                         "tap [MengZhaoAction:]\n"
                                         "tap [selSearchButton:]\n";

// A shrunk walk's script run with the explorer's checks.
ExploreRun checkScript(const std::string& lines, int timeoutSeconds = 0) {
    support::TempDir dir;
    {
        std::ofstream script(dir.file("walk.lirvo"));
        script << lines;
    }
    return runLauncher("--script '" + dir.file("walk.lirvo") + "' --check", timeoutSeconds);
}

// The scripts (NAME.lirvo) of a folder, by name.
std::vector<std::filesystem::path> scriptsIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> scripts;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".lirvo")
            scripts.push_back(entry.path());
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

std::vector<std::string> commandLines(const std::string& transcript) {
    std::vector<std::string> commands;
    std::istringstream in(transcript);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#')
            commands.push_back(line);
    }
    return commands;
}

// The fixed seeds every change is walked with: none may break an invariant. Between them they catch every
// fault planted as a mutant (scripts/explore-mutants). By the seed, walks of four kinds: seeds 0 and 1 in 4
// keep the login of the member with stays to comment on and comment now and then, a fault on each comment
// (and seeds 1 in 4 delete a frequent guest from the user centre early under a worded refusal, and a second
// one later); seeds 2 in 4 book several rooms each time and open the order again from the order list; seeds
// 3 in 4 book by a saved card of either bank. Any walk now and then gives a change up once its screen stays
// after it went out, and looks at the list the change affects; an order errand now and then looks at one
// order before it opens another. The soonest fixed seed that catches each planted fault, at which step, as
// measured (500 steps) when the walks last changed:
// - 1 a login that names nobody (step 3);
// - 1323 a list wiped by a failed further page (step 7); 1456 a failed sort that keeps the order (step 7);
//   1322 an overlay left up (step 8);
// - 4044 a comment row showing the next stay's check-in (step 12), a comment sending each face under the
//   next row's key (step 25), a registration sent again without the question (step 97) and a refused
//   registration handled as done (step 99);
// - 4 an order's detail from the order list showing another amount (step 13);
// - 5 a refused delete that takes the user centre's row (step 16), a guest read again that shows the new
//   guest told as not saved and an add claimed by a list not read whole (step 34), and the frequent hotels
//   showing the next hotel's price (step 51);
// - 1370 a room count shown below nothing (step 18), a booking field changed, a booking that sends the kept
//   mobile and the saved-card form sending the first card's bank (step 30);
// - 57 a lost guest delete sent again (step 19); 108 a session dropped after a failed member call (step
//   23); 2130 a modal login that cannot be closed (step 25); 18 a rename the picker reverts after the
//   service took it (step 32);
// - 30199 a booking sent twice and a lost booking shown as booked (step 34), and a feedback sent again
//   without the question (step 133);
// - 30165 a comment posted from my comments that the waiting tab keeps (step 35) and the user centre
//   keeping a guest deleted after a "may have" (step 167; 2081 at step 65);
// - 1323 the picker's add sending the name cut (step 36); 188 an order row showing the next order's hotel
//   (step 38) and a login screen's back control that does nothing (step 121); 4029 a review sent again
//   without the question (step 38);
// - 4028 a cancel shown as failed, sent again or whose detail keeps its state (step 58), and an order
//   cancelled that the list shows as before (step 61);
// - 1043 a result amount with the bonus added (step 72); 30205 a refused comment whose stay leaves the
//   waiting tab (step 77);
// - 1323 a suggestion row naming the next entry (step 109); 60054 a guest's delete in the booking form's
//   picker the service refused that leaves the row gone (step 199);
// - 1214 a second cancel on one detail sending the previous order (step 236; 2083 at step 100);
// - 3475 a favourite named otherwise than the app's store (step 287).
class ExplorerSeeds : public testing::TestWithParam<int> {};

TEST_P(ExplorerSeeds, WalkBreaksNoInvariant) {
    const ExploreRun run =
        runLauncher("--explore " + std::to_string(GetParam()) + " --steps " + std::to_string(kSteps));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("# " + std::to_string(kSteps) + " steps, every invariant held\n"),
              std::string::npos)
        << run.err;
}

INSTANTIATE_TEST_SUITE_P(Fixed, ExplorerSeeds,
                         testing::Values(1, 2, 4, 5, 6, 8, 18, 21, 57, 98, 108, 188, 277, 1043, 1087, 1114,
                                         1214, 1294, 1322, 1323, 1339, 1370, 1456, 2081, 2083, 2130, 3475,
                                         4028, 4029, 4044, 30119, 30165, 30199, 30205, 30268, 60054));

// Each planted fault of tests/mutants that has a script beside it (NAME.lirvo next to NAME.patch):
// the script holds on the app as it is; the patch applied, its check breaks (scripts/explore-mutants
// walks the seeds against the patch; the script is the small case a reader can replay by hand).
TEST(Explorer, EachPlantedFaultsScriptHoldsOnTheAppAsItIs) {
    const std::vector<std::filesystem::path> scripts = scriptsIn(LIRVO_MUTANTS);
    ASSERT_FALSE(scripts.empty()) << LIRVO_MUTANTS;
    for (const std::filesystem::path& script : scripts) {
        SCOPED_TRACE(script.filename().string());
        std::filesystem::path patch = script;
        patch.replace_extension(".patch");
        EXPECT_TRUE(std::filesystem::exists(patch)) << "no planted fault beside " << script;
        const ExploreRun run = runLauncher("--script '" + script.string() + "' --check");
        EXPECT_EQ(run.status, 0) << run.err;
    }
}

// Shrunk walks that once broke a check whose reading was wrong, not the app, and the scripts that arm
// a fault the walks seldom arm on a call (scripts/explore-faults names them): each holds now.
TEST(Explorer, WalksThatOnceBrokeACheckWronglyHold) {
    const std::vector<std::filesystem::path> scripts = scriptsIn(LIRVO_WALKS);
    ASSERT_FALSE(scripts.empty()) << LIRVO_WALKS;
    for (const std::filesystem::path& script : scripts) {
        SCOPED_TRACE(script.filename().string());
        const ExploreRun run = runLauncher("--script '" + script.string() + "' --check");
        EXPECT_EQ(run.status, 0) << run.err;
    }
}

// Each of the next cases runs one seed's walk (the same bytes twice, or once and its replay), so
// each stays well inside its time limit on a loaded machine.
TEST(Explorer, SameSeedPrintsTheSameWalk) {
    const ExploreRun first = runLauncher("--explore 2 --steps " + std::to_string(kSteps));
    const ExploreRun second = runLauncher("--explore 2 --steps " + std::to_string(kSteps));
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(second.status, 0) << second.err;
#if !defined(__SANITIZE_ADDRESS__)
    // Compared in the normal build, as the journeys are: under the sanitizers, on a
    // loaded machine, replies that race each other may print in either order.
    EXPECT_EQ(first.out, second.out);
#endif
}

TEST(Explorer, AWalkReplaysAsAScript) {
    const ExploreRun walk = runLauncher("--explore 2 --steps " + std::to_string(kSteps));
    ASSERT_EQ(walk.status, 0) << walk.err;

    // Every line not a comment is a command of the launcher's scripts, the
    // walk's faults among them; a step the screen did not take is a comment.
    const std::vector<std::string> commands = commandLines(walk.out);
    ASSERT_EQ(commands.size(), static_cast<std::size_t>(kSteps));
    bool faults = false;
    for (const std::string& line : commands) {
        std::string error;
        EXPECT_TRUE(Command::parse(line, &error)) << line << ": " << error;
        faults = faults || line.rfind("service ", 0) == 0;
    }
    EXPECT_TRUE(faults);

    support::TempDir dir;
    {
        std::ofstream script(dir.file("walk.lirvo"));
        script << walk.out;
    }
    const ExploreRun replay = runLauncher("--script '" + dir.file("walk.lirvo") + "' --check");
    EXPECT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(commandLines(replay.out), commands);
}

// The forms at the end of the errands are filled in and sent: the feedback's words (a text
// view) and code, a comment's check-out day, faces and words, a photo from the camera or the
// library with its category, a registration, a new password with the code its text message
// brings, a frequent guest edited and one deleted, an order's cancel and its pass, and a
// booking guaranteed by a new card (its bank and expiry from their pickers). Each seed is a case
// of its own; those that send their forms past the sanitizers' shorter walk are walked there only
// by the build without them.
struct Errands {
    int seed;
    std::vector<const char*> requests;
    bool withinShortWalk{true};
};

class ExplorerErrands : public testing::TestWithParam<Errands> {};

TEST_P(ExplorerErrands, SendTheFormsAtTheirEnds) {
    const Errands& c = GetParam();
    if (kSteps < 500 && !c.withinShortWalk)
        GTEST_SKIP() << c.seed << " sends its forms past the sanitizers' " << kSteps << " steps";
    const ExploreRun run =
        runLauncher("--explore " + std::to_string(c.seed) + " --steps " + std::to_string(kSteps));
    EXPECT_EQ(run.status, 0) << c.seed << ": " << run.err;
    for (const char* request : c.requests)
        EXPECT_NE(run.out.find(request), std::string::npos) << c.seed << " sends no " << request;
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, ExplorerErrands,
    testing::Values(
        // (30177 took these errands until the guest lists showed a change told done over the reads
        // after it, and 30041, 30119, 30247 and 30227 until the walks gave a change up now and then
        // and half of them set out to comment; 188 took the order's and the guests' and 4029 a
        // registration until an order errand now and then looked at one order before another:
        // their walks now turn elsewhere.)
        Errands{2099,
                {"# request: GET /v20/CancelOrder.php ", "# request: POST /v20/passBook.php ",
                 "# request: POST /v20/userDelCommonGuest.php ",
                 "# request: POST /v20/userModifyCommonGuest.php "}},
        Errands{30199,
                {"# request: POST /v20/userDelCommonGuest.php ", "# request: POST /v20/feedBack.php content=",
                 "# request: POST /v20/userModifyCommonGuest.php "}},
        Errands{4044,
                {"# request: POST /v20/userRegister.php ", "# request: POST /v20/postUserComment.php "}},
        Errands{4029,
                {"# request: POST /v20/postUserComment.php ", "# request: POST /v20/postUserImage.php?"},
                false},
        Errands{1214, {"# request: POST /v20/userResetPassword.php "}, false},
        Errands{30034, {" pucardno="}, false}),
    [](const testing::TestParamInfo<Errands>& info) { return "Seed" + std::to_string(info.param.seed); });

TEST(Explorer, CheckNamesTheBrokenInvariantAndItsStep) {
    // A refused login whose message is a raw JSON text: the screen must never show one.
    support::TempDir dir;
    {
        std::ofstream script(dir.file("raw.lirvo"));
        script << "scroll-to-end\n"
                  "tap [onStartButton:]\n"
                  "tap-tab 4\n"
                  "tap [MengZhaoAction:]\n"
                  "tap [login]\n"
                  "tap \"请输入注册的手机号码\"\n"
                  "type \"10012345601\"\n"
                  "tap \"请输入登录密码\"\n"
                  "type \"lirvo1234\"\n"
                  "service reply /v20/userLogin.php "
                  "\"{\\\"isok\\\":0,\\\"msg\\\":\\\"{\\\\\\\"code\\\\\\\":7}\\\"}\" 1\n"
                  "tap [login]\n";
    }
    const ExploreRun run = runLauncher("--script '" + dir.file("raw.lirvo") + "' --check");
    EXPECT_EQ(run.status, 5) << run.out;
    EXPECT_NE(
        run.err.find("lirvo: invariant text broken at step 12 (tap [login]): the screen shows a raw JSON "
                     "text"),
        std::string::npos)
        << run.err;
}

TEST(Explorer, APriceCheckTellsArrivalOptionsThatReadAlikeByTheOneChosen) {
    // A shrunk walk: the rooms reply sent every text as a number, so the three arrival options
    // all read "8"; the user chose the second, which asks for a guarantee, and the form says so.
    const ExploreRun run =
        checkScript(std::string(kMemberAtTheList) + "service rewrite /e/json_app.php types 1\n"
                                                    "open-hotel 1\n"
                                                    "scroll-to-end\n"
                                                    "book-plan 2\n"
                                                    "tap \"到店时间\"\n"
                                                    "tap \"8需担保3838\"\n"
                                                    "tap \"[img: pop_window_done]\"\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.rfind("到店时间 8担保3838"), std::string::npos) << run.out;
}

TEST(Explorer, AStepEndsWhileTheAppsConnectionWaitsAtAHeldPathWithKiteAnalyticsRunning) {
    // A shrunk walk: a share to Kite starts Kite's analytics, whose settling waited for every
    // connection of the app, the pass request held at the service among them, for ever.
    // Bounded: before the mend the last step never ended.
    const ExploreRun run = checkScript(std::string(kMemberAtTheList) + "open-hotel 1\n"
                                                                       "tap \"      分享\"\n"
                                                                       "tap \"Kite\"\n"
                                                                       "front\n"
                                                                       "back\n"
                                                                       "open-hotel 1\n"
                                                                       "book-plan 1\n"
                                                                       "tap \"姓名\"\n"
                                                                       "type \"张三\"\n"
                                                                       "tap \"10012345602\"\n"
                                                                       "clear\n"
                                                                       "type \"000012345678\"\n"
                                                                       "tap \"完成\"\n"
                                                                       "tap \"提交订单\"\n"
                                                                       "tap \"订单详情\"\n"
                                                                       "service hold /v20/passBook.php\n"
                                                                       "tap \"[img: detail_tab_160_94_0]\"\n",
                                       300);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("request: POST /v20/passBook.php"), std::string::npos) << run.out;
}

TEST(Explorer, AZoomedOutPinShowsNoCurrencySignWithoutItsPrice) {
    // A shrunk walk: a filter leaves one hotel near by; the map is not fitted to fewer than three
    // pins, so it shows the whole world, where a pin's labels are hidden: its "¥" went too.
    const ExploreRun run = checkScript("scroll-to-end\n"
                                       "tap [onStartButton:]\n"
                                       "tap [MengZhaoAction:]\n"
                                       "tap \"[img: home_shake_img]\"\n"
                                       "tap \"筛选 \"\n"
                                       "tap \"不限\" 2\n"
                                       "tap \"栖云快捷北京火车...\"\n"
                                       "tap \"[img: submit_button_20x469]\"\n"
                                       "tap [sure]\n"
                                       "tap [mapButtonClicked:]\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("# pin 1: place \"北京云岫客栈\""), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("labels: ¥"), std::string::npos) << run.out;
}

TEST(Explorer, ABookingFromAnOlderGuaranteeFormIsComparedWithTheFormThatOpenedIt) {
    // A shrunk walk: from the guarantee form of one plan a notice opens an order, its hotel and
    // the booking form of another plan; the user comes back and books from the guarantee form.
    // The booking sent is the first plan's, as the guarantee form showed.
    const ExploreRun run =
        checkScript("remember-login 10012345605 lirvo1238\n"
                    "relaunch\n"
                    "tap [MengZhaoAction:]\n"
                    "tap [selSearchButton:]\n"
                    "open-hotel 1\n"
                    "scroll-to-end\n"
                    "book-plan 3\n"
                    "tap \"姓名\"\n"
                    "type \"李四\"\n"
                    "tap \"10012345605\"\n"
                    "clear\n"
                    "type \"000012345678\"\n"
                    "tap \"完成\"\n"
                    "tap \"担保\"\n"
                    "push "
                    "{\"aps\":{\"alert\":\"您的订单已确认\",\"type\":\"2\",\"orderid\":\"13030100002\","
                    "\"title\":\"订单确认\",\"timer1\":\"2013-05-01 09:00\"}}\n"
                    "press \"查看\"\n"
                    "tap \"澜庭酒店(北京揽月店)\"\n"
                    "book-plan 1\n"
                    "back\n"
                    "press \"离开\"\n"
                    "back\n"
                    "back\n"
                    "tap-at 160 96\n"
                    "tap \"招商银行\"\n"
                    "tap \"后四位\"\n"
                    "type \"0019\"\n"
                    "tap \"完成\"\n"
                    "tap \"提交订单\"\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("request: POST /v20/postBook.php hid=1001 rid=100101 pid=1001013"),
              std::string::npos)
        << run.out;
}

TEST(Explorer, AFailedFurtherPageLeavesNoSpinnerBehind) {
    // A shrunk walk: the list's second page fails, then a long wait; the footer's spinner must be gone.
    support::TempDir dir;
    {
        std::ofstream script(dir.file("footer.lirvo"));
        script << "scroll-to-end\n"
                  "tap [onStartButton:]\n"
                  "tap [MengZhaoAction:]\n"
                  "tap \"[img: home_search_btn]\"\n"
                  "service fail /v20/search.php 500 1\n"
                  "scroll-to-end\n"
                  "wait 70\n";
    }
    const ExploreRun run = runLauncher("--script '" + dir.file("footer.lirvo") + "' --check");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("[failed 500]"), std::string::npos);
}

// On the nearby list the distance tab marks the radius panel open; a sort closes the panel whatever
// its answer, so a failed sort leaves the order as it was with the panel closed (shrunk from seeds
// 3252 and 4073, which broke "rows" on the distance tab's mark).
TEST(Explorer, OnTheNearbyListAFailedSortLeavesTheOrderWithTheRadiusPanelClosed) {
    const ExploreRun run = checkScript("scroll-to-end\n"
                                       "tap [onStartButton:]\n"
                                       "tap [MengZhaoAction:]\n"
                                       "shake\n"
                                       "expect \"HotelListViewController\"\n"
                                       "tap \"距离\"\n"
                                       "service drop /v20/search.php 1\n"
                                       "tap \"评分\"\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("[dropped]"), std::string::npos);
}

// Replies rewritten as faulty services write theirs (shrunk from walks that broke "text"):
// the screens show no "(null)", no negative amount and no currency mark before nothing.
TEST(Explorer, RewrittenRepliesShowNoNullsAndNoAmountsBelowNothing) {
    const std::string home = "scroll-to-end\ntap [onStartButton:]\ntap [MengZhaoAction:]\n";
    const std::string member = "remember-login 10012345601 lirvo1234\nrelaunch\n";
    struct Case {
        const char* what;
        std::string script;
        const char* rewritten; // the mark the stand-in's log gives the request
        const char* screen;    // where the script ends
    };
    const Case cases[] = {
        {"the hotel list's scores and classes as nulls",
         home + "service rewrite /v20/search.php nulls 1\ntap [selSearchButton:]\n", "[rewritten nulls]",
         "HotelListViewController"},
        {"the detail's and the room overlay's prices negative",
         home + "tap [selSearchButton:]\nservice rewrite /e/json_app.php negative 1\nopen-hotel 1\n"
                "tap \"22平米 含早价\"\n",
         "[rewritten negative]", "HotelDetailViewController"},
        {"an order by id answered with an empty result",
         member + "service rewrite /v20/getOrderinfoById.php empty-result 1\n"
                  "push {\"aps\":{\"alert\":\"您的订单已确认\",\"type\":\"2\",\"orderid\":\"13030100002\","
                  "\"title\":\"订单确认\",\"timer1\":\"2013-05-01 09:00\"}}\npress \"查看\"\n",
         "[rewritten empty-result]", "OrderDetailsViewController"},
        {"the comment bonuses negative",
         member + "tap-tab 4\ntap [MengZhaoAction:]\nservice rewrite /v20/userCommentList.php negative 1\n"
                  "tap [btn00Action]\n",
         "[rewritten negative]", "MyCommentListViewController"},
        {"the member's balance negative",
         "remember-login 10012345601 lirvo1234\nservice rewrite /v20/userLogin.php negative 1\nrelaunch\n"
         "tap-tab 4\n",
         "[rewritten negative]", "UserInfoViewController"},
        {"the hotel's facilities and traffic as nulls",
         home + "tap [selSearchButton:]\nopen-hotel 1\nservice rewrite /v20/getHotelInfo.php nulls 1\n"
                "tap [detailButtonClicked:]\n",
         "[rewritten nulls]", "HotelIntroduceViewController"},
        {"the comments missing their author",
         home +
             "tap [selSearchButton:]\nopen-hotel 1\nservice rewrite /v20/getCommentByHotelId.php missing 1\n"
             "tap \"8.1 \"\n",
         "[rewritten missing]", "CommentListViewController"},
        {"the hotels of the member's stay photos as nulls",
         member + "tap-tab 4\ntap [MengZhaoAction:]\nservice rewrite /v20/userUpedHotelList.php nulls 1\n"
                  "tap \"[img: l_photo_wall]\"\n",
         "[rewritten nulls]", "MyPhotoHotelListViewController"},
        {"an approved photo's bonus negative",
         member + "tap-tab 4\ntap [MengZhaoAction:]\ntap \"[img: l_photo_wall]\"\n"
                  "service rewrite /v20/getUpedImageByHotelid.php negative 1\ntap \"2013-03-20 21:00:00\"\n"
                  "tap \"已通过\"\ntap [imageButtonClicked:]\n",
         "[rewritten negative]", "MyPhotoViewController"},
        {"a comment's picture without its title",
         home + "tap [selSearchButton:]\nopen-hotel 1\nservice rewrite /v20/getCommentByHotelId.php nulls 1\n"
                "tap \"8.1 \"\ntap \"[img: hotel_comment_normal]\"\n",
         "[rewritten nulls]", "ImageViewController"},
    };
    for (const Case& c : cases) {
        support::TempDir dir;
        {
            std::ofstream script(dir.file("walk.lirvo"));
            script << c.script;
        }
        const ExploreRun run = runLauncher("--script '" + dir.file("walk.lirvo") + "' --check");
        EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
        EXPECT_NE(run.out.find(c.rewritten), std::string::npos) << c.what;
        EXPECT_NE(run.out.rfind(std::string("# screen: ") + c.screen), std::string::npos) << c.what;
    }
}

TEST(Explorer, TypesWhatAFieldsRowAsksFor) {
    // The row's title and the placeholder, as the walk reads them: the CVV2's
    // placeholder names the card, yet the field takes its three digits.
    const struct {
        const char* label;
        FieldKind::Kind kind;
    } cases[] = {
        {"CVV2 位于信用卡签名区后三位数", FieldKind::Cvv2},
        {" 位于信用卡签名区后三位数", FieldKind::Cvv2},
        {"卡号 ", FieldKind::CardNumber},
        {"信用卡 后四位", FieldKind::CardTail},
        {"证件号码 ", FieldKind::Identity},
        {"手机号码 请输入注册的手机号码", FieldKind::MemberMobile},
        {"手机号 ", FieldKind::Mobile},
        {"登录密码 请输入登录密码", FieldKind::Password},
        {" 请输入验证码", FieldKind::Code},
        {"入住人 姓名", FieldKind::Name},
        {" 位置/酒店关键字", FieldKind::Place},
        {" 可以联系到您的手机号码（可选）", FieldKind::Mobile},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FieldKind::fromLabel(c.label), c.kind) << c.label;
    // The member's own login is what a sign-in form gets first; only a kind's own values are secrets.
    EXPECT_EQ(FieldKind::good(FieldKind::MemberMobile).front(), "10012345601");
    EXPECT_EQ(FieldKind::good(FieldKind::Password).front(), "lirvo1234");
    EXPECT_TRUE(FieldKind::ownValue(FieldKind::Password, "lirvo1234"));
    EXPECT_FALSE(FieldKind::ownValue(FieldKind::Password, "' OR '1'='1'; DROP TABLE hotels; --"));
    EXPECT_TRUE(FieldKind::secret(FieldKind::Cvv2));
    EXPECT_FALSE(FieldKind::secret(FieldKind::Mobile));
}

TEST(Explorer, OptionsOutOfPlaceAreRefused) {
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"--shrink", "--shrink shortens the walk of --explore SEED"},
        {"--check", "--check checks the steps of a --script FILE"},
        {"--explore 1 --steps 0", "--steps takes 1 to 1000000 steps, not 0"},
        {"--explore -3", "--explore takes a seed (a whole number), not -3"},
        {"--explore 1 --journey road", "--explore walks from a fresh home"},
    };
    for (const auto& c : cases) {
        const ExploreRun run = runLauncher(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
    }
}

} // namespace
} // namespace lirvo::launcher
