#include "src/user/GuestTestSupport.h"

#include "service/ServiceBase.h"
#include "user/CustomerCell.h"

#include <functional>
#include <tuple>

namespace lirvo::testing {
namespace {

// The booking form's side of the picker: what it was handed.
struct PickRecorder : CustomerViewControllerDelegate {
    std::vector<std::tuple<std::string, std::string, int>> picks;
    void customerPicker(ui::ViewController&, const std::string& name, const std::string& phone,
                        int index) override {
        picks.emplace_back(name, phone, index);
    }
};

class CustomerPickerTest : public GuestScreenTest {
protected:
    // What the booking form does: the factory with itself as delegate and the last row, then the push.
    std::shared_ptr<CustomerViewController> openPicker(int index = 0) {
        auto picker = pushScreen<CustomerViewController>(
            CustomerViewController::kClassName,
            ScreenValues()
                .setObject("delegate", std::weak_ptr<CustomerViewControllerDelegate>(recorder), "<form>")
                .set("index", core::Value(index)));
        EXPECT_NE(picker, nullptr);
        return picker;
    }

    std::vector<std::string> shownNames(CustomerViewController& picker) {
        std::vector<std::string> names;
        for (int row = 1; row <= static_cast<int>(picker.dataArray().size()); ++row)
            if (auto cell = picker.cellForRow(row))
                names.push_back(cell->valueTextField().text());
        return names;
    }

    // The delete key until the field is empty (the name field has no clear button).
    static void eraseAll(ui::TextField& field) {
        while (!field.text().empty())
            ASSERT_TRUE(ui::test::pressDelete(field));
    }

    // A row's name changed in place: its edit button, the name typed over the old one, its done button.
    static void renameRow(CustomerViewController& picker, int row, const std::string& name) {
        auto cell = picker.cellForRow(row);
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(ui::test::tap(cell->editButton()));
        ui::test::finishAnimations();
        eraseAll(cell->valueTextField());
        ui::test::typeText(cell->valueTextField(), name);
        ASSERT_TRUE(ui::test::tap(cell->doneButton()));
    }

    // The presses of the picker's three changes: a name typed and added, the first guest renamed, the
    // first guest deleted; and the add button or the open row's done button pressed again.
    static void addNamed(CustomerViewController& picker) {
        fill(*picker.customerLabel(), "张伟");
        ASSERT_TRUE(ui::test::tap(*picker.addAccessoryView()));
    }
    static void renameFirst(CustomerViewController& picker) { renameRow(picker, 1, "李名"); }
    static void deleteFirst(CustomerViewController& picker) {
        ASSERT_TRUE(ui::test::tap(picker.cellForRow(1)->deleteButton()));
    }
    static void addAgain(CustomerViewController& picker) {
        ASSERT_TRUE(ui::test::tap(*picker.addAccessoryView()));
    }
    static void renameAgain(CustomerViewController& picker) {
        auto cell = picker.cellForRow(1);
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(ui::test::tap(cell->doneButton()));
    }

    // A change of the picker's, how its first press and a later one are made.
    struct ChangePresses {
        const char* what;
        const ChangeOutcomeTable& table;
        std::function<void(CustomerViewController&)> press;
        std::function<void(CustomerViewController&)> pressAgain;
    };

    // A change pressed on a picker opened with the request log cleared, the service making it and its
    // answer lost, the read again failing: the picker says it may have been made.
    void pressMadeAnswerLost(CustomerViewController& picker, const ChangeOutcomeTable& table,
                             const std::function<void(CustomerViewController&)>& press) {
        server.loseReply(table.path, 1);
        server.failWithStatus(kGuestListPath, 500, 1);
        press(picker);
        ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount(kGuestListPath) >= 2; }, 10));
        settleApp();
        EXPECT_EQ(alertMessages(), std::vector<std::string>{table.unknown.text});
        acknowledgeAlerts();
    }

    std::shared_ptr<PickRecorder> recorder = std::make_shared<PickRecorder>();
};

TEST_F(CustomerPickerTest, RowHeightsAndBackgroundsFollowTheNumberOfGuests) {
    const struct {
        std::vector<std::string> guests;
        std::vector<double> heights;
        std::vector<std::string> backgrounds;
    } cases[] = {
        {{}, {45}, {"cell_bottom.png"}},
        {{"李明"}, {45, 45}, {"cell_top.png", "cell_bottom.png"}},
        {{"李明", "王芳", "张伟"},
         {44, 43, 43, 45},
         {"cell_top.png", "cell_middle.png", "cell_middle.png", "cell_bottom.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.guests.size());
        DataFactory::shardDataFactory()->clearTableData(DataFactory::kHotelContact);
        storeLocalGuests(c.guests);
        auto picker = openPicker();
        ui::TableView& table = picker->customerTableView();
        ASSERT_EQ(table.numberOfRowsInSection(0), static_cast<int>(c.heights.size()));
        for (std::size_t row = 0; row < c.heights.size(); ++row) {
            const int r = static_cast<int>(row);
            EXPECT_EQ(table.rectForRowAtIndexPath({0, r}).size.height, c.heights[row]) << row;
            auto cell = table.cellForRowAtIndexPath({0, r});
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(backgroundOf(*cell), c.backgrounds[row]) << row;
        }
        EXPECT_EQ(table.frame(), (ui::Rect{10, 74, 300, 568 - 74}));
        ASSERT_TRUE(tapAction(*picker, "navLeftItemClicked:"));
        finishSlides();
    }
}

TEST_F(CustomerPickerTest, TheIndexMarksItsRowAlsoWhenSetAfterTheViewLoaded) {
    storeLocalGuests({"李明", "王芳", "张伟"});
    auto picker = openPicker(2);
    auto marked = [&] {
        std::vector<int> rows;
        for (int row = 1; row <= 3; ++row)
            if (picker->cellForRow(row)->selectButton().isSelected())
                rows.push_back(row);
        return rows;
    };
    EXPECT_EQ(marked(), std::vector<int>{2});
    picker->setIndex(3);
    EXPECT_EQ(marked(), std::vector<int>{3});
    picker->setIndex(0);
    EXPECT_TRUE(marked().empty());
}

TEST_F(CustomerPickerTest, PickingAGuestTellsTheFormItsRowAndLeaves) {
    storeLocalGuests({"李明", "王芳", "张伟"});
    auto picker = openPicker();
    ASSERT_TRUE(ui::test::tapRow(picker->customerTableView(), {0, 3})) << ui::test::lastRefusal();
    finishSlides();
    ASSERT_EQ(recorder->picks.size(), 1u);
    EXPECT_EQ(std::get<0>(recorder->picks[0]), "张伟");
    EXPECT_EQ(std::get<2>(recorder->picks[0]), 3);
    EXPECT_EQ(top(), root);

    // The radio button picks too; a form that is gone still sees the picker leave.
    picker = openPicker();
    recorder.reset();
    ASSERT_TRUE(ui::test::tap(picker->cellForRow(2)->selectButton()));
    finishSlides();
    EXPECT_EQ(top(), root);
}

TEST_F(CustomerPickerTest, SignedOutAddingRefusesAnEmptyOrKnownNameAndStoresANewOne) {
    storeLocalGuests({"李明", "王芳"});
    const std::string before = storedGuestNames();
    auto picker = openPicker();

    ASSERT_TRUE(ui::test::tap(*picker->addAccessoryView()));
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"请输入入住人姓名"});
    acknowledgeAlerts();

    fill(*picker->customerLabel(), "王芳");
    EXPECT_EQ(picker->addAccessoryView()->currentBackgroundImage()->name(), "add_selected_559x184.png");
    ASSERT_TRUE(ui::test::tap(*picker->addAccessoryView()));
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"该入住人已存在"});
    acknowledgeAlerts();
    EXPECT_EQ(storedGuestNames(), before);
    EXPECT_EQ(shownNames(*picker), (std::vector<std::string>{"李明", "王芳"}));

    fill(*picker->customerLabel(), "张伟");
    ASSERT_TRUE(ui::test::tap(*picker->addAccessoryView()));
    EXPECT_TRUE(ui::test::alerts().empty());
    EXPECT_EQ(storedGuestNames(), "李明\n王芳\n张伟\n");
    EXPECT_EQ(shownNames(*picker), (std::vector<std::string>{"李明", "王芳", "张伟"}));
    EXPECT_EQ(picker->customerLabel()->text(), ""); // the reload made a fresh field
    EXPECT_TRUE(server.requests().empty() || server.requestCount(kGuestListPath) == 0);
}

