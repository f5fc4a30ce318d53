/*
 * Builds pass archives in memory and checks that good ones are read, that broken ones give an
 * error, and that the add screen changes the library only when the pass is accepted. Both groups
 * of tests get their archives from passBytes, which wraps a small pass.json with zipOf. The
 * library is shared by the whole process, so the fixture resets it before and after each test.
 */
#include "passes/Pass.h"
#include "booking/StoredZip.h"
#include "passes/AddPassesViewController.h"
#include "passes/PassLibrary.h"
#include "support/ManualClock.h"
#include "ui/Screen.h"
#include "ui/Window.h"
#include "uitest/Environment.h"
#include "uitest/Touches.h"

#include <gtest/gtest.h>

namespace {

using passes::Pass;
using passes::PassLibrary;

core::Bytes zipOf(std::initializer_list<std::pair<std::string, std::string>> entries) {
    booking::StoredZip zip;
    for (const auto& [name, data] : entries)
        zip.add(name, data);
    return core::bytesFromString(zip.bytes());
}

// The serial is pasted into the JSON text without escaping, so it must hold no quotes or
// backslashes; "1063" becomes "serialNumber":"1063".
core::Bytes passBytes(const std::string& serial) {
    return zipOf({{"pass.json",
                   R"({"formatVersion":1,"passTypeIdentifier":"pass.example.lirvo.hotel","serialNumber":")" +
                       serial + R"(","organizationName":"Lirvo","description":"酒店预订"})"},
                  {"manifest.json", "{}"}});
}

TEST(PassTest, ReadsTheSerialNumberOfAPassArchive) {
    core::Error error;
    auto pass = Pass::initWithData(passBytes("1063"), &error);
    ASSERT_TRUE(pass) << error.message;
    EXPECT_EQ(pass->serialNumber(), "1063");
    EXPECT_EQ(pass->passTypeIdentifier(), "pass.example.lirvo.hotel");
    EXPECT_EQ(pass->localizedDescription(), "酒店预订");
}

TEST(PassTest, AnythingElseGivesAReadableError) {
    struct Case {
        const char* name;
        core::Bytes data;
    };
    // The cases fail at different depths: no bytes, no archive, no pass.json, unreadable JSON, a
    // missing field, and a truncated file.
    const Case cases[] = {
        {"empty", {}},
        {"an error page", core::bytesFromString(R"({"isok":0,"msg":"服务器错误"})")},
        {"a zip without pass.json", zipOf({{"manifest.json", "{}"}})},
        {"pass.json not JSON", zipOf({{"pass.json", "not json"}})},
        {"no serial number", zipOf({{"pass.json", R"({"passTypeIdentifier":"p"})"}})},
        {"half an archive",
         [] {
             // A zip keeps its end record in its last bytes, so half of one still begins like an
             // archive but can no longer be listed.
             core::Bytes bytes = passBytes("1");
             bytes.resize(bytes.size() / 2);
             return bytes;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Error error;
        EXPECT_FALSE(Pass::initWithData(c.data, &error));
        EXPECT_EQ(error.domain, Pass::kErrorDomain);
        // Only the common phrase is looked for, which leaves the rest of the message free to
        // differ from case to case.
        EXPECT_NE(error.message.find("The pass is invalid"), std::string::npos) << error.message;
    }
}

class AddPassesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::resetKit();
        PassLibrary::resetForTesting();
    }
    void TearDown() override { PassLibrary::resetForTesting(); }
    // As a member the clock exists before SetUp runs and is destroyed only after TearDown.
    support::ManualClock clock;
};

struct Finished final : passes::AddPassesViewControllerDelegate {
    int count{0};
    void addPassesViewControllerDidFinish(passes::AddPassesViewController&) override { ++count; }
};

TEST_F(AddPassesTest, ThePresentedScreenIsRecordedAndAddingFillsTheLibrary) {
    auto window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
    window->makeKeyAndVisible();
    auto root = std::make_shared<ui::ViewController>();
    window->addSubview(root->view());
    ui::test::settle();

    auto pass = Pass::initWithData(passBytes("1063"));
    ASSERT_TRUE(pass);
    EXPECT_FALSE(PassLibrary::shared().containsPass(*pass));
    auto finished = std::make_shared<Finished>();
    auto screen = passes::AddPassesViewController::initWithPass(pass);
    screen->setDelegate(finished);
    ASSERT_TRUE(root->presentViewController(screen, true));
    // The screen is presented with animation, so the clock has to move on before the presentation
    // is checked.
    ui::test::advance(1);
    ASSERT_EQ(PassLibrary::shared().presentations().size(), 1u);
    EXPECT_EQ(PassLibrary::shared().presentations()[0].serialNumbers, std::vector<std::string>{"1063"});

    // Going through the button's title tests the path a user takes; the direct finish(true)
    // further down then tries the same choice twice.
    ASSERT_TRUE(ui::test::tapText(passes::AddPassesViewController::kAddTitle));
    EXPECT_EQ(finished->count, 1);
    EXPECT_TRUE(PassLibrary::shared().containsPass(*pass));
    // A second choice changes nothing.
    screen->finish(true);
    EXPECT_EQ(finished->count, 1);
    EXPECT_EQ(PassLibrary::shared().passSerialNumbers(), std::vector<std::string>{"1063"});
}

TEST_F(AddPassesTest, CancellingAddsNothingAndAvailabilityIsSettable) {
    auto pass = Pass::initWithData(passBytes("7"));
    ASSERT_TRUE(pass);
    auto screen = passes::AddPassesViewController::initWithPass(pass);
    // This screen was not presented and has no delegate, so finishing must work without either.
    screen->finish(false);
    EXPECT_FALSE(PassLibrary::shared().containsPass(*pass));
    EXPECT_TRUE(PassLibrary::isPassLibraryAvailable());
    // Availability belongs to the class, not to a pass or a screen, so it is switched without
    // touching the library's contents.
    PassLibrary::setPassLibraryAvailable(false);
    EXPECT_FALSE(PassLibrary::isPassLibraryAvailable());
}

} // namespace
