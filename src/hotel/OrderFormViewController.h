#pragma once

#include "core/NotificationCenter.h"
#include "core/Value.h"
#include "hotel/AddressBookViewControllerDelegate.h"
#include "hotel/ArrivalTimeViewDelegate.h"
#include "hotel/BookingOutcomes.h"
#include "hotel/RoomNumberViewDelegate.h"
#include "service/RoomItem.h"
#include "service/ServiceDelegate.h"
#include "shell/CustomerViewControllerDelegate.h"
#include "shell/UncertainChange.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/TextFieldDelegate.h"
#include "ui/ViewController.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace ui {
class Button;
class ImageView;
class Label;
class PanGestureRecognizer;
class TableView;
class TableViewCell;
class TapGestureRecognizer;
class TextField;
} // namespace ui

namespace lirvo {

class ArrivalTimeView;
class CustomUITextField;
class HelpPopView;
class MyLirvoService;
class MyNavigationBar;
class MyPriceView;
class OrderDetailService;
class RoomNumberView;

// The booking form: one rate plan of one room type for one stay. The guest
// chooses the number of rooms (1 to 6) and the latest arrival time and gives
// the guest's name and a mobile number; the plan's rules decide whether a
// credit-card guarantee is needed (one rule, at load and after every choice).
// The order button then submits the order at once, or opens the new-card or
// the saved-card guarantee form with the order dictionary.
//
// The hotel detail screen (signed in) and the login's booking continuation
// make it through the screen factory with the values
//   "roomTtem" (std::shared_ptr<RoomItem>), "indexPlan", "startTime",
//   "endTime", "hotelName", "hotelAddress", "hotelId", "days", "hotelPrice"
//   and, from the login, "type" 1,
// and push it. Leaving it asks first (the alert tagged 212); when the
// navigation controller's booking counter is 1 the login screen beneath goes
// with it.
//
// A plan may lack arrival options or nightly prices: then no guarantee comes
// from the arrival time, nothing is sent as the latest arrival, and the first
// night costs 0; no option index is ever read past the list.
//
// Main thread only; made with `create` (services, panels, fields and the
// address-book answer reach it weakly: a form that has left is not called).
class OrderFormViewController final : public ui::ViewController,
                                      public ServiceFailedWithErrorDelegate,
                                      public ChangeOutcomeDelegate,
                                      public RoomNumberViewDelegate,
                                      public ArrivalTimeViewDelegate,
                                      public CustomerViewControllerDelegate,
                                      public AddressBookViewControllerDelegate,
                                      public ui::AlertViewDelegate,
                                      public ui::ActionSheetDelegate,
                                      public ui::TextFieldDelegate,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate {
public:
    static constexpr const char* kClassName = "OrderFormViewController";
    static constexpr int kLeaveAlertTag = 212;
    static constexpr int kMobileFieldTag = 111;
    static constexpr double kPanelSeconds = 0.2;
    static constexpr double kLeavePanDistance = 20; // points to the right of the pan's start
    static constexpr const char* kDoneKeyTitle = "DONE";
    static constexpr const char* kNoAccessMessage = "请在设置->隐私->通讯录中开启授权";

    static std::shared_ptr<OrderFormViewController> create();
    // Registers the screen with the screen factory under its class name.
    static void registerScreen();

    OrderFormViewController();
    ~OrderFormViewController() override;

    std::string className() const override { return kClassName; }

    // ---- inputs, set before the view loads ----
    const std::shared_ptr<RoomItem>& roomTtem() const { return m_roomTtem; }
    void setRoomTtem(std::shared_ptr<RoomItem> room) { m_roomTtem = std::move(room); }
    int indexPlan() const { return m_indexPlan; }
    void setIndexPlan(int index) { m_indexPlan = index; }
    const std::string& startTime() const { return m_startTime; }
    void setStartTime(std::string day) { m_startTime = std::move(day); }
    const std::string& endTime() const { return m_endTime; }
    void setEndTime(std::string day) { m_endTime = std::move(day); }
    int days() const { return m_days; }
    void setDays(int days) { m_days = days; }
    const std::string& hotelId() const { return m_hotelId; }
    void setHotelId(std::string id) { m_hotelId = std::move(id); }
    const std::string& hotelName() const { return m_hotelName; }
    void setHotelName(std::string name) { m_hotelName = std::move(name); }
    const std::string& hotelAddress() const { return m_hotelAddress; }
    void setHotelAddress(std::string address) { m_hotelAddress = std::move(address); }
    const std::string& hotelPrice() const { return m_hotelPrice; }
    void setHotelPrice(std::string price) { m_hotelPrice = std::move(price); }
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }

