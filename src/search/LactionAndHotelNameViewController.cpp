/*
 * Runs the keyword picker: a mode switch, a category column and two tables of which one shows at a
 * time. The opener's values are set first, then initialize loads the view, so viewDidLoad has made
 * the suggestion service before any table can call back. Taps change the mode, category and row
 * id, and the right table reads its rows afresh from those fields. The search table reads
 * suggest_array, filled from the history or by the service. Choosing a row or searching typed
 * words writes the history, tells the delegate and then pops the screen.
 */
#include "search/LactionAndHotelNameViewController.h"

#include "core/Text.h"
#include "core/ValueText.h"
#include "search/CustomSearchBar.h"
#include "search/KeywordHistory.h"
#include "service/LactionService.h"
#include "shell/AppNavigationController.h"
#include "shell/ControlActions.h"
#include "shell/MyNavigationBar.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"
#include "storage/CityObject.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/SystemLook.h"
#include "ui/TableViewCell.h"

namespace lirvo {

namespace {

// The first `keep` characters and "..." when the name has `limit` or more.
std::string shortened(const std::string& name, std::size_t limit, std::size_t keep) {
    // Lengths are UTF-16 units. With 12 and 8, a name of 11 stays whole and one of 12 becomes 8
    // plus three dots, 11 in all.
    return core::text::utf16Length(name) >= limit ? core::text::utf16Substring(name, 0, keep) + "..." : name;
}

} // namespace

std::shared_ptr<LactionAndHotelNameViewController> LactionAndHotelNameViewController::create() {
    return std::make_shared<LactionAndHotelNameViewController>();
}

void LactionAndHotelNameViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto screen = create();
        if (const auto* entry = values.find("delegate"))
            if (const auto* weak = entry->weakObject<LactionAndHotelNameDelegate>())
                screen->setDelegate(*weak);
        screen->setOperationLevel0(values.value("operationLevel0").intValue());
        screen->setOperationLevel1(values.value("operationLevel1").intValue());
        screen->setOperationLevel2(core::textOrEmpty(values.value("operationLevel2")));
        screen->setSearchDicRecord(values.value("searchDicRecord"));
        // The pointer form of any_cast gives null for another type, so a wrong object leaves the
        // screen without a service, and categories then returns empty lists.
        if (const auto* entry = values.find("lactionService"))
            if (const auto* service = std::any_cast<std::shared_ptr<LactionService>>(&entry->object))
                screen->setLactionService(*service);
        // Must come last: initialize builds the columns and marks the category from the values set
        // above, and nothing rebuilds them for later changes.
        screen->initialize();
        return std::static_pointer_cast<ui::ViewController>(screen);
    });
}

LactionAndHotelNameViewController::LactionAndHotelNameViewController() = default;

LactionAndHotelNameViewController::~LactionAndHotelNameViewController() {
    // Both members are made in viewDidLoad and stay null if the view never loaded. What exists is
    // unhooked, so neither the notification center nor the service keeps an entry for a dead
    // screen.
    if (m_touchBackObserver)
        core::NotificationCenter::defaultCenter().removeObserver(m_touchBackObserver);
    if (m_lactionServiceThis)
        m_lactionServiceThis->setDelegate({});
}

std::shared_ptr<LactionAndHotelNameViewController> LactionAndHotelNameViewController::self() {
    // Needs an owning shared_ptr, which does not exist yet during construction; that is why the
    // wiring waits for viewDidLoad and initialize.
    return std::static_pointer_cast<LactionAndHotelNameViewController>(shared_from_this());
}

// ===================================================================
// Building the screen

void LactionAndHotelNameViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::colorWithRGB255(247, 247, 247));
    std::weak_ptr<LactionAndHotelNameViewController> weak = self();
    m_touchBackObserver = core::NotificationCenter::defaultCenter().addObserver(
        AppNavigationController::kTouchBackNotification, nullptr,
        controlActions::boundTo(weak)(&LactionAndHotelNameViewController::touchBack));
    m_lactionServiceThis = std::make_shared<LactionService>();
    m_lactionServiceThis->setDelegate(std::static_pointer_cast<ServiceDelegate>(self()));
    m_CO = CityObject::sharedCityObject();
    for (const char* file : kHistoryFiles)
        KeywordHistory::createIfMissing(file);
}

