#include "src/user/GuestTestSupport.h"

#include "service/ServiceBase.h"
#include "uitest/Environment.h"
#include "uitest/Screens.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace lirvo::testing {
namespace {

using core::Value;

class FrequentGuestsTest : public GuestScreenTest {
protected:
    void SetUp() override {
        GuestScreenTest::SetUp();
        signIn();
    }

    // What the user centre does: the guests from the server, then the list with them.
    std::shared_ptr<MyChangZhuPeopleViewController> openList() { return openListWith(serverGuests()); }
    std::shared_ptr<MyChangZhuPeopleViewController> openListWith(const Value& guests) {
        auto list = pushScreen<MyChangZhuPeopleViewController>(MyChangZhuPeopleViewController::kClassName,
                                                               ScreenValues()
                                                                   .set("cellArray", guests)
                                                                   .set("guestsReadWhole", Value(true))
                                                                   .set("gotoInt", Value(0)));
        EXPECT_NE(list, nullptr);
        return list;
    }

    Value serverGuests() {
        auto waiter = std::make_shared<Waiter>();
        auto service = std::make_shared<MyLirvoService>();
        service->setDelegate(std::weak_ptr<ServiceDelegate>(waiter));
        const MyLirvoObject::Snapshot user = MyLirvoObject::sharedMyLirvoObject()->snapshot();
        service->userGetCommonGuest(
            Value::dictionary({{"userid", Value(user.userid)}, {"key", Value(user.key)}}));
        support::spinMainUntil([&] { return waiter->finished || waiter->failed; }, 10);
        server.clearRequests();
        return service->userGetCommonGuestArray();
    }

    static std::vector<std::string> guestRows(MyChangZhuPeopleViewController& list) {
        return ui::test::rowTexts(list.guestTableView(), 0);
    }

    static ui::Button& buttonWithTag(ui::ViewController& screen, int tag) {
        auto views = ui::test::findViewsWithTag(*screen.view(), tag);
        EXPECT_EQ(views.size(), 1u) << tag;
        return dynamic_cast<ui::Button&>(*views.at(0));
    }

    // The second row's guest edited to 王小芳 10020001111 and sent.
    void editSecondGuest(MyChangZhuPeopleViewController& list) {
        ASSERT_TRUE(ui::test::tap(buttonWithTag(list, MyChangZhuPeopleViewController::kEditTagBase + 1)));
        finishSlides();
        auto form = std::dynamic_pointer_cast<ModifPeopleViewController>(top());
        ASSERT_NE(form, nullptr);
        form->textField0().setText("王小芳");
        form->textField1().setText("10020001111");
        ASSERT_TRUE(tapAction(*form, "submit"));
    }
};

TEST_F(FrequentGuestsTest, TheListShowsTheGuestsItWasGivenWithoutAskingAgain) {
    auto list = openList();
    EXPECT_EQ(server.requestCount(kGuestListPath), 0u);
    EXPECT_EQ(guestRows(*list), (std::vector<std::string>{"李明 10098765400", "王芳 10098765401"}));
    EXPECT_EQ(list->guestTableView().frame(), (ui::Rect{10, 136, 300, 88}));
    EXPECT_EQ(list->addTableView().frame(), (ui::Rect{10, 78, 300, 44}));
    EXPECT_EQ(backgroundOf(*list->guestTableView().cellForRowAtIndexPath({0, 0})), "cell_top.png");
    EXPECT_EQ(backgroundOf(*list->guestTableView().cellForRowAtIndexPath({0, 1})), "cell_bottom.png");
    EXPECT_TRUE(screenShowsText("我的入住人"));

    // Back from the add form, the list asks the server again.
    ASSERT_TRUE(ui::test::tapRow(list->addTableView(), {0, 0})) << ui::test::lastRefusal();
    finishSlides();
    ASSERT_EQ(ui::test::screenName(*top()), "AddPeopleViewController");
    ASSERT_TRUE(tapAction(*top(), "back"));
    finishSlides();
    EXPECT_EQ(server.requestCount(kGuestListPath), 1u);
}

TEST_F(FrequentGuestsTest, TheGuestTableIsAsHighAsItsRowsButNoHigherThanTheScreenAllows) {
    ui::test::useShortScreen(); // 320 x 480
    window->setFrame(ui::Screen::mainScreen().bounds());
    stack->view()->setFrame(ui::Screen::mainScreen().bounds());
    Value many = Value::array();
    for (int i = 0; i < 20; ++i)
        many.append(Value::dictionary({{"id", Value(std::to_string(400 + i))},
                                       {"name", Value("客人" + std::to_string(i))},
                                       {"phone", Value("1002013" + std::to_string(8000 + i))}}));
    auto list = openListWith(many);
    EXPECT_EQ(list->view()->bounds().size.height, 480);
    EXPECT_EQ(list->guestTableView().frame().size.height, 364);
    EXPECT_TRUE(list->guestTableView().isScrollEnabled());
    EXPECT_GT(list->guestTableView().contentSize().height, 364);
    stack->popViewControllerAnimated(false);
    finishSlides();

    auto empty = openListWith(Value::array());
    EXPECT_EQ(empty->guestTableView().frame().size.height, 0);
}

TEST_F(FrequentGuestsTest, AddingChecksTheMobileFirstThenSendsBoth) {
    auto list = openList();
    auto form = pushScreen<AddPeopleViewController>(AddPeopleViewController::kClassName);
    const struct {
        std::string mobile, name, message;
    } checks[] = {
        {"", "", "请输入入住人手机号!"},
        {"", "张伟", "请输入入住人手机号!"},
        {"10020138000", "", "请输入入住人姓名!"},
    };
    for (const auto& c : checks) {
        form->textField0().setText(c.mobile);
        form->textField1().setText(c.name);
        ASSERT_TRUE(tapAction(*form, "submit"));
        EXPECT_EQ(alertMessages(), std::vector<std::string>{c.message}) << c.mobile << "/" << c.name;
        EXPECT_EQ(ui::test::alerts().at(0).title, "提示");
        acknowledgeAlerts();
    }
    EXPECT_EQ(server.requestCount(kAddGuestPath), 0u);

    form->textField0().setText("");
    form->textField1().setText("");
    fill(form->textField0(), "abc"); // any text is sent
    fill(form->textField1(), "张伟");
    ASSERT_TRUE(tapAction(*form, "submit"));
    settleApp();
    const auto added = sent(kAddGuestPath);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].form.value("name"), "张伟");
    EXPECT_EQ(added[0].form.value("mobile"), "abc");
    EXPECT_EQ(added[0].form.value("userid"), "5001");
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"添加成功"});
    pressOk();
    EXPECT_EQ(top(), list);
    settleApp();
    EXPECT_EQ(guestRows(*list).back(), "张伟 abc");
}

