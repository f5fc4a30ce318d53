/*
 * Asks the user for the credentials that stopped requests need and passes the answer on to them. A
 * request arrives through the presenter set in registerWithEngine and either gets a dialog at once
 * or joins the shared waiting list. The dialog copies what it needs from the request, builds its
 * form and presents itself from a hidden controller. Login and Cancel collect the matching
 * requests, answer them, take them off the list and dismiss the dialog. Once its view has
 * disappeared, the dialog gives up its place, and the next request still waiting is shown on a
 * later turn of the main run loop.
 */
#include "foundation/http/AuthenticationDialog.h"

#include "core/BoundTo.h"
#include "core/Log.h"
#include "core/NotificationCenter.h"
#include "core/RunLoop.h"
#include "core/ThreadCheck.h"
#include "foundation/http/HTTPRequest.h"
#include "net/HttpAuthentication.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/Device.h"
#include "ui/Keyboard.h"
#include "ui/NavigationBar.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"
#include "ui/ViewAnimation.h"
#include "ui/Window.h"

#include <algorithm>
#include <numbers>

namespace lirvo {

namespace {

using Auth = net::HttpAuthentication;

// The class-wide state: the dialog on the screen (owned while shown) and the
// requests waiting for one. Main thread only.
struct DialogState {
    std::shared_ptr<AuthenticationDialog> current;
    std::vector<std::weak_ptr<HTTPRequest>> waiting;
};

DialogState& dialogState() {
    // Allocated once and never deleted, so no dialog is torn down while static objects are being
    // destroyed at exit.
    static DialogState& shared = *new DialogState();
    return shared;
}

} // namespace

// ===================================================================
// Class operations

void AuthenticationDialog::registerWithEngine() {
    HTTPRequest::setAuthenticationDialogPresenter(
        [](std::shared_ptr<HTTPRequest> request) { presentAuthenticationDialogForRequest(request); });
}

void AuthenticationDialog::presentAuthenticationDialogForRequest(
    const std::shared_ptr<HTTPRequest>& request) {
    core::ThreadCheck::assertMainThread();
    if (!request)
        return;
    DialogState& shared = dialogState();
    if (shared.current) {
        // The same request may be added twice. That does no harm: the search for matching requests
        // drops duplicates, and removal erases each entry of a served request.
        shared.waiting.push_back(request);
        return;
    }
    auto dialog = std::make_shared<AuthenticationDialog>();
    // The order matters: the type selects which realm needOf reads, and the form built in show()
    // takes its title, sections and texts from m_need. setUp() needs a dialog already owned by a
    // shared_ptr, so this work cannot move into the constructor.
    dialog->m_request = request;
    dialog->m_type = request->authenticationNeeded() == 2 ? kProxyType : kServerType;
    dialog->m_need = needOf(*request, dialog->m_type);
    dialog->setUp();
    // Set before show(), so a request that arrives during presentation joins the list instead of
    // opening a second dialog. The path for a failed presentation also expects to find this dialog
    // here.
    shared.current = dialog;
    dialog->show();
}

void AuthenticationDialog::dismissCurrentDialog() {
    // The local copy keeps the dialog alive through the call, as viewDidDisappear empties the
    // shared pointer.
    if (auto dialog = dialogState().current)
        dialog->dismissViewControllerAnimated(true);
}

std::shared_ptr<AuthenticationDialog> AuthenticationDialog::currentDialog() {
    return dialogState().current;
}

std::size_t AuthenticationDialog::waitingRequestCount() {
    return dialogState().waiting.size();
}

void AuthenticationDialog::resetForTesting() {
    // The dialog is moved out of the shared state before it is dismissed. viewDidDisappear then no
    // longer sees it as the current one and does not schedule the next dialog.
    DialogState& shared = dialogState();
    // A dialog still on the screen goes at once (its presenter owns it).
    if (std::shared_ptr<AuthenticationDialog> dialog = std::move(shared.current))
        dialog->dismissViewControllerAnimated(false);
    shared.current.reset();
    shared.waiting.clear();
}

void AuthenticationDialog::presentNextDialog() {
    DialogState& shared = dialogState();
    // Presenting sets `current`, which ends the loop, so one call opens at most one dialog. With a
    // destroyed request, a cancelled one, A and B on the list, the first two are dropped, A is
    // shown and B stays.
    while (!shared.current && !shared.waiting.empty()) {
        std::shared_ptr<HTTPRequest> next = shared.waiting.front().lock();
        // Taken off before presenting, or the request would be on the screen and on the list at
        // once.
        shared.waiting.erase(shared.waiting.begin());
        // A request that went, or stopped waiting, needs no dialog any more.
        if (isWaiting(next))
            presentAuthenticationDialogForRequest(next);
    }
}

// A request without a URL leaves host and scheme empty and the port absent. Only the realm depends
// on `type`; both authentication schemes are read in either case, because the footer looks at the
// server's one even in a proxy dialog.
AuthenticationDialog::Need AuthenticationDialog::needOf(const HTTPRequest& request, int type) {
    Need need;
    need.authenticationNeeded = request.authenticationNeeded();
    if (std::optional<core::Url> url = request.url()) {
        need.host = url->host();
        need.scheme = url->scheme();
        need.port = url->port();
    }
    need.realm = type == kProxyType ? request.proxyAuthenticationRealm() : request.authenticationRealm();
    need.serverScheme = request.authenticationScheme();
    need.proxyScheme = request.proxyAuthenticationScheme();
    need.proxyHost = request.proxyHost();
    return need;
}

bool AuthenticationDialog::isTablet() {
    return ui::Device::currentDevice().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
}

bool AuthenticationDialog::isWaiting(const std::shared_ptr<HTTPRequest>& request) {
    return request && request->isWaitingForCredentials() && !request->isCancelled() && !request->isFinished();
}

void AuthenticationDialog::removeFromWaitingList(const std::vector<std::shared_ptr<HTTPRequest>>& served) {
    auto& waiting = dialogState().waiting;
    // Entries whose request no longer exists go as well, so each answer also tidies the list.
    waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                 [&](const std::weak_ptr<HTTPRequest>& weak) {
                                     std::shared_ptr<HTTPRequest> request = weak.lock();
                                     return !request ||
                                            std::find(served.begin(), served.end(), request) != served.end();
                                 }),
                  waiting.end());
}

