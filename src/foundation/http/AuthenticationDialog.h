#pragma once

#include "foundation/http/AutorotatingViewController.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class NotificationObserver;
struct Notification;
} // namespace core

namespace ui {
class NavigationBar;
class TableView;
class TextField;
} // namespace ui

namespace lirvo {

class HTTPRequest;

// The modal form that asks the user for a user name, a password and, for
// NTLM, a domain when a server (type 0) or a proxy (type 1) wants
// credentials and the request was told to present the dialog. One dialog is
// on the screen at a time; requests asking meanwhile wait in a list, and
// those that need the same credentials as the one on the screen (same kind,
// URL host, scheme and port, same realm) take its answer too.
//
// Main thread only; the class-wide state is not locked. The dialog and the
// waiting list hold requests weakly: a request that is gone, cancelled or no
// longer waiting for an answer is skipped, so a late Login or Cancel touches
// nothing of it. Passwords typed here go to the requests only.
class AuthenticationDialog final : public AutorotatingViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate {
public:
    static constexpr const char* kClassName = "AuthenticationDialog";
    static constexpr const char* kLoginTitle = "Login";
    static constexpr const char* kUserPlaceholder = "User";
    static constexpr const char* kPasswordPlaceholder = "Password";
    static constexpr const char* kDomainPlaceholder = "Domain";
    static constexpr const char* kServerPrompt = "Login to this secure server.";
    static constexpr const char* kProxyPrompt = "Login to this secure proxy server.";
    static constexpr const char* kClearWarning = "Password will be sent in the clear.";
    static constexpr const char* kSecureNote = "Password will be sent securely.";
    static constexpr double kHeaderHeight = 30;       // points, phone
    static constexpr double kTabletHeaderHeight = 54; // points
    static constexpr double kFooterHeight = 30;       // points
    static constexpr double kFieldInset = 10;         // points on each side within the cell
    static constexpr double kRotationDurationSeconds = 0.3;
    static constexpr int kServerType = 0;
    static constexpr int kProxyType = 1;

    // Hands the engine's credential questions to the dialog
    // (HTTPRequest::setAuthenticationDialogPresenter).
    static void registerWithEngine();

    // Shows a dialog for the request, or puts the request on the waiting
    // list while one is on the screen.
    static void presentAuthenticationDialogForRequest(const std::shared_ptr<HTTPRequest>& request);
    // The dialog on the screen is dismissed by its parent, animated.
    static void dismissCurrentDialog();
    // The dialog on the screen, or nullptr.
    static std::shared_ptr<AuthenticationDialog> currentDialog();
    // How many requests wait for a dialog of their own.
    static std::size_t waitingRequestCount();
    // Forgets the dialog and the waiting list (a fresh phone in tests).
    static void resetForTesting();

    AuthenticationDialog();
    ~AuthenticationDialog() override;
    AuthenticationDialog(const AuthenticationDialog&) = delete;
    AuthenticationDialog& operator=(const AuthenticationDialog&) = delete;

    std::string className() const override { return kClassName; }

    // The request that opened the dialog while it lives, else nullptr.
    std::shared_ptr<HTTPRequest> request() const { return m_request.lock(); }
    int type() const { return m_type; }
    const std::shared_ptr<ui::TableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<ui::NavigationBar>& navigationBar() const { return m_navigationBar; }
    bool didEnableRotationNotifications() const { return m_didEnableRotationNotifications; }

    // Builds the bar and the form and presents the dialog.
    void show();
    // The prompt for the device's orientation; the bar refits and the table
    // goes below it.
    void showTitle();
    // Waiting requests that take this dialog's answer, then its own request
    // (each only while it still waits for an answer).
    std::vector<std::shared_ptr<HTTPRequest>> requestsRequiringTheseCredentials();
    void loginWithCredentialsFromDialog();
    void cancelAuthenticationFromDialog();
    // Dismissed by the class when on the screen, else by its own parent.
    void dismiss();
    // Phones: lays the dialog out again in the application frame and turns
    // it to the status bar's orientation, animated.
    void orientationChanged(const core::Notification& notification);
    void keyboardWillShow(const core::Notification& notification);

    // The field of a row, read back from the table's cell (nullptr when the
    // row has no cell).
    ui::TextField* textFieldInRow(int row, int section);
    ui::TextField* usernameField() { return textFieldInRow(0, 0); }
    ui::TextField* passwordField() { return textFieldInRow(1, 0); }
    ui::TextField* domainField() { return textFieldInRow(0, 1); }

    void viewDidDisappear(bool animated) override;

    // ---- the form ----
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView& tableView, int section) override;
    std::optional<std::string> titleForFooterInSection(ui::TableView& tableView, int section) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::optional<double> heightForFooterInSection(ui::TableView& tableView, int section) override;

private:
    // What the dialog knows of its request, read when it is made: the
    // answer goes by these even after the request has gone.
    struct Need {
        int authenticationNeeded{0};
        std::string host;
        std::string scheme;
        std::optional<int> port;
        std::string realm;
        std::string serverScheme;
        std::string proxyScheme;
        std::string proxyHost;
    };
    static Need needOf(const HTTPRequest& request, int type);
    static bool isTablet();
    // Whether the request still takes an answer.
    static bool isWaiting(const std::shared_ptr<HTTPRequest>& request);
    static void presentNextDialog();

    std::shared_ptr<AuthenticationDialog> dialogSelf();
    // The scheme of this dialog's kind (the proxy's for type 1).
    const std::string& relevantScheme() const;
    bool isNtlm() const;
    void setUp();
    // The bar across the top of the view, the table below it, the fields
    // across their cells.
    void layoutForm();
    void presentFromHiddenController();
    // Leaves every request served by an answer off the waiting list.
    static void removeFromWaitingList(const std::vector<std::shared_ptr<HTTPRequest>>& served);

    std::weak_ptr<HTTPRequest> m_request;
    int m_type{kServerType};
    Need m_need;
    std::shared_ptr<ui::TableView> m_tableView;
    std::shared_ptr<ui::NavigationBar> m_navigationBar;
    std::shared_ptr<ui::NavigationItem> m_navigationItem;
    bool m_didEnableRotationNotifications{false};
    // Hosts the modal presentation; its view is in the first window while
    // this dialog lives.
    std::shared_ptr<AutorotatingViewController> m_presentingController;
    std::shared_ptr<core::NotificationObserver> m_keyboardObserver;
    std::shared_ptr<core::NotificationObserver> m_orientationObserver;
};

} // namespace lirvo