TEST_F(CustomerPickerTest, SignedOutRenameAndDeleteChangeTheTableAndTheMarkFollows) {
    storeLocalGuests({"李明", "王芳", "张伟"});
    auto picker = openPicker(3);
    auto cell = picker->cellForRow(1);
    ASSERT_TRUE(ui::test::tap(cell->editButton()));
    ui::test::finishAnimations();
    EXPECT_TRUE(cell->valueTextField().isEnabled());
    EXPECT_EQ(cell->doneButton().frame().origin.x, 300 - 44);
    EXPECT_EQ(cell->editButton().alpha(), 0);
    eraseAll(cell->valueTextField());
    ui::test::typeText(cell->valueTextField(), "李小明");
    ASSERT_TRUE(ui::test::tap(cell->doneButton()));
    ui::test::finishAnimations();
    EXPECT_EQ(storedGuestNames(), "李小明\n王芳\n张伟\n");
    EXPECT_EQ(shownNames(*picker), (std::vector<std::string>{"李小明", "王芳", "张伟"}));

    // Deleting a row above the mark lowers it; deleting the marked row clears it.
    ASSERT_TRUE(ui::test::tap(picker->cellForRow(1)->deleteButton()));
    EXPECT_TRUE(ui::test::alerts().empty());
    EXPECT_EQ(storedGuestNames(), "王芳\n张伟\n");
    EXPECT_EQ(picker->index(), 2);
    ASSERT_TRUE(ui::test::tap(picker->cellForRow(2)->deleteButton()));
    EXPECT_EQ(picker->index(), 0);
    EXPECT_EQ(shownNames(*picker), std::vector<std::string>{"王芳"});
}

TEST_F(CustomerPickerTest, RenamingToNothingIsRefusedAndTheRowStaysEditable) {
    storeLocalGuests({"李明", "王芳"});
    auto picker = openPicker();
    auto cell = picker->cellForRow(2);
    ASSERT_TRUE(ui::test::tap(cell->editButton()));
    ui::test::finishAnimations();
    eraseAll(cell->valueTextField());
    ASSERT_TRUE(ui::test::tap(cell->doneButton()));
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"请输入入住人姓名"});
    EXPECT_EQ(ui::test::alerts()[0].title, "");
    acknowledgeAlerts();
    EXPECT_TRUE(cell->valueTextField().isEnabled());
    EXPECT_EQ(cell->doneButton().frame().origin.x, 300 - 44);
    EXPECT_EQ(storedGuestNames(), "李明\n王芳\n");
}

TEST_F(CustomerPickerTest, EditingInRowFiveLiftsTheTableBy88AndEndingPutsItBack) {
    storeLocalGuests({"甲", "乙", "丙", "丁", "戊"});
    auto picker = openPicker();
    const ui::Rect rest = picker->restingFrame();
    auto cell = picker->cellForRow(5);
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(ui::test::tap(cell->editButton()));
    ui::test::finishAnimations();
    EXPECT_EQ(picker->customerTableView().frame().origin.y, rest.origin.y - 88);
    EXPECT_EQ(picker->customerTableView().frame().size, rest.size);
    cell->valueTextField().resignFirstResponder();
    ui::test::finishAnimations();
    EXPECT_EQ(picker->customerTableView().frame(), rest);

    // Rows above 4 leave the table where it is.
    auto third = picker->cellForRow(3);
    ASSERT_TRUE(ui::test::tap(third->editButton()));
    ui::test::finishAnimations();
    EXPECT_EQ(picker->customerTableView().frame(), rest);
}

TEST_F(CustomerPickerTest, SignedInTheListAddAndDeleteGoToTheServer) {
    signIn();
    auto picker = openPicker(2);
    ASSERT_EQ(server.requestCount(kGuestListPath), 1u);
    EXPECT_EQ(shownNames(*picker), (std::vector<std::string>{"李明", "王芳"}));

    fill(*picker->customerLabel(), "张伟");
    ASSERT_TRUE(ui::test::tap(*picker->addAccessoryView()));
    settleApp();
    const auto added = sent(kAddGuestPath);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].form.value("name"), "张伟");
    EXPECT_FALSE(added[0].form.has("mobile"));
    EXPECT_EQ(picker->index(), 3); // the mark moves down with the add
    EXPECT_EQ(server.requestCount(kGuestListPath), 2u);
    EXPECT_EQ(shownNames(*picker), (std::vector<std::string>{"李明", "王芳", "张伟"}));

    // A row above the mark lowers it by one; the marked row clears it.
    ASSERT_TRUE(ui::test::tap(picker->cellForRow(1)->deleteButton()));
    EXPECT_EQ(shownNames(*picker), (std::vector<std::string>{"王芳", "张伟"})); // at once
    EXPECT_EQ(picker->index(), 2);
    settleApp();
    ASSERT_EQ(sent(kDeleteGuestPath).size(), 1u);
    EXPECT_EQ(sent(kDeleteGuestPath)[0].form.value("gid"), "300");
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"删除成功"});
    acknowledgeAlerts();
    ASSERT_TRUE(ui::test::tap(picker->cellForRow(2)->deleteButton()));
    EXPECT_EQ(picker->index(), 0);
    settleApp();
    acknowledgeAlerts();
    EXPECT_EQ(shownNames(*picker), std::vector<std::string>{"王芳"});
}

// A rename or delete names its guest by the id the list gave it, as given: one past what a whole number
// of the phone's own holds (a number or its digits) is sent as it came, never cut to another id.
TEST_F(CustomerPickerTest, SignedInARenameOrDeleteSendsTheGuestsIdAsTheListGaveIt) {
    signIn();
    const std::string longId = "300300300300300300300";
    server.replaceReply(
        kGuestListPath,
        R"({"isok":1,"msg":"","result":[{"id":")" + longId +
            R"(","name":"李明","phone":"10098765400"},{"id":4294967597,"name":"王芳","phone":"10098765401"}]})",
        3);
    auto picker = openPicker();
    ASSERT_EQ(shownNames(*picker), (std::vector<std::string>{"李明", "王芳"}));
    renameRow(*picker, 1, "李小明");
    settleApp();
    acknowledgeAlerts();
    const auto renamed = sent(kModifyGuestPath);
    ASSERT_EQ(renamed.size(), 1u);
    EXPECT_EQ(renamed[0].form.value("gid"), longId);
    ASSERT_TRUE(ui::test::tap(picker->cellForRow(2)->deleteButton()));
    settleApp();
    acknowledgeAlerts();
    const auto deleted = sent(kDeleteGuestPath);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].form.value("gid"), "4294967597");
}