// ===================================================================
// Life cycle

AuthenticationDialog::AuthenticationDialog() = default;

AuthenticationDialog::~AuthenticationDialog() {
    m_keyboardObserver.reset();
    m_orientationObserver.reset();
    // Only the dialog that switched the notifications on switches them off again; otherwise it
    // would end them for other code that had started them earlier.
    if (m_didEnableRotationNotifications)
        ui::Device::currentDevice().endGeneratingDeviceOrientationNotifications();
    // The hidden view was added to a window in presentFromHiddenController and would stay there
    // after the dialog. Asking isViewLoaded first avoids calling view() on a controller that has
    // none yet.
    if (m_presentingController && m_presentingController->isViewLoaded())
        m_presentingController->view()->removeFromSuperview();
}

std::shared_ptr<AuthenticationDialog> AuthenticationDialog::dialogSelf() {
    return std::static_pointer_cast<AuthenticationDialog>(sharedController());
}

void AuthenticationDialog::setUp() {
    // The callbacks hold the dialog weakly, so being registered as an observer does not keep it
    // alive.
    std::weak_ptr<AuthenticationDialog> weak = dialogSelf();
    core::NotificationCenter& center = core::NotificationCenter::defaultCenter();
    m_keyboardObserver = center.addObserver(ui::Keyboard::kWillShowNotification, nullptr,
                                            core::boundTo(weak)(&AuthenticationDialog::keyboardWillShow));
    if (!isTablet()) {
        ui::Device& device = ui::Device::currentDevice();
        // Remembers whether this dialog turned the notifications on, which the destructor needs to
        // undo exactly that. Tablets skip the whole block, so orientationChanged is not registered
        // there.
        if (!device.isGeneratingDeviceOrientationNotifications()) {
            device.beginGeneratingDeviceOrientationNotifications();
            m_didEnableRotationNotifications = true;
        }
        m_orientationObserver =
            center.addObserver(ui::Device::kOrientationDidChangeNotification, nullptr,
                               core::boundTo(weak)(&AuthenticationDialog::orientationChanged));
    }
}

