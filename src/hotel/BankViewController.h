#pragma once

#include "core/Value.h"
#include "service/ItemList.h"
#include "service/UserCardsItem.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>

namespace ui {
class TableView;
}

namespace lirvo {

class BankViewControllerDelegate;
class MyNavigationBar;

// The bank picker of the card guarantee forms. Its list is built in: the 17
// card issuers of `kBankListText`. The new-card form shows the whole list and
// marks the bank chosen before (`setIndex`, after the push); the saved-card
// form hands in the member's saved cards (`setBarkArrays`, before the view
// loads) and the list is cut down to their banks, card by card. A chosen row
// goes back to the delegate (copy of the entry plus "index", its row + 1) and
// the picker pops; tapping the marked row again only unmarks it.
//
// The factory's values: "delegate" (std::weak_ptr<BankViewControllerDelegate>),
// "barkArrays" (SharedItemList<UserCardsItem>), "index".
// Main thread only; made with `create`.
class BankViewController final : public ui::ViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
public:
    static constexpr const char* kClassName = "BankViewController";
    static constexpr double kRowHeight = 43;
    // The built-in bank list: one line, keys in the order image, name, type, code.
    static const char* const kBankListText;

    static std::shared_ptr<BankViewController> create();
    static void registerScreen();
    // The "data" array of the built-in list, read with the client's JSON reader.
    static core::Value builtInBanks();
    // The entries of `banks` whose "code" is a card's bankId, walking the
    // cards in order and, for each, the entries in order.
    static core::Value banksOfCards(const core::Value& banks, const ItemList<UserCardsItem>& cards);

    BankViewController();
    ~BankViewController() override;

    std::string className() const override { return kClassName; }

    void setDelegate(std::weak_ptr<BankViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    int index() const { return m_index; }
    // Stores i; when i ≥ 1 and the row i − 1 is on the screen now, marks it.
    void setIndex(int index);
    const SharedItemList<UserCardsItem>& barkArrays() const { return m_barkArrays; }
    void setBarkArrays(SharedItemList<UserCardsItem> cards) { m_barkArrays = std::move(cards); }

    void viewDidLoad() override;
    void navLeftItemClicked();

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // ---- for tests ----
    const core::Value& banks() const { return m_banks; }
    ui::TableView& tableView() { return *m_tableView; }

private:
    void pop();

    std::weak_ptr<BankViewControllerDelegate> m_delegate;
    int m_index{0};
    SharedItemList<UserCardsItem> m_barkArrays;
    core::Value m_banks{core::Value::array()};
    std::shared_ptr<ui::TableView> m_tableView;
    std::shared_ptr<MyNavigationBar> m_navigationBar;
};

} // namespace lirvo
