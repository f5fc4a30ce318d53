#pragma once

#include "core/Value.h"
#include "service/Constants.h"
#include "service/ServiceDelegate.h"
#include "shell/ChangeOutcomeTable.h"
#include "ui/AlertView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/ViewController.h"
#include "user/GuestReadAgain.h"
#include "user/ModifPeopleDelegate.h"

#include <memory>
#include <string>

namespace ui {
class Control;
class TableView;
} // namespace ui

namespace lirvo {

class MyLirvoService;
class MyNavigationBar;

// The user centre's list of the member's frequent guests ("我的入住人"): an
// add row that opens the add form, and one row per guest (name, phone, an
// edit and a delete button). The user centre sets `cellArray` (the guests as
// the server gave them: "id", "name", "phone") and `gotoInt` 0 before the
// push; the first appearance shows that list, every later one asks the
// server again. A deletion goes at once; the list comes again after the
// user presses "确定" on the server's message.
//
// Made through the screen factory ("cellArray", "guestsReadWhole", "gotoInt").
// Main thread only; made with `create`.
class MyChangZhuPeopleViewController final : public ui::ViewController,
                                             public ServiceFailedWithErrorDelegate,
                                             public ChangeOutcomeDelegate,
                                             public ModifPeopleDelegate,
                                             public ui::AlertViewDelegate,
                                             public ui::TableViewDataSource,
                                             public ui::TableViewDelegate {
public:
    static constexpr const char* kClassName = "MyChangZhuPeopleViewController";
    static constexpr int kEditTagBase = 1000;
    static constexpr int kDeleteTagBase = 100000;
    // A delete whose outcome was unknown: the guests read again still list the guest, or cannot be read.
    static constexpr const char* kNotDeletedMessage = "常用入住人未能删除，请重试";
    static constexpr const char* kMaybeDeletedMessage = "常用入住人可能已删除，请稍后刷新查看";
    // A delete whose outcome was unknown, the guests read again lacking the guest, when the list on
    // show was not read whole: the guest is gone, though this press may not have deleted it.
    static constexpr const char* kAlreadyGoneMessage = "该入住人已不在常用入住人中";
    // How a deletion's outcome is told. Done: the server's words (else ours);
    // "确定" reads the guests again. Refused: the service's alert (its words,
    // else ours); the row stays. Not sent: the service's alert. Unknown: the
    // guests are read again, so the row goes if the guest has, and the screen
    // says what it found (gone: the done text; still there: not deleted; the
    // read failing: it may have been deleted).
    static constexpr ChangeOutcomeTable kDeleteOutcomes{{
        .path = Constants::kUserDelCommonGuestPath,
        .done = {.text = "删除成功", .replyFirst = true, .then = OutcomeStep::kTellsThenReads},
        .refused = {.text = "删除失败，请稍后重试", .replyFirst = true, .then = OutcomeStep::kStays},
        .notSent = {.then = OutcomeStep::kStays},
        .unknown = {.text = kMaybeDeletedMessage, .then = OutcomeStep::kReadsAgain},
        .notThere = kNotDeletedMessage,
        .alreadyThere = kAlreadyGoneMessage,
    }};

    static std::shared_ptr<MyChangZhuPeopleViewController> create();
    static void registerScreen();

    MyChangZhuPeopleViewController();
    ~MyChangZhuPeopleViewController() override;

    std::string className() const override { return kClassName; }

    const core::Value& cellArray() const { return m_cellArray; }
    void setCellArray(core::Value guests) { m_cellArray = std::move(guests); }
    // Whether the guests on show are the last read of them, read whole (every guest naming its id):
    // the forms opened from the list judge a change read again against them only then.
    bool guestsReadWhole() const { return m_guestsReadWhole; }
    void setGuestsReadWhole(bool whole) { m_guestsReadWhole = whole; }
    int gotoInt() const { return m_gotoInt; }
    void setGotoInt(int gotoInt) { m_gotoInt = gotoInt; }

    ui::TableView& addTableView() { return *m_table_view; }
    ui::TableView& guestTableView() { return *m_table_view1; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void back();
    void btn0Action(ui::Control& sender);
    void btn1Action(ui::Control& sender);
    void ModifSucssionAction() override;
    void guestsRead(const core::Value& guests) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle, const std::optional<core::Error>& error) override;
    void serviceChangeEnded(int handle, const ChangeOutcome& outcome) override;

private:
    std::shared_ptr<MyChangZhuPeopleViewController> self();
    void requestList();
    static void alert(const std::string& text);
    void sizeGuestTable();
    std::size_t guestCount() const;

    core::Value m_cellArray;
    bool m_guestsReadWhole{false};
    int m_gotoInt{0};
    bool m_fistGoto{false};
    bool m_readingAgain{false};            // the guests are read after a delete whose outcome is unknown
    std::string m_deletedId;               // the guest of the last delete sent
    GuestReadAgain::Before m_deleteBefore; // the guests on show when it went out
    // Whether a list request of this screen has been sent and awaits its reply.
    bool listOnItsWay() const;
    std::shared_ptr<MyNavigationBar> m_navigationBar;
    std::shared_ptr<ui::TableView> m_table_view;
    std::shared_ptr<ui::TableView> m_table_view1;
    std::shared_ptr<MyLirvoService> m_myLirvoService;
};

} // namespace lirvo
