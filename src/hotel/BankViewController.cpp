/*
 * Runs a pick-one table of banks over a single list, m_banks, in which the table's row number is
 * the position of the entry. The factory hands in the delegate, cards and index before the view
 * exists; loading the view then parses the built-in text, attaches the table and narrows the list
 * to the cards' banks. Each row request, the row count and the tap handler read m_banks, so a
 * change to it needs a reload of the table. m_index counts from 1, while the mark itself lives in
 * a cell, not here.
 */
#include "hotel/BankViewController.h"

#include "core/ValueText.h"
#include "foundation/json/Json.h"
#include "hotel/BankViewCell.h"
#include "hotel/BankViewControllerDelegate.h"
#include "shell/ControlActions.h"
#include "shell/MyNavigationBar.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/SystemLook.h"
#include "ui/TableView.h"

namespace lirvo {

// One line without blanks, as the service's bank codes go on the wire.
const char* const BankViewController::kBankListText =
    "{\"data\":["
    "{\"image\":\"bank_bj\",\"name\":\"北京银行\",\"type\":\"信用卡\",\"code\":\"BOB\"},"
    "{\"image\":\"bank_gs\",\"name\":\"工商银行\",\"type\":\"信用卡\",\"code\":\"ICBC\"},"
    "{\"image\":\"bank_gd\",\"name\":\"光大银行\",\"type\":\"信用卡\",\"code\":\"CEB\"},"
    "{\"image\":\"bank_hx\",\"name\":\"华夏银行\",\"type\":\"信用卡\",\"code\":\"HXB\"},"
    "{\"image\":\"bank_js\",\"name\":\"建设银行\",\"type\":\"信用卡\",\"code\":\"CCB\"},"
    "{\"image\":\"bank_jt\",\"name\":\"交通银行\",\"type\":\"信用卡\",\"code\":\"BCOM\"},"
    "{\"image\":\"bank_nb\",\"name\":\"宁波银行\",\"type\":\"信用卡\",\"code\":\"NBCB\"},"
    "{\"image\":\"bank_ny\",\"name\":\"农业银行\",\"type\":\"信用卡\",\"code\":\"ABC\"},"
    "{\"image\":\"bank_pd\",\"name\":\"上海浦东发展行\",\"type\":\"信用卡\",\"code\":\"SPDB\"},"
    "{\"image\":\"bank_sh\",\"name\":\"上海银行\",\"type\":\"信用卡\",\"code\":\"SHB\"},"
    "{\"image\":\"bank_fz\",\"name\":\"深圳发展银行\",\"type\":\"信用卡\",\"code\":\"SDB\"},"
    "{\"image\":\"bank_xy\",\"name\":\"兴业银行\",\"type\":\"信用卡\",\"code\":\"CIB\"},"
    "{\"image\":\"bank_yz\",\"name\":\"邮政银行\",\"type\":\"信用卡\",\"code\":\"POST\"},"
    "{\"image\":\"bank_zs\",\"name\":\"招商银行\",\"type\":\"信用卡\",\"code\":\"CMB\"},"
    "{\"image\":\"bank_zg\",\"name\":\"中国银行\",\"type\":\"信用卡\",\"code\":\"BOC\"},"
    "{\"image\":\"bank_zx\",\"name\":\"中信银行\",\"type\":\"信用卡\",\"code\":\"CITIC\"},"
    "{\"image\":\"bank_pa\",\"name\":\"平安银行\",\"type\":\"信用卡\",\"code\":\"PAB\"}"
    "]}";

std::shared_ptr<BankViewController> BankViewController::create() {
    return std::make_shared<BankViewController>();
}

void BankViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto picker = create();
        for (const ScreenValues::Entry& entry : values.entries()) {
            if (entry.name == "delegate") {
                if (auto* delegate = entry.weakObject<BankViewControllerDelegate>())
                    picker->setDelegate(*delegate);
            } else if (entry.name == "barkArrays") {
                // The pointer form of any_cast gives null for a value of another type instead of
                // throwing, so m_barkArrays then stays null and the whole list is shown.
                if (auto* cards = std::any_cast<SharedItemList<UserCardsItem>>(&entry.object))
                    picker->setBarkArrays(*cards);
            } else if (entry.name == "index") {
                // The table does not exist yet, so this only stores the number; marking a row
                // takes a call after the view has loaded.
                picker->setIndex(entry.value.intValue());
            }
        }
        return std::static_pointer_cast<ui::ViewController>(picker);
    });
}

core::Value BankViewController::builtInBanks() {
    const core::Value list = json::JSONValue(kBankListText)["data"];
    // Falls back to an empty array, so callers can walk the result without checking it.
    return list.isArray() ? list : core::Value::array();
}

