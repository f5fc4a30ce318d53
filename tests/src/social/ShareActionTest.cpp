/*
 * Sends texts, pictures and links straight through the SMS, mail, browser and copy actions,
 * without the panel, and reads the outcome from the opened addresses, the composer, the alerts and
 * the pasteboard. The SMS and mail actions are created as shared objects because they must outlive
 * the call while their composer is up, and they need a root view controller before sending to
 * present one. The browser and copy actions finish within the call and live on the stack.
 */
#include "compose/MailComposeViewController.h"
#include "compose/MessageComposeViewController.h"
#include "device/Pasteboard.h"
#include "device/PasteboardServer.h"
#include "social/ShareCopyAction.h"
#include "social/ShareEmailAction.h"
#include "social/ShareSMSAction.h"
#include "social/ShareSafariAction.h"
#include "support/ManualClock.h"
#include "ui/Application.h"
#include "ui/Image.h"
#include "ui/Window.h"
#include "uitest/Alerts.h"
#include "uitest/AppEvents.h"
#include "uitest/Composers.h"
#include "uitest/Environment.h"

#include <gtest/gtest.h>

using namespace lirvo;

namespace {

class ShareActionTest : public ::testing::Test {
protected:
    // The kit is reset before the window is made and again afterwards, so that alerts, composers
    // and opened addresses do not pass from one test to the next. The pasteboard is kept in
    // memory.
    void SetUp() override {
        ui::test::resetKit();
        device::PasteboardServer::useMemory();
        window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 568});
        window->makeKeyAndVisible();
        window->addSubview(screen->view());
    }
    void TearDown() override {
        device::PasteboardServer::useMemory();
        ui::test::resetKit();
    }
    // Reduces the application's record to the addresses, in the order they were opened.
    static std::vector<std::string> opened() {
        std::vector<std::string> urls;
        for (const ui::OpenedURL& url : ui::Application::shared().openedURLs())
            urls.push_back(url.url);
        return urls;
    }

    support::ManualClock clock;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();
};

} // namespace

// Without the composer on the system the text goes in an "sms:" address,
// escaped so that blanks and signs keep it one valid address.
TEST_F(ShareActionTest, WithoutTheComposerTheSmsAddressCarriesTheEscapedText) {
    device::MessageComposeViewController::setAvailable(false);
    auto action = ShareSMSAction::create();
    action->setRootViewController(screen);
    EXPECT_TRUE(action->sendAction(std::string("看看 酒店&房间?")));
    // Each UTF-8 byte is escaped, so 看 becomes %E7%9C%8B. The blank becomes %20, "&" becomes %26
    // and "?" becomes %3F, so neither sign can start a query in the address.
    EXPECT_EQ(opened(), std::vector<std::string>{
                            "sms:%E7%9C%8B%E7%9C%8B%20%E9%85%92%E5%BA%97%26%E6%88%BF%E9%97%B4%3F"});
    EXPECT_FALSE(ui::test::composer());
    EXPECT_TRUE(ui::test::alerts().empty());
}

// Without a root view controller nothing is presented and nothing is said;
// the action is gone with its composer.
TEST_F(ShareActionTest, WithoutARootNothingIsPresentedAndTheActionGoes) {
    // Weak pointers watch the actions without keeping them. The inner block drops the last strong
    // reference of the test.
    std::weak_ptr<ShareSMSAction> sms;
    std::weak_ptr<ShareEmailAction> mail;
    {
        auto smsAction = ShareSMSAction::create();
        sms = smsAction;
        // The send still answers true, so the return value does not tell whether a composer came
        // up.
        EXPECT_TRUE(smsAction->sendAction(std::string("x")));
        auto mailAction = ShareEmailAction::create();
        mail = mailAction;
        EXPECT_TRUE(mailAction->sendAction(std::string("x")));
    }
    ui::test::settle();
    EXPECT_FALSE(ui::test::composer());
    EXPECT_TRUE(ui::test::alerts().empty());
    EXPECT_TRUE(sms.expired());
    EXPECT_TRUE(mail.expired());
}