// An add whose outcome the form cannot know: the service added the guest and
// the answer was lost on the way back, or it answered with no body (a 200, a
// 404 or a 500: it had the whole request). The request goes out once, no
// alert says the connection failed, and the form reads the guests itself
// before the user could add a second time (that would answer "常用入住人已存在"):
// added, it says so and its 确定 goes back to the list, which shows the guest
// once; not added, it says so and stays with the input for another try.
TEST_F(FrequentGuestsTest, AnAddWhoseAnswerIsLostIsSentOnceAndTheListIsReadAgain) {
    struct Case {
        const char* what;
        std::function<void()> script;
        const char* name;
        const char* mark;
        long added; // rows of the guest afterwards
    };
    const std::vector<Case> cases = {
        {"answer lost", [&] { server.loseReply(kAddGuestPath, 1); }, "张伟", "answer lost", 1},
        {"a 200 without a body", [&] { server.replaceReply(kAddGuestPath, "", 1); }, "李娜", "scripted reply",
         0},
        {"a 404 without a body", [&] { server.failWithStatus(kAddGuestPath, 404, 1); }, "王强", "failed 404",
         0},
        {"a 500 without a body", [&] { server.failWithStatus(kAddGuestPath, 500, 1); }, "赵敏", "failed 500",
         0},
    };
    auto list = openList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.clearRequests();
        // As the list opens it: with the guests it shows, read whole.
        auto form = pushScreen<AddPeopleViewController>(
            AddPeopleViewController::kClassName,
            ScreenValues().set("listedGuests", list->cellArray()).set("guestsReadWhole", Value(true)));
        c.script();
        fill(form->textField0(), "10020138000");
        fill(form->textField1(), c.name);
        ASSERT_TRUE(tapAction(*form, "submit"));
        ASSERT_TRUE(server.waitForRequests(kAddGuestPath, 1, 10));
        // The form reads the guests and says what it found.
        ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount(kGuestListPath) >= 1; }, 10));
        settleApp();

        const auto added = sent(kAddGuestPath);
        ASSERT_EQ(added.size(), 1u) << "the add is never sent a second time";
        EXPECT_EQ(added[0].scriptMarks, std::vector<std::string>{c.mark});
        if (c.added == 0) {
            EXPECT_EQ(alertMessages(), std::vector<std::string>{AddPeopleViewController::kNotSavedMessage});
            pressOk();
            EXPECT_EQ(top(), form) << "the form stays";
            EXPECT_EQ(form->textField1().text(), c.name);
            EXPECT_EQ(form->textField0().text(), "10020138000");
            ASSERT_TRUE(tapAction(*form, "back"));
            finishSlides();
        } else {
            EXPECT_EQ(alertMessages(), std::vector<std::string>{"添加成功"});
            pressOk();
        }
        ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount(kGuestListPath) >= 2; }, 10));
        settleApp();
        EXPECT_EQ(top(), list);
        const std::vector<std::string> rows = guestRows(*list);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), std::string(c.name) + " 10020138000"), c.added)
            << rows.size();
    }
}