void LactionAndHotelNameViewController::initialize() {
    auto me = self();
    std::weak_ptr<LactionAndHotelNameViewController> weak = me;
    // viewDidLoad sets m_lactionServiceThis, which the table callbacks use without a null check,
    // so the view has to load before the tables are built.
    view(); // loads the view

    m_navigationBar = MyNavigationBar::initWithBgColor(ui::Color::whiteColor());
    m_navigationBar->setTitle("关键词");
    m_navigationBar->addLeftItemWithStyle(
        MyNavigationBar::kLeftBack, weak, "back",
        controlActions::boundTo(weak)(&LactionAndHotelNameViewController::back));
    view()->addSubview(m_navigationBar);

    m_segmentView = std::make_shared<ui::View>(ui::Rect{0, ui::SystemLook::belowStatusBar(54.0), 320, 38});
    auto segment = [&](ui::Rect frame, int tag, const char* title, const char* normal, const char* selected) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame(frame);
        button->setTag(tag);
        button->setTitle(std::string(title), ui::controlState::kNormal);
        button->setTitleColor(ui::Color::blackColor(), ui::controlState::kNormal);
        button->setTitleColor(ui::Color::whiteColor(), ui::controlState::kSelected);
        button->setTitleColor(ui::Color::whiteColor(), ui::controlState::kHighlighted);
        button->titleLabel().setFont(ui::Font::fontWithName("Helvetica", 14));
        button->setBackgroundImage(ui::Image::imageNamed(normal), ui::controlState::kNormal);
        button->setBackgroundImage(ui::Image::imageNamed(selected), ui::controlState::kSelected);
        button->addTarget(
            weak, "segmentedSEL:",
            [weak](ui::Control& sender, const ui::Event*) {
                if (auto alive = weak.lock())
                    alive->segmentedSEL(static_cast<ui::Button&>(sender));
            },
            ui::controlEvent::kTouchUpInside);
        m_segmentView->addSubview(button);
        return button;
    };
    m_segmentBut1 = segment({10, 0, 150, 30}, kLocationButtonTag, "按位置搜索", "left_150_30.png",
                            "left_150_30_high.png");
    m_segmentBut1->setSelected(true);
    m_segmentBut2 = segment({160, 0, 150, 30}, kHotelNameButtonTag, "按酒店名搜索", "right_150_30.png",
                            "right_150_30_high.png");
    view()->addSubview(m_segmentView);

    auto strip = CustomSearchBar::initWithFrame({7, ui::SystemLook::belowStatusBar(94.0), 304, 30},
                                                std::weak_ptr<ui::SearchBarDelegate>(me));
    strip->setBackgroundColor(ui::Color::colorWithRGB255(247, 247, 247));
    view()->addSubview(strip);
    m_MySearchBar = strip->searchBar();

    const double top = ui::SystemLook::belowStatusBar(134);
    m_leftView0 = makeColumn(categories(0), top);
    m_leftView1 = makeColumn(categories(1), top);
    view()->addSubview(m_leftView0);
    view()->addSubview(m_leftView1);

    // Nothing is kept from an earlier opening, so both columns get their first category marked.
    // refreshLevel1 works on the current mode's column, so the mode is set to 1 for one call and
    // then back to 0.
    if (m_operationLevel0 == 0 && m_operationLevel1 == 0 && m_operationLevel2.empty()) {
        refreshLevel0();
        m_operationLevel0 = 1;
        refreshLevel1(0);
        m_operationLevel0 = 0;
        refreshLevel1(0);
    } else {
        // With kept values only the current mode's column is marked. The other stays hidden with
        // its buttons all selected until segmentedSEL switches to it and calls refreshLevel1(0).
        refreshLevel0();
        refreshLevel1(m_operationLevel1);
    }

    const double height = view()->frame().height() - top;
    auto table = [&](ui::Rect frame) {
        auto t = std::make_shared<ui::TableView>(frame);
        t->setBackgroundColor(ui::Color::colorWithRGB255(242, 242, 242));
        t->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        t->setDataSource(std::weak_ptr<ui::TableViewDataSource>(me));
        t->setDelegate(std::weak_ptr<ui::TableViewDelegate>(me));
        view()->addSubview(t);
        return t;
    };
    m_right_table_view = table({116, top, 204, height});
    // Full width and added last, so it lies over the category column as well as the right table:
    // no category can be tapped while it shows.
    m_search_table_view = table({0, top, 320, height});
    m_search_table_view->setHidden(true);
    m_right_table_view->reloadData();
}

