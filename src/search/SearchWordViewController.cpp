/*
 * Runs a keyword picker with a search bar above a table and a small menu that switches between
 * location and hotel name. The table draws its rows from one place, the suggestion array of
 * m_lactionService, which holds either the stored history or the service's answer to the typed
 * text; code that replaces the array must reload the table afterwards. The chosen kind, the menu's
 * open flag and the last entry live in the shared SearchWord object, so they outlast the screen.
 * Picking a row or pressing search records the entry, tells the delegate, stores it in SearchWord
 * and closes. viewDidLoad has to run first, because it creates the service and the views the other
 * methods use.
 */
#include "search/SearchWordViewController.h"

#include "core/ValueText.h"
#include "search/CustomSearchBar.h"
#include "search/KeywordHistory.h"
#include "service/LactionService.h"
#include "shell/ControlActions.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"
#include "storage/CityObject.h"
#include "storage/SearchWord.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/SystemLook.h"
#include "ui/TableViewCell.h"

namespace lirvo {

// make_shared sets up the shared ownership that self() relies on; shared_from_this fails on an
// object no shared_ptr owns.
std::shared_ptr<SearchWordViewController> SearchWordViewController::create() {
    return std::make_shared<SearchWordViewController>();
}

void SearchWordViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto screen = create();
        // The delegate is optional. If the entry is absent or holds another type, the screen still
        // opens and works, but choices are reported to nobody and only reach SearchWord and the
        // history.
        if (const auto* entry = values.find("delegate"))
            if (const auto* weak = entry->weakObject<SearchWordDelegate>())
                screen->setDelegate(*weak);
        screen->setInChannel(values.value("inChannel").intValue());
        return std::static_pointer_cast<ui::ViewController>(screen);
    });
}

SearchWordViewController::SearchWordViewController()
    : m_SO(SearchWord::sharedSearchWord()) {
    // Done in the constructor so the files are dealt with before initiacatin first loads a
    // history.
    for (const char* file : kHistoryFiles)
        KeywordHistory::createIfMissing(file);
}

// The service exists only once the view has loaded, hence the null check. Clearing the delegate
// detaches this screen from a service that something else may still keep alive.
SearchWordViewController::~SearchWordViewController() {
    if (m_lactionService)
        m_lactionService->setDelegate({});
}

std::shared_ptr<SearchWordViewController> SearchWordViewController::self() {
    return std::static_pointer_cast<SearchWordViewController>(shared_from_this());
}

// Folds any non-zero value into 1, so the result can index the two kind images. The delegate is
// given the raw searchOperation1 value instead.
std::int32_t SearchWordViewController::kind() const {
    return m_SO->searchOperation1() != 0 ? 1 : 0;
}

// ===================================================================
// Building the screen

void SearchWordViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto me = self();
    view()->setBackgroundColor(ui::Color::colorWithRGB255(247, 247, 247));
    // Created before the table, whose data source methods read the service's array without a null
    // check.
    m_lactionService = std::make_shared<LactionService>();
    m_lactionService->setDelegate(std::static_pointer_cast<ServiceDelegate>(me));
    m_CO = CityObject::sharedCityObject();

    const bool seven = ui::SystemLook::isSevenOrLater();
    m_MySearchBar0 =
        CustomSearchBar::initWithFrame({0, ui::SystemLook::statusBarInset(), 320, 36}, kKindImages[0], me,
                                       "searchLeftAction", &SearchWordViewController::searchLeftAction);
    m_MySearchBar0->setBackgroundColor(ui::Color::whiteColor());
    view()->addSubview(m_MySearchBar0);
    m_searchBar_ = m_MySearchBar0->searchBar();

    const double h = view()->frame().height();
    // The height is what remains below the bar, so the table ends at the view's lower edge. With h
    // = 568 on seven or later it starts at 56 and is 512 high; on earlier systems it starts at 36
    // and is 532 high.
    m_table_view =
        std::make_shared<ui::TableView>(seven ? ui::Rect{0, 56, 320, h - 56} : ui::Rect{0, 36, 320, h - 36});
    m_table_view->setBackgroundColor(ui::Color::colorWithRGB255(242, 242, 242));
    if (seven)
        m_table_view->setSeparatorInset({0, 0, 0, 0});
    // The screen holds the table, so the table gets only weak references back; strong ones would
    // form a cycle that keeps both alive.
    m_table_view->setDataSource(std::weak_ptr<ui::TableViewDataSource>(me));
    m_table_view->setDelegate(std::weak_ptr<ui::TableViewDelegate>(me));
    view()->addSubview(m_table_view);
    // Comes last because later subviews lie on top: the backdrop and menu must cover the table and
    // the search bar.
    createImageView();
}