// The result follows the cards, not the bank list, and repeats a bank for each card that has it:
// bankIds CMB, ICBC, CMB give 招商银行, 工商银行, 招商银行. A card whose bank is not listed adds no row.
core::Value BankViewController::banksOfCards(const core::Value& banks, const ItemList<UserCardsItem>& cards) {
    core::Value shown = core::Value::array();
    for (const auto& card : cards) {
        if (!card)
            continue;
        const std::string bankId = core::textOrEmpty(card->bankId);
        for (const core::Value& bank : banks.items()) {
            if (core::textOrEmpty(bank["code"]) == bankId)
                shown.append(bank);
        }
    }
    return shown;
}

BankViewController::BankViewController() = default;

// The table is shared and may outlive the picker, so it is detached from both roles first.
BankViewController::~BankViewController() {
    if (m_tableView) {
        m_tableView->setDataSource({});
        m_tableView->setDelegate({});
    }
}

void BankViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // shared_from_this needs a shared owner, which is why the picker must come from create and not
    // live on the stack.
    auto me = std::static_pointer_cast<BankViewController>(shared_from_this());
    std::weak_ptr<BankViewController> weak = me;
    const ui::Rect bounds = view()->bounds();

    // Loaded before the table gets its data source, so a row request made early already finds
    // entries.
    m_banks = builtInBanks();
    // Starts 44 points down and is shortened by as much, so the bottom edges meet: a view 480
    // points high gives a table of 436.
    m_tableView =
        std::make_shared<ui::TableView>(ui::Rect{0, 44, bounds.size.width, bounds.size.height - 44});
    m_tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(me));
    m_tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(me));
    if (ui::SystemLook::isSevenOrLater())
        m_tableView->setSeparatorInset({0, 0, 0, 0});
    view()->addSubview(m_tableView);

    m_navigationBar = MyNavigationBar::initWithBgImage("nav_bar_bg");
    m_navigationBar->setTitle("所属银行");
    // Bound weakly because the picker owns the bar; a strong reference back would keep both alive.
    m_navigationBar->addLeftItemWithStyle(
        MyNavigationBar::kLeftBack, weak,
        "navLeftItemClicked:", controlActions::boundTo(weak)(&BankViewController::navLeftItemClicked));
    view()->addSubview(m_navigationBar);

    // Null or empty cards leave the full list, but cards that match no bank leave an empty table.
    if (m_barkArrays && !m_barkArrays->empty())
        m_banks = banksOfCards(m_banks, *m_barkArrays);
    // The row count may have changed since the table was attached, so it has to ask again.
    m_tableView->reloadData();
}

// Index 3 means row 2. The number is kept even when no row can be marked, since the tap handler
// compares against it.
void BankViewController::setIndex(int index) {
    m_index = index;
    if (index < 1 || !m_tableView)
        return;
    // Only a row on the screen now can be marked; one scrolled away stays as it is.
    auto cell = std::dynamic_pointer_cast<BankViewCell>(m_tableView->cellForRowAtIndexPath({0, index - 1}));
    if (!cell)
        return;
    cell->setStatus(true);
    cell->setSelected(true, false);
}

int BankViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(m_banks.size());
}

std::optional<double> BankViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell> BankViewController::cellForRowAtIndexPath(ui::TableView&,
                                                                             const ui::IndexPath& indexPath) {
    const core::Value& bank = m_banks.at(static_cast<std::size_t>(indexPath.row));
    // A new cell for every row: marks live in the cells on the screen.
    auto cell = std::make_shared<BankViewCell>(ui::TableViewCellStyle::Default, std::string());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->imageView().setImage(ui::Image::imageNamed(core::textOrEmpty(bank["image"])));
    cell->textLabel().setText(core::textOrEmpty(bank["name"]));
    cell->typeLabel().setText(core::textOrEmpty(bank["type"]));
    return cell;
}

void BankViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto marked = std::dynamic_pointer_cast<BankViewCell>(tableView.cellForRowAtIndexPath({0, m_index - 1}));
    // The status check lets a second tap through: with m_index 3, the first tap on row 2 unmarks
    // it and stays, the next finds status false, reports the bank and pops.
    if (indexPath.row == m_index - 1 && marked && marked->status()) {
        // The opener's own choice tapped again: unmarked, and the picker stays.
        marked->setStatus(false);
        marked->setSelected(false, false);
        return;
    }
    if (marked)
        marked->setStatus(false);
    // A copy, so that adding "index" does not alter the entry in m_banks. An entry that is no
    // dictionary ends here, with neither report nor pop.
    core::Value result = m_banks.at(static_cast<std::size_t>(indexPath.row)).mutableCopy();
    if (!result.isDictionary())
        return;
    // Counts within the list as shown, so after narrowing to the cards' banks it is not the
    // position in the built-in list.
    result.set("index", core::Value(std::to_string(indexPath.row + 1)));
    auto me = std::static_pointer_cast<BankViewController>(shared_from_this()); // the delegate may let it go
    // The delegate hears the choice before the pop; if it is gone, the picker still pops.
    if (auto delegate = m_delegate.lock())
        delegate->bankViewController(*this, result);
    pop();
}

void BankViewController::navLeftItemClicked() {
    pop();
}

void BankViewController::pop() {
    stackMoves::popTop(*this);
}

} // namespace lirvo