std::shared_ptr<ui::View> LactionAndHotelNameViewController::makeColumn(const core::Value& list, double top) {
    auto column = std::make_shared<ui::View>(ui::Rect{0, top, 116, view()->frame().height() - top});
    column->setBackgroundColor(ui::Color::whiteColor());
    std::weak_ptr<LactionAndHotelNameViewController> weak = self();
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        // Category i sits at y = 44 * i with tag 20001 + i: the third one, i = 2, is at 88 with
        // tag 20003, from which leftButtonSEL gets 2 back.
        button->setFrame({0, 44.0 * static_cast<double>(i), 116, 44});
        button->setTag(kFirstCategoryTag + static_cast<int>(i));
        button->setTitle(list.at(i)["name"].stringValue(), ui::controlState::kNormal);
        button->titleLabel().setFont(ui::Font::systemFontOfSize(15));
        button->setTitleColor(ui::Color::blackColor(), ui::controlState::kNormal);
        button->setTitleColor(ui::Color::blackColor(), ui::controlState::kSelected);
        button->setTitleColor(ui::Color::whiteColor(), ui::controlState::kHighlighted);
        button->setBackgroundImage(ui::Image::imageNamed("table_left_buuton_normal.png"),
                                   ui::controlState::kNormal);
        button->setBackgroundImage(ui::Image::imageNamed("table_left_buuton_high.png"),
                                   ui::controlState::kSelected);
        button->addTarget(
            weak, "leftButtonSEL:",
            [weak](ui::Control& sender, const ui::Event*) {
                if (auto alive = weak.lock())
                    alive->leftButtonSEL(static_cast<ui::Button&>(sender));
            },
            ui::controlEvent::kTouchUpInside);
        button->setSelected(true);
        column->addSubview(button);
    }
    return column;
}

core::Value LactionAndHotelNameViewController::categories(std::int32_t mode) const {
    if (!m_lactionService)
        return core::Value::array();
    // The service is asked again on each call, while the buttons are made once in initialize. A
    // button's index therefore fits its category only as long as the list keeps its order.
    const core::Value list = m_lactionService->JianChe()[kModeKeys[mode != 0 ? 1 : 0]];
    // A category without a name would be a button without a title: it is
    // left out, and the indices (buttons, lists, the opener's kept category)
    // count only the named ones.
    core::Value named = core::Value::array();
    if (list.isArray())
        for (const core::Value& category : list.items())
            if (category.isDictionary() && category["name"].isString())
                named.append(category);
    return named;
}

core::Value LactionAndHotelNameViewController::rightRows() const {
    const core::Value list = categories(m_operationLevel0);
    // A category kept from an earlier opening may lie beyond this city's list.
    if (m_operationLevel1 < 0 || static_cast<std::size_t>(m_operationLevel1) >= list.size())
        return core::Value::array();
    const core::Value rows = list.at(static_cast<std::size_t>(m_operationLevel1))["list"];
    return rows.isArray() ? rows : core::Value::array();
}

void LactionAndHotelNameViewController::close() {
    stackMoves::popTop(*this);
}

// Keeps exactly one table visible. The row count and the cells tell the tables apart by this
// alone, so call it before reloadData, or the reload counts the other table's rows.
void LactionAndHotelNameViewController::showSearchTable(bool shown) {
    m_search_table_view->setHidden(!shown);
    m_right_table_view->setHidden(shown);
}

// ===================================================================
// Mode and category

