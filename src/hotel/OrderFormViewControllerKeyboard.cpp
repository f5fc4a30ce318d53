/*
 * Puts the DONE key on the mobile field, raises the form's table at the start of editing on a
 * short view, and undoes both when editing ends. Return, DONE and a tap all finish in
 * slideTable(false), which lowers the table and takes m_tap off the view.
 */
#include "hotel/OrderFormViewController.h"

#include "hotel/GuaranteeFormParts.h"
#include "shell/ControlActions.h"
#include "shell/CustomUITextField.h"
#include "shell/WindowEditing.h"
#include "ui/Application.h"
#include "ui/SystemLook.h"
#include "ui/TableView.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TextField.h"
#include "ui/ViewAnimation.h"
#include "ui/Window.h"

// The form's keyboard: the mobile pad's DONE key, and the table slid up while a field is
// edited on a short screen, and back when the editing ends.

namespace lirvo {

namespace {

constexpr double kTableRaisedY = -50;

} // namespace

// ===================================================================
// The keyboard

void OrderFormViewController::keyboardwillshow() {
    ui::Window* window = view()->window();
    if (!window)
        return;
    // The notification does not name its field, so the window's first responder decides whether
    // the key is wanted.
    if (windowEditing::findFirstResponder(*window) == m_mobileField)
        putDoneKey();
}

void OrderFormViewController::textFieldDidBeginEditing(ui::TextField& field) {
    if (field.tag() == kMobileFieldTag)
        putDoneKey();
    const double limit = ui::SystemLook::belowStatusBar(480);
    if (view()->bounds().size.height < limit)
        slideTable(true);
    GuaranteeFormParts::attachTap(*this, m_tap);
}

void OrderFormViewController::putDoneKey() {
    // The form owns the field, so the key's handler holds the form weakly to avoid an ownership
    // cycle.
    std::weak_ptr<OrderFormViewController> weak = self();
    m_mobileField->updateKeyboardButtonFor(
        kDoneKeyTitle, weak,
        "doneButtonPressed:", controlActions::boundTo(weak)(&OrderFormViewController::doneButtonPressed));
}

void OrderFormViewController::textFieldDidEndEditing(ui::TextField& field) {
    if (field.tag() == kMobileFieldTag)
        m_mobileField->updatedeleteDonn();
}

bool OrderFormViewController::textFieldShouldReturn(ui::TextField&) {
    slideTable(false);
    return true;
}

void OrderFormViewController::doneButtonPressed() {
    if (auto window = ui::Application::shared().keyWindow())
        window->endEditing(true);
    slideTable(false);
}

void OrderFormViewController::tapClicked() {
    if (m_guestField)
        m_guestField->resignFirstResponder();
    if (m_mobileField)
        m_mobileField->resignFirstResponder();
    slideTable(false);
}

void OrderFormViewController::slideTable(bool up) {
    if (!m_tableView)
        return;
    // Comes before the equal-frame return below: on a tall view the table never moved, yet the
    // recognizer must still go.
    if (!up && m_tap)
        view()->removeGestureRecognizer(m_tap.get());
    // Starting from the rest frame, not the current one, keeps repeated calls from adding up: y is
    // either the rest value or -50.
    ui::Rect frame = m_tableRestFrame;
    if (up)
        frame.origin.y = kTableRaisedY;
    if (m_tableView->frame() == frame)
        return;
    auto table = m_tableView;
    ui::ViewAnimation::animate(kPanelSeconds, [table, frame] { table->setFrame(frame); });
}

} // namespace lirvo
