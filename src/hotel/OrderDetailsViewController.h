#pragma once

#include "core/Bytes.h"
#include "location/Coordinate.h"
#include "location/LocationManagerDelegate.h"
#include "net/URLConnection.h"
#include "passes/AddPassesViewController.h"
#include "service/Constants.h"
#include "service/ServiceDelegate.h"
#include "shell/ChangeOutcomeTable.h"
#include "social/ShareViewDelegate.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace location {
class LocationManager;
}

namespace ui {
class Button;
class View;
} // namespace ui

namespace lirvo {

class MyLirvoService;
class MyNavigationBar;
class OrderDetailService;
class ShareView;
struct HotelItem;

// One booked order: number and state, hotel and room, address, amount and
// cash-back, the stay and the guest. From here the user cancels the order
// (no confirmation; the local order's state follows), adds the stay's pass
// to the phone's pass library, gets driving directions in the maps
// application, shares the booking text, opens the hotel or its
// surroundings map. Which bottom bar shows (four buttons with the pass, three
// without) is decided when the pass state arrives.
//
// Made with `create`, then either `setDetailDic` (the order record) or
// `setGotoType(1)` and `setOrderId` (the record is loaded). Main thread
// only; services, the location manager, the pass download and the share
// panel reach it weakly, and leaving cancels the pass download.
class OrderDetailsViewController final : public ui::ViewController,
                                         public ServiceFailedDelegate,
                                         public ChangeOutcomeDelegate,
                                         public ShareViewDelegate,
                                         public ui::TableViewDataSource,
                                         public ui::TableViewDelegate,
                                         public location::LocationManagerDelegate,
                                         public net::URLConnectionDelegate,
                                         public passes::AddPassesViewControllerDelegate {
public:
    static constexpr const char* kClassName = "OrderDetailsViewController";
    static constexpr const char* kTitle = "订单详情";
    static constexpr const char* kCancelTitle = "取消订单";
    // Said when the service's answer to a cancel names nothing.
    static constexpr const char* kCancelFailedMessage = "取消订单失败，请稍后重试";
    static constexpr const char* kCancelledMessage = "订单已取消";
    // A cancel whose outcome is unknown and whose order could not be read again.
    static constexpr const char* kMaybeCancelledMessage = "订单可能已取消，请稍后在订单列表中查看";
    // A cancel whose outcome was unknown, and the order read again shows it was not cancelled.
    static constexpr const char* kNotCancelledMessage = "订单未能取消，请稍后重试";
    // How a cancel's outcome is told. Done: the reply's words (else ours), the
    // state the reply names, no cancel button. Refused: the service's alert
    // (its words, else ours). Not sent: the service's alert. Unknown: the order
    // is read again and shows its state, and the screen says what it found:
    // cancelled, as after done; not cancelled, that it was not (the button
    // stays for another try); the unknown text when it cannot be read.
    static constexpr ChangeOutcomeTable kCancelOutcomes{{
        .path = Constants::kCancelOrderPath,
        .done = {.text = kCancelledMessage, .replyFirst = true, .then = OutcomeStep::kShowsChange},
        .refused = {.text = kCancelFailedMessage, .replyFirst = true, .then = OutcomeStep::kStays},
        .notSent = {.then = OutcomeStep::kStays},
        .unknown = {.text = kMaybeCancelledMessage, .then = OutcomeStep::kReadsAgain},
        .notThere = kNotCancelledMessage,
    }};
    static constexpr int kCancelButtonTag = 1000;
    static constexpr const char* kCellIdentifier = "Identifier";
    static constexpr const char* kPassFileName = "pk.pkpass";
    static constexpr const char* kPassExtension = ".pkpass";
    static constexpr const char* kPassPath = Constants::kPassBookPath;
    static constexpr double kBarHeight = 48;
    static constexpr double kSlideSeconds = 0.5;
    // Bar buttons.
    static constexpr int kPassTag = 1000;
    static constexpr int kDirectionsTag = 1001;
    static constexpr int kShareTag = 1002;
    static constexpr int kHotelTag = 1003;
    static constexpr int kDirectionsTag2 = 2000;
    static constexpr int kShareTag2 = 2001;
    static constexpr int kHotelTag2 = 2002;

    static std::shared_ptr<OrderDetailsViewController> create();
    // Registers the screen with the screen factory: "detailDic" (a
    // dictionary value), "gotoType", "orderId".
    static void registerScreen();

    OrderDetailsViewController();
    ~OrderDetailsViewController() override;

    std::string className() const override { return kClassName; }

    // ---- set by the caller before the view loads ----
    int gotoType() const { return m_gotoType; }
    void setGotoType(int type) { m_gotoType = type; }
    const core::Value& orderId() const { return m_orderId; }
    void setOrderId(core::Value orderId) { m_orderId = std::move(orderId); }
    const core::Value& detailDic() const { return m_detailDic; }
    void setDetailDic(core::Value record) { m_detailDic = std::move(record); }
    // Told the record each time the screen learns the order's state anew
    // (a cancel answered, the order read again), so the list the user came
    // from can show it. Handed over under kOrderStateReadKey.
    using OrderStateRead = std::function<void(const core::Value& record)>;
    static constexpr const char* kOrderStateReadKey = "orderStateRead";
    void setOrderStateRead(OrderStateRead told) { m_orderStateRead = std::move(told); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // ---- actions ----
    void back();
    void rightAction();
    void buttonAction(int tag);
    void startLocation();
    void goToHotel();
    void addPassBook();
    void openHotel();
    void openMap();
    void shareOrder();
    void closeMaskView();

    // ---- delegates ----
    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle) override;
    void serviceChangeEnded(int handle, const ChangeOutcome& outcome) override;
    void closePicker(ShareView& panel) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void locationManagerDidUpdateToLocation(location::LocationManager& manager,
                                            const location::Location& newLocation,
                                            const std::optional<location::Location>& oldLocation) override;
    void locationManagerDidFailWithError(location::LocationManager& manager,
                                         const core::Error& error) override;
    void connectionDidReceiveResponse(net::URLConnection& connection,
                                      const net::HttpMessage& response) override;
    void connectionDidReceiveData(net::URLConnection& connection, const core::Bytes& data) override;
    void connectionDidFinishLoading(net::URLConnection& connection) override;
    void connectionDidFailWithError(net::URLConnection& connection, const core::Error& error) override;
    void addPassesViewControllerDidFinish(passes::AddPassesViewController& controller) override;

    // ---- state, for tests and the launcher ----
    bool PK_bool() const { return m_PKBool; }
    const std::shared_ptr<ui::View>& view1() const { return m_view1; }
    const std::shared_ptr<ui::View>& view2() const { return m_view2; }
    const std::shared_ptr<ui::TableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<ui::Button>& cancelButton() const { return m_cancelButton; }
    const std::shared_ptr<net::URLConnection>& connection() const { return m_connection; }
    const std::shared_ptr<ShareView>& shareView() const { return m_shareView; }
    const std::shared_ptr<ui::Button>& maskView() const { return m_maskView; }
    const location::Coordinate& map_coor() const { return m_mapCoor; }
    const location::Coordinate& map_user() const { return m_mapUser; }
    const std::vector<std::string>& passFiles() const { return m_passes; }

    // The form body of the pass download for a record: every value
    // percent-encoded as a form field.
    static std::string passBody(const core::Value& record);
    // The booking text the share panel gets.
    static std::string shareContent(const core::Value& record);
    static std::string shareTitle(const core::Value& record);
    // The hotel the order is at, as the hotel screen wants it.
    static std::shared_ptr<HotelItem> hotelItemOf(const core::Value& record);
    // The web directions address (before system 6).
    static std::string webDirectionsAddress(const location::Coordinate& from, const location::Coordinate& to);
    static std::string passFilePath();

private:
    std::shared_ptr<OrderDetailsViewController> self();
    std::string field(const char* key) const;
    void createTableView();
    void createTabBar();
    void chooseBar();
    void loactionPassbook();
    void requestPassState();
    void removeCancelButtonUnlessCancellable();
    // The record's status is one an order may still be cancelled in.
    bool isCancellable() const;
    // The id of the order on show: its record's, else the one it was opened with.
    std::string orderOnShow() const;
    // The record shown (the table made or reloaded, the cancel button by its status) and told.
    void showRecord(const core::Value& record);
    // The order read again after a cancel whose outcome was unknown: what changed since the cancel
    // says whether it went through, and the screen says so.
    void judgeCancelReadAgain(const core::Value& read);
    // The order's new state in the phone's own record of it, when it keeps one.
    void keepStateOnPhone(const core::Value& state);
    void cancelDone(const ChangeOutcome& outcome);
    // A cancel whose outcome is unknown: the order is read again for its state.
    void readOrderAgain();
    void tellOrderStateRead();
    void addPassBookView(bool downloaded);
    void openPassWithName(const std::string& name);
    std::vector<std::string> storedPassNames() const;
    void cancelDownload();
    void push(const std::shared_ptr<ui::ViewController>& screen);
    void alert(const std::string& title, const std::string& message, const std::string& button);

    int m_gotoType{0};
    core::Value m_orderId;
    core::Value m_detailDic;
    OrderStateRead m_orderStateRead;
    bool m_readingAgain{false};       // the order is being read again after a cancel
    core::Value m_recordBeforeCancel; // the order as shown when the last cancel went out
    location::Coordinate m_mapCoor;
    location::Coordinate m_mapUser;

    std::shared_ptr<location::LocationManager> m_locationManager;
    bool m_PKBool{false};
    std::shared_ptr<net::URLConnection> m_connection;
    core::Bytes m_connectionData;
    int m_responseStatus{0};
    std::vector<std::string> m_passes;
    std::shared_ptr<OrderDetailService> m_orderDetailService;
    std::shared_ptr<MyLirvoService> m_myLirvoService;
    std::shared_ptr<MyNavigationBar> m_navigationBar;
    std::shared_ptr<ui::Button> m_cancelButton;
    std::shared_ptr<ui::View> m_view1;
    std::shared_ptr<ui::View> m_view2;
    std::shared_ptr<ui::Button> m_maskView;
    std::shared_ptr<ShareView> m_shareView; // the application's panel, while shared
    std::shared_ptr<ui::View> m_tableBacking;
    std::shared_ptr<ui::TableView> m_tableView;
};

} // namespace lirvo