// The guests put back as they were after a refused new name whose read failed are the guests the list
// gave, ids and all: the name sent again names its guest by the id the list gave it, never by one cut
// to what a whole number of the phone's own holds.
TEST_F(CustomerPickerTest, SignedInGuestsPutBackAfterAFailedReadKeepTheIdsTheListGave) {
    signIn();
    const std::string longId = "300300300300300300300";
    server.replaceReply(kGuestListPath,
                        R"({"isok":1,"msg":"","result":[{"id":")" + longId +
                            R"(","name":"李明","phone":"10098765400"}]})",
                        1);
    auto picker = openPicker();
    ASSERT_EQ(shownNames(*picker), std::vector<std::string>{"李明"});
    server.replaceReply(kModifyGuestPath, R"({"isok":0,"msg":"姓名含有非法字符"})", 1);
    server.failWithStatus(kGuestListPath, 500, 1);
    renameRow(*picker, 1, "李小明");
    ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount(kGuestListPath) >= 2; }, 10));
    settleApp();
    acknowledgeAlerts();
    auto cell = picker->cellForRow(1);
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(ui::test::tap(cell->doneButton()));
    settleApp();
    acknowledgeAlerts();
    const auto renamed = sent(kModifyGuestPath);
    ASSERT_EQ(renamed.size(), 2u);
    EXPECT_EQ(renamed[0].form.value("gid"), longId);
    EXPECT_EQ(renamed[1].form.value("gid"), longId) << "the guest put back keeps its id";
}