void AuthenticationDialog::show() {
    const std::shared_ptr<ui::View>& root = view();
    // The form is built at the size it is shown at: a tablet shows it as a
    // sheet in the middle of the screen.
    if (isTablet())
        setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
    root->setFrame(modalPresentationFrame());
    // Clears an earlier form, so a second call does not stack two. The list is read afresh on each
    // turn because every removal changes it.
    while (!root->subviews().empty())
        root->subviews().back()->removeFromSuperview();

    m_navigationBar = std::make_shared<ui::NavigationBar>(ui::Rect{0, 0, root->bounds().width(), 0});
    m_navigationBar->setAutoresizingMask(ui::autoresizing::kFlexibleWidth);
    root->addSubview(m_navigationBar);
    m_navigationItem = std::make_shared<ui::NavigationItem>();
    // A proxy dialog names the proxy, since that is where the password is asked for, and not the
    // host of the request's URL.
    m_navigationItem->setTitle(m_type == kProxyType ? m_need.proxyHost : m_need.host);
    std::weak_ptr<AuthenticationDialog> weak = dialogSelf();
    auto cancel = ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::Cancel);
    cancel->setTarget(weak, "cancelAuthenticationFromDialog:",
                      core::boundTo(weak)(&AuthenticationDialog::cancelAuthenticationFromDialog));
    m_navigationItem->setLeftBarButtonItem(cancel);
    auto login = ui::BarButtonItem::withTitle(kLoginTitle, ui::BarButtonItemStyle::Done);
    login->setTarget(weak, "loginWithCredentialsFromDialog:",
                     core::boundTo(weak)(&AuthenticationDialog::loginWithCredentialsFromDialog));
    m_navigationItem->setRightBarButtonItem(login);
    m_navigationBar->pushNavigationItem(m_navigationItem, false);

    m_tableView = std::make_shared<ui::TableView>(ui::Rect{}, ui::TableViewStyle::Grouped);
    m_tableView->setAutoresizingMask(ui::autoresizing::kFlexibleWidth | ui::autoresizing::kFlexibleHeight);
    // Both roles are filled by the dialog itself. They must be set before reloadData(), which
    // needs them to learn the sections and rows.
    m_tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(dialogSelf()));
    m_tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(dialogSelf()));
    root->addSubview(m_tableView);
    // Comes after the bar and the table exist, because layoutForm() does nothing until it has
    // both.
    showTitle();
    m_tableView->reloadData();
    // Forces the cells into being now: usernameField() below finds its field through the table's
    // cell and would get nullptr without one.
    m_tableView->layoutIfNeeded();

    presentFromHiddenController();
    if (ui::TextField* field = usernameField())
        field->becomeFirstResponder();
}

