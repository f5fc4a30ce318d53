#pragma once

#include "core/Value.h"
#include "service/ServiceDelegate.h"
#include "shell/ChangeOutcomeTable.h"
#include "shell/GuestReadAgain.h"
#include "shell/UncertainChange.h"
#include "ui/AlertView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/TextFieldDelegate.h"
#include "ui/ViewController.h"
#include "user/GuestChangesInDoubt.h"

#include <memory>
#include <string>

namespace ui {
class TableView;
class TextField;
} // namespace ui

namespace lirvo {

class MyLirvoService;
class MyNavigationBar;

// What the new-guest and edit-guest forms share: a bar with back on the
// left, a two-row table of text fields on the card images, the loading
// animation while the server works, and the outcome of the form's change told
// through its table: done is the server's message in an alert whose "确定"
// comes to `closeAfterDone`. A change whose outcome is unknown has the form
// read the guests itself before it closes, judged against the list the form
// was opened from (`GuestReadAgain`): the change there, it goes on as after
// done (saying that the guest is already so when that list was not read
// whole); not there, the table's notThere text, and the form stays with its
// input for another try; the read failing, the unknown text with the input
// kept, and the next press of the same change (an add of the same name, a
// change of the same guest) asks before it sends again. Main thread only.
class GuestFormViewController : public ui::ViewController,
                                public ServiceFailedWithErrorDelegate,
                                public ChangeOutcomeDelegate,
                                public ui::AlertViewDelegate,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public ui::TextFieldDelegate {
public:
    static constexpr const char* kNoMobileMessage = "请输入入住人手机号!";
    static constexpr const char* kNoNameMessage = "请输入入住人姓名!";

    ~GuestFormViewController() override;

    ui::TextField& textField0() { return *m_textField0; }
    ui::TextField& textField1() { return *m_textField1; }
    ui::TableView& tableView() { return *m_table_view; }

    void back();
    virtual void submit() = 0;
    // The changes in doubt the list keeps for all its forms (else the form keeps its own).
    void setChangesInDoubt(std::shared_ptr<GuestChangesInDoubt> changes) { m_inDoubt = std::move(changes); }

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    bool textFieldShouldReturn(ui::TextField& textField) override;

    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle, const std::optional<core::Error>& error) override;
    void serviceChangeEnded(int handle, const ChangeOutcome& outcome) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    // The tag of the done alert, whose "确定" closes the form.
    static constexpr int kDoneAlertTag = 412;

protected:
    // `firstRowHeight`: the top row's height (the bottom one is 45).
    explicit GuestFormViewController(double firstRowHeight);

    // Makes the service, the bar titled `title` with back on its left, the
    // table and the two empty fields; the caller adds the bar's right item,
    // fills the fields and then calls `finishForm`.
    void startForm(const char* title);
    void finishForm();
    // The form's change: its table, and its call state of the member service.
    virtual const ChangeOutcomeTable& outcomes() const = 0;
    virtual unsigned call() const = 0;
    // An alert with `message` and "确定" only, answered by nobody.
    static void checkAlert(const char* message);
    // Before the form's change goes out: false when the same change, its
    // outcome still unknown, asks first (the answer comes back to submit).
    bool mayGoOut();
    // What makes two presses the same change: an add's name, a change's guest id.
    virtual std::string changeKey() const = 0;
    // What the guests read again show of the form's change.
    virtual GuestReadAgain::Found changeFound(const core::Value& guests) const = 0;
    // The done alert's "确定": the form's own close.
    virtual void closeAfterDone() = 0;
    // The guests read again, handed to the list the form came from.
    virtual void handOnGuests(const core::Value& /*guests*/) {}
    // A read again that settled nothing: the change may have been made by this press, so the list
    // the form was opened from no longer shows what the next press finds.
    virtual void listedNoLongerWhole() = 0;

    // An action that runs `method` while the form lives.
    template <class Form>
    static ui::Control::Action action(const std::weak_ptr<Form>& weak, void (Form::*method)()) {
        return [weak, method](ui::Control&, const ui::Event*) {
            if (auto alive = weak.lock())
                ((*alive).*method)();
        };
    }

    std::shared_ptr<MyNavigationBar> m_navigationBar;
    std::shared_ptr<ui::TableView> m_table_view;
    std::shared_ptr<ui::TextField> m_textField0;
    std::shared_ptr<ui::TextField> m_textField1;
    std::shared_ptr<MyLirvoService> m_myLirvoService;

private:
    void readGuestsAgain();
    void showDone(const std::string& text);
    void readAgainEnded(bool answered);

    UncertainChange& uncertainOf(const std::string& key);

    double m_firstRowHeight;
    // What may have happened, by change key; the change sent last and the one asked about.
    std::shared_ptr<GuestChangesInDoubt> m_inDoubt{std::make_shared<GuestChangesInDoubt>()};
    std::string m_sentKey;
    std::string m_askedKey;
    bool m_readingAgain{false}; // the guests are read after a change whose outcome is unknown
};

} // namespace lirvo