// Two guests whose ids the list gives longer than a whole number of the phone's own holds, so both
// would be cut to the same number: each is known by its own id wherever the picker keeps one. The
// row open for a new name not made, the change that asks first after one that may have been made,
// the change sent again after that question, a change told done shown over a later read, and what
// the read after an unknown outcome finds: each is the guest pressed, never the other.
TEST_F(CustomerPickerTest, SignedInTwoGuestsWithLongIdsAreEachKnownByTheIdTheListGave) {
    signIn();
    const std::string first = "300300300300300300300";
    const std::string second = "300300300300300300301";
    const std::string asRead = R"({"isok":1,"msg":"","result":[{"id":")" + first +
                               R"(","name":"李明","phone":"10098765400"},{"id":")" + second +
                               R"(","name":"王芳","phone":"10098765401"}]})";
    std::vector<std::string> told;
    // The alerts on show, kept, each closed by its first button ("确定", or "取消" on a question).
    const auto hear = [&] {
        settleApp();
        while (!ui::test::alerts().empty()) {
            told.push_back(ui::test::alerts().back().message);
            ASSERT_TRUE(ui::test::pressAlertButton(ui::test::alerts().back().buttons.at(0)));
            settleApp();
        }
    };
    const auto readAgain = [&](const std::function<void()>& press) {
        const std::size_t reads = server.requestCount(kGuestListPath);
        press();
        ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount(kGuestListPath) > reads; }, 10));
        hear();
    };
    // A press answered: the change sent, or a question asked before it goes.
    const auto answered = [&](const char* path, std::size_t sent) {
        ASSERT_TRUE(support::spinMainUntil(
            [&] { return !ui::test::alerts().empty() || server.requestCount(path) >= sent; }, 10));
        hear();
    };
    const auto deleteSecond = [](CustomerViewController& picker) {
        ASSERT_TRUE(ui::test::tap(picker.cellForRow(2)->deleteButton()));
    };
    using Picker = CustomerViewController;
    struct Case {
        const char* what;
        const char* path; // the change's
        std::function<void(CustomerViewController&)> steps;
        std::vector<std::string> sentIds; // the gids the change sent, in order
        std::vector<std::string> told;
        std::vector<std::string> shown;
        std::vector<int> openRows;
    };
    const std::vector<Case> cases = {
        {"a new name of the second refused: its row open again, the first's not",
         kModifyGuestPath,
         [&](CustomerViewController& picker) {
             server.replaceReply(kModifyGuestPath, R"({"isok":0,"msg":"姓名含有非法字符"})", 1);
             readAgain([&] { renameRow(picker, 2, "王方"); });
         },
         {second},
         {"姓名含有非法字符"},
         {"李明", "王方"},
         {2}},
        {"the first deleted, perhaps made; the second deleted after it: at once",
         kDeleteGuestPath,
         [&](CustomerViewController& picker) {
             server.loseReply(kDeleteGuestPath, 1);
             server.failWithStatus(kGuestListPath, 500, 1);
             readAgain([&] { deleteFirst(picker); });
             deleteSecond(picker);
             answered(kDeleteGuestPath, 2);
         },
         {first, second},
         {Picker::kMaybeDeletedUnreadMessage, "删除成功"},
         {"李明"},
         {}},
        {"the first renamed, perhaps made; the second renamed after it: at once, the first's row still "
         "open holding its name",
         kModifyGuestPath,
         [&](CustomerViewController& picker) {
             server.loseReply(kModifyGuestPath, 1);
             server.failWithStatus(kGuestListPath, 500, 1);
             readAgain([&] { renameFirst(picker); });
             renameRow(picker, 2, "王方");
             answered(kModifyGuestPath, 2);
         },
         {first, second},
         {Picker::kMaybeModifiedUnreadMessage},
         {"李名", "王方"},
         {1}},
        {"new names of both refused: each row open holding its own; the first sent again closes only its own",
         kModifyGuestPath,
         [&](CustomerViewController& picker) {
             server.replaceReply(kModifyGuestPath, R"({"isok":0,"msg":"姓名含有非法字符"})", 1);
             readAgain([&] { renameFirst(picker); });
             server.replaceReply(kModifyGuestPath, R"({"isok":0,"msg":"姓名含有非法字符"})", 1);
             readAgain([&] { renameRow(picker, 2, "王方"); });
             renameAgain(picker);
             answered(kModifyGuestPath, 3);
         },
         {first, second, first},
         {"姓名含有非法字符", "姓名含有非法字符"},
         {"李名", "王方"},
         {2}},
        {"the second deleted, perhaps made; deleted again after the question: the second",
         kDeleteGuestPath,
         [&](CustomerViewController& picker) {
             server.failWith(kDeleteGuestPath, 500, booking::FailBody::Json, false, 1);
             server.failWithStatus(kGuestListPath, 500, 1);
             readAgain([&] { deleteSecond(picker); });
             deleteSecond(picker);
             settleApp();
             ASSERT_EQ(alertMessages(), std::vector<std::string>{Picker::kDeleteOutcomes.askAgain});
             told.push_back(Picker::kDeleteOutcomes.askAgain);
             ASSERT_TRUE(ui::test::pressAlertButton(Picker::kDeleteOutcomes.againButton));
             answered(kDeleteGuestPath, 2);
         },
         {second, second},
         {Picker::kMaybeDeletedUnreadMessage, Picker::kDeleteOutcomes.askAgain, "删除成功"},
         {"李明"},
         {}},
        {"the first deleted, told done; the read after an add lagging: it stays gone",
         kDeleteGuestPath,
         [&](CustomerViewController& picker) {
             deleteFirst(picker);
             answered(kDeleteGuestPath, 1);
             server.replaceReply(kGuestListPath, asRead, 1);
             readAgain([&] { addNamed(picker); });
         },
         {first},
         {"删除成功"},
         {"王芳"},
         {}},
        {"the first renamed, told done; the read after an add lagging: its new name stays",
         kModifyGuestPath,
         [&](CustomerViewController& picker) {
             renameFirst(picker);
             answered(kModifyGuestPath, 1);
             server.replaceReply(kGuestListPath, asRead, 1);
             readAgain([&] { addNamed(picker); });
         },
         {first},
         {},
         {"李名", "王芳"},
         {}},
        {"the first deleted, its outcome unknown and not made: the read again finds it there",
         kDeleteGuestPath,
         [&](CustomerViewController& picker) {
             server.failWith(kDeleteGuestPath, 500, booking::FailBody::Json, false, 1);
             readAgain([&] { deleteFirst(picker); });
         },
         {first},
         {Picker::kNotDeletedMessage},
         {"李明", "王芳"},
         {}},
        {"the first renamed, its answer lost after it was made: the read again finds it made",
         kModifyGuestPath,
         [&](CustomerViewController& picker) {
             server.loseReply(kModifyGuestPath, 1);
             readAgain([&] { renameFirst(picker); });
         },
         {first},
         {},
         {"李名", "王芳"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setServiceGuests(first, second);
        server.clearScripts();
        server.clearRequests();
        told.clear();
        auto picker = openPicker();
        ASSERT_EQ(shownNames(*picker), (std::vector<std::string>{"李明", "王芳"}));
        c.steps(*picker);
        std::vector<std::string> sentIds;
        for (const auto& request : sent(c.path))
            sentIds.push_back(request.form.value("gid"));
        EXPECT_EQ(sentIds, c.sentIds);
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(shownNames(*picker), c.shown);
        std::vector<int> open;
        for (int row = 1; row <= static_cast<int>(picker->dataArray().size()); ++row)
            if (auto cell = picker->cellForRow(row); cell && cell->valueTextField().isEnabled())
                open.push_back(row);
        EXPECT_EQ(open, c.openRows);
        hear();
        ASSERT_TRUE(tapAction(*picker, "navLeftItemClicked:"));
        finishSlides();
        acknowledgeAlerts();
    }
}

// A guest list whose "result" is not a list shows as no guests: only the
// add row, as an empty list is shown, and no blank guest to pick.
TEST_F(CustomerPickerTest, SignedInAGuestListThatIsNotAListShowsAsEmpty) {
    signIn();
    for (const char* result : {R"({"id":"300","name":"李明","phone":"10020138000"})", R"("李明")", "7"}) {
        SCOPED_TRACE(result);
        server.replaceReply(kGuestListPath, std::string(R"({"isok":1,"msg":"","result":)") + result + "}", 1);
        auto picker = openPicker();
        EXPECT_TRUE(picker->dataArray().empty());
        ui::TableView& table = picker->customerTableView();
        ASSERT_EQ(table.numberOfRowsInSection(0), 1);
        EXPECT_EQ(table.rectForRowAtIndexPath({0, 0}).size.height, 45);
        auto cell = table.cellForRowAtIndexPath({0, 0});
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(backgroundOf(*cell), "cell_bottom.png");
        EXPECT_EQ(ui::test::rowTexts(table, 0), std::vector<std::string>{"新增入住人 姓名"});
        ASSERT_TRUE(tapAction(*picker, "navLeftItemClicked:"));
        finishSlides();
    }
}

// A new name the service refused: its words, the guests read again, and the row open again holding
// the name typed, over that read whether it answers or fails, so the place of the done button ("确定")
// is still the done button: the next tap there sends the name again (nothing asked: the refusal
// changed nothing), never the row's delete.
TEST_F(CustomerPickerTest, SignedInARefusedRenameKeepsItsRowOpenHoldingTheNameTyped) {
    signIn();
    for (const bool readFails : {false, true}) {
        SCOPED_TRACE(readFails ? "the read after it failing" : "the read after it answering");
        server.clearRequests();
        auto picker = openPicker();
        server.replaceReply(kModifyGuestPath, R"({"isok":0,"msg":"姓名含有非法字符"})", 1);
        if (readFails)
            server.failWithStatus(kGuestListPath, 500, 1);
        renameRow(*picker, 1, "李小明");
        EXPECT_EQ(shownNames(*picker)[0], "李小明"); // shown at once
        ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount(kGuestListPath) >= 2; }, 10));
        settleApp();
        const auto renamed = sent(kModifyGuestPath);
        ASSERT_EQ(renamed.size(), 1u);
        EXPECT_EQ(renamed[0].form.value("gid"), "300");
        EXPECT_EQ(renamed[0].form.value("newname"), "李小明");
        EXPECT_EQ(renamed[0].form.value("mobile"), "10098765400");
        ASSERT_FALSE(alertMessages().empty());
        EXPECT_EQ(alertMessages()[0], "姓名含有非法字符"); // the service's own words
        acknowledgeAlerts();
        EXPECT_EQ(picker->dataArray()[0]->name, "李明") << "the guest as the service has it";
        auto cell = picker->cellForRow(1);
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(cell->valueTextField().isEnabled()) << "the row open";
        EXPECT_EQ(cell->valueTextField().text(), "李小明") << "holding the name typed";
        EXPECT_EQ(cell->deleteButton().alpha(), 0) << "no delete where the done button stands";
        EXPECT_EQ(shownNames(*picker), (std::vector<std::string>{"李小明", "王芳"}));

        // The done button sends it again, at once; the stand-in takes it this time.
        ASSERT_TRUE(ui::test::tap(cell->doneButton()));
        settleApp();
        EXPECT_TRUE(alertMessages().empty()) << "nothing asked";
        ASSERT_EQ(sent(kModifyGuestPath).size(), 2u);
        EXPECT_EQ(sent(kModifyGuestPath)[1].form.value("newname"), "李小明");
        EXPECT_EQ(server.requestCount(kDeleteGuestPath), 0u);
        EXPECT_EQ(shownNames(*picker), (std::vector<std::string>{"李小明", "王芳"}));
        EXPECT_FALSE(picker->cellForRow(1)->valueTextField().isEnabled());
        server.withState([](booking::ServiceState& state) {
            state.userByMobile(kGuestMember)->guests[0].name = "李明";
            return 0;
        });
        ASSERT_TRUE(tapAction(*picker, "navLeftItemClicked:"));
        finishSlides();
    }
}