// An add or a change whose outcome is unknown is judged by the guests the form reads again against
// the list it was opened from, and only a list read whole can show that a guest found is this
// press's doing. After the list's last read failed, a guest found is only there: the form says so
// and closes as after done, offering nothing to send again, so a press that never reached the
// service is never told as made, and a guest already on the service is never doubled.
TEST_F(FrequentGuestsTest, AnAddOrChangeAfterTheListFailedToReadIsNeverClaimedByTheOldList) {
    constexpr const char* kName = "张三";
    constexpr const char* kMobile = "10020138000";
    const char* const notSaved = AddPeopleViewController::kNotSavedMessage;
    const char* const addedAlready = AddPeopleViewController::kOutcomes.alreadyThere;
    const char* const changedAlready = ModifPeopleViewController::kOutcomes.alreadyThere;
    struct Case {
        const char* what;
        bool change;        // the edit form gives the first guest the name, else the add form adds a guest
        bool listReadFails; // the list's read as it came back to the screen failed
        bool madeBefore;    // an earlier press, told done, made the very add or change
        bool reaches;       // the press reaches the service (its answer lost), else it is dropped unseen
        const char* told;
        bool closes;
        int onService; // guests holding the name afterwards
    };
    const std::vector<Case> cases = {
        {"add, the list read whole, the press reaching", false, false, false, true, "添加成功", true, 1},
        {"add, the list read whole, the press dropped", false, false, false, false, notSaved, false, 0},
        {"add, the list unread, the press reaching", false, true, false, true, addedAlready, true, 1},
        {"add, the list unread, the press dropped", false, true, false, false, notSaved, false, 0},
        {"add made before, the list unread, the press dropped", false, true, true, false, addedAlready, true,
         1},
        {"add made before, the list read whole, the press dropped", false, false, true, false, addedAlready,
         true, 1},
        {"change, the list read whole, the press reaching", true, false, false, true, "修改成功", true, 1},
        {"change, the list read whole, the press dropped", true, false, false, false, notSaved, false, 0},
        {"change, the list unread, the press reaching", true, true, false, true, changedAlready, true, 1},
        {"change, the list unread, the press dropped", true, true, false, false, notSaved, false, 0},
        {"change made before, the list unread, the press dropped", true, true, true, false, changedAlready,
         true, 1},
        {"change made before, the list read whole, the press dropped", true, false, true, false,
         changedAlready, true, 1},
    };
    ASSERT_NE(addedAlready, nullptr);
    ASSERT_NE(changedAlready, nullptr);
    const std::vector<booking::Guest> seeded = server.withState(
        [](booking::ServiceState& state) { return state.userByMobile(kGuestMember)->guests; });
    const auto namedOnService = [&] {
        return server.withState([&](booking::ServiceState& state) {
            int found = 0;
            for (const booking::Guest& guest : state.userByMobile(kGuestMember)->guests)
                found += guest.name == kName ? 1 : 0;
            return found;
        });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.withState([&](booking::ServiceState& state) {
            state.userByMobile(kGuestMember)->guests = seeded;
            return 0;
        });
        auto list = openList();
        const char* path = c.change ? kModifyGuestPath : kAddGuestPath;
        std::shared_ptr<GuestFormViewController> form;
        const auto openForm = [&] {
            if (c.change)
                ASSERT_TRUE(
                    ui::test::tap(buttonWithTag(*list, MyChangZhuPeopleViewController::kEditTagBase)));
            else
                ASSERT_TRUE(ui::test::tapRow(list->addTableView(), {0, 0}));
            finishSlides();
            form = std::dynamic_pointer_cast<GuestFormViewController>(top());
            ASSERT_NE(form, nullptr);
            if (c.change) {
                form->textField0().setText(kName);
            } else {
                form->textField0().setText(kMobile);
                form->textField1().setText(kName);
            }
        };
        // The list comes back to the screen and reads the guests: that read fails, or not.
        const auto backToTheList = [&](const std::function<void()>& leave) {
            const std::size_t reads = server.requestCount(kGuestListPath);
            if (c.listReadFails)
                server.failWith(kGuestListPath, 500, booking::FailBody::Json, false, 1);
            leave();
            finishSlides();
            ASSERT_TRUE(
                support::spinMainUntil([&] { return server.requestCount(kGuestListPath) > reads; }, 10));
            settleApp();
            acknowledgeAlerts();
            ASSERT_EQ(top(), list);
        };
        if (c.madeBefore) {
            openForm();
            ASSERT_TRUE(tapAction(*form, "submit"));
            ASSERT_TRUE(support::spinMainUntil([&] { return !alertMessages().empty(); }, 10));
            settleApp();
            ASSERT_EQ(namedOnService(), 1);
            backToTheList([&] { pressOk(); });
        } else if (c.listReadFails) {
            openForm();
            backToTheList([&] { ASSERT_TRUE(tapAction(*form, "back")); });
        }
        openForm();
        if (c.reaches)
            server.loseReply(path, 1);
        else
            server.dropConnection(path, 1);
        const std::size_t sentBefore = server.requestCount(path);
        const std::size_t readsBefore = server.requestCount(kGuestListPath);
        ASSERT_TRUE(tapAction(*form, "submit"));
        ASSERT_TRUE(
            support::spinMainUntil([&] { return server.requestCount(kGuestListPath) > readsBefore; }, 10));
        settleApp();
        EXPECT_EQ(server.requestCount(path), sentBefore + 1);
        EXPECT_EQ(alertMessages(), std::vector<std::string>{c.told});
        ASSERT_EQ(ui::test::alerts().size(), 1u);
        EXPECT_EQ(ui::test::alerts()[0].buttons, std::vector<std::string>{"确定"}) << "nothing to send again";
        pressOk();
        finishSlides();
        settleApp();
        acknowledgeAlerts();
        if (c.closes) {
            EXPECT_EQ(top(), list) << "closed as after done";
        } else {
            EXPECT_EQ(top(), form) << "the form stays for another try";
            EXPECT_EQ(form->textField0().text(), c.change ? kName : kMobile);
            ASSERT_TRUE(tapAction(*form, "back"));
            finishSlides();
            settleApp();
        }
        EXPECT_EQ(namedOnService(), c.onService);
        ASSERT_TRUE(tapAction(*list, "back"));
        finishSlides();
        server.clearScripts();
        server.clearRequests();
    }
}