// The composer keeps its action until the result has been told.
TEST_F(ShareActionTest, TheActionLivesUntilItsComposerFinishes) {
    std::weak_ptr<ShareSMSAction> kept;
    {
        auto action = ShareSMSAction::create();
        kept = action;
        action->setRootViewController(screen);
        action->sendAction(std::string("看看"));
    }
    ui::test::finishAnimations();
    // The test's own reference is gone, so only the open composer can be keeping the action.
    EXPECT_FALSE(kept.expired());
    ASSERT_TRUE(ui::test::finishComposer(device::ComposeResult::Failed));
    EXPECT_TRUE(kept.expired());
    EXPECT_FALSE(ui::test::finishComposer(device::ComposeResult::Sent)); // once only
    // The result releases the action at once, but the composer leaves the screen only when its
    // dismissal has been animated.
    ui::test::finishAnimations();
    EXPECT_FALSE(ui::test::composer());
    EXPECT_TRUE(ui::test::alerts().empty());
}

TEST_F(ShareActionTest, MailOfAPictureHasOneAttachmentAndNoSubjectOrBody) {
    auto action = ShareEmailAction::create();
    // The title is set on purpose: for a picture it must not turn up as the subject.
    action->setTitle("标题");
    action->setRootViewController(screen);
    EXPECT_TRUE(action->sendAction(ui::Image::imageWithColor(ui::Color::redColor(), {20, 10}, 1)));
    ui::test::finishAnimations();
    auto composer = std::dynamic_pointer_cast<device::MailComposeViewController>(ui::test::composer());
    ASSERT_TRUE(composer);
    EXPECT_FALSE(composer->subject());
    EXPECT_EQ(composer->messageBody(), "");
    ASSERT_EQ(composer->attachments().size(), 1u);
    const auto& attachment = composer->attachments()[0];
    EXPECT_EQ(attachment.mimeType, "image/jpeg");
    EXPECT_EQ(attachment.fileName, "image");
    ASSERT_GE(attachment.data.size(), 2u);
    // FF D8 are the first two bytes of every JPEG, so the data really has the type that the
    // attachment names.
    EXPECT_EQ(attachment.data[0], 0xFF);
    EXPECT_EQ(attachment.data[1], 0xD8);
    EXPECT_TRUE(ui::Image::imageWithData(attachment.data));
}

TEST_F(ShareActionTest, TheBrowserTakesOnlyPlainWebLinks) {
    struct Row {
        ShareObject object;
        bool answer;
    };
    const std::vector<Row> rows = {
        {std::monostate{}, false},
        {std::string(), false},
        {std::string("https://m.lirvo.example/"), false},
        {std::string("ftp://m.lirvo.example/"), false},
        {ui::Image::imageWithColor(ui::Color::redColor()), false},
        {std::string("http://m.lirvo.example/hotel-1001.html"), true},
    };
    ShareSafariAction action;
    // Only the http address is accepted; https, ftp, empty text, no object and a picture are
    // refused. The single opened address afterwards shows that a refusal opens nothing.
    for (const Row& row : rows)
        EXPECT_EQ(action.sendAction(row.object), row.answer);
    EXPECT_EQ(opened(), std::vector<std::string>{"http://m.lirvo.example/hotel-1001.html"});
}

TEST_F(ShareActionTest, CopyPutsTheTextOrPictureOnTheGeneralBoard) {
    ShareCopyAction action;
    EXPECT_TRUE(action.sendAction(std::string("曦湾度假")));
    EXPECT_EQ(device::Pasteboard::generalPasteboard()->string(), std::optional<std::string>("曦湾度假"));
    ASSERT_EQ(ui::test::alerts().size(), 1u);
    EXPECT_EQ(ui::test::alerts()[0].message, "已拷贝");
    // Closes the notice of the text copy before the picture is copied.
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));

    EXPECT_TRUE(action.sendAction(ui::Image::imageWithColor(ui::Color::redColor(), {4, 4}, 1)));
    // The picture is read back under the action's own type and decoded, which shows that the board
    // holds image data.
    auto png = device::Pasteboard::generalPasteboard()->dataForPasteboardType(ShareCopyAction::kImageType);
    ASSERT_TRUE(png);
    EXPECT_TRUE(ui::Image::imageWithData(*png));
    // The result is empty with or without arguments.
    EXPECT_EQ(ShareCopyAction::getURL(std::string("http://a.example/"), std::string("site")), "");
    EXPECT_EQ(ShareCopyAction::getURL(std::nullopt, std::nullopt), "");
}