// What was typed in the picker stays on every outcome but done: an add's name in the add row, a new
// name in its row, open, so the next tap where the done button stood sends it again. Refused, not
// sent (the connection dropped before the service saw it), not made (a 500 from a gateway before the
// service: the read again lacks it) and may have (the answer lost, the read again failing). Another
// guest's new name going out after it leaves it as it is.
TEST_F(CustomerPickerTest, SignedInWhatWasTypedStaysOnEveryOutcomeButDone) {
    signIn();
    struct Outcome {
        const char* what;
        std::function<void(const char* path)> script;
    };
    const std::vector<Outcome> outcomes = {
        {"refused",
         [&](const char* path) { server.replaceReply(path, R"({"isok":0,"msg":"姓名含有非法字符"})", 1); }},
        {"not sent", [&](const char* path) { server.dropConnection(path, 1); }},
        {"not made",
         [&](const char* path) { server.failWith(path, 500, booking::FailBody::Json, false, 1); }},
        {"may have",
         [&](const char* path) {
             server.loseReply(path, 1);
             server.failWithStatus(kGuestListPath, 500, 1);
         }},
    };
    for (const bool rename : {false, true}) {
        for (const Outcome& o : outcomes) {
            SCOPED_TRACE(std::string(rename ? "new name: " : "add: ") + o.what);
            server.withState([](booking::ServiceState& state) {
                state.userByMobile(kGuestMember)->guests = {{"300", "李明", "10098765400"},
                                                            {"301", "王芳", "10098765401"}};
                return 0;
            });
            server.clearRequests();
            auto picker = openPicker();
            const char* path = rename ? kModifyGuestPath : kAddGuestPath;
            o.script(path);
            if (rename)
                renameFirst(*picker);
            else
                addNamed(*picker);
            ASSERT_TRUE(server.waitForRequests(path, 1, 10));
            ui::test::advance(ServiceBase::kBusyHoldSeconds);
            settleApp();
            acknowledgeAlerts();
            settleApp();
            const auto expectKept = [&] {
                if (rename) {
                    auto cell = picker->cellForRow(1);
                    ASSERT_NE(cell, nullptr);
                    EXPECT_TRUE(cell->valueTextField().isEnabled()) << "the row open";
                    EXPECT_EQ(cell->valueTextField().text(), "李名") << "holding the name typed";
                    EXPECT_EQ(cell->deleteButton().alpha(), 0);
                } else {
                    EXPECT_EQ(picker->customerLabel()->text(), "张伟") << "the name kept";
                }
            };
            expectKept();
            {
                SCOPED_TRACE("and after the second guest's new name went out and was taken");
                server.clearScripts();
                const std::size_t renames = server.requestCount(kModifyGuestPath);
                renameRow(*picker, 2, "王方");
                ASSERT_TRUE(server.waitForRequests(kModifyGuestPath, renames + 1, 10));
                ui::test::advance(ServiceBase::kBusyHoldSeconds);
                settleApp();
                EXPECT_TRUE(alertMessages().empty());
                EXPECT_EQ(picker->dataArray()[1]->name, "王方");
                EXPECT_FALSE(picker->cellForRow(2)->valueTextField().isEnabled());
                expectKept();
            }
            server.clearScripts();
            ASSERT_TRUE(tapAction(*picker, "navLeftItemClicked:"));
            finishSlides();
            acknowledgeAlerts();
        }
    }
}

// A delete or a new name the service told done shows whatever a later read of the guests brings: the
// read after an add that lags behind the change (the stand-in's reply scripted to the guests as they
// were), or fails.
TEST_F(CustomerPickerTest, SignedInADeleteOrRenameToldDoneShowsWhateverALaterReadBrings) {
    signIn();
    struct Case {
        const char* what;
        bool rename;
        bool readFails;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"a delete, the read lagging", false, false, {"王芳"}},
        {"a delete, the read failing", false, true, {"王芳"}},
        {"a new name, the read lagging", true, false, {"李名", "王芳"}},
        {"a new name, the read failing", true, true, {"李名", "王芳"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.withState([](booking::ServiceState& state) {
            state.userByMobile(kGuestMember)->guests = {{"300", "李明", "10098765400"},
                                                        {"301", "王芳", "10098765401"}};
            return 0;
        });
        server.clearRequests();
        auto picker = openPicker();
        if (c.rename)
            renameFirst(*picker);
        else
            deleteFirst(*picker);
        settleApp();
        acknowledgeAlerts();
        EXPECT_EQ(shownNames(*picker), c.shown);
        // An add, and the read after it lagging or failing.
        if (c.readFails)
            server.failWithStatus(kGuestListPath, 500, 1);
        else
            server.replaceReply(
                kGuestListPath,
                R"({"isok":1,"msg":"","result":[{"id":"300","name":"李明","phone":"10098765400"},)"
                R"({"id":"301","name":"王芳","phone":"10098765401"}]})",
                1);
        const std::size_t reads = server.requestCount(kGuestListPath);
        addNamed(*picker);
        ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount(kGuestListPath) > reads; }, 10));
        settleApp();
        acknowledgeAlerts();
        EXPECT_EQ(shownNames(*picker), c.shown);
        server.clearScripts();
        ASSERT_TRUE(tapAction(*picker, "navLeftItemClicked:"));
        finishSlides();
    }
}

// A change whose answer is lost and whose read again answers but leaves out a guest without an id
// cannot show the change: the picker says it may have been made and points at opening it again, not
// that the list failed to read (it did not), and the next press of it asks first.
TEST_F(CustomerPickerTest, SignedInALostChangeWhoseReadLeavesOutAGuestSaysOpenAgainNotReadFailed) {
    signIn();
    const struct {
        const ChangeOutcomeTable& table;
        std::function<void(CustomerViewController&)> press;
        const char* told;
    } cases[] = {
        {CustomerViewController::kAddOutcomes, addNamed, CustomerViewController::kMaybeAddedUnsettledMessage},
        {CustomerViewController::kModifyOutcomes, renameFirst,
         CustomerViewController::kMaybeModifiedUnsettledMessage},
        {CustomerViewController::kDeleteOutcomes, deleteFirst,
         CustomerViewController::kMaybeDeletedUnsettledMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table.path);
        server.clearRequests();
        auto picker = openPicker();
        server.loseReply(c.table.path, 1);
        server.replaceReply(
            kGuestListPath,
            R"({"isok":1,"msg":"","result":[{"id":"300","name":"李明","phone":"10098765400"},)"
            R"({"name":"王芳","phone":"10098765401"}]})",
            1);
        c.press(*picker);
        ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount(kGuestListPath) >= 2; }, 10));
        settleApp();
        EXPECT_EQ(alertMessages(), std::vector<std::string>{c.told});
        for (const std::string& message : alertMessages())
            EXPECT_EQ(message.find("列表刷新失败"), std::string::npos);
        acknowledgeAlerts();
        server.clearScripts();
        ASSERT_TRUE(tapAction(*picker, "navLeftItemClicked:"));
        finishSlides();
        server.withState([](booking::ServiceState& state) {
            state.userByMobile(kGuestMember)->guests = {{"300", "李明", "10098765400"},
                                                        {"301", "王芳", "10098765401"}};
            return 0;
        });
    }
}

// After "may have been added / changed / deleted" (the answer lost, the guests unreadable), only the
// same change asks first: an add of another name, a new name or a delete of another guest goes out at
// once.
TEST_F(CustomerPickerTest, SignedInAfterAChangeThatMayHaveBeenMadeAnotherChangeGoesOutAtOnce) {
    signIn();
    const auto addOther = [](CustomerViewController& picker) {
        picker.customerLabel()->setText("");
        fill(*picker.customerLabel(), "王五");
        addAgain(picker);
    };
    const auto renameSecond = [](CustomerViewController& picker) { renameRow(picker, 2, "王方"); };
    const auto deleteSecond = [](CustomerViewController& picker) {
        ASSERT_TRUE(ui::test::tap(picker.cellForRow(2)->deleteButton()));
    };
    const ChangePresses cases[] = {
        {"add", CustomerViewController::kAddOutcomes, addNamed, addOther},
        {"new name", CustomerViewController::kModifyOutcomes, renameFirst, renameSecond},
        {"delete", CustomerViewController::kDeleteOutcomes, deleteFirst, deleteSecond},
    };
    for (const ChangePresses& c : cases) {
        SCOPED_TRACE(c.what);
        server.clearRequests();
        auto picker = openPicker();
        pressMadeAnswerLost(*picker, c.table, c.press);
        const std::size_t sent = server.requestCount(c.table.path);
        c.pressAgain(*picker);
        ASSERT_TRUE(server.waitForRequests(c.table.path, sent + 1, 10)) << "nothing asked";
        settleApp();
        for (const std::string& message : alertMessages())
            EXPECT_NE(message, c.table.askAgain);
        acknowledgeAlerts();
        ASSERT_TRUE(tapAction(*picker, "navLeftItemClicked:"));
        finishSlides();
    }
}