void SearchWordViewController::createImageView() {
    // The handlers capture this weak pointer because the screen holds the views that store them.
    std::weak_ptr<SearchWordViewController> weak = self();
    m_backView = ui::Button::buttonWithType(ui::ButtonType::Custom);
    m_backView->setFrame(view()->bounds());
    m_backView->setBackgroundColor(ui::Color::grayColor().colorWithAlphaComponent(0.5));
    m_backView->addTarget(weak, "backgroundAction",
                          controlActions::boundTo(weak)(&SearchWordViewController::backgroundAction),
                          ui::controlEvent::kTouchUpInside);
    view()->addSubview(m_backView);

    m_backLittleView = std::make_shared<ui::View>(
        ui::SystemLook::isSevenOrLater() ? ui::Rect{0, 58, 76, 66} : ui::Rect{10, 35, 76, 66});
    m_backLittleView->addSubview(
        std::make_shared<ui::ImageView>(ui::Image::imageNamed("search_select_bg_17x200.png")));
    // Sizes the image view just added, found as the last subview. This has to stay ahead of the
    // loop, after which the last subview would be a button.
    m_backLittleView->subviews().back()->setFrame({0, 0, 76, 66});
    // The order is the kind number: index 0 is the location, index 1 the hotel name. The tag
    // carries that index, and imageViewButtonAction subtracts kFirstKindTag to get it back.
    const char* titles[] = {"酒店位置", "酒店名称"};
    for (int i = 0; i < 2; ++i) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({3, i == 0 ? 5.0 : 37.0, 70, 30});
        button->setTag(kFirstKindTag + i);
        button->setBackgroundColor(ui::Color::clearColor());
        button->titleLabel().setFont(ui::Font::systemFontOfSize(12));
        button->setTitle(std::string(titles[i]), ui::controlState::kNormal);
        button->setTitleColor(ui::Color::whiteColor(), ui::controlState::kNormal);
        button->setTitleColor(ui::Color::whiteColor(), ui::controlState::kHighlighted);
        button->addTarget(
            weak, "imageViewButtonAction:",
            [weak](ui::Control& sender, const ui::Event*) {
                // The handler does nothing once the screen is gone. The downcast holds because
                // this target is added only to buttons.
                if (auto alive = weak.lock())
                    alive->imageViewButtonAction(static_cast<ui::Button&>(sender));
            },
            ui::controlEvent::kTouchUpInside);
        m_backLittleView->addSubview(button);
    }
    // Added after the backdrop so that the menu's buttons receive touches, while a touch elsewhere
    // reaches the backdrop and closes the menu.
    view()->addSubview(m_backLittleView);
    showMenu(false);
}

// Changes visibility only. The open flag in SearchWord is separate, and the methods that open or
// close the menu by touch update it themselves.
void SearchWordViewController::showMenu(bool shown) {
    m_backView->setHidden(!shown);
    m_backLittleView->setHidden(!shown);
}

// On seven or later the image belongs to the outer bar, before that to a button inside the search
// bar. If that button does not exist, nothing is drawn.
void SearchWordViewController::showKindImage() {
    const char* image = kKindImages[kind()];
    if (ui::SystemLook::isSevenOrLater())
        m_MySearchBar0->setRightButtonImage(image);
    else if (m_searchBar_->customLeftButtom())
        m_searchBar_->customLeftButtom()->setBackgroundImage(ui::Image::imageNamed(image),
                                                             ui::controlState::kNormal);
}

void SearchWordViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    initiacatin();
}

// Runs at every appearance, so coming back restores the last entry's name and a freshly loaded
// history. The list shows history even when the restored text is not empty; suggestions are
// requested only when the text changes.
void SearchWordViewController::initiacatin() {
    showMenu(false);
    m_searchBar_->becomeFirstResponder();
    m_searchBar_->setText(core::textOrEmpty(m_SO->searchDic()["name"]));
    showKindImage();
    m_lactionService->setSuggest_array(KeywordHistory::load(historyFile()));
    m_table_view->reloadData();
}

// Callers make this their last step, since popping can release the navigation stack's hold on the
// screen.
void SearchWordViewController::close() {
    stackMoves::popTop(*this);
}

// ===================================================================
// Kind menu

void SearchWordViewController::searchLeftAction() {
    // Flips the flag, then shows the menu to match: 0 becomes 1 and opens it, any other value
    // becomes 0 and closes it.
    m_SO->setSearchOperation(m_SO->searchOperation() == 0 ? 1 : 0);
    showMenu(m_SO->searchOperation() == 1);
}

void SearchWordViewController::backgroundAction() {
    showMenu(false);
    m_SO->setSearchOperation(0);
}

// The menu opens with the flag at 1, so the flip returns it to 0. The text is cleared because it
// was typed for the previous kind.
void SearchWordViewController::imageViewButtonAction(ui::Button& button) {
    m_SO->setSearchOperation(m_SO->searchOperation() == 0 ? 1 : 0);
    showMenu(false);
    m_searchBar_->setText("");
    // Must precede showKindImage, which reads the value through kind(). The second button has tag
    // kFirstKindTag + 1 and so stores 1, the hotel name.
    m_SO->setSearchOperation1(button.tag() - kFirstKindTag);
    showKindImage();
    m_lactionService->setSuggest_array(KeywordHistory::load(historyFile()));
    m_table_view->reloadData();
}