void LactionAndHotelNameViewController::refreshLevel0() {
    const bool location = m_operationLevel0 == 0;
    m_segmentBut1->setSelected(location);
    m_segmentBut2->setSelected(!location);
    m_leftView0->setHidden(!location);
    m_leftView1->setHidden(location);
    if (!m_searchDicRecord.isNull()) {
        m_MySearchBar->setText(core::textOrEmpty(m_searchDicRecord["name"]));
    } else {
        m_MySearchBar->setText("");
        m_MySearchBar->setPlaceholder(location ? "请输入酒店位置关键词" : "请输入酒店名称关键词");
    }
    // initialize calls this before the tables exist; the search table is made second, so testing
    // it covers both.
    if (m_search_table_view) {
        m_search_table_view->setHidden(true);
        m_right_table_view->setHidden(false);
    }
    m_MySearchBar->resignFirstResponder();
    // The cancel button doubles as the sign that a search is open: serviceFinished reads it, so
    // hiding it here keeps a late answer from bringing the search table back.
    m_MySearchBar->setShowsCancelButton(false, true);
}

void LactionAndHotelNameViewController::refreshLevel1(std::int32_t n) {
    const auto& column = m_operationLevel0 == 0 ? m_leftView0 : m_leftView1;
    for (const auto& view : column->subviews())
        if (auto* button = dynamic_cast<ui::Button*>(view.get()))
            button->setSelected(false);
    // When no button carries the tag, as for a kept category beyond this city's list, nothing is
    // marked, in step with the empty rightRows.
    if (auto chosen = std::dynamic_pointer_cast<ui::Button>(column->viewWithTag(kFirstCategoryTag + n)))
        chosen->setSelected(true);
}

void LactionAndHotelNameViewController::segmentedSEL(ui::Button& button) {
    // Tags 10001 and 10002 give modes 0 and 1.
    const std::int32_t mode = button.tag() - kLocationButtonTag;
    if (mode == m_operationLevel0)
        return;
    m_operationLevel0 = mode;
    // Row id, category and record belong to the mode being left. They are cleared before
    // refreshLevel0, which would otherwise put the old name back in the bar, and before the
    // reload, which picks rows by m_operationLevel1.
    m_operationLevel2.clear();
    m_operationLevel1 = 0;
    m_searchDicRecord = core::Value();
    refreshLevel0();
    refreshLevel1(0);
    m_right_table_view->reloadData();
}

void LactionAndHotelNameViewController::leftButtonSEL(ui::Button& button) {
    const std::int32_t index = button.tag() - kFirstCategoryTag;
    if (index == m_operationLevel1)
        return;
    // A row id belongs to its category, so it goes when the category changes; tapping the same
    // category again has returned above and keeps it.
    m_operationLevel2.clear();
    m_operationLevel1 = index;
    refreshLevel1(index);
    m_right_table_view->reloadData();
}

// ===================================================================
// Tables

int LactionAndHotelNameViewController::numberOfRowsInSection(ui::TableView&, int) {
    // The table asked is known by what is on show, not by the argument.
    if (m_right_table_view && !m_right_table_view->isHidden())
        return static_cast<int>(rightRows().size());
    // Both pointers are tested because a table may ask while initialize is still building them;
    // with neither stored the answer is 0.
    if (m_search_table_view && !m_search_table_view->isHidden())
        return static_cast<int>(m_lactionServiceThis->suggest_array().size());
    return 0;
}

std::shared_ptr<ui::TableViewCell>
LactionAndHotelNameViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                         const ui::IndexPath& indexPath) {
    const bool right = !m_right_table_view->isHidden();
    // Each table has its own identifier: right cells carry a tick and a narrower label, which
    // search cells lack, so the two kinds must not mix on reuse.
    const std::string identifier = right ? "Identifier" : "Identifier1";
    auto cell = tableView.dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, identifier);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        auto label = std::make_shared<ui::Label>(right ? ui::Rect{20, 0, 200, 44} : ui::Rect{20, 0, 300, 44});
        label->setBackgroundColor(ui::Color::clearColor());
        label->setTextAlignment(ui::TextAlignment::Left);
        label->setTag(kNameLabelTag);
        if (right) {
            label->setFont(ui::Font::systemFontOfSize(15));
            label->setTextColor(ui::Color::blackColor());
        }
        cell->contentView().addSubview(label);
        if (right) {
            auto tick = std::make_shared<ui::ImageView>(ui::Rect{150, 9, 31, 22});
            tick->setImage(ui::Image::imageNamed("chark_31_22.png"));
            tick->setTag(kTickTag);
            tick->setHidden(true);
            cell->contentView().addSubview(tick);
        }
    }
    const core::Value rows = right ? rightRows() : m_lactionServiceThis->suggest_array();
    const std::string name = core::textOrEmpty(rows.at(static_cast<std::size_t>(indexPath.row))["name"]);
    if (auto label = std::dynamic_pointer_cast<ui::Label>(cell->contentView().viewWithTag(kNameLabelTag)))
        label->setText(right ? shortened(name, 12, 8) : shortened(name, 16, 12));
    return cell;
}

