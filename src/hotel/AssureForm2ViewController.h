#pragma once

#include "core/NotificationCenter.h"
#include "core/Value.h"
#include "hotel/BankViewControllerDelegate.h"
#include "hotel/BookingOutcomes.h"
#include "hotel/GuaranteeFormParts.h"
#include "service/ItemList.h"
#include "service/ServiceDelegate.h"
#include "service/UserCardsItem.h"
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
class Label;
class TableView;
class TapGestureRecognizer;
} // namespace ui

namespace lirvo {

class DateStyleViewCell;
class MyNavigationBar;
class OrderDetailService;

// The saved-card guarantee form: the signed-in member picks the bank of a
// card saved earlier (from those banks only) and types the card number's
// last four digits; both go with a copy of the order dictionary. A row opens
// the new-card form for another card (booking counter +4).
//
// The factory's values: "orderDic", "userCardsArray"
// (SharedItemList<UserCardsItem>), "guaranteeContent" (optional). Popping
// lowers the booking counter by 4. Main thread only; made with `create`.
class AssureForm2ViewController final : public ui::ViewController,
                                        public ServiceFailedDelegate,
                                        public ChangeOutcomeDelegate,
                                        public BankViewControllerDelegate,
                                        public ui::ActionSheetDelegate,
                                        public ui::AlertViewDelegate,
                                        public ui::TextFieldDelegate,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate {
public:
    static constexpr const char* kClassName = "AssureForm2ViewController";
    static constexpr const char* kDoneKeyTitle = GuaranteeFormParts::kDoneKeyTitle;
    static constexpr const char* kOtherCardTitle = "使用其他银行信用卡";
    static constexpr int kNumberPadTag = GuaranteeFormParts::kNumberPadTag;
    static constexpr double kMoveSeconds = 0.3;

    static std::shared_ptr<AssureForm2ViewController> create();
    static void registerScreen();

    AssureForm2ViewController();
    ~AssureForm2ViewController() override;

    std::string className() const override { return kClassName; }

    // ---- set before the push ----
    const core::Value& orderDic() const { return m_orderDic; }
    void setOrderDic(core::Value orderDic) { m_orderDic = std::move(orderDic); }
    const SharedItemList<UserCardsItem>& userCardsArray() const { return m_userCardsArray; }
    void setUserCardsArray(SharedItemList<UserCardsItem> cards) { m_userCardsArray = std::move(cards); }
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
    void doneButtonPressed();
    void tapClicked();
    void keyboardwillshow();
    void openBankPicker();
    void openNewCardForm();

    // ---- delegates ----
    void bankViewController(BankViewController& picker, const core::Value& result) override;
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
    const core::Value& bankDictionary() const { return m_bankDictionary; }
    ui::TableView& tableView() { return *m_tableView; }
    DateStyleViewCell* bankCell() const { return m_bankCell.get(); }
    DateStyleViewCell* cardLastNub() const { return m_cardLastNub.get(); }
    const std::shared_ptr<OrderDetailService>& orderDetailService() const { return m_orderDetailService; }
    // The booking's uncertain outcome, shared with the forms it came from and goes to.
    const std::shared_ptr<UncertainChange>& uncertainBooking() const { return m_uncertainBooking; }
    void setUncertainBooking(std::shared_ptr<UncertainChange> record) {
        if (record)
            m_uncertainBooking = std::move(record);
    }

private:
    std::shared_ptr<AssureForm2ViewController> self();
    std::shared_ptr<ui::TableViewCell> makeRow(int row);
    double ruleHeight() const;
    void putDoneKey(ui::TextField& field);

    core::Value m_orderDic;
    SharedItemList<UserCardsItem> m_userCardsArray{makeItemList<UserCardsItem>()};
    std::optional<std::string> m_guaranteeContent;
    core::Value m_bankDictionary;
    double m_top{0};

    std::shared_ptr<OrderDetailService> m_orderDetailService;
    std::shared_ptr<UncertainChange> m_uncertainBooking{
        std::make_shared<UncertainChange>(BookingOutcomes::kTable)};
    std::shared_ptr<core::NotificationObserver> m_keyboardObserver;
    std::shared_ptr<MyNavigationBar> m_navigationBar;
    std::shared_ptr<ui::TableView> m_tableView;
    std::shared_ptr<ui::TapGestureRecognizer> m_tap;
    // Rows are made once and kept, so the typed digits stay with their row.
    std::array<std::shared_ptr<ui::TableViewCell>, 4> m_rows;
    std::shared_ptr<DateStyleViewCell> m_bankCell;
    std::shared_ptr<DateStyleViewCell> m_cardLastNub;
};

} // namespace lirvo