// ===================================================================
// Table

int SearchWordViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(m_lactionService->suggest_array().size());
}

std::shared_ptr<ui::TableViewCell>
SearchWordViewController::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier("Identifier");
    // The label is built only for a new cell. A reused cell already has one, found below by its
    // tag, and its text is set on every pass so that no earlier row's name remains.
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Identifier");
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        auto label = std::make_shared<ui::Label>(ui::Rect{10, 0, 300, 44});
        label->setBackgroundColor(ui::Color::clearColor());
        label->setTextAlignment(ui::TextAlignment::Left);
        label->setTag(kNameLabelTag);
        cell->contentView().addSubview(label);
    }
    const core::Value entry = m_lactionService->suggest_array().at(static_cast<std::size_t>(indexPath.row));
    if (auto label = std::dynamic_pointer_cast<ui::Label>(cell->contentView().viewWithTag(kNameLabelTag)))
        label->setText(core::textOrEmpty(entry["name"]));
    return cell;
}

void SearchWordViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // The index is checked against the current array, which may have been replaced since the row
    // was drawn. With three entries, row 3 is ignored and the screen stays open.
    const core::Value rows = m_lactionService->suggest_array();
    if (static_cast<std::size_t>(indexPath.row) >= rows.size())
        return;
    const core::Value entry = rows.at(static_cast<std::size_t>(indexPath.row));
    KeywordHistory::addChosen(historyFile(), entry);
    // The delegate is called before setSearchDic, so during SearchClick the shared SearchWord
    // still holds the previous entry. A delegate that no longer exists is skipped, and the entry
    // is stored all the same.
    if (auto delegate = m_delegate.lock())
        delegate->SearchClick(entry, m_SO->searchOperation1());
    m_SO->setSearchDic(entry);
    close();
}

void SearchWordViewController::scrollViewWillBeginDragging(ui::ScrollView&) {
    m_searchBar_->resignFirstResponder();
}

// ===================================================================
// Search bar

void SearchWordViewController::searchBarTextDidBeginEditing(ui::SearchBar& searchBar) {
    searchBar.setShowsCancelButton(true, false);
    showKindImage();
    // Starting to edit puts the history back in the list, even if the field already holds text.
    m_lactionService->setSuggest_array(KeywordHistory::load(historyFile()));
    m_table_view->reloadData();
}

void SearchWordViewController::textDidChange(ui::SearchBar& searchBar, const std::string& searchText) {
    searchBar.setShowsCancelButton(true, false);
    if (searchText.empty()) {
        m_lactionService->setSuggest_array(KeywordHistory::load(historyFile()));
    } else {
        // The request counts kinds from 1 where the screen counts from 0. Typing "abc" for a hotel
        // name (kind 1) sends type "2" and key "abc", along with the current city's id.
        core::Value dic = core::Value::dictionary();
        dic.set("ecityid", m_CO->cityId());
        dic.set("row", "20");
        dic.set("type", kind() == 0 ? "1" : "2");
        dic.set("key", searchText);
        dic.set("os", "ios");
        m_lactionService->getSuggestKeyOrHotel(dic);
    }
    // Shows the array as it stands now. The answer to a request is drawn by the reload in
    // serviceFinished.
    m_table_view->reloadData();
}

void SearchWordViewController::searchBarSearchButtonClicked(ui::SearchBar& searchBar) {
    // Typed text has no known id or key, so both stay empty; rows picked from the table keep
    // whatever fields their entry carries. The history also records it through addTyped and not
    // addChosen.
    core::Value entry = core::Value::dictionary({{"name", searchBar.text()}, {"id", ""}, {"key", ""}});
    KeywordHistory::addTyped(historyFile(), entry);
    if (auto delegate = m_delegate.lock())
        delegate->SearchClick(entry, m_SO->searchOperation1());
    m_SO->setSearchDic(entry);
    close();
}

// Leaves without touching history, delegate or SearchWord, so the previous choice stands and its
// name reappears next time.
void SearchWordViewController::searchBarCancelButtonClicked(ui::SearchBar& searchBar) {
    searchBar.setShowsCancelButton(false, false);
    searchBar.resignFirstResponder();
    close();
}

void SearchWordViewController::serviceFinished(int handle) {
    // Only a finished suggestion request may redraw the list; other handles and other states of
    // the same service are ignored.
    if (handle != ServiceBase::kLactionServiceHandle ||
        m_lactionService->lactionServiceState() != LactionService::kSuggestKeyOrHotel)
        return;
    // A result that is no list names no suggestion: none is shown, as in the home form's picker (an
    // object's keys were shown as blank rows).
    if (!m_lactionService->suggest_array().isArray())
        m_lactionService->setSuggest_array(core::Value::array());
    m_table_view->reloadData();
}

// A failed request changes nothing here: the rows and the typed text stay, and the next change of
// text can ask again.
void SearchWordViewController::serviceFailed(int, const std::optional<core::Error>&) {}

} // namespace lirvo
