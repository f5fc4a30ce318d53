#pragma once

#include "service/Constants.h"
#include "service/ServiceDelegate.h"
#include "shell/ChangeOutcomeTable.h"
#include "shell/ConfirmedGuestChanges.h"
#include "shell/CustomerViewControllerDelegate.h"
#include "shell/GuestReadAgain.h"
#include "shell/UncertainChange.h"
#include "ui/AlertView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/TextFieldDelegate.h"
#include "ui/ViewController.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Button;
class Control;
class TableView;
class TextField;
} // namespace ui

namespace lirvo {

class CustomerCell;
class HotelContactModel;
class MyLirvoService;
class MyNavigationBar;
class ScreenValues;

// The booking form's guest picker: the frequent guests (the member's on the
// server when signed in, the phone's "HotelContact" table otherwise) under an
// add row. A guest is added by name, renamed in place (the green "确定"
// slides in) or deleted without confirmation; tapping a guest or its radio
// button hands the guest back with its row (1 = the first guest) and the
// picker leaves. `index` marks the row the form last took (0: none).
//
// A server rename or deletion shows at once; when the reply comes back
// refused, or with no outcome known, the list is asked from the server again
// so the refused change does not stay on screen; when that read fails, the
// guests show as they were before the change. A rename not made (refused,
// not sent, not found by the read, or perhaps made) leaves its row open
// holding the name typed, whatever reads come, until that guest's new name is
// sent again or the picker goes; several rows may stay open so, each with its
// own name. An add not made likewise keeps what the add row holds over every
// reload until an add goes out again. A rename or deletion the server told
// done shows whatever the reads after it bring. After a change that may have
// been made, only the same change asks first: an add of the same name, a
// rename or deletion of the same guest.
//
// The form makes it through the screen factory with "delegate"
// (std::weak_ptr<CustomerViewControllerDelegate>) and "index", and may set
// the index again after the view loaded. Main thread only; made with
// `create` (the service reaches it weakly: a picker that has gone is not
// called).
class CustomerViewController final : public ui::ViewController,
                                     public ServiceFailedWithErrorDelegate,
                                     public ChangeOutcomeDelegate,
                                     public ui::AlertViewDelegate,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public ui::TextFieldDelegate {
public:
    static constexpr const char* kClassName = "CustomerViewController";
    static constexpr const char* kKeyboardAnimation = "ResizeForKeyBoard";
    static constexpr double kKeyboardSeconds = 0.3;
    static constexpr int kLocalGuestLimit = 100;
    static constexpr const char* kNoNameMessage = "请输入入住人姓名";
    static constexpr const char* kExistsMessage = "该入住人已存在";
    // An add whose read of the guests afterwards failed: the list on show lacks the guest.
    static constexpr const char* kAddedUnreadMessage = "入住人已添加，列表刷新失败，请稍后重试";
    static constexpr const char* kMaybeAddedUnreadMessage = "入住人可能已添加，列表刷新失败，请稍后重试";
    // A new name or a delete whose outcome is unknown and whose read afterwards failed: the guests
    // show as last read, which the change may have made old.
    static constexpr const char* kMaybeModifiedUnreadMessage = "入住人可能已修改，列表刷新失败，请稍后重试";
    static constexpr const char* kMaybeDeletedUnreadMessage = "入住人可能已删除，列表刷新失败，请稍后重试";
    // The same, the read again answering but leaving out a guest without an id, so it cannot show the
    // change: the picker reads the guests anew when it is opened again.
    static constexpr const char* kMaybeAddedUnsettledMessage = "入住人可能已添加，请返回后重新打开查看";
    static constexpr const char* kMaybeModifiedUnsettledMessage = "入住人可能已修改，请返回后重新打开查看";
    static constexpr const char* kMaybeDeletedUnsettledMessage = "入住人可能已删除，请返回后重新打开查看";
    // A change whose outcome was unknown, and the guests read again show it was not made.
    static constexpr const char* kNotAddedMessage = "入住人未能添加，请重试";
    static constexpr const char* kNotModifiedMessage = "入住人未能修改，请重试";
    static constexpr const char* kNotDeletedMessage = "入住人未能删除，请重试";
    // A change whose outcome was unknown, and the guests read again show it, but the list on show
    // was not read whole (its last read failed or left guests out): it may have been so before.
    static constexpr const char* kAddedAlreadyMessage = "该入住人已在常用入住人中";
    static constexpr const char* kModifiedAlreadyMessage = "该入住人已是此姓名";
    static constexpr const char* kDeletedAlreadyMessage = "该入住人已不在常用入住人中";
    // How the signed-in member's guest changes end (a signed-out user's guests
    // stay on the phone). A "read again" row reads the guests from the
    // service, and its text shows only when that read fails.
    // An add: done, the guests are read again (the name field empties at
    // once); refused, the service's alert (its words, else ours); not sent,
    // the service's alert; unknown, the guests are read again.
    static constexpr ChangeOutcomeTable kAddOutcomes{{
        .path = Constants::kUserAddCommonGuestPath,
        .done = {.text = kAddedUnreadMessage, .then = OutcomeStep::kReadsAgain},
        .refused = {.text = "添加失败，请稍后重试", .replyFirst = true, .then = OutcomeStep::kStays},
        .notSent = {.then = OutcomeStep::kStays},
        .unknown = {.text = kMaybeAddedUnreadMessage, .then = OutcomeStep::kReadsAgain},
        .notThere = kNotAddedMessage,
        .alreadyThere = kAddedAlreadyMessage,
        .askAgain = "常用入住人可能已添加，是否再次新增？",
        .againButton = "再次新增",
    }};
    // A new name, shown at once: done, it stays; refused or unknown, the
    // guests are read again (the name shown may not have stuck; unknown, said
    // when that read fails); not sent, the service's alert and the guests
    // shown as they were.
    static constexpr ChangeOutcomeTable kModifyOutcomes{{
        .path = Constants::kUserModifyCommonGuestPath,
        .done = {.then = OutcomeStep::kShowsChange},
        .refused = {.text = "修改失败，请稍后重试", .replyFirst = true, .then = OutcomeStep::kReadsAgain},
        .notSent = {.then = OutcomeStep::kStays},
        .unknown = {.text = kMaybeModifiedUnreadMessage, .then = OutcomeStep::kReadsAgain},
        .notThere = kNotModifiedMessage,
        .alreadyThere = kModifiedAlreadyMessage,
        .askAgain = "常用入住人可能已修改，是否再次修改？",
        .againButton = "再次修改",
    }};
    // A row removed at once: done, the server's words (else ours); refused or
    // unknown, the guests are read again (the guest may be there; unknown,
    // said when that read fails); not sent, the service's alert and the row
    // back.
    static constexpr ChangeOutcomeTable kDeleteOutcomes{{
        .path = Constants::kUserDelCommonGuestPath,
        .done = {.text = "删除成功", .replyFirst = true, .then = OutcomeStep::kShowsChange},
        .refused = {.text = "删除失败，请稍后重试", .replyFirst = true, .then = OutcomeStep::kReadsAgain},
        .notSent = {.then = OutcomeStep::kStays},
        .unknown = {.text = kMaybeDeletedUnreadMessage, .then = OutcomeStep::kReadsAgain},
        .notThere = kNotDeletedMessage,
        .alreadyThere = kDeletedAlreadyMessage,
        .askAgain = "常用入住人可能已删除，是否再次删除？",
        .againButton = "再次删除",
    }};

    static std::shared_ptr<CustomerViewController> create();
    static void registerScreen();

    CustomerViewController();
    ~CustomerViewController() override;

    std::string className() const override { return kClassName; }

    void setDelegate(const std::weak_ptr<CustomerViewControllerDelegate>& delegate) { m_delegate = delegate; }
    std::int32_t index() const { return m_index; }
    // Stores the row to mark and reloads the list (also after the view loaded).
    void setIndex(std::int32_t index);

    // ---- what tests read ----
    ui::TableView& customerTableView() { return *m_customerTableView; }
    const ui::Rect& restingFrame() const { return m_rect; }
    const std::vector<std::shared_ptr<HotelContactModel>>& dataArray() const { return m_dataArray; }
    ui::TextField* customerLabel() const { return m_customerLabel.get(); }
    ui::Button* addAccessoryView() const { return m_addAccessoryView.get(); }
    // The guest row's cell when it is on the screen.
    std::shared_ptr<CustomerCell> cellForRow(int row);

    // ---- lifecycle and actions ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void navLeftItemClicked();
    void selectButtonClicked(ui::Control& sender);
    void deleteButtonClicked(ui::Control& sender);
    void editButtonClicked(ui::Control& sender);
    void doneButtonClicked(ui::Control& sender);

    // ---- table ----
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // ---- text fields ----
    void textFieldDidBeginEditing(ui::TextField& textField) override;
    void textFieldDidEndEditing(ui::TextField& textField) override;
    bool shouldChangeCharactersInRange(ui::TextField& textField, ui::TextRange range,
                                       const std::string& replacement) override;
    bool textFieldShouldReturn(ui::TextField& textField) override;

    // ---- service ----
    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle, const std::optional<core::Error>& error) override;
    void serviceChangeEnded(int handle, const ChangeOutcome& outcome) override;