void AuthenticationDialog::presentFromHiddenController() {
    std::vector<std::shared_ptr<ui::Window>> windows = ui::Application::shared().windows();
    // Made once and reused if the dialog is presented again. Its view has an empty frame and takes
    // no touches, so it serves only as the place to present from and leaves the window's own
    // content usable.
    if (!m_presentingController) {
        m_presentingController = std::make_shared<AutorotatingViewController>();
        const std::shared_ptr<ui::View>& hidden = m_presentingController->view();
        hidden->setFrame({});
        hidden->setUserInteractionEnabled(false);
        if (!windows.empty())
            windows.front()->addSubview(hidden);
    }
    if (m_presentingController->presentViewController(dialogSelf(), true))
        return;
    // No window to show the dialog in: nobody can answer, so the requests
    // end as ones that found no credentials instead of waiting for ever.
    core::Log::line("authentication dialog: no window to present in; authentication cancelled");
    // Looping over the returned list, not the waiting list, means that cancelling a request cannot
    // disturb the iteration.
    for (const std::shared_ptr<HTTPRequest>& request : requestsRequiringTheseCredentials())
        request->cancelAuthentication();
    removeFromWaitingList(requestsRequiringTheseCredentials());
    std::weak_ptr<AuthenticationDialog> weak = dialogSelf();
    // Put off to a later turn because show() and its caller are still running. Until then
    // `current` stays set, so presentNextDialog() cannot open another dialog from within this one.
    // With several requests queued and still no window, each gets a turn of its own.
    core::RunLoop::main().perform([weak] {
        DialogState& shared = dialogState();
        // Compares with this very dialog, so a different one that has become current in the
        // meantime is left alone. If this dialog is already gone, lock() gives nullptr and nothing
        // is cleared.
        if (shared.current && shared.current == weak.lock())
            shared.current.reset();
        presentNextDialog();
    });
}

void AuthenticationDialog::showTitle() {
    // Orientations other than the two upright ones clear the prompt, which leaves more height for
    // the table.
    const ui::DeviceOrientation orientation = ui::Device::currentDevice().orientation();
    const bool upright = orientation == ui::DeviceOrientation::Portrait ||
                         orientation == ui::DeviceOrientation::PortraitUpsideDown;
    std::string prompt;
    if (upright)
        prompt = m_type == kProxyType ? kProxyPrompt : kServerPrompt;
    // An orientation change can arrive after setUp() but before show() has built the bar, hence
    // the test.
    if (m_navigationItem)
        m_navigationItem->setPrompt(prompt);
    // The prompt affects the height of the bar, so the layout has to follow it.
    layoutForm();
}

void AuthenticationDialog::layoutForm() {
    if (!m_navigationBar || !m_tableView)
        return;
    // The kit does not resize by the autoresizing flags, so the form
    // follows the view's size here.
    const ui::Rect bounds = view()->bounds();
    // The width is set first with the old height, then sizeToFit() settles the height. barHeight
    // must be read after that: in a view 480 points high, a bar of 74 leaves 406 for the table.
    m_navigationBar->setFrame({0, 0, bounds.width(), m_navigationBar->frame().height()});
    m_navigationBar->sizeToFit();
    m_navigationBar->setNeedsLayout();
    m_navigationBar->layoutIfNeeded();
    const double barHeight = m_navigationBar->frame().height();
    m_tableView->setFrame({0, barHeight, bounds.width(), std::max(0.0, bounds.height() - barHeight)});
    // The inset comes off both sides: a view 320 points wide gives fields of 320 - 2 * 10 = 300. A
    // view narrower than the two insets gives 0, not a negative width.
    const double fieldWidth = std::max(0.0, bounds.width() - 2 * kFieldInset);
    // Existing fields are resized in place. Reloading the table would build new cells and lose
    // what the user has typed.
    for (int section = 0; section < m_tableView->numberOfSections(); ++section) {
        for (int row = 0; row < m_tableView->numberOfRowsInSection(section); ++row) {
            if (ui::TextField* field = textFieldInRow(row, section)) {
                ui::Rect frame = field->frame();
                field->setFrame({frame.x(), frame.y(), fieldWidth, frame.height()});
            }
        }
    }
    m_tableView->setNeedsLayout();
    m_tableView->layoutIfNeeded();
}

// ===================================================================
// Answers

