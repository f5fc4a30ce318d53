#pragma once

#include "service/ServiceDelegate.h"
#include "shell/ReadFailure.h"
#include "shell/ScreenValues.h"
#include "shell/TabIconSource.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace core {
class NotificationObserver;
}

namespace lirvo {

class MyLirvoService;
class MyNavigationBar;

// The user centre, root of the fourth tab. Signed out it offers login and
// registration in its header and three rows (orders kept on the phone,
// frequent hotels and guests, which ask for a login); signed in it shows the
// masked user name and the balance, four rows whose first page is fetched
// before the list is pushed, and a logout item. Two large buttons lead to the
// member's comments and photo albums. It rebuilds itself on "LOGIN".
class UserInfoViewController final : public ui::ViewController,
                                     public TabIconSource,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public ServiceFailedWithErrorDelegate {
public:
    static constexpr const char* kClassName = "UserInfoViewController";
    static constexpr const char* kTitle = "我的Lirvo";
    static constexpr const char* kAlertTitle = "提示";
    static constexpr const char* kAlertMessage = "请登录";
    static constexpr const char* kAlertButton = "确定";
    // Said when a list the user asked for came back unreadable.
    static constexpr const char* kLoadFailedMessage = ReadFailure::kLoadFailedMessage;
    static constexpr int kHintNumber = 5;
    static constexpr double kRowHeight = 44; // points

    static std::shared_ptr<UserInfoViewController> create();
    static void registerScreen();

    UserInfoViewController();
    ~UserInfoViewController() override;

    std::string className() const override { return kClassName; }
    std::string iconImageName() const override { return "menu_user.png"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The user name as the header shows it: 7 or more characters keep all
    // but positions 3 to 6, which become "****"; 4 to 6 characters keep the
    // first three and star the rest; shorter names show as they are.
    static std::string maskedUserName(const std::string& username);

    // Reads the signed-in state into the header, the rows and the logout item.
    void initialize();
    // "LOGIN" and logout: the header and rows again, the table resized and reloaded.
    void LOGINNotification();

    // ---- actions ----
    void menuItemClicked();
    void login();
    void register1();
    void btn00Action();
    void btn11Action();
    void rightLogout();

    // ---- table ----
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // ---- service ----
    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle, const std::optional<core::Error>& error) override;

    // ---- for tests ----
    const std::vector<std::string>& cellArray() const { return m_cellArray; }
    const std::shared_ptr<MyLirvoService>& myLirvoService() const { return m_myLirvoService; }
    const std::shared_ptr<MyNavigationBar>& navigationBar() const { return m_navigationBar; }
    const std::shared_ptr<ui::TableView>& table_view() const { return m_tableView; }
    const std::shared_ptr<ui::ImageView>& headerPicture() const { return m_picture; }
    ui::Label& label0() { return *m_label0; }
    ui::Label& label1() { return *m_label1; }
    ui::Button& btn0() { return *m_btn0; }
    ui::Button& btn1() { return *m_btn1; }

private:
    // The lists the user centre fetches before it opens their screens.
    static bool isListCall(unsigned state);
    void showLoadFailed();
    std::shared_ptr<UserInfoViewController> self();
    void createViewBody();
    void createTableView();
    // 44 points a row, cut to the screen when the rows do not fit.
    void sizeTable();
    std::shared_ptr<ui::Button> makeButton(const ui::Rect& frame, const std::string& image,
                                           const std::string& actionName,
                                           void (UserInfoViewController::*method)());
    void open(const std::string& className, const ScreenValues& values = {});
    void showLoginAlert();
    bool signedIn() const;

    std::shared_ptr<MyNavigationBar> m_navigationBar;
    std::shared_ptr<MyLirvoService> m_myLirvoService; // owned; its delegate is this screen (weak)
    std::shared_ptr<core::NotificationObserver> m_loginObserver;
    std::vector<std::string> m_cellArray;
    std::shared_ptr<ui::ImageView> m_picture;
    std::shared_ptr<ui::Label> m_label0; // masked user name
    std::shared_ptr<ui::Label> m_label1; // balance
    std::shared_ptr<ui::Button> m_btn0;  // login
    std::shared_ptr<ui::ImageView> m_lineView2;
    std::shared_ptr<ui::Button> m_btn1;  // registration
    std::shared_ptr<ui::Button> m_btn00; // my comments
    std::shared_ptr<ui::Button> m_btn11; // my photo albums
    std::shared_ptr<ui::TableView> m_tableView;
    // Between appearing and disappearing: a list that answers after the user
    // went to another tab opens nothing and leaves that tab's bar alone.
    bool m_shown{false};
};

} // namespace lirvo
