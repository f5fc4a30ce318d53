#pragma once

#include "core/Value.h"
#include "service/ReadVerdict.h"
#include "service/ServiceDelegate.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {

class HotelOrderModel;
class MyLirvoService;
class MyNavigationBar;
class PagingFooter;
class ScreenValues;

// The member's hotel orders in two tabs, "进行中" (status "on") and "已结束"
// ("off"), ten a page with the next page asked for as the list nears its
// end; a tap fetches the order's detail and opens it. Without a signed-in
// user it lists the orders kept on the phone, newest first, under a banner
// with a login button, and a fetched detail brings the stored status up to
// date.
//
// Each tab keeps its own array, last page asked for and flag (set while a
// page loads and once the tab is exhausted). A reply lands in the tab that
// asked for it.
class HotelOrderHistoryViewController final : public ui::ViewController,
                                              public ui::TableViewDataSource,
                                              public ui::TableViewDelegate,
                                              public ServiceFailedWithErrorDelegate,
                                              public ui::AlertViewDelegate {
public:
    static constexpr const char* kClassName = "HotelOrderHistoryViewController";
    static constexpr const char* kTitle = "酒店订单";
    static constexpr const char* kEmptyImage = "null_data_640_832_0.png";
    static constexpr const char* kBannerImage = "HotelOrder_320_34.png";
    static constexpr const char* kLoginTitle = "登录";
    static constexpr int kFirstTabTag = 1000;
    static constexpr int kMostLocalOrders = 100;
    static constexpr double kMoreDistance = 160; // points left below the visible rows
    static constexpr const char* kPageSize = "10";
    static constexpr int kReloadAlertTag = 79;

    static std::shared_ptr<HotelOrderHistoryViewController> create();
    // Registers the screen: the values "interArrayOn" (the first page's
    // orders) and "interPagesOn" (its page count) and the object "logoutArray" (the local orders) go to their
    // setters.
    static void registerScreen();
    static std::shared_ptr<HotelOrderHistoryViewController> createWithValues(const ScreenValues& values);

    HotelOrderHistoryViewController();
    ~HotelOrderHistoryViewController() override;

    std::string className() const override { return kClassName; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // ---- set by the creator ----
    // A copy of the orders is kept; later pages are appended to it.
    void setInterArrayOn(const core::Value& orders);
    void setInterArrayOff(const core::Value& orders);
    void setLogoutArray(std::vector<std::shared_ptr<HotelOrderModel>> orders);

    // ---- actions ----
    void back();
    void login();
    // The tab button with tag 1000 ("进行中") or 1001 ("已结束").
    void segmentedSEL(int tag);

    // ---- table ----
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // ---- service ----
    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle, const std::optional<core::Error>& error) override;
    // The reload alert of a page that failed: 重新加载 asks for it again.
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    // ---- for tests ----
    int operationLevel() const { return m_operationLevel; }
    int responseIndex(int tab) const { return m_tabs[tab].page; }
    bool getMoreBool(int tab) const { return m_tabs[tab].getMore; }
    const core::Value& interArrayOn() const { return m_tabs[0].orders; }
    const core::Value& interArrayOff() const { return m_tabs[1].orders; }
    const std::vector<std::shared_ptr<HotelOrderModel>>& logoutArray() const { return m_logoutArray; }
    const std::shared_ptr<MyLirvoService>& myLirvoService() const { return m_myLirvoService; }
    const std::shared_ptr<ui::TableView>& table_view() const { return m_tableView; }
    const std::shared_ptr<ui::ImageView>& background_null() const { return m_backgroundNull; }
    const std::shared_ptr<ui::ImageView>& banner() const { return m_banner; }
    const std::shared_ptr<ui::Button>& segmentBut1() const { return m_segmentBut1; }
    const std::shared_ptr<ui::Button>& segmentBut2() const { return m_segmentBut2; }
    const std::shared_ptr<MyNavigationBar>& navigationBar() const { return m_navigationBar; }
    bool footerShown() const;

private:
    // An order's state as its detail screen last read it, shown on its row.
    void showOrderState(const core::Value& record);
    struct Tab {
        core::Value orders{core::Value::array()};
        int page{1};         // the last page asked for
        bool getMore{false}; // a page is loading, or the tab is exhausted
        // How many pages the last page said there are, when it said so readably.
        std::optional<std::int64_t> pages;
    };

    std::shared_ptr<HotelOrderHistoryViewController> self();
    std::shared_ptr<ui::Button> makeTabButton(double x, const char* title, int tag, const char* normal,
                                              const char* selected);
    void createTableView();
    void readLocalOrders();
    // Asks the tab's page `page` of the member's orders.
    void askPage(int tab);
    // A newer call of the screen cancels a further page in flight without a
    // callback: its tab goes back as if the page had failed quietly (page
    // counted down, flag cleared, footer hidden), so a scroll asks it again.
    void takeBackRunningPage();
    // A page of the orders that did not arrive (the service refused it, its
    // reply could not be read, the request failed): the tab keeps its rows
    // and gives the page back, so a reload or the next scroll asks for it
    // again; the user hears of it (the service's reason, else the reload).
    void pageFailed(const ReadVerdict& verdict, bool told);
    // The shown tab's next page at once while its rows (orders without an id
    // left out) do not fill the table: no scroll could ask for it. A page
    // past the last answers nothing and ends the tab's paging, as a scroll's does.
    void askNextPageIfRowsDoNotFill();
    bool signedIn() const;
    // The tab of the order-list request in flight (or last answered).
    Tab& requestTab() { return m_tabs[m_requestTab]; }
    void showEmptyPicture();

    int m_operationLevel{0}; // 0 "on", 1 "off"
    Tab m_tabs[2];
    int m_requestTab{0};
    bool m_pageInFlight{false}; // a further page of m_requestTab was sent and has not answered
    bool m_turningTab{false};   // the table goes back to its top for the other tab: no paging
    int m_selectIndex{0};
    // Whether the screen last appeared without a signed-in user.
    std::optional<bool> m_shownSignedOut;
    std::vector<std::shared_ptr<HotelOrderModel>> m_logoutArray;

    std::shared_ptr<MyLirvoService> m_myLirvoService; // owned; its delegate is this screen (weak)
    std::shared_ptr<MyNavigationBar> m_navigationBar;
    std::shared_ptr<ui::Button> m_segmentBut1;
    std::shared_ptr<ui::Button> m_segmentBut2;
    std::shared_ptr<ui::TableView> m_tableView;
    std::unique_ptr<PagingFooter> m_footer;
    std::shared_ptr<ui::ImageView> m_backgroundNull;
    std::shared_ptr<ui::ImageView> m_banner; // signed out: the login banner
};

} // namespace lirvo