std::vector<std::shared_ptr<HTTPRequest>> AuthenticationDialog::requestsRequiringTheseCredentials() {
    // The waiting list is matched against m_need, copied when the dialog was made, so this still
    // works after the dialog's own request has gone. The result holds strong pointers, which keep
    // the requests alive while they are being answered.
    std::vector<std::shared_ptr<HTTPRequest>> served;
    for (const std::weak_ptr<HTTPRequest>& weak : dialogState().waiting) {
        std::shared_ptr<HTTPRequest> candidate = weak.lock();
        if (!isWaiting(candidate))
            continue;
        // The kind of credentials must agree first: a proxy question and a server question for the
        // same address need different answers.
        if (candidate->authenticationNeeded() != m_need.authenticationNeeded)
            continue;
        Need need = needOf(*candidate, m_type);
        // Ports and realms compare as given: absent on both sides is equal,
        // absent on one side only is not.
        if (need.host != m_need.host || need.scheme != m_need.scheme || need.port != m_need.port ||
            need.realm != m_need.realm)
            continue;
        // A request can be on the waiting list more than once but must be answered once.
        if (std::find(served.begin(), served.end(), candidate) == served.end())
            served.push_back(candidate);
    }
    // The dialog's own request is normally not on the waiting list, so it is added here, behind
    // the others.
    std::shared_ptr<HTTPRequest> own = request();
    if (isWaiting(own) && std::find(served.begin(), served.end(), own) == served.end())
        served.push_back(own);
    return served;
}

void AuthenticationDialog::loginWithCredentialsFromDialog() {
    std::string user;
    std::string password;
    std::string domain;
    // A field that cannot be found leaves its string empty, and the login goes ahead with that.
    if (ui::TextField* field = usernameField())
        user = field->text();
    if (ui::TextField* field = passwordField())
        password = field->text();
    const bool ntlm = isNtlm();
    if (ntlm) {
        if (ui::TextField* field = domainField())
            domain = field->text();
    }
    // Collected once, before any retry. The same list is needed again for the removal below, and
    // by then a retried request may no longer count as waiting and would be missed by a second
    // search.
    std::vector<std::shared_ptr<HTTPRequest>> served = requestsRequiringTheseCredentials();
    for (const std::shared_ptr<HTTPRequest>& request : served) {
        if (m_type == kProxyType) {
            request->setProxyUsername(user);
            request->setProxyPassword(password);
            if (ntlm)
                request->setProxyDomain(domain);
        } else {
            request->setUsername(user);
            request->setPassword(password);
            if (ntlm)
                request->setDomain(domain);
        }
        // Must follow the setters, as the retry uses the credentials stored on the request.
        request->retryUsingSuppliedCredentials();
    }
    // Done before the dismissal, which leads to presentNextDialog(); requests answered here are
    // then off the list when it runs.
    removeFromWaitingList(served);
    dismiss();
}

void AuthenticationDialog::cancelAuthenticationFromDialog() {
    // Follows the same order as a login: collect, answer, remove from the list, dismiss. Requests
    // that match this dialog are cancelled together with its own, so the user is not asked about
    // the same credentials again.
    std::vector<std::shared_ptr<HTTPRequest>> served = requestsRequiringTheseCredentials();
    for (const std::shared_ptr<HTTPRequest>& request : served)
        request->cancelAuthentication();
    removeFromWaitingList(served);
    dismiss();
}

void AuthenticationDialog::dismiss() {
    // Going through the class holds a strong reference during the dismissal. The other branch
    // serves a dialog that is no longer, or never was, the current one.
    if (dialogState().current.get() == this)
        dismissCurrentDialog();
    else
        dismissViewControllerAnimated(true);
}