    // The mobile number rule: 11 digits starting "13", "15" or "18", or 11
    // or 12 characters starting "0".
    static bool isPhoneNumber(const std::string& text);

    // ---- lifecycle ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- actions ----
    void navLeftItemClicked();
    void navRightItemClicked();
    void orderButtonClicked();
    void loadHelpPopView();
    void closeMaskHelpView();
    void closeMaskView();
    void addressButtonClicked();
    void doneButtonPressed();
    void tapClicked();
    void handelPan2(ui::PanGestureRecognizer& recognizer);
    void keyboardwillshow();
    // Rows 0 to 2 tapped.
    void openRoomNumberView();
    void openArrivalTimeView();
    void openCustomerPicker();

    // ---- delegates ----
    void selRoomNumber(int count) override;
    void cancelRoomNumberView(RoomNumberView& panel) override;
    void timeViewBack(int index) override;
    void cancelArrivalTimeView(ArrivalTimeView& panel) override;
    void customerPicker(ui::ViewController& picker, const std::string& name, const std::string& phone,
                        int index) override;
    void contactsSinglePickerController(ui::ViewController& picker, const core::Value& person) override;
    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle, const std::optional<core::Error>& error) override;
    void serviceChangeEnded(int handle, const ChangeOutcome& outcome) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, int buttonIndex) override;
    void textFieldDidBeginEditing(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::optional<double> heightForFooterInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // ---- state, for tests ----
    int rooms() const { return m_rooms; }
    int indexGarantee() const { return m_indexGarantee; }
    bool garanteeBool() const { return m_garanteeBool; }
    std::int64_t garanteePrice() const { return m_garanteePrice; }
    const std::string& garantee() const { return m_garantee; }
    const std::string& latestTime() const { return m_latestTime; }
    const std::string& latestTimeVale() const { return m_latestTimeVale; }
    const std::string& money_rule() const { return m_moneyRule; }
    const std::string& romms() const { return m_romms; }
    const std::string& priceCode() const { return m_priceCode; }
    const std::string& totalPrice() const { return m_totalPrice; }
    const std::string& fristDayPrice() const { return m_fristDayPrice; }
    const std::string& userName() const { return m_userName; }
    const std::string& userPhone() const { return m_userPhone; }
    const core::Value& orderDic() const { return m_orderDic; }
    bool haveCustomer() const { return m_haveCustomer; }
    int customerIndex() const { return m_index; }
    ui::TableView& tableView() { return *m_tableView; }
    ui::TextField& guestField() { return *m_guestField; }
    ui::ImageView& guestArrow() { return *m_guestArrow; }
    CustomUITextField& mobileField() { return *m_mobileField; }
    ui::Label& numberLabel() { return *m_numberLabel; }
    ui::Label& timeLabel() { return *m_timeLabel; }
    ui::Button& orderButton() { return *m_orderButton; }
    ui::Button& helpButton() { return *m_helpButton; }
    MyPriceView& priceView() { return *m_priceView; }
    ui::Label& guaranteeLabel() { return *m_guaranteeLabel; }
    ui::Label& cashBackLabel() { return *m_cashBackLabel; }
    const std::shared_ptr<RoomNumberView>& roomNumberView() const { return m_roomNumberView; }
    const std::shared_ptr<ArrivalTimeView>& arrivalTimeView() const { return m_arrivalTimeView; }
    const std::shared_ptr<HelpPopView>& helpPopView() const { return m_helpPopView; }
    const std::shared_ptr<ui::PanGestureRecognizer>& panRecognizer() const { return m_pan; }

private:
    // Row 0 with the plan's room rule: when it holds, the guarantee for the rooms by the money rule
    // of the arrival chosen, kept as the guarantee's amount; false (nothing shown) when it does not.
    bool showRoomRuleGuarantee();
    std::shared_ptr<OrderFormViewController> self();
    // The chosen plan dictionary (null when the index is outside the plans).
    core::Value plan() const;
    // Option `indexGarantee` of the plan's arrival options into the four
    // option fields; all empty when there is no such option.
    void readArrivalOption();
    // The guarantee decision and the bottom bar (timeAndNumberReload).
    void timeAndNumberReload();
    // The bar after a decision; `amountRecomputed` false leaves the amount shown as it was.
    void setUpBottomBar(bool atLoad, bool amountRecomputed);
    void refreshCustomers();
    void decideCustomers(bool any);
    void push(const std::shared_ptr<ui::ViewController>& screen);
    void pushGuaranteeForm(bool savedCards);
    void pushAddressBook();
    void showLeaveAlert();
    void slideTable(bool up);
    // The done key on the mobile field's number pad.
    void putDoneKey();
    void showPanel(ui::View& panel, double riseFromBottom);
    std::shared_ptr<ui::TableViewCell> makeRow(int row);
    bool signedIn() const;
    // Shares the app's record of bookings of this stay (hotel, room, plan and dates): a booking
    // another form of it sent may have been made.
    void takeStayRecord();

    // inputs
    std::shared_ptr<RoomItem> m_roomTtem;
    int m_indexPlan{0};
    std::string m_startTime;
    std::string m_endTime;
    int m_days{0};
    std::string m_hotelId;
    std::string m_hotelName;
    std::string m_hotelAddress;
    std::string m_hotelPrice;
    int m_type{0};

    // form state
    int m_rooms{1};
    int m_indexGarantee{0};
    std::string m_garantee;
    std::string m_latestTime;
    std::string m_latestTimeVale;
    std::string m_moneyRule;
    std::string m_romms;
    std::string m_priceCode;
    std::string m_totalPrice;
    std::string m_fristDayPrice;
    bool m_garanteeBool{false};
    std::int64_t m_garanteePrice{0};
    std::string m_userName;
    std::string m_userPhone;
    core::Value m_orderDic;
    bool m_haveCustomer{false};
    int m_index{0};
    double m_panStartX{0};
    bool m_panAlerted{false};

    // services, owned for the form's lifetime
    std::shared_ptr<OrderDetailService> m_orderDetailService;
    // A booking of this form whose outcome is unknown; handed on to the guarantee forms.
    std::shared_ptr<UncertainChange> m_uncertainBooking{
        std::make_shared<UncertainChange>(BookingOutcomes::kTable)};
    std::shared_ptr<MyLirvoService> m_myLirvoService;
    std::shared_ptr<core::NotificationObserver> m_keyboardObserver;

    // views
    std::shared_ptr<MyNavigationBar> m_navigationBar;
    std::shared_ptr<ui::TableView> m_tableView;
    ui::Rect m_tableRestFrame;
    std::shared_ptr<ui::TextField> m_guestField;
    std::shared_ptr<ui::ImageView> m_guestArrow;
    std::shared_ptr<CustomUITextField> m_mobileField;
    std::shared_ptr<ui::Label> m_numberLabel;
    std::shared_ptr<ui::Label> m_timeLabel;
    std::array<std::shared_ptr<ui::TableViewCell>, 4> m_rows;
    std::shared_ptr<ui::Button> m_helpButton;
    std::shared_ptr<MyPriceView> m_priceView;
    std::shared_ptr<ui::Label> m_guaranteeLabel;
    std::shared_ptr<ui::Label> m_cashBackLabel;
    std::shared_ptr<ui::Button> m_orderButton;
    std::shared_ptr<ui::Button> m_maskHelpView;
    std::shared_ptr<HelpPopView> m_helpPopView;
    std::shared_ptr<ui::Button> m_maskView;
    std::shared_ptr<RoomNumberView> m_roomNumberView;
    std::shared_ptr<ArrivalTimeView> m_arrivalTimeView;
    std::shared_ptr<ui::PanGestureRecognizer> m_pan;
    std::shared_ptr<ui::TapGestureRecognizer> m_tap;
    std::shared_ptr<ui::ViewController> m_addressBookViewController;
};

} // namespace lirvo