TEST_F(CustomerPickerTest, SignedInARefusedDeleteBringsTheGuestBack) {
    signIn();
    auto picker = openPicker();
    server.replaceReply(kDeleteGuestPath, R"({"isok":0,"msg":"删除失败"})", 1);
    ASSERT_TRUE(ui::test::tap(picker->cellForRow(2)->deleteButton()));
    EXPECT_EQ(shownNames(*picker), std::vector<std::string>{"李明"});
    settleApp();
    acknowledgeAlerts();
    EXPECT_EQ(server.requestCount(kGuestListPath), 2u);
    EXPECT_EQ(shownNames(*picker), (std::vector<std::string>{"李明", "王芳"}));
}

// A delete or a new name shown at once, refused or with no outcome known, whose read of the guests
// afterwards fails too: the guests show as they were read last, never a change the service may not
// have made; a new name's row stays open holding the name typed, for another try.
TEST_F(CustomerPickerTest, SignedInAChangeWhoseGuestsCannotBeReadAgainShowsThemAsLastRead) {
    signIn();
    struct Case {
        const char* what;
        std::function<void()> script; // what becomes of the change
        bool rename;
    };
    const Case cases[] = {
        {"a delete refused", [&] { server.replaceReply(kDeleteGuestPath, R"({"isok":0})", 1); }, false},
        {"a delete the service never saw", [&] { server.dropConnection(kDeleteGuestPath, 1); }, false},
        {"a delete whose answer is cut", [&] { server.cutReply(kDeleteGuestPath, false, 1); }, false},
        {"a new name refused", [&] { server.replaceReply(kModifyGuestPath, R"({"isok":0})", 1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.clearRequests();
        auto picker = openPicker();
        c.script();
        server.replaceReply(kGuestListPath, R"({"isok":0})", 1);
        if (c.rename) {
            renameRow(*picker, 2, "王方");
            EXPECT_EQ(shownNames(*picker), (std::vector<std::string>{"李明", "王方"})); // shown at once
        } else {
            ASSERT_TRUE(ui::test::tap(picker->cellForRow(2)->deleteButton()));
        }
        ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount(kGuestListPath) >= 2; }, 10));
        settleApp();
        acknowledgeAlerts();
        // The guests as last read; a new name's row open, holding the name typed.
        ASSERT_EQ(picker->dataArray().size(), 2u);
        EXPECT_EQ(picker->dataArray()[1]->name, "王芳");
        EXPECT_EQ(shownNames(*picker), (std::vector<std::string>{"李明", c.rename ? "王方" : "王芳"}));
        EXPECT_EQ(picker->cellForRow(2)->valueTextField().isEnabled(), c.rename);
        ASSERT_TRUE(tapAction(*picker, "navLeftItemClicked:"));
        finishSlides();
    }
}

// A guest change the service made whose answer is lost on the way back: no
// alert says the connection failed, and the guests are read again, so the
// picker shows what the service holds before the user could try again (the
// delete found gone says so).
TEST_F(CustomerPickerTest, SignedInAChangeWhoseAnswerIsLostReadsTheGuestsAgain) {
    signIn();
    {
        SCOPED_TRACE("add");
        auto picker = openPicker();
        server.loseReply(kAddGuestPath, 1);
        fill(*picker->customerLabel(), "张伟");
        ASSERT_TRUE(ui::test::tap(*picker->addAccessoryView()));
        ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount(kGuestListPath) >= 2; }, 10));
        settleApp();
        EXPECT_EQ(sent(kAddGuestPath).size(), 1u);
        EXPECT_TRUE(alertMessages().empty());
        EXPECT_EQ(shownNames(*picker), (std::vector<std::string>{"李明", "王芳", "张伟"}));
        ASSERT_TRUE(tapAction(*picker, "navLeftItemClicked:"));
        finishSlides();
    }
    {
        SCOPED_TRACE("delete");
        server.clearRequests();
        auto picker = openPicker();
        server.loseReply(kDeleteGuestPath, 1);
        ASSERT_TRUE(ui::test::tap(picker->cellForRow(1)->deleteButton()));
        ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount(kGuestListPath) >= 2; }, 10));
        settleApp();
        EXPECT_EQ(sent(kDeleteGuestPath).size(), 1u);
        // Gone from the guests read again: said as after a delete answered.
        EXPECT_EQ(alertMessages(), std::vector<std::string>{"删除成功"});
        acknowledgeAlerts();
        EXPECT_EQ(shownNames(*picker), (std::vector<std::string>{"王芳", "张伟"}));
    }
}

// An add whose read of the guests afterwards fails: the screen still tells what became of the
// name, so the user does not add the same guest twice. An accepted add takes the name from the
// field; a lost answer says the guest may be there.
TEST_F(CustomerPickerTest, SignedInAnAddWhoseGuestsCannotBeReadAgainSaysWhatIsKnown) {
    signIn();
    struct Case {
        const char* what;
        std::function<void()> script; // what becomes of the add
        const char* fieldAfter;
        const char* message;
    };
    const Case cases[] = {
        {"accepted", [] {}, "", "入住人已添加，列表刷新失败，请稍后重试"},
        {"answer lost", [&] { server.loseReply(kAddGuestPath, 1); }, "张伟",
         "入住人可能已添加，列表刷新失败，请稍后重试"},
        {"an answer cut short", [&] { server.replaceReply(kAddGuestPath, R"({"isok":1,"result":{"li)", 1); },
         "张伟", "入住人可能已添加，列表刷新失败，请稍后重试"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.clearRequests();
        auto picker = openPicker();
        c.script();
        server.failWithStatus(kGuestListPath, 500, 1);
        fill(*picker->customerLabel(), "张伟");
        ASSERT_TRUE(ui::test::tap(*picker->addAccessoryView()));
        ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount(kGuestListPath) >= 2; }, 10));
        settleApp();
        EXPECT_EQ(sent(kAddGuestPath).size(), 1u);
        EXPECT_EQ(alertMessages(), std::vector<std::string>{c.message});
        acknowledgeAlerts();
        EXPECT_EQ(picker->customerLabel()->text(), c.fieldAfter);
        ASSERT_TRUE(tapAction(*picker, "navLeftItemClicked:"));
        finishSlides();
    }
}