void AuthenticationDialog::viewDidDisappear(bool animated) {
    AutorotatingViewController::viewDidDisappear(animated);
    DialogState& shared = dialogState();
    // A dialog that is not the current one, such as one dropped by resetForTesting(), must neither
    // clear the place of another nor start the next.
    if (shared.current.get() != this)
        return;
    // Let go of this dialog; the next one comes on the next turn of the loop.
    std::shared_ptr<AuthenticationDialog> keep = std::move(shared.current);
    shared.current.reset();
    // The closure owns the dialog until it has run, so the destructor cannot run while this method
    // is still on the stack. `current` is already empty, so a request arriving before that turn
    // gets its dialog directly, and presentNextDialog() then finds the place taken and does
    // nothing.
    core::RunLoop::main().perform([keep] { presentNextDialog(); });
}

// ===================================================================
// Rotation and the keyboard

void AuthenticationDialog::orientationChanged(const core::Notification& /*notification*/) {
    showTitle();
    // The status bar numbers its orientations as the interface does.
    const auto orientation = static_cast<ui::InterfaceOrientation>(
        static_cast<int>(ui::Application::shared().statusBarOrientation()));
    const bool landscape = orientation == ui::InterfaceOrientation::LandscapeLeft ||
                           orientation == ui::InterfaceOrientation::LandscapeRight;
    const ui::Rect frame = ui::Screen::mainScreen().applicationFrame();
    // The frame is taken as upright whatever the orientation, so landscape swaps the sides: 320 by
    // 460 becomes a layout 460 wide and 320 high.
    const ui::Size size = landscape ? ui::Size{frame.height(), frame.width()} : frame.size;

    // Laid out upright at the new size, then turned from where it was.
    const std::shared_ptr<ui::View>& root = view();
    const ui::AffineTransform previous = root->transform();
    // With a rotation in place the frame describes the turned outline, not the view's own width
    // and height. Setting the size under the identity transform gives layoutForm() the bounds it
    // expects.
    root->setTransform(ui::AffineTransform::identity());
    root->setFrame({root->frame().origin, size});
    layoutForm();
    // Puts the old angle back so that the animation starts from what the user was seeing.
    root->setTransform(previous);

    // Stays 0 for upright portrait and for any value the switch does not name.
    double angle = 0; // radians
    switch (orientation) {
    case ui::InterfaceOrientation::PortraitUpsideDown:
        angle = std::numbers::pi;
        break;
    case ui::InterfaceOrientation::LandscapeLeft: // home button on the left
        angle = -std::numbers::pi / 2;
        break;
    case ui::InterfaceOrientation::LandscapeRight: // home button on the right
        angle = std::numbers::pi / 2;
        break;
    default:
        break;
    }
    // The kit applies the change at once and ends the animation by the clock.
    ui::ViewAnimation::animate(kRotationDurationSeconds, [&root, angle, origin = frame.origin] {
        // The rotation comes first because it changes the frame: a view 460 by 320 turned by a
        // quarter has an outline of 320 by 460. Only then is the outline moved to the origin of
        // the application frame, keeping the size it has after the turn.
        root->setTransform(ui::AffineTransform::makeRotation(angle));
        root->setFrame({origin, root->frame().size});
    });
}

void AuthenticationDialog::keyboardWillShow(const core::Notification& /*notification*/) {
    // The table is missing if the keyboard appears between setUp() and show(). Tablets are left
    // out, so their sheet keeps its insets.
    if (isTablet() || !m_tableView)
        return;
    // Only the bottom inset changes, for the content and the scroll indicators alike. The table
    // keeps its frame, but rows behind the keyboard can be scrolled into view.
    const double height = ui::Keyboard::shared().frame().height();
    ui::EdgeInsets content = m_tableView->contentInset();
    content.bottom = height;
    m_tableView->setContentInset(content);
    ui::EdgeInsets indicators = m_tableView->scrollIndicatorInsets();
    indicators.bottom = height;
    m_tableView->setScrollIndicatorInsets(indicators);
}

// ===================================================================
// The form

const std::string& AuthenticationDialog::relevantScheme() const {
    return m_type == kProxyType ? m_need.proxyScheme : m_need.serverScheme;
}

bool AuthenticationDialog::isNtlm() const {
    return relevantScheme() == Auth::kSchemeNTLM;
}

