#pragma once

#include "service/ServiceDelegate.h"
#include "ui/AlertView.h"
#include "ui/Control.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/TextFieldDelegate.h"
#include "ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class NotificationObserver;
}

namespace ui {
class Button;
class TableView;
} // namespace ui

namespace lirvo {

class CustomUITextField;
class MyLirvoService;
class UncertainChange;
struct ChangeOutcome;
struct ChangeOutcomeTable;
class MyNavigationBar;

// What the three account forms (login, registration, new password) share:
// a grey page under the top bar, a small table of form rows, one member
// service of their own, the done key on the number pad of the mobile field
// (tag 111) and the one-button alerts their checks show.
//
// The keyboard is observed only while the form is in view. The service's
// callbacks reach the form weakly: once the form is gone nothing of a
// request still running calls it.
class AccountFormViewController : public ui::ViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public ui::TextFieldDelegate,
                                  public ServiceFailedWithErrorDelegate,
                                  public ui::AlertViewDelegate {
public:
    static constexpr int kNumberPadTag = 111;
    static constexpr const char* kAlertTitle = "提示";
    static constexpr const char* kAlertButton = "确定";
    static constexpr const char* kDoneKeyTitle = "DONE";

    ~AccountFormViewController() override;

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    const std::shared_ptr<MyLirvoService>& myLirvoService() const { return m_myLirvoService; }
    const std::shared_ptr<MyNavigationBar>& navigationBar() const { return m_navigationBar; }
    const std::shared_ptr<ui::TableView>& tableView() const { return m_tableView; }

    // ---- table ----
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;

    // ---- fields ----
    void textFieldDidBeginEditing(ui::TextField& textField) override;
    void textFieldDidEndEditing(ui::TextField& textField) override;
    bool textFieldShouldReturn(ui::TextField& textField) override;
    // The done key of the number pad.
    virtual void doneButtonPressed();
    // The back arrow of the top bar: pops the form.
    virtual void back();

    // ---- service ----
    void serviceFailed(int handle, const std::optional<core::Error>& error) override;

    // Whether the text holds a space character.
    static bool hasSpace(const std::string& text);
    // The text's length in characters (UTF-16 units, as the checks count).
    static std::size_t lengthOf(const std::string& text);
    // What is wrong with a mobile and a password typed twice, checked in
    // the order the registration and new-password forms share (empty mobile,
    // empty password, spaces, the two passwords differ); null for nothing.
    static const char* mobileAndPasswordProblem(const std::string& mobile, const std::string& password,
                                                const std::string& again);

protected:
    // One row of the form: its height, background picture, label ("" for
    // none, at x 10) and the controls laid on it.
    struct Row {
        double height{44};
        std::string background;
        std::string label;
        std::vector<std::shared_ptr<ui::View>> controls;
    };

    AccountFormViewController();

    // The grey page and the top bar with its title and, when asked, the back
    // arrow whose touch runs `back`.
    void buildPage(const std::string& title, bool withBack);
    // The form table at (10, 58 + offset), 300 wide.
    void buildTable(double height, std::vector<Row> rows);
    // A form field of the account look: text grey 0.6, 15 pt, clear button
    // while editing, the form as delegate.
    std::shared_ptr<CustomUITextField> makeField(const ui::Rect& frame, const std::string& placeholder);
    // A button showing a picture whose touch runs `action`.
    std::shared_ptr<ui::Button> makeImageButton(const ui::Rect& frame, const std::string& image,
                                                std::string actionName, ui::Control::Action action);
    // A control action that runs `method` on the form while it lives.
    template <class Form> ui::Control::Action actionOf(void (Form::*method)()) {
        std::weak_ptr<ui::Responder> weak = weak_from_this();
        return [weak, method](ui::Control&, const ui::Event*) {
            if (auto alive = std::dynamic_pointer_cast<Form>(weak.lock()))
                ((*alive).*method)();
        };
    }

    // The alert "提示" with the message and "确定"; the form hears its
    // button only when `asDelegate`.
    void showAlert(const std::string& message, bool asDelegate);
    // Tells the outcome of the form's change through its table: a done one
    // in an alert whose button the form hears (it goes back), an unknown one
    // through `uncertain` (the next send asks first), any other in an alert
    // of its own when the table has words for it.
    void tellChange(const ChangeOutcomeTable& table, const ChangeOutcome& outcome,
                    UncertainChange& uncertain);
    // The answer to an alert of the form's change: the question asked before
    // sending again (its yes runs `sendAgain`, its "取消" does nothing) or the
    // alert of a done one (its button goes back).
    void answerChangeAlert(const ui::AlertView& alert, int buttonIndex, UncertainChange& uncertain,
                           const std::function<void()>& sendAgain);

    // Pops the form from its stack with the app's slide, or as a plain pop.
    void popSelf();
    // Pushes a screen on the form's stack.
    void push(const std::shared_ptr<ui::ViewController>& screen);

    // The fields the done key and the return key resign.
    virtual std::vector<std::shared_ptr<CustomUITextField>> fields() const = 0;

    std::shared_ptr<AccountFormViewController> formSelf();

private:
    void keyboardDidShow();
    void updateDoneKey(CustomUITextField& field);

    std::shared_ptr<MyLirvoService> m_myLirvoService; // owned; its delegate is this form (weak)
    std::shared_ptr<MyNavigationBar> m_navigationBar;
    std::shared_ptr<ui::TableView> m_tableView;
    std::vector<Row> m_rows;
    std::shared_ptr<core::NotificationObserver> m_keyboardObserver; // while in view
};

} // namespace lirvo