// A delete or a new name whose answer is lost, and whose read of the guests afterwards fails:
// the guests show as last read, and the screen says the change may have been made, so a user
// who sees the guest back does not send the same delete again unawares.
TEST_F(CustomerPickerTest, SignedInALostDeleteOrRenameWhoseGuestsCannotBeReadSaysItMayBeMade) {
    signIn();
    const struct {
        const char* what;
        bool rename;
        const char* message;
    } cases[] = {
        {"delete", false, "入住人可能已删除，列表刷新失败，请稍后重试"},
        {"new name", true, "入住人可能已修改，列表刷新失败，请稍后重试"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.clearRequests();
        auto picker = openPicker();
        const std::vector<std::string> before = shownNames(*picker);
        server.loseReply(c.rename ? kModifyGuestPath : kDeleteGuestPath, 1);
        server.failWithStatus(kGuestListPath, 500, 1);
        if (c.rename) {
            renameRow(*picker, 1, "李名");
        } else {
            ASSERT_TRUE(ui::test::tap(picker->cellForRow(1)->deleteButton()));
        }
        ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount(kGuestListPath) >= 2; }, 10));
        settleApp();
        EXPECT_EQ(sent(c.rename ? kModifyGuestPath : kDeleteGuestPath).size(), 1u);
        EXPECT_EQ(alertMessages(), std::vector<std::string>{c.message});
        acknowledgeAlerts();
        // The guests as last read; a new name's row open again holding the name typed.
        ASSERT_EQ(picker->dataArray().size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(picker->dataArray()[i]->name, before[i]);
        std::vector<std::string> shown = before;
        if (c.rename)
            shown[0] = "李名";
        EXPECT_EQ(shownNames(*picker), shown);
        EXPECT_EQ(picker->cellForRow(1)->valueTextField().isEnabled(), c.rename);
        ASSERT_TRUE(tapAction(*picker, "navLeftItemClicked:"));
        finishSlides();
    }
}

// The picker's add or new name whose outcome is unknown is judged by the guests read again against
// the list on show, and only a list read whole can show that a guest found is this press's doing:
// after the list's last read failed (here the read after another guest's add), a guest found is
// only there, said so, with nothing offered to send again, so a press that never reached the
// service is never taken as made and a guest already on the service is never doubled.
TEST_F(CustomerPickerTest, SignedInAnAddOrNewNameAfterAFailedListReadIsNeverClaimedByTheOldList) {
    signIn();
    constexpr const char* kName = "张三";
    const char* const addedAlready = CustomerViewController::kAddOutcomes.alreadyThere;
    const char* const renamedAlready = CustomerViewController::kModifyOutcomes.alreadyThere;
    ASSERT_NE(addedAlready, nullptr);
    ASSERT_NE(renamedAlready, nullptr);
    struct Case {
        const char* what;
        bool rename;        // the first guest given the name, else a guest added by it
        bool listReadFails; // the read after another guest's add failed, so the list on show is old
        bool madeBefore;    // the name is on the service already (an earlier add, or another screen's rename)
        bool reaches;       // the press reaches the service (its answer lost), else it is dropped unseen
        const char* told;   // "": nothing (the list shows what was made)
        int onService;      // guests named so afterwards
    };
    const std::vector<Case> cases = {
        {"add, the list read whole, the press reaching", false, false, false, true, "", 1},
        {"add, the list read whole, the press dropped", false, false, false, false,
         CustomerViewController::kNotAddedMessage, 0},
        {"add, the list unread, the press reaching", false, true, false, true, addedAlready, 1},
        {"add, the list unread, the press dropped", false, true, false, false,
         CustomerViewController::kNotAddedMessage, 0},
        {"add made before, the list unread, the press dropped", false, true, true, false, addedAlready, 1},
        {"new name, the list read whole, the press reaching", true, false, false, true, "", 1},
        {"new name, the list read whole, the press dropped", true, false, false, false,
         CustomerViewController::kNotModifiedMessage, 0},
        {"new name, the list unread, the press reaching", true, true, false, true, renamedAlready, 1},
        {"new name, the list unread, the press dropped", true, true, false, false,
         CustomerViewController::kNotModifiedMessage, 0},
        {"new name made before, the list unread, the press dropped", true, true, true, false, renamedAlready,
         1},
    };
    const std::vector<booking::Guest> seeded = server.withState(
        [](booking::ServiceState& state) { return state.userByMobile(kGuestMember)->guests; });
    const auto namedOnService = [&](const std::string& name) {
        return server.withState([&](booking::ServiceState& state) {
            int found = 0;
            for (const booking::Guest& guest : state.userByMobile(kGuestMember)->guests)
                found += guest.name == name ? 1 : 0;
            return found;
        });
    };
    const auto add = [&](CustomerViewController& picker, const std::string& name) {
        const std::size_t reads = server.requestCount(kGuestListPath);
        fill(*picker.customerLabel(), name);
        ASSERT_TRUE(ui::test::tap(*picker.addAccessoryView()));
        ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount(kGuestListPath) > reads; }, 10));
        settleApp();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.withState([&](booking::ServiceState& state) {
            state.userByMobile(kGuestMember)->guests = seeded;
            return 0;
        });
        auto picker = openPicker();
        ASSERT_EQ(shownNames(*picker), (std::vector<std::string>{"李明", "王芳"}));
        if (c.madeBefore && c.rename) {
            // Another screen gives the first guest the name.
            server.withState([&](booking::ServiceState& state) {
                state.userByMobile(kGuestMember)->guests.at(0).name = kName;
                return 0;
            });
        }
        if (c.listReadFails) {
            // An add told done whose read of the guests afterwards fails: the list on show lacks it.
            server.failWithStatus(kGuestListPath, 500, 1);
            add(*picker, c.madeBefore && !c.rename ? kName : "赵六");
            EXPECT_EQ(alertMessages(), std::vector<std::string>{CustomerViewController::kAddedUnreadMessage});
            acknowledgeAlerts();
        }
        const char* path = c.rename ? kModifyGuestPath : kAddGuestPath;
        if (c.reaches)
            server.loseReply(path, 1);
        else
            server.dropConnection(path, 1);
        const std::size_t sentBefore = server.requestCount(path);
        if (c.rename) {
            const std::size_t reads = server.requestCount(kGuestListPath);
            renameRow(*picker, 1, kName);
            ASSERT_TRUE(
                support::spinMainUntil([&] { return server.requestCount(kGuestListPath) > reads; }, 10));
            settleApp();
        } else {
            add(*picker, kName);
        }
        EXPECT_EQ(server.requestCount(path), sentBefore + 1);
        if (*c.told == '\0') {
            EXPECT_TRUE(alertMessages().empty());
        } else {
            EXPECT_EQ(alertMessages(), std::vector<std::string>{c.told});
            ASSERT_EQ(ui::test::alerts().size(), 1u);
            EXPECT_EQ(ui::test::alerts()[0].buttons, std::vector<std::string>{"确定"})
                << "nothing to send again";
        }
        acknowledgeAlerts();
        EXPECT_EQ(namedOnService(kName), c.onService);
        if (!c.rename) {
            // A guest there leaves the add row empty, as after done; one not there keeps the name.
            EXPECT_EQ(picker->customerLabel()->text(), c.onService ? "" : kName);
        }
        ASSERT_TRUE(tapAction(*picker, "navLeftItemClicked:"));
        finishSlides();
        server.clearScripts();
        server.clearRequests();
    }
}