// An add or change whose outcome stayed unknown (its answer lost, the form's own read again failing)
// and then sent again from the same form, after its question, without reaching the service: the
// guest found is the first press's doing, so the form says it is there already, never that this
// press made it.
TEST_F(FrequentGuestsTest, AChangeSentAgainAfterAnUnknownOutcomeIsNeverClaimedByTheSecondPress) {
    constexpr const char* kName = "张三";
    constexpr const char* kMobile = "10020138000";
    for (const bool change : {false, true}) {
        SCOPED_TRACE(change ? "change" : "add");
        const ChangeOutcomeTable& table =
            change ? ModifPeopleViewController::kOutcomes : AddPeopleViewController::kOutcomes;
        auto list = openList();
        if (change)
            ASSERT_TRUE(ui::test::tap(buttonWithTag(*list, MyChangZhuPeopleViewController::kEditTagBase)));
        else
            ASSERT_TRUE(ui::test::tapRow(list->addTableView(), {0, 0}));
        finishSlides();
        auto form = std::dynamic_pointer_cast<GuestFormViewController>(top());
        ASSERT_NE(form, nullptr);
        if (change) {
            form->textField0().setText(kName);
        } else {
            form->textField0().setText(kMobile);
            form->textField1().setText(kName);
        }
        const char* path = change ? kModifyGuestPath : kAddGuestPath;
        // The first press: made, its answer lost, the read again failing.
        server.loseReply(path, 1);
        server.failWith(kGuestListPath, 500, booking::FailBody::Json, false, 1);
        std::size_t reads = server.requestCount(kGuestListPath);
        ASSERT_TRUE(tapAction(*form, "submit"));
        ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount(kGuestListPath) > reads; }, 10));
        settleApp();
        EXPECT_EQ(alertMessages(), std::vector<std::string>{table.unknown.text});
        pressOk();
        // The second: asked first, then dropped before the service saw it; the read again shows the guest.
        server.dropConnection(path, 1);
        ASSERT_TRUE(tapAction(*form, "submit"));
        settleApp();
        ASSERT_EQ(alertMessages(), std::vector<std::string>{table.askAgain});
        reads = server.requestCount(kGuestListPath);
        ASSERT_TRUE(ui::test::pressAlertButton(table.againButton));
        ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount(kGuestListPath) > reads; }, 10));
        settleApp();
        EXPECT_EQ(alertMessages(), std::vector<std::string>{table.alreadyThere});
        acknowledgeAlerts();
        finishSlides();
        if (top() != list) {
            ASSERT_TRUE(tapAction(*top(), "back"));
        }
        finishSlides();
        ASSERT_TRUE(tapAction(*list, "back"));
        finishSlides();
        server.clearScripts();
        server.clearRequests();
    }
}

// A delete whose answer is lost after the service deleted the guest, or that
// the service answered with no body: the guests are read again at once, so the
// row goes if the guest has before a second delete could answer
// "常用入住人不存在", and stays if it has not; the screen says which.
TEST_F(FrequentGuestsTest, ADeleteWhoseAnswerIsLostReadsTheGuestsAgain) {
    struct Case {
        const char* what;
        std::function<void()> script;
        std::vector<std::string> rowsAfter;
        std::string told;
    };
    const std::vector<Case> cases = {
        {"a 500 without a body",
         [&] { server.failWithStatus(kDeleteGuestPath, 500, 1); },
         {"李明 10098765400", "王芳 10098765401"},
         MyChangZhuPeopleViewController::kNotDeletedMessage},
        {"a 200 without a body",
         [&] { server.replaceReply(kDeleteGuestPath, "", 1); },
         {"李明 10098765400", "王芳 10098765401"},
         MyChangZhuPeopleViewController::kNotDeletedMessage},
        {"answer lost", [&] { server.loseReply(kDeleteGuestPath, 1); }, {"王芳 10098765401"}, "删除成功"},
    };
    auto list = openList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.clearRequests();
        c.script();
        ASSERT_TRUE(ui::test::tap(buttonWithTag(*list, MyChangZhuPeopleViewController::kDeleteTagBase)));
        ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount(kGuestListPath) >= 1; }, 10));
        settleApp();
        EXPECT_EQ(sent(kDeleteGuestPath).size(), 1u);
        EXPECT_EQ(alertMessages(), std::vector<std::string>{c.told});
        acknowledgeAlerts();
        EXPECT_EQ(guestRows(*list), c.rowsAfter);
    }
}

// A delete whose outcome is unknown is judged the same way: the guest gone from the guests read
// again shows this press deleted it only when the list it was pressed on was read whole. After the
// list's read failed (here the read after an earlier delete told done), a guest gone is only gone,
// and the list says so, never that this press deleted it.
TEST_F(FrequentGuestsTest, ADeleteAfterTheListFailedToReadIsNeverClaimedByTheOldList) {
    struct Case {
        const char* what;
        bool deletedBefore; // the guest gone from the service already, the list not read whole since
        bool reaches;       // the press reaches the service (its answer lost), else it is dropped unseen
        const char* told;
    };
    const Case cases[] = {
        {"the list read whole, the press reaching", false, true, "删除成功"},
        {"the list read whole, the press dropped", false, false,
         MyChangZhuPeopleViewController::kNotDeletedMessage},
        {"gone before, the list not read whole, the press dropped", true, false,
         MyChangZhuPeopleViewController::kDeleteOutcomes.alreadyThere},
    };
    const std::vector<booking::Guest> seeded = server.withState(
        [](booking::ServiceState& state) { return state.userByMobile(kGuestMember)->guests; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.told, nullptr);
        server.withState([&](booking::ServiceState& state) {
            state.userByMobile(kGuestMember)->guests = seeded;
            return 0;
        });
        auto list = openList();
        if (c.deletedBefore) {
            // Deleted elsewhere (a delete told done here takes its row away at once), and the list's
            // last read failed, leaving the rows on show as they were.
            server.withState([](booking::ServiceState& state) {
                auto& guests = state.userByMobile(kGuestMember)->guests;
                guests.erase(guests.begin());
                return 0;
            });
            list->setGuestsReadWhole(false);
            ASSERT_EQ(guestRows(*list).size(), 2u) << "the rows as last read";
        }
        if (c.reaches)
            server.loseReply(kDeleteGuestPath, 1);
        else
            server.dropConnection(kDeleteGuestPath, 1);
        const std::size_t reads = server.requestCount(kGuestListPath);
        ASSERT_TRUE(ui::test::tap(buttonWithTag(*list, MyChangZhuPeopleViewController::kDeleteTagBase)));
        ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount(kGuestListPath) > reads; }, 10));
        settleApp();
        EXPECT_EQ(alertMessages(), std::vector<std::string>{c.told});
        acknowledgeAlerts();
        ASSERT_TRUE(tapAction(*list, "back"));
        finishSlides();
        server.clearScripts();
        server.clearRequests();
    }
}