// The returned pointer is owned by the cell, so use it at once and do not keep it across a reload.
ui::TextField* AuthenticationDialog::textFieldInRow(int row, int section) {
    if (!m_tableView)
        return nullptr;
    std::shared_ptr<ui::TableViewCell> cell = m_tableView->cellForRowAtIndexPath(ui::IndexPath{section, row});
    if (!cell)
        return nullptr;
    for (const std::shared_ptr<ui::View>& subview : cell->contentView().subviews()) {
        if (auto* field = dynamic_cast<ui::TextField*>(subview.get()))
            return field;
    }
    return nullptr;
}

int AuthenticationDialog::numberOfSectionsInTableView(ui::TableView& /*tableView*/) {
    // NTLM adds a second section for the domain. The footer methods and the login rely on the same
    // isNtlm() answer, so the form and the values read from it agree.
    return isNtlm() ? 2 : 1;
}

int AuthenticationDialog::numberOfRowsInSection(ui::TableView& /*tableView*/, int section) {
    // Section 0 holds user and password, section 1 the domain alone. usernameField(),
    // passwordField() and domainField() have these positions built in and must change along with
    // them.
    return section == 0 ? 2 : 1;
}

std::shared_ptr<ui::TableViewCell>
AuthenticationDialog::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // A new cell is built on each call, with no reuse. The typed text lives only in the field, so
    // a rebuilt row starts blank.
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, std::string());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // The same sum as in layoutForm(), which later corrects the width when the view changes size.
    const double width = std::max(0.0, tableView.bounds().width() - 2 * kFieldInset);
    auto field = std::make_shared<ui::TextField>(ui::Rect{kFieldInset, 0, width, tableView.rowHeight()});
    field->setAutoresizingMask(ui::autoresizing::kFlexibleWidth | ui::autoresizing::kFlexibleHeight);
    field->setAutocapitalizationType(ui::AutocapitalizationType::None);
    field->setAutocorrectionType(ui::AutocorrectionType::No);
    if (indexPath.section == 0 && indexPath.row == 0) {
        field->setPlaceholder(kUserPlaceholder);
    } else if (indexPath.section == 0) {
        field->setPlaceholder(kPasswordPlaceholder);
        field->setSecureTextEntry(true);
    } else {
        field->setPlaceholder(kDomainPlaceholder);
    }
    cell->contentView().addSubview(field);
    return cell;
}

std::optional<std::string> AuthenticationDialog::titleForHeaderInSection(ui::TableView& /*tableView*/,
                                                                         int section) {
    if (section != 0)
        return std::nullopt;
    return m_need.realm;
}

std::optional<std::string> AuthenticationDialog::titleForFooterInSection(ui::TableView& tableView,
                                                                         int section) {
    // The note belongs under the last section: index 0 normally, index 1 when NTLM adds the
    // domain.
    if (section != numberOfSectionsInTableView(tableView) - 1)
        return std::nullopt;
    // The warning follows the server's scheme in both kinds of dialog.
    const bool clear = m_need.serverScheme == Auth::kSchemeBasic && m_need.scheme != "https";
    return std::string(clear ? kClearWarning : kSecureNote);
}

std::optional<double> AuthenticationDialog::heightForHeaderInSection(ui::TableView& /*tableView*/,
                                                                     int section) {
    if (section != 0)
        return 0.0;
    // Only section 0 has a title, the realm, so only it is given room; the domain section follows
    // with a header height of 0.
    return isTablet() ? kTabletHeaderHeight : kHeaderHeight;
}

std::optional<double> AuthenticationDialog::heightForFooterInSection(ui::TableView& tableView, int section) {
    // Uses the same test as titleForFooterInSection(), so the height goes to the section that has
    // the text. With NTLM, section 0 gets 0 and section 1 gets 30.
    return section == numberOfSectionsInTableView(tableView) - 1 ? kFooterHeight : 0.0;
}

} // namespace lirvo