// After "may have been added / changed / deleted" (the answer lost, the guests unreadable), the next
// press of that kind asks first, as the user centre's forms do; "取消" sends nothing, the again
// button sends it once. A new name's row is open again holding the name typed, so one tap on its
// done button is that next press.
TEST_F(CustomerPickerTest, SignedInTheNextPressAfterAChangeThatMayHaveBeenMadeAsksFirst) {
    signIn();
    const auto tapDone = [](CustomerViewController& picker) {
        auto cell = picker.cellForRow(1);
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(cell->valueTextField().isEnabled()) << "the row is open";
        EXPECT_EQ(cell->valueTextField().text(), "李名") << "holding the name typed";
        renameAgain(picker);
    };
    const auto tapAdd = [](CustomerViewController& picker) {
        EXPECT_EQ(picker.customerLabel()->text(), "张伟") << "the name kept";
        addAgain(picker);
    };
    const ChangePresses cases[] = {
        {"add", CustomerViewController::kAddOutcomes, addNamed, tapAdd},
        {"new name", CustomerViewController::kModifyOutcomes, renameFirst, tapDone},
        {"delete", CustomerViewController::kDeleteOutcomes, deleteFirst, deleteFirst},
    };
    for (const ChangePresses& c : cases) {
        SCOPED_TRACE(c.what);
        server.clearRequests();
        auto picker = openPicker();
        pressMadeAnswerLost(*picker, c.table, c.press);

        for (const char* answer : {"取消", c.table.againButton}) {
            SCOPED_TRACE(answer);
            const std::size_t sent = server.requestCount(c.table.path);
            c.pressAgain(*picker);
            settleApp();
            ASSERT_EQ(ui::test::alerts().size(), 1u);
            EXPECT_EQ(ui::test::alerts()[0].message, c.table.askAgain);
            EXPECT_EQ(ui::test::alerts()[0].buttons, (std::vector<std::string>{"取消", c.table.againButton}));
            EXPECT_EQ(server.requestCount(c.table.path), sent) << "nothing goes out before the answer";
            ASSERT_TRUE(ui::test::pressAlertButton(answer));
            settleApp();
            const bool again = std::string(answer) != "取消";
            ASSERT_TRUE(support::spinMainUntil(
                [&] { return server.requestCount(c.table.path) == sent + (again ? 1 : 0); }, 10));
            settleApp();
            acknowledgeAlerts();
        }
        ASSERT_TRUE(tapAction(*picker, "navLeftItemClicked:"));
        finishSlides();
    }
}

// A change whose outcome stayed unknown (its answer lost after the service made it, the read again
// failing), then sent again after the question without reaching the service: the read again shows
// the first press's doing, so the picker says the guest is there (or gone) already, never that this
// press made it, as the user centre's forms do.
TEST_F(CustomerPickerTest, SignedInAChangeSentAgainAfterAnUnknownOutcomeIsNeverClaimedByTheSecondPress) {
    signIn();
    const ChangePresses cases[] = {
        {"add", CustomerViewController::kAddOutcomes, addNamed, addAgain},
        {"new name", CustomerViewController::kModifyOutcomes, renameFirst, renameAgain},
        {"delete", CustomerViewController::kDeleteOutcomes, deleteFirst, deleteFirst},
    };
    const std::vector<booking::Guest> seeded = server.withState(
        [](booking::ServiceState& state) { return state.userByMobile(kGuestMember)->guests; });
    for (const ChangePresses& c : cases) {
        SCOPED_TRACE(c.what);
        server.withState([&](booking::ServiceState& state) {
            state.userByMobile(kGuestMember)->guests = seeded;
            return 0;
        });
        server.clearRequests();
        auto picker = openPicker();
        pressMadeAnswerLost(*picker, c.table, c.press);
        // The second: asked first, then dropped before the service saw it; the read again shows the change.
        server.dropConnection(c.table.path, 1);
        c.pressAgain(*picker);
        settleApp();
        ASSERT_EQ(alertMessages(), std::vector<std::string>{c.table.askAgain});
        const std::size_t reads = server.requestCount(kGuestListPath);
        ASSERT_TRUE(ui::test::pressAlertButton(c.table.againButton));
        ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount(kGuestListPath) > reads; }, 10));
        settleApp();
        EXPECT_EQ(alertMessages(), std::vector<std::string>{c.table.alreadyThere});
        acknowledgeAlerts();
        ASSERT_TRUE(tapAction(*picker, "navLeftItemClicked:"));
        finishSlides();
        server.clearScripts();
    }
}

// The picker's delete whose outcome is unknown, judged the same way: a guest gone shows this press
// deleted it only over a list read whole; over an old one (the read after another guest's add
// failed, and the guest went meanwhile from another screen) the guest is only gone, and said so.
TEST_F(CustomerPickerTest, SignedInADeleteAfterAFailedListReadIsNeverClaimedByTheOldList) {
    signIn();
    struct Case {
        const char* what;
        bool goneBefore; // the guest deleted from another screen, and the picker's list old
        bool reaches;    // the press reaches the service (its answer lost), else it is dropped unseen
        const char* told;
    };
    const Case cases[] = {
        {"the list read whole, the press reaching", false, true, "删除成功"},
        {"the list read whole, the press dropped", false, false, CustomerViewController::kNotDeletedMessage},
        {"gone before, the list unread, the press dropped", true, false,
         CustomerViewController::kDeleteOutcomes.alreadyThere},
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
        auto picker = openPicker();
        ASSERT_EQ(shownNames(*picker), (std::vector<std::string>{"李明", "王芳"}));
        if (c.goneBefore) {
            server.withState([&](booking::ServiceState& state) {
                auto& guests = state.userByMobile(kGuestMember)->guests;
                guests.erase(guests.begin());
                return 0;
            });
            const std::size_t reads = server.requestCount(kGuestListPath);
            server.failWithStatus(kGuestListPath, 500, 1);
            fill(*picker->customerLabel(), "赵六");
            ASSERT_TRUE(ui::test::tap(*picker->addAccessoryView()));
            ASSERT_TRUE(
                support::spinMainUntil([&] { return server.requestCount(kGuestListPath) > reads; }, 10));
            settleApp();
            acknowledgeAlerts();
            ASSERT_EQ(shownNames(*picker), (std::vector<std::string>{"李明", "王芳"}))
                << "the list as last read";
        }
        if (c.reaches)
            server.loseReply(kDeleteGuestPath, 1);
        else
            server.dropConnection(kDeleteGuestPath, 1);
        const std::size_t reads = server.requestCount(kGuestListPath);
        ASSERT_TRUE(ui::test::tap(picker->cellForRow(1)->deleteButton()));
        ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount(kGuestListPath) > reads; }, 10));
        settleApp();
        EXPECT_EQ(alertMessages(), std::vector<std::string>{c.told});
        acknowledgeAlerts();
        ASSERT_TRUE(tapAction(*picker, "navLeftItemClicked:"));
        finishSlides();
        server.clearScripts();
        server.clearRequests();
    }
}

TEST_F(CustomerPickerTest, LeavingWhileTheListIsHeldTouchesNothingLater) {
    signIn();
    server.holdReplies(kGuestListPath);
    std::weak_ptr<CustomerViewController> gone;
    {
        auto picker = CustomerViewController::create();
        picker->setDelegate(recorder);
        stack->pushViewController(picker);
        ui::test::advance(1);
        ASSERT_TRUE(server.waitForRequests(kGuestListPath, 1, 5));
        picker->navLeftItemClicked(); // the back button, under the loading overlay
        ui::test::advance(1);
        gone = picker;
    }
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(top(), root);
    server.releaseReplies(kGuestListPath);
    settleApp();
    EXPECT_TRUE(recorder->picks.empty());
    EXPECT_TRUE(ui::test::alerts().empty());
}

} // namespace
} // namespace lirvo::testing