TEST_F(FrequentGuestsTest, EditingChecksTheNameFirstSendsTheChangeAndTheListAsksAgain) {
    auto list = openList();
    ASSERT_TRUE(ui::test::tap(buttonWithTag(*list, MyChangZhuPeopleViewController::kEditTagBase + 1)));
    finishSlides();
    auto form = std::dynamic_pointer_cast<ModifPeopleViewController>(top());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->textField0().text(), "王芳");
    EXPECT_EQ(form->textField1().text(), "10098765401");

    form->textField0().setText("");
    form->textField1().setText("");
    ASSERT_TRUE(tapAction(*form, "submit"));
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"请输入入住人姓名!"});
    acknowledgeAlerts();
    form->textField0().setText("王小芳");
    ASSERT_TRUE(tapAction(*form, "submit"));
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"请输入入住人手机号!"});
    acknowledgeAlerts();
    EXPECT_EQ(server.requestCount(kModifyGuestPath), 0u);

    form->textField1().setText("10020001111");
    ASSERT_TRUE(tapAction(*form, "submit"));
    settleApp();
    const auto changed = sent(kModifyGuestPath);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].form.value("gid"), "301");
    EXPECT_EQ(changed[0].form.value("newname"), "王小芳");
    EXPECT_EQ(changed[0].form.value("mobile"), "10020001111");
    EXPECT_EQ(server.requestCount(kGuestListPath), 0u);
    // The delegate and the list's reappearing each ask for the list: the
    // first request, still on its way when the list appears, answers both;
    // the same list is not fetched twice in a row. (The stand-in holds the
    // answer until the list is back on top; on a busy machine it could come
    // back before, and a list that came back may be asked for again.)
    server.holdReplies(kGuestListPath);
    pressOk();
    server.releaseReplies(kGuestListPath);
    ui::test::advance(ServiceBase::kBusyHoldSeconds);
    settleApp();
    EXPECT_EQ(top(), list);
    EXPECT_EQ(server.requestCount(kGuestListPath), 1u);
    EXPECT_EQ(guestRows(*list), (std::vector<std::string>{"李明 10098765400", "王小芳 10020001111"}));
}

TEST_F(FrequentGuestsTest, ARefusedEditKeepsTheFormOpenWithItsInput) {
    auto list = openList();
    ASSERT_TRUE(ui::test::tap(buttonWithTag(*list, MyChangZhuPeopleViewController::kEditTagBase)));
    finishSlides();
    auto form = std::dynamic_pointer_cast<ModifPeopleViewController>(top());
    ASSERT_NE(form, nullptr);
    server.replaceReply(kModifyGuestPath, R"({"isok":0,"msg":"修改失败"})", 1);
    form->textField0().setText("李小明");
    ASSERT_TRUE(tapAction(*form, "submit"));
    settleApp();
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"修改失败"});
    acknowledgeAlerts();
    EXPECT_EQ(top(), form);
    EXPECT_EQ(form->textField0().text(), "李小明");
}

TEST_F(FrequentGuestsTest, DeletingAsksNothingAndTheListComesAgainAfterTheMessage) {
    auto list = openList();
    ASSERT_TRUE(ui::test::tap(buttonWithTag(*list, MyChangZhuPeopleViewController::kDeleteTagBase)));
    settleApp();
    const auto deleted = sent(kDeleteGuestPath);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].form.value("gid"), "300");
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"删除成功"});
    EXPECT_EQ(server.requestCount(kGuestListPath), 0u);
    EXPECT_EQ(guestRows(*list), std::vector<std::string>{"王芳 10098765401"}) << "the row goes with the word";
    pressOk();
    settleApp();
    EXPECT_EQ(server.requestCount(kGuestListPath), 1u);
    EXPECT_EQ(guestRows(*list), std::vector<std::string>{"王芳 10098765401"});
    EXPECT_EQ(list->guestTableView().frame().size.height, 44);

    // Deleting the last one leaves an empty list on the screen.
    ASSERT_TRUE(ui::test::tap(buttonWithTag(*list, MyChangZhuPeopleViewController::kDeleteTagBase)));
    settleApp();
    pressOk();
    settleApp();
    EXPECT_TRUE(guestRows(*list).empty());
    EXPECT_EQ(list->guestTableView().frame().size.height, 0);
}

// A delete or a rename the service told done shows, whatever the read of the guests after it brings:
// a read that fails, or one that lags behind the change (the stand-in's reply scripted to the guests
// as they were). The delete's row goes with its 「删除成功」; the rename form's return reads the guests
// once, with at most one alert when that read fails.
TEST_F(FrequentGuestsTest, ADeleteOrRenameToldDoneShowsWhateverTheReadAfterItBrings) {
    enum class Change { kDelete, kRename };
    enum class Read { kFails, kLags, kAnswers };
    struct Case {
        const char* what;
        Change change;
        Read read;
        std::vector<std::string> rows;
    };
    const std::vector<std::string> deleted = {"王芳 10098765401"};
    const std::vector<std::string> renamed = {"李明 10098765400", "王小芳 10020001111"};
    const std::vector<Case> cases = {
        {"a delete, the read failing", Change::kDelete, Read::kFails, deleted},
        {"a delete, the read lagging", Change::kDelete, Read::kLags, deleted},
        {"a delete, the read answering", Change::kDelete, Read::kAnswers, deleted},
        {"a rename, the read failing", Change::kRename, Read::kFails, renamed},
        {"a rename, the read lagging", Change::kRename, Read::kLags, renamed},
        {"a rename, the read answering", Change::kRename, Read::kAnswers, renamed},
    };
    const std::string asBefore =
        R"({"isok":1,"msg":"","result":[{"id":"300","name":"李明","phone":"10098765400"},)"
        R"({"id":"301","name":"王芳","phone":"10098765401"}]})";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.withState([](booking::ServiceState& state) {
            state.userByMobile(kGuestMember)->guests = {{"300", "李明", "10098765400"},
                                                        {"301", "王芳", "10098765401"}};
            return 0;
        });
        auto list = openList();
        server.clearRequests();
        const auto scriptRead = [&] {
            if (c.read == Read::kFails)
                server.failWith(kGuestListPath, 500, booking::FailBody::Json, false, 1);
            else if (c.read == Read::kLags)
                server.replaceReply(kGuestListPath, asBefore, 1);
        };
        if (c.change == Change::kDelete) {
            ASSERT_TRUE(ui::test::tap(buttonWithTag(*list, MyChangZhuPeopleViewController::kDeleteTagBase)));
            settleApp();
            EXPECT_EQ(alertMessages(), std::vector<std::string>{"删除成功"});
            EXPECT_EQ(guestRows(*list), c.rows) << "the row goes with the service's word";
            scriptRead();
            pressOk();
        } else {
            editSecondGuest(*list);
            if (HasFatalFailure())
                return;
            settleApp();
            EXPECT_EQ(alertMessages(), std::vector<std::string>{"修改成功"});
            scriptRead();
            pressOk();
        }
        ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount(kGuestListPath) >= 1; }, 10));
        ui::test::advance(ServiceBase::kBusyHoldSeconds);
        settleApp();
        EXPECT_EQ(top(), list);
        EXPECT_EQ(server.requestCount(kGuestListPath), 1u) << "one read for the return";
        EXPECT_EQ(alertMessages().size(), c.read == Read::kFails ? 1u : 0u);
        acknowledgeAlerts();
        EXPECT_EQ(guestRows(*list), c.rows);
        server.clearScripts();
        ASSERT_TRUE(tapAction(*list, "back"));
        finishSlides();
    }
}

