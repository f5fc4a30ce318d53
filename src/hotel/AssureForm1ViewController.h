#pragma once

#include "core/NotificationCenter.h"
#include "core/Value.h"
#include "hotel/BankViewControllerDelegate.h"
#include "hotel/BookingOutcomes.h"
#include "hotel/ExpiryDateViewDelegate.h"
#include "hotel/GuaranteeFormParts.h"
#include "service/ServiceDelegate.h"
#include "shell/UncertainChange.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/TextFieldDelegate.h"
#include "ui/ViewController.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class Button;
class Label;
class TableView;
class TapGestureRecognizer;
} // namespace ui

namespace lirvo {

class DateStyleViewCell;
class ExpiryDateView;
class MyNavigationBar;
class OrderDetailService;
class ToggleSwitch;

// The new-card guarantee form: a booking secured with a credit card typed
// in full. It shows the guarantee total, takes bank, expiry, card number,
// CVV2, identity-card number and holder (and, signed in, whether to keep the
// card), checks them in a fixed order, adds them to a copy of the order
// dictionary and places the order; the reply, accepted or refused, opens the
// order result screen.
//
// Card data stays in the form's fields: nothing of it is logged or stored,
// and the merged dictionary is let go as soon as the submission is sent.
//
// The factory's values: "orderDic" (the booking form's order dictionary),
// "guaranteeContent" (the plan's guarantee rule, optional). The booking
// form raises the booking counter by 2 before the push, the saved-card form
// by 4; popping lowers it by 2. Main thread only; made with `create`
// (services, pickers and fields reach it weakly).
class AssureForm1ViewController final : public ui::ViewController,
                                        public ServiceFailedDelegate,
                                        public ChangeOutcomeDelegate,
                                        public BankViewControllerDelegate,
                                        public ExpiryDateViewDelegate,
                                        public ui::ActionSheetDelegate,
                                        public ui::AlertViewDelegate,
                                        public ui::TextFieldDelegate,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate {
public:
    static constexpr const char* kClassName = "AssureForm1ViewController";
    static constexpr const char* kCellIdentifier = "AssureIdentifier";
    static constexpr const char* kDoneKeyTitle = GuaranteeFormParts::kDoneKeyTitle;
    static constexpr int kNumberPadTag = GuaranteeFormParts::kNumberPadTag;
    static constexpr double kMoveSeconds = 0.3;
    static constexpr double kPickerSeconds = 0.2;
    static constexpr double kPickerHeight = 246;
    static constexpr double kPickerRise = 226;
    static constexpr const char* kKeepCardText =
        "选择保存信用卡信息，将该卡保存为常用信用卡，下次预订时只需要选择银行并输入信用卡后四位。";

    static std::shared_ptr<AssureForm1ViewController> create();
    static void registerScreen();

    AssureForm1ViewController();
    ~AssureForm1ViewController() override;

    std::string className() const override { return kClassName; }

    // ---- set before the push ----
    const core::Value& orderDic() const { return m_orderDic; }
    void setOrderDic(core::Value orderDic) { m_orderDic = std::move(orderDic); }
    const std::optional<std::string>& guaranteeContent() const { return m_guaranteeContent; }
    void setGuaranteeContent(std::optional<std::string> text) { m_guaranteeContent = std::move(text); }

    // ---- lifecycle ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- actions ----
    void navLeftItemClicked();
    void navRightItemClicked();
    void orderButtonClicked();
    void switchChanged();
    void closeMaskView();
    void doneButtonPressed();
    void tapClicked();
    void keyboardwillshow();
    void openBankPicker();
    void openExpiryPicker();

    // ---- delegates ----
    void bankViewController(BankViewController& picker, const core::Value& result) override;
    void donePicker(ExpiryDateView& panel, const std::string& year, const std::string& month) override;
    void cancelPicker(ExpiryDateView& panel) override;
    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle) override;
    void serviceChangeEnded(int handle, const ChangeOutcome& outcome) override;
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, int buttonIndex) override;
    // The question before booking again after a booking that may have gone through.
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
    void textFieldDidBeginEditing(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // ---- state, for tests ----
    // The merged dictionary while it is being built; null once it was sent.
    const core::Value& garanteeDic() const { return m_garanteeDic; }
    const core::Value& bankDictionary() const { return m_bankDictionary; }
    const std::string& expiryDate() const { return m_expiryDate; }
    ui::TableView& tableView() { return *m_tableView; }
    ui::Label& garanteePrice() { return *m_garanteePrice; }
    const std::shared_ptr<ToggleSwitch>& mySwitch() const { return m_mySwitch; }
    const std::shared_ptr<ExpiryDateView>& expiryDateView() const { return m_expiryDateView; }
    const std::shared_ptr<ui::Button>& maskView() const { return m_maskView; }
    const std::shared_ptr<OrderDetailService>& orderDetailService() const { return m_orderDetailService; }
    // The booking's uncertain outcome, shared with the forms it came from and goes to.
    const std::shared_ptr<UncertainChange>& uncertainBooking() const { return m_uncertainBooking; }
    void setUncertainBooking(std::shared_ptr<UncertainChange> record) {
        if (record)
            m_uncertainBooking = std::move(record);
    }
    // The input rows, made when first drawn (nullptr before).
    DateStyleViewCell* bankCell() const { return m_bankCell.get(); }
    DateStyleViewCell* cardDateCell() const { return m_cardDateCell.get(); }
    DateStyleViewCell* cardNumberCell() const { return m_cardNumberCell.get(); }
    DateStyleViewCell* cardCvv2Cell() const { return m_cardCvv2Cell.get(); }
    DateStyleViewCell* identityCell() const { return m_identityCell.get(); }
    DateStyleViewCell* nameCell() const { return m_nameCell.get(); }
    int rowCount() const;

private:
    std::shared_ptr<AssureForm1ViewController> self();
    bool signedIn() const;
    std::shared_ptr<DateStyleViewCell> makeRow(int row);
    void moveTable(double y);
    void putDoneKey(ui::TextField& field);
    static std::string fieldText(const std::shared_ptr<DateStyleViewCell>& cell);
    static std::string valueText(const std::shared_ptr<DateStyleViewCell>& cell);
    double ruleHeight() const;

    core::Value m_orderDic;
    core::Value m_garanteeDic;
    std::optional<std::string> m_guaranteeContent;
    core::Value m_bankDictionary;
    std::string m_expiryDate;
    double m_top{0};

    std::shared_ptr<OrderDetailService> m_orderDetailService;
    std::shared_ptr<UncertainChange> m_uncertainBooking{
        std::make_shared<UncertainChange>(BookingOutcomes::kTable)};
    std::shared_ptr<core::NotificationObserver> m_keyboardObserver;
    std::shared_ptr<MyNavigationBar> m_navigationBar;
    std::shared_ptr<ui::TableView> m_tableView;
    std::shared_ptr<ui::Label> m_garanteePrice;
    std::shared_ptr<ToggleSwitch> m_mySwitch;
    std::shared_ptr<ui::TapGestureRecognizer> m_tap;
    std::shared_ptr<ui::Button> m_maskView;
    std::shared_ptr<ExpiryDateView> m_expiryDateView;
    std::shared_ptr<ui::ViewController> m_bankViewController;
    // Rows are made once and kept: the checks read the fields of these very cells.
    std::array<std::shared_ptr<DateStyleViewCell>, 8> m_rows;
    std::shared_ptr<DateStyleViewCell> m_bankCell;
    std::shared_ptr<DateStyleViewCell> m_cardDateCell;
    std::shared_ptr<DateStyleViewCell> m_cardNumberCell;
    std::shared_ptr<DateStyleViewCell> m_cardCvv2Cell;
    std::shared_ptr<DateStyleViewCell> m_identityCell;
    std::shared_ptr<DateStyleViewCell> m_nameCell;
};

} // namespace lirvo