void LactionAndHotelNameViewController::didSelectRowAtIndexPath(ui::TableView&,
                                                                const ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (!m_right_table_view->isHidden()) {
        const core::Value rows = rightRows();
        // The list may have changed since the row was drawn, so the index is checked before it is
        // used.
        if (row >= rows.size())
            return;
        for (const auto& cell : m_right_table_view->visibleCells()) {
            if (auto label =
                    std::dynamic_pointer_cast<ui::Label>(cell->contentView().viewWithTag(kNameLabelTag)))
                label->setTextColor(ui::Color::blackColor());
            if (auto tick = cell->contentView().viewWithTag(kTickTag))
                tick->setHidden(true);
        }
        core::Value entry = rows.at(row);
        const std::string id = core::textOrEmpty(entry["id"]);
        // A tap on the row already kept as the choice takes it back: id and bar text are cleared
        // and the picker stays open, with no history entry and no word to the delegate.
        if (id == m_operationLevel2) {
            m_operationLevel2.clear();
            m_MySearchBar->setText("");
            return;
        }
        m_operationLevel2 = id;
        if (auto cell = m_right_table_view->cellForRowAtIndexPath(indexPath)) {
            if (auto label =
                    std::dynamic_pointer_cast<ui::Label>(cell->contentView().viewWithTag(kNameLabelTag)))
                label->setTextColor(ui::Color::colorWithRGB255(31, 208, 3));
            if (auto tick = cell->contentView().viewWithTag(kTickTag))
                tick->setHidden(false);
        }
        // The request parameter belongs to the category, not the row, so it is put into the entry
        // before the entry reaches the history and the delegate. rightRows gave a row, so
        // m_operationLevel1 is a valid index here.
        entry.set("key",
                  categories(m_operationLevel0).at(static_cast<std::size_t>(m_operationLevel1))["key"]);
        m_MySearchBar->setText(core::textOrEmpty(entry["name"]));
        KeywordHistory::addChosen(historyFile(), entry);
        // The opener is held weakly: if it is gone, nobody is told, but the screen still closes.
        if (auto delegate = m_delegate.lock())
            delegate->cellSelect(entry, m_operationLevel0, m_operationLevel1, id);
        close();
        return;
    }
    if (m_search_table_view->isHidden())
        return;
    const core::Value rows = m_lactionServiceThis->suggest_array();
    if (row >= rows.size())
        return;
    const core::Value entry = rows.at(row);
    // When the bar is emptied textDidChange lists the history, so such an entry only moves;
    // otherwise it may be a suggestion and is added. moveToFront forwards to addChosen, so the
    // stored result is the same.
    if (m_MySearchBar->text().empty())
        KeywordHistory::moveToFront(historyFile(), entry);
    else
        KeywordHistory::addChosen(historyFile(), entry);
    if (auto delegate = m_delegate.lock())
        delegate->SearchBack(entry, m_operationLevel0);
    close();
}

void LactionAndHotelNameViewController::scrollViewWillBeginDragging(ui::ScrollView&) {
    if (m_MySearchBar)
        m_MySearchBar->resignFirstResponder();
}

// ===================================================================
// Search bar