// Two guests whose ids the list gives longer than a whole number of the phone's own holds: the user
// centre knows each by its own id, as the list gave it. A delete or an edit of the second names the
// second, a change told done stays shown over a read that lags behind it, and the read after a delete
// whose outcome is unknown finds the guest it was pressed on.
TEST_F(FrequentGuestsTest, TwoGuestsWithLongIdsAreEachKnownByTheIdTheListGave) {
    const std::string first = "300300300300300300300";
    const std::string second = "300300300300300300301";
    const std::string asRead = R"({"isok":1,"msg":"","result":[{"id":")" + first +
                               R"(","name":"李明","phone":"10098765400"},{"id":")" + second +
                               R"(","name":"王芳","phone":"10098765401"}]})";
    const auto deleteSecond = [](MyChangZhuPeopleViewController& list) {
        ASSERT_TRUE(ui::test::tap(buttonWithTag(list, MyChangZhuPeopleViewController::kDeleteTagBase + 1)));
    };
    const auto editSecond = [this](MyChangZhuPeopleViewController& list) { editSecondGuest(list); };
    struct Case {
        const char* what;
        const char* path; // the change's
        std::function<void()> script;
        std::function<void(MyChangZhuPeopleViewController&)> press;
        bool readLags; // the read after the change's word answers with the guests as they were
        const char* told;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"the second deleted, told done; the read after it lagging",
         kDeleteGuestPath,
         [] {},
         deleteSecond,
         true,
         "删除成功",
         {"李明 10098765400"}},
        {"the second edited, told done; the read after it lagging",
         kModifyGuestPath,
         [] {},
         editSecond,
         true,
         "修改成功",
         {"李明 10098765400", "王小芳 10020001111"}},
        {"the second deleted, its outcome unknown and not made",
         kDeleteGuestPath,
         [&] { server.failWithStatus(kDeleteGuestPath, 500, 1); },
         deleteSecond,
         false,
         MyChangZhuPeopleViewController::kNotDeletedMessage,
         {"李明 10098765400", "王芳 10098765401"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setServiceGuests(first, second);
        auto list = openList();
        c.script();
        c.press(*list);
        ASSERT_TRUE(support::spinMainUntil([] { return !ui::test::alerts().empty(); }, 10));
        settleApp();
        EXPECT_EQ(alertMessages(), std::vector<std::string>{c.told});
        if (c.readLags)
            server.replaceReply(kGuestListPath, asRead, 1);
        pressOk();
        if (c.readLags) {
            ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount(kGuestListPath) >= 1; }, 10));
        }
        ui::test::advance(ServiceBase::kBusyHoldSeconds);
        settleApp();
        EXPECT_TRUE(alertMessages().empty());
        EXPECT_EQ(top(), list);
        const auto changes = sent(c.path);
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].form.value("gid"), second);
        EXPECT_EQ(guestRows(*list), c.rows);
        acknowledgeAlerts();
        server.clearScripts();
        server.clearRequests();
        ASSERT_TRUE(tapAction(*list, "back"));
        finishSlides();
    }
}