    // ---- the question before a change that may have been made goes out again ----
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

private:
    // The three presses that change the member's guests on the service.
    enum class Press { kAdd, kRename, kDelete };
    void addGuest();
    void renameGuestAt(int row);
    void deleteGuestAt(int row);
    // Before a change goes out: false when the same change (an add of the name `key`, a rename or
    // delete of the guest whose id is `key`) may have been made and asks first (the answer sends
    // `press` again).
    bool mayGoOut(Press press, const std::string& key);
    // What may have happened of the change `key` (an add's name, a guest's id) of the table.
    UncertainChange& uncertainOf(const ChangeOutcomeTable& table, const std::string& key);
    // The table row of the guest with the id (guestIdOf); -1 when it is not listed.
    int rowOfGuest(const std::string& id) const;
    // Who a guest is, wherever the picker keys or names one: the id a change sends, a row open
    // for a new name, the change that asks first, a change told done, the guests a change went out
    // over. A guest read from the service is the id the list gave it, as given; a guest the phone
    // alone holds (signed out) is its row number, and so is one the list gave no id ("0": it has none).
    std::string guestIdOf(const std::shared_ptr<HotelContactModel>& guest) const;
    // A new name not made, or whose outcome is unknown: its row open again holding the name typed,
    // and kept open over every reload until that guest's new name is sent again.
    void reopenRename();
    // The row's cell open for a new name holding `name`.
    static void openRenameIn(CustomerCell& cell, const std::string& name);
    std::shared_ptr<CustomerViewController> self();
    bool signedIn() const;
    void loadList();
    void ensureService();
    // The service, about to make the change of `change`.
    void ensureService(const ChangeOutcomeTable& change);
    // The guests as shown before a new name or a delete changes them at once.
    void keepShownGuests();
    // Those guests and their mark shown again: the change never reached the service, or its outcome
    // is not known and the guests could not be read again.
    void putBackShownGuests();
    // whenUnread: what to tell the user when this read fails (empty: nothing).
    void requestServerList(const std::string& whenUnread = {});
    // After the read that follows a change whose outcome was unknown: whether it was made, said.
    void tellWhatTheReadFound(const core::Value& read);
    // A read of the guests settled nothing: see m_listWhole.
    void markListUnread();
    // The read after a change whose outcome was unknown settled nothing: it may have been made.
    void changeStillUncertain();
    void searchLocalList();
    void pick(int row);
    // The table row of the cell holding the view; -1 when none.
    int rowOf(const ui::View& view);
    void moveTable(double y);
    static void alert(const std::string& message);