void LactionAndHotelNameViewController::searchBarTextDidBeginEditing(ui::SearchBar& searchBar) {
    // History and suggestions share suggest_array, so one table shows both. Editing starts with
    // the mode's history even when the bar already holds a name.
    m_lactionServiceThis->setSuggest_array(KeywordHistory::load(historyFile()));
    searchBar.setShowsCancelButton(true, true);
    showSearchTable(true);
    m_search_table_view->reloadData();
}

void LactionAndHotelNameViewController::textDidChange(ui::SearchBar& searchBar,
                                                      const std::string& searchText) {
    searchBar.setShowsCancelButton(true, true);
    showSearchTable(true);
    if (searchText.empty()) {
        m_lactionServiceThis->setSuggest_array(KeywordHistory::load(historyFile()));
    } else {
        core::Value dic = core::Value::dictionary();
        dic.set("ecityid", m_CO->cityId());
        dic.set("row", "20");
        dic.set("type", m_operationLevel0 == 0 ? "1" : "2");
        dic.set("key", searchText);
        dic.set("os", "ios");
        // The answer is reported to serviceFinished, which reloads the table; the reload below
        // shows what suggest_array holds at that moment.
        m_lactionServiceThis->getSuggestKeyOrHotel(dic);
    }
    m_search_table_view->reloadData();
}

void LactionAndHotelNameViewController::searchBarSearchButtonClicked(ui::SearchBar& searchBar) {
    // The empty id marks typed words: addTyped drops such an entry when the same words are typed
    // again, and addChosen matches it by name.
    core::Value entry = core::Value::dictionary({{"name", searchBar.text()}, {"id", ""}, {"key", ""}});
    KeywordHistory::addTyped(historyFile(), entry);
    if (auto delegate = m_delegate.lock())
        delegate->SearchButtonClicked(entry, m_operationLevel0);
    close();
}

void LactionAndHotelNameViewController::searchBarCancelButtonClicked(ui::SearchBar& searchBar) {
    searchBar.resignFirstResponder();
    searchBar.setShowsCancelButton(false, true);
    searchBar.setText("");
    // touchBack hands the record over as it stands, so a cancelled search has to drop it here.
    m_searchDicRecord = core::Value();
    showSearchTable(false);
    m_right_table_view->reloadData();
}

void LactionAndHotelNameViewController::serviceFinished(int handle) {
    if (handle != ServiceBase::kLactionServiceHandle || !m_lactionServiceThis ||
        m_lactionServiceThis->lactionServiceState() != LactionService::kSuggestKeyOrHotel)
        return;
    // Row count and cells work on an array, so any other answer becomes an empty list before the
    // table reads it.
    if (!m_lactionServiceThis->suggest_array().isArray())
        m_lactionServiceThis->setSuggest_array(core::Value::array());
    // No cancel button means the search was cancelled or the mode switched while the request ran;
    // the right table stays on show.
    if (m_MySearchBar->showsCancelButton()) {
        showSearchTable(true);
        m_search_table_view->reloadData();
    } else {
        showSearchTable(false);
    }
}

// A failed request leaves suggest_array and the visible table as they were.
void LactionAndHotelNameViewController::serviceFailed(int, const std::optional<core::Error>&) {}

// ===================================================================
// Leaving

void LactionAndHotelNameViewController::back() {
    // With an empty bar nothing is kept: mode 1 and category 3 go back as 0, 0, an empty id and a
    // null record, which, passed in again, take the first branch of initialize. With text in the
    // bar the fields go back unchanged.
    if (m_MySearchBar->text().empty()) {
        m_operationLevel0 = 0;
        m_operationLevel1 = 0;
        m_operationLevel2.clear();
        m_searchDicRecord = core::Value();
    }
    if (auto delegate = m_delegate.lock())
        delegate->BackAction(m_operationLevel0, m_operationLevel1, m_operationLevel2, m_searchDicRecord);
    close();
}

// Runs on kTouchBackNotification. Unlike back, it neither resets the state for an empty bar nor
// pops the screen.
void LactionAndHotelNameViewController::touchBack() {
    if (auto delegate = m_delegate.lock())
        delegate->BackAction(m_operationLevel0, m_operationLevel1, m_operationLevel2, m_searchDicRecord);
}

} // namespace lirvo