// After 「可能已…」 (the answer lost, the guests unreadable), only the same change asks first: the add
// form asks before the same name goes out again, never before another name; the user centre's delete
// asks nothing, for the same guest or another (a delete by id harms nothing twice).
TEST_F(FrequentGuestsTest, AfterAChangeThatMayHaveBeenMadeOnlyTheSameChangeAsksFirst) {
    auto list = openList();
    struct Case {
        const char* what;
        const char* name; // typed for the second press
        bool asks;
    };
    for (const Case& c : {Case{"the same name", "赵六", true}, Case{"another name", "王五", false}}) {
        SCOPED_TRACE(c.what);
        server.clearRequests();
        auto form = pushScreen<AddPeopleViewController>(
            AddPeopleViewController::kClassName,
            ScreenValues().set("listedGuests", list->cellArray()).set("guestsReadWhole", Value(true)));
        server.loseReply(kAddGuestPath, 1);
        server.failWithStatus(kGuestListPath, 500, 1);
        fill(form->textField0(), "10020138000");
        fill(form->textField1(), "赵六");
        ASSERT_TRUE(tapAction(*form, "submit"));
        ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount(kGuestListPath) >= 1; }, 10));
        settleApp();
        EXPECT_EQ(alertMessages(), std::vector<std::string>{AddPeopleViewController::kMaybeAddedMessage});
        acknowledgeAlerts();
        EXPECT_EQ(form->textField1().text(), "赵六") << "the name kept";
        form->textField1().setText(c.name);
        ASSERT_TRUE(tapAction(*form, "submit"));
        settleApp();
        if (c.asks) {
            EXPECT_EQ(alertMessages(), std::vector<std::string>{AddPeopleViewController::kOutcomes.askAgain});
            EXPECT_EQ(server.requestCount(kAddGuestPath), 1u);
            ASSERT_TRUE(ui::test::pressAlertButton("取消"));
            settleApp();
            ASSERT_TRUE(tapAction(*form, "back"));
        } else {
            ASSERT_TRUE(server.waitForRequests(kAddGuestPath, 2, 10));
            EXPECT_EQ(sent(kAddGuestPath).back().form.value("name"), "王五");
            settleApp();
            EXPECT_EQ(alertMessages(), std::vector<std::string>{"添加成功"});
            pressOk();
        }
        finishSlides();
        EXPECT_EQ(top(), list);
        acknowledgeAlerts();
    }

    // The list keeps what may have been made for the forms it opens: an add form opened again asks
    // before the same name, never before another.
    server.clearRequests();
    server.clearScripts();
    const auto openAddForm = [&] {
        EXPECT_TRUE(ui::test::tapRow(list->addTableView(), {0, 0}));
        finishSlides();
        return std::dynamic_pointer_cast<AddPeopleViewController>(top());
    };
    {
        auto form = openAddForm();
        ASSERT_NE(form, nullptr);
        server.loseReply(kAddGuestPath, 1);
        server.failWithStatus(kGuestListPath, 500, 1);
        fill(form->textField0(), "10020138000");
        fill(form->textField1(), "孙七");
        ASSERT_TRUE(tapAction(*form, "submit"));
        ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount(kGuestListPath) >= 1; }, 10));
        settleApp();
        EXPECT_EQ(alertMessages(), std::vector<std::string>{AddPeopleViewController::kMaybeAddedMessage});
        acknowledgeAlerts();
        server.failWithStatus(kGuestListPath, 500, 1);
        ASSERT_TRUE(tapAction(*form, "back"));
        finishSlides();
        acknowledgeAlerts();
    }
    for (const Case& c : {Case{"the same name, a form opened again", "孙七", true},
                          Case{"another name, a form opened again", "周八", false}}) {
        SCOPED_TRACE(c.what);
        auto form = openAddForm();
        ASSERT_NE(form, nullptr);
        const std::size_t sentBefore = server.requestCount(kAddGuestPath);
        fill(form->textField0(), "10020138000");
        fill(form->textField1(), c.name);
        ASSERT_TRUE(tapAction(*form, "submit"));
        settleApp();
        if (c.asks) {
            EXPECT_EQ(alertMessages(), std::vector<std::string>{AddPeopleViewController::kOutcomes.askAgain});
            EXPECT_EQ(server.requestCount(kAddGuestPath), sentBefore);
            ASSERT_TRUE(ui::test::pressAlertButton("取消"));
            settleApp();
            ASSERT_TRUE(tapAction(*form, "back"));
        } else {
            ASSERT_TRUE(server.waitForRequests(kAddGuestPath, sentBefore + 1, 10));
            settleApp();
            EXPECT_EQ(alertMessages(), std::vector<std::string>{"添加成功"});
            pressOk();
        }
        finishSlides();
        acknowledgeAlerts();
        EXPECT_EQ(top(), list);
    }

    // The list's delete: its outcome unknown and its read failing, then a delete of the same guest and
    // of another: each goes out at once.
    server.clearRequests();
    server.clearScripts();
    ASSERT_TRUE(tapAction(*list, "back"));
    finishSlides();
    list = openList();
    server.loseReply(kDeleteGuestPath, 1);
    server.failWithStatus(kGuestListPath, 500, 1);
    ASSERT_TRUE(ui::test::tap(buttonWithTag(*list, MyChangZhuPeopleViewController::kDeleteTagBase + 1)));
    ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount(kGuestListPath) >= 1; }, 10));
    settleApp();
    EXPECT_EQ(alertMessages(),
              std::vector<std::string>{MyChangZhuPeopleViewController::kMaybeDeletedMessage});
    acknowledgeAlerts();
    for (int row : {1, 0}) {
        SCOPED_TRACE(row);
        const std::size_t before = server.requestCount(kDeleteGuestPath);
        const std::size_t rows = guestRows(*list).size();
        if (static_cast<std::size_t>(row) >= rows)
            continue;
        ASSERT_TRUE(
            ui::test::tap(buttonWithTag(*list, MyChangZhuPeopleViewController::kDeleteTagBase + row)));
        ASSERT_TRUE(server.waitForRequests(kDeleteGuestPath, before + 1, 10)) << "no question";
        settleApp();
        acknowledgeAlerts();
        settleApp();
    }
}