    std::weak_ptr<CustomerViewControllerDelegate> m_delegate;
    std::shared_ptr<MyNavigationBar> m_navigationBar;
    std::shared_ptr<ui::TableView> m_customerTableView;
    std::vector<std::shared_ptr<HotelContactModel>> m_dataArray;
    // Signed in: each guest read from the service by the id the list gave it, as given. A guest of
    // the service has no row number of the phone's: a long id would only fit one cut to 32 bits, the
    // same for every such id.
    std::map<std::weak_ptr<HotelContactModel>, std::string, std::owner_less<>> m_serviceIds;
    std::shared_ptr<ui::Button> m_addAccessoryView;
    std::shared_ptr<ui::TextField> m_customerLabel;
    ui::Rect m_rect;
    std::shared_ptr<MyLirvoService> m_myLirvoService;
    std::int32_t m_index{0};
    // What goes out with a change: the guests on show, as its read again is judged against them.
    GuestReadAgain::Before shownBefore() const;
    // The guests and the mark as shown before the change in flight: put back when it was not sent.
    std::vector<std::shared_ptr<HotelContactModel>> m_guestsBeforeChange;
    std::int32_t m_indexBeforeChange{0};
    // A new name or a delete shown at once was refused or its outcome is unknown: the guests are
    // read again, and put back as they were if that read fails.
    bool m_changeAwaitsRead{false};
    // The last change sent, for the read after an unknown outcome to judge.
    struct SentChange {
        const ChangeOutcomeTable* table{nullptr};
        std::string id;                // the guest renamed or deleted (guestIdOf)
        std::string name;              // the name added or given
        std::string nameBefore;        // a new name: the guest's name when it went out
        GuestReadAgain::Before before; // the guests on show when it went out
        // What asks first before the same change goes out again: an add's name, else the guest's id.
        std::string key() const;
    };
    SentChange m_sentChange;
    // Whether the guests on show are the last read of them, read whole, with every change known to
    // be made since shown: a change read again is judged as this press's only against such a list.
    bool m_listWhole{false};
    bool m_checkAfterRead{false};
    // Changes that may have been made (their outcome unknown, their read settling nothing), each by
    // its key (an add's name, a guest's id): the next press of the same change asks first. The press
    // asked about, sent again on "yes".
    std::map<std::string, UncertainChange> m_addUncertain;
    std::map<std::string, UncertainChange> m_renameUncertain;
    std::map<std::string, UncertainChange> m_deleteUncertain;
    Press m_askedPress{Press::kAdd};
    std::string m_askedKey;
    // The new names not made, each by its guest (guestIdOf): the name typed, its row open.
    std::map<std::string, std::string> m_openRenames;
    // An add not made (refused, not sent, not found by the read, or perhaps made): the add row keeps
    // what it holds over every reload until an add goes out again.
    bool m_addRowKept{false};
    // Renames and deletions told done: shown over every read.
    ConfirmedGuestChanges m_confirmed;
    std::string m_whenUnread;
};

} // namespace lirvo