// What was typed in the user centre's add and edit forms stays on every outcome but done: refused,
// not sent, not made (the read again lacks it) and may have (the read again failing) each leave the
// form on top holding both fields.
TEST_F(FrequentGuestsTest, TheGuestFormsKeepWhatWasTypedOnEveryOutcomeButDone) {
    enum class Form { kAdd, kEdit };
    struct Outcome {
        const char* what;
        std::function<void(const char* path)> script;
        std::size_t reads; // the guests read after it
    };
    const std::vector<Outcome> outcomes = {
        {"refused",
         [&](const char* path) { server.replaceReply(path, R"({"isok":0,"msg":"姓名含有非法字符"})", 1); },
         0},
        {"not sent", [&](const char* path) { server.dropConnection(path, 1); }, 0},
        {"not made (a 500 before the service)",
         [&](const char* path) { server.failWithStatus(path, 500, 1); }, 1},
        {"may have (the answer lost, the read failing)",
         [&](const char* path) {
             server.loseReply(path, 1);
             server.failWithStatus(kGuestListPath, 500, 1);
         },
         1},
    };
    auto list = openList();
    for (Form which : {Form::kAdd, Form::kEdit}) {
        for (const Outcome& o : outcomes) {
            SCOPED_TRACE(std::string(which == Form::kAdd ? "add: " : "edit: ") + o.what);
            server.clearRequests();
            std::shared_ptr<GuestFormViewController> form;
            const char* path = which == Form::kAdd ? kAddGuestPath : kModifyGuestPath;
            if (which == Form::kAdd) {
                form = pushScreen<AddPeopleViewController>(AddPeopleViewController::kClassName,
                                                           ScreenValues()
                                                               .set("listedGuests", list->cellArray())
                                                               .set("guestsReadWhole", Value(true)));
            } else {
                ASSERT_TRUE(
                    ui::test::tap(buttonWithTag(*list, MyChangZhuPeopleViewController::kEditTagBase + 1)));
                finishSlides();
                form = std::dynamic_pointer_cast<GuestFormViewController>(top());
            }
            ASSERT_NE(form, nullptr);
            form->textField0().setText(which == Form::kAdd ? "10020001111" : "王小芳");
            form->textField1().setText(which == Form::kAdd ? "王小芳" : "10020001111");
            o.script(path);
            ASSERT_TRUE(tapAction(*form, "submit"));
            ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount(path) >= 1; }, 10));
            ASSERT_TRUE(
                support::spinMainUntil([&] { return server.requestCount(kGuestListPath) >= o.reads; }, 10));
            ui::test::advance(ServiceBase::kBusyHoldSeconds);
            settleApp();
            EXPECT_FALSE(alertMessages().empty()) << "the outcome is told";
            acknowledgeAlerts();
            EXPECT_EQ(top(), form) << "the form stays";
            EXPECT_EQ(form->textField0().text(), which == Form::kAdd ? "10020001111" : "王小芳");
            EXPECT_EQ(form->textField1().text(), which == Form::kAdd ? "王小芳" : "10020001111");
            server.clearScripts();
            ASSERT_TRUE(tapAction(*form, "back"));
            finishSlides();
            acknowledgeAlerts();
        }
    }
}

// A list whose reply holds entries that are not guests (no object, or an
// object without its id) shows the guests only: no blank row, and every
// delete names its guest.
TEST_F(FrequentGuestsTest, EntriesThatAreNotGuestsAreNotShown) {
    server.replaceReply(
        kGuestListPath,
        R"({"isok":1,"result":[7,{"id":"","name":""},{"id":"300","name":"李明","phone":"10098765400"},)"
        R"("x",null,{"name":"无号","phone":"10098765402"},{"id":" ","name":"空白"},{"id":null},)"
        R"({"id":"301","name":"王芳","phone":"10098765401"}]})",
        1);
    auto list = openList();
    EXPECT_EQ(guestRows(*list), (std::vector<std::string>{"李明 10098765400", "王芳 10098765401"}));
    EXPECT_EQ(list->guestTableView().frame().size.height, 88);
    ASSERT_TRUE(ui::test::tap(buttonWithTag(*list, MyChangZhuPeopleViewController::kDeleteTagBase)));
    settleApp();
    const auto deleted = sent(kDeleteGuestPath);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].form.value("gid"), "300");
}

TEST_F(FrequentGuestsTest, LeavingWhileTheListIsHeldTouchesNothingLater) {
    auto list = openList();
    ASSERT_TRUE(ui::test::tapRow(list->addTableView(), {0, 0}));
    finishSlides();
    server.holdReplies(kGuestListPath);
    std::weak_ptr<MyChangZhuPeopleViewController> gone = list;
    ASSERT_TRUE(tapAction(*top(), "back"));
    ui::test::advance(1);
    ASSERT_TRUE(server.waitForRequests(kGuestListPath, 1, 5));
    list->back();
    ui::test::advance(1);
    list.reset();
    EXPECT_TRUE(gone.expired());
    server.releaseReplies(kGuestListPath);
    settleApp();
    EXPECT_EQ(top(), root);
}

} // namespace
} // namespace lirvo::testing

namespace lirvo::testing {
namespace {

TEST_F(FrequentGuestsTest, FormsThatLeaveWhileTheirRequestIsHeldHearNothingLater) {
    auto list = openList();
    const struct {
        const char* path;
        std::function<std::shared_ptr<ui::ViewController>()> open;
    } forms[] = {
        {kAddGuestPath,
         [&] {
             auto form = AddPeopleViewController::create();
             stack->pushViewController(form);
             ui::test::advance(1);
             form->textField0().setText("10020138000");
             form->textField1().setText("张伟");
             return std::static_pointer_cast<ui::ViewController>(form);
         }},
        {kModifyGuestPath,
         [&] {
             auto form = ModifPeopleViewController::create();
             form->setBeforeDictionary(list->cellArray().at(0));
             form->setDelegate(std::weak_ptr<ModifPeopleDelegate>(list));
             stack->pushViewController(form);
             ui::test::advance(1);
             return std::static_pointer_cast<ui::ViewController>(form);
         }},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.path);
        server.holdReplies(f.path);
        std::weak_ptr<ui::ViewController> gone;
        {
            auto form = f.open();
            ASSERT_TRUE(tapAction(*form, "submit"));
            ASSERT_TRUE(server.waitForRequests(f.path, 1, 5));
            stack->popViewControllerAnimated(false);
            ui::test::advance(1);
            gone = form;
        }
        EXPECT_TRUE(gone.expired());
        server.releaseReplies(f.path);
        settleApp();
        EXPECT_TRUE(ui::test::alerts().empty());
        EXPECT_EQ(top(), list);
        server.clearRequests();
    }
}

} // namespace
} // namespace lirvo::testing
