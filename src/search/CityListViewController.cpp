/*
 * Shows cities or railway stations in sections, lets the user search them or pick one, and finds
 * the current city from the device's position. The table methods read the opener's rows, or
 * m_searchResult while m_search_bool is set, so a change to either needs a reload. A chosen city
 * goes to the history file, then to the delegate, and then the screen closes. The locate button
 * starts a position fix, which leads to an address lookup; m_refresh_int carries the progress to
 * the current row: 1 while locating, 2 after a failure, 0 once answered.
 */
#include "search/CityListViewController.h"

#include "core/Text.h"
#include "core/ValueText.h"
#include "location/LocationManager.h"
#include "search/CustomSearchBar.h"
#include "search/RootViewController.h"
#include "service/LactionService.h"
#include "shell/ControlActions.h"
#include "shell/MyNavigationBar.h"
#include "shell/ReadFailure.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"
#include "storage/CityObject.h"
#include "storage/LocalFileTool.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/SystemLook.h"
#include "ui/TableViewCell.h"

#include <cstdio>

namespace lirvo {

namespace {

// "%f" writes six decimals, so 31.5 becomes "31.500000".
std::string degrees(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

// The text a value prints as; an absent one reads "(null)".
std::string printed(const core::Value& value) {
    return value.stringValue();
}

// Whether `field` begins with `text`, ASCII letters in either case; a text
// longer than the field never matches.
bool beginsWith(const std::string& field, const std::string& text) {
    // Lengths are counted in UTF-16 units, the same unit the substring call below cuts by, so a
    // Chinese character is not split between its UTF-8 bytes. "SH" against "shanghai" compares
    // "sh" with "sh" and matches. An empty text would match every field, which is why search
    // leaves it out beforehand.
    const std::size_t length = core::text::utf16Length(text);
    if (core::text::utf16Length(field) < length)
        return false;
    return core::text::toLowerAscii(core::text::utf16Substring(field, 0, length)) ==
           core::text::toLowerAscii(text);
}

// The label ends at x 210, which leaves room for the locate button that starts at 220 in the
// current row.
std::shared_ptr<ui::Label> rowLabel(const std::string& text) {
    auto label = std::make_shared<ui::Label>(ui::Rect{10, 11, 200, 20});
    label->setBackgroundColor(ui::Color::clearColor());
    label->setText(text);
    return label;
}

// Gives nullptr when the name is not among the values, when its entry holds no object of type T,
// and when that object is already gone.
template <class T> std::shared_ptr<T> objectOf(const ScreenValues& values, const char* name) {
    if (const auto* entry = values.find(name))
        if (const auto* object = entry->weakObject<T>())
            return object->lock();
    return nullptr;
}

} // namespace

std::shared_ptr<CityListViewController> CityListViewController::create() {
    return std::make_shared<CityListViewController>();
}

void CityListViewController::registerScreen() {
    // Each value is optional: one the opener leaves out keeps the field's default, such as state 1
    // or an empty list.
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto screen = create();
        if (const auto* entry = values.find("keyDic"))
            screen->setKeyDic(entry->value);
        if (const auto* entry = values.find("totleArray"))
            screen->setTotleArray(entry->value);
        if (const auto* entry = values.find("listarray"))
            screen->setListarray(entry->value);
        if (const auto* entry = values.find("state"))
            screen->setState(entry->value.intValue());
        if (const auto* entry = values.find("delegate"))
            if (const auto* weak = entry->weakObject<CityListViewControllerDelegate>())
                screen->setDelegate(*weak);
        if (const auto* entry = values.find("refresh_int"))
            screen->setRefresh_int(entry->value.intValue());
        if (auto root = objectOf<RootViewController>(values, "root"))
            screen->setRoot(root);
        return std::static_pointer_cast<ui::ViewController>(screen);
    });
}

CityListViewController::CityListViewController() = default;

// Both helpers may still have work under way, so they lose their delegate here and cannot report
// to a screen that is gone. Either is null if the locate action never ran.
CityListViewController::~CityListViewController() {
    if (m_locationManager) {
        m_locationManager->stopUpdatingLocation();
        m_locationManager->setDelegate({});
    }
    if (m_lactionService)
        m_lactionService->setDelegate({});
}

// Needs the screen to be owned by a shared_ptr already, so it must not be called from the
// constructor or the destructor.
std::shared_ptr<CityListViewController> CityListViewController::self() {
    return std::static_pointer_cast<CityListViewController>(shared_from_this());
}

// ===================================================================
// Building the screen

void CityListViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto me = self();
    // The navigation bar belongs to the screen, so its back action gets a weak reference; a strong
    // one would form a cycle and keep the screen alive.
    std::weak_ptr<CityListViewController> weak = me;

    m_navigationBar = MyNavigationBar::initWithBgImage();
    m_navigationBar->setTitle("城市选择");
    m_navigationBar->addLeftItemWithStyle(MyNavigationBar::kLeftBack, weak, "back",
                                          controlActions::boundTo(weak)(&CityListViewController::back));
    view()->addSubview(m_navigationBar);

    const bool seven = ui::SystemLook::isSevenOrLater();
    auto strip = CustomSearchBar::initWithFrame({0, ui::SystemLook::contentTop(), 320, 40},
                                                std::weak_ptr<ui::SearchBarDelegate>(me));
    view()->addSubview(strip);
    m_MySearchBar = strip->searchBar();
    m_MySearchBar->setPlaceholder("中文/拼音/首字母");

    // The table starts where the search strip ends, so a change to the strip's height moves the
    // table's top but not its height, which is worked out separately.
    const double top = strip->frame().maxY();
    const double height = view()->frame().height() - 88 - (ui::SystemLook::statusBarInset());
    m_tableview = std::make_shared<ui::TableView>(ui::Rect{0, top, 320, height});
    m_tableview->setBackgroundColor(ui::Color::whiteColor());
    if (seven)
        m_tableview->setSeparatorInset({0, 0, 0, 0});
    m_tableview->setDataSource(std::weak_ptr<ui::TableViewDataSource>(me));
    m_tableview->setDelegate(std::weak_ptr<ui::TableViewDelegate>(me));
    view()->addSubview(m_tableview);
    m_tableview->reloadData();
}

void CityListViewController::close() {
    stackMoves::popTop(*this);
}

void CityListViewController::back() {
    close();
}

void CityListViewController::tapCoverView() {
    // The search bar exists only after viewDidLoad.
    if (!m_MySearchBar)
        return;
    m_MySearchBar->resignFirstResponder();
    m_MySearchBar->setShowsCancelButton(false, true);
}

// ===================================================================
// Table

int CityListViewController::numberOfSectionsInTableView(ui::TableView&) {
    // Search results are one flat section; otherwise there is one section per title.
    return m_search_bool ? 1 : static_cast<int>(m_listarray.size());
}

int CityListViewController::numberOfRowsInSection(ui::TableView&, int section) {
    // An empty result still reports kNoResultRows rows, which have no data behind them. Code that
    // handles a row must check for this case before calling rowAt.
    if (m_search_bool)
        return m_searchResult.empty() ? kNoResultRows : static_cast<int>(m_searchResult.size());
    return static_cast<int>(m_keyDic[m_listarray.at(section).stringValue()].size());
}

// The index path must point at real data. In a search with no match the table still has rows, so
// both callers deal with that case first.
core::Value CityListViewController::rowAt(const ui::IndexPath& indexPath) const {
    if (m_search_bool)
        return m_searchResult.at(indexPath.row);
    return m_keyDic[m_listarray.at(indexPath.section).stringValue()].at(indexPath.row);
}

bool CityListViewController::isCurrentRow(const ui::IndexPath& indexPath) const {
    // The section title decides, not the position alone: a list that does not start with
    // kCurrentTitle has no current row. Search results are ruled out because their first row also
    // has section 0 and row 0.
    return m_state != 2 && !m_search_bool && indexPath.section == 0 && indexPath.row == 0 &&
           m_listarray.at(0).stringValue() == kCurrentTitle;
}

std::shared_ptr<ui::TableViewCell>
CityListViewController::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // A new cell is built for each call instead of reusing one, so no labels or buttons from
    // another row need to be removed.
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default,
                                                    m_state == 2 ? "cellTrain" : "cellID");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Has to come before rowAt, since these filler rows have no entry in m_searchResult. For
    // cities the second row, index 1, carries the message and the others stay blank; for stations
    // all of them stay blank.
    if (m_search_bool && m_searchResult.empty()) {
        if (m_state != 2 && indexPath.row == 1) {
            auto label = std::make_shared<ui::Label>(ui::Rect{110, 9, 100, 27});
            label->setText(kNoResultText);
            label->setTextAlignment(ui::TextAlignment::Center);
            label->setBackgroundColor(ui::Color::clearColor());
            cell->contentView().addSubview(label);
        }
        return cell;
    }
    const core::Value row = rowAt(indexPath);
    if (m_state == 2) {
        cell->contentView().addSubview(rowLabel(row["stationName"].stringValue()));
        auto line = std::make_shared<ui::ImageView>(ui::Rect{15, 38, 290, 1});
        line->setBackgroundColor(ui::Color::clearColor());
        line->setImage(ui::Image::imageNamed("xuxian.png"));
        cell->contentView().addSubview(line);
        return cell;
    }
    if (!isCurrentRow(indexPath)) {
        cell->contentView().addSubview(rowLabel(row["city_cName"].stringValue()));
        return cell;
    }
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame({220, 0, 40, 40});
    button->setBackgroundImage(ui::Image::imageNamed("YuanQuan_88_88.png"), ui::controlState::kNormal);
    button->setBackgroundColor(ui::Color::clearColor());
    button->setTag(kLocateButtonTag);
    // The button is held by a cell inside the screen's own table, so its action must not own the
    // screen.
    std::weak_ptr<CityListViewController> weak = self();
    button->addTarget(weak,
                      "lactionAction:", controlActions::boundTo(weak)(&CityListViewController::lactionAction),
                      ui::controlEvent::kTouchUpInside);
    std::string text;
    // The lookup state is checked before the name, so a city left from an earlier lookup does not
    // show during a new one or after a failed one. The button stays visible unless a city name is
    // shown.
    if (m_refresh_int == 2) {
        text = kFailedText;
    } else if (m_refresh_int == 1) {
        text = kLocatingText;
    } else if (row["city_cName"].isNull() || row["city_cName"].stringValue().empty()) {
        text = kFailedText;
    } else {
        text = row["city_cName"].stringValue();
        button->setHidden(true);
    }
    cell->contentView().addSubview(rowLabel(text));
    cell->contentView().addSubview(button);
    return cell;
}

std::vector<std::string> CityListViewController::sectionIndexTitlesForTableView(ui::TableView&) {
    std::vector<std::string> titles;
    // The sections of the index do not exist during a search, so no titles are offered.
    if (m_search_bool)
        return titles;
    for (const core::Value& title : m_listarray.items())
        titles.push_back(title.stringValue());
    return titles;
}

// Returns the first section with this title, so with equal titles the later ones cannot be reached
// from the index; -1 means that no section has it.
int CityListViewController::sectionForSectionIndexTitle(ui::TableView&, const std::string& title, int) {
    for (std::size_t i = 0; i < m_listarray.size(); ++i)
        if (m_listarray.at(i).stringValue() == title)
            return static_cast<int>(i);
    return -1;
}

std::optional<double> CityListViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return 44.0;
}

std::optional<double> CityListViewController::heightForHeaderInSection(ui::TableView&, int) {
    // Zero height goes with the missing header view below: the single result section has no title.
    return m_search_bool ? 0.0 : 25.0;
}

std::shared_ptr<ui::View> CityListViewController::viewForHeaderInSection(ui::TableView&, int section) {
    if (m_search_bool)
        return nullptr;
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 19});
    header->setBackgroundColor(ui::Color::colorWithRGB255(229, 229, 229));
    auto label = std::make_shared<ui::Label>(ui::Rect{10, 3, 100, 15});
    label->setFont(ui::Font::systemFontOfSize(15));
    label->setTextColor(ui::Color::blackColor());
    label->setBackgroundColor(ui::Color::clearColor());
    label->setText(m_listarray.at(section).stringValue());
    header->addSubview(label);
    return header;
}

void CityListViewController::scrollViewWillBeginDragging(ui::ScrollView&) {
    // Dragging the list ends typing: the keyboard goes away and the cancel button is hidden, but
    // the search results stay.
    if (m_tableview)
        tapCoverView();
}

void CityListViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // Filler rows of an empty result have nothing to choose, and rowAt would have no entry for
    // them.
    if (m_search_bool && m_searchResult.empty())
        return;
    // Comes before any use of city fields, so a station tap neither reaches the delegate nor
    // enters the history.
    if (m_state == 2) {
        close();
        return;
    }
    if (isCurrentRow(indexPath)) {
        const core::Value row = rowAt(indexPath);
        // Until a city was found the row is the failure text: a tap looks again,
        // as its button does, rather than handing back a city without an id.
        if (m_refresh_int == 1)
            return;
        // An absent id prints as "(null)", which is not empty, so it is tested separately from an
        // empty one.
        if (m_refresh_int == 2 || printed(row["city_cid"]) == "(null)" ||
            row["city_cid"].stringValue().empty() || row["city_cName"].stringValue().empty()) {
            lactionAction();
            return;
        }
    }
    choose(rowAt(indexPath));
}

void CityListViewController::choose(const core::Value& row) {
    std::string name = printed(row["city_cName"]);
    std::string cityId = printed(row["city_cid"]);
    // Gets the row itself, not the two strings, and reads its own fields from it, so clearing
    // "(null)" below does not affect the history.
    rememberCity(row);
    // The delegate receives an empty string for a missing name or id, not the printed "(null)".
    if (name == "(null)")
        name.clear();
    if (cityId == "(null)")
        cityId.clear();
    // The delegate is told while this screen is still on the stack; the screen closes afterwards
    // even if the delegate is gone.
    if (auto delegate = m_delegate.lock())
        delegate->comeBackHomeView(name, cityId);
    close();
}

void CityListViewController::rememberCity(const core::Value& row) {
    const std::string cityId = core::textOrEmpty(row["city_cid"]);
    // An entry without an id would match no city and push a real one out.
    if (cityId.empty())
        return;
    core::Value history = LocalFileTool::loadMutableArrayFromFile(kHistoryFile, "sav");
    // Whatever the file yields, the code below needs an array; anything else starts a new history.
    if (!history.isArray())
        history = core::Value::array();
    // Goes from the end to the start so that a removal does not shift entries still to be checked.
    // The test lowers i after comparing it, so the unsigned index stops at 0 without wrapping.
    for (std::size_t i = history.size(); i-- > 0;)
        if (history.at(i)["ecityid"].stringValue() == cityId)
            history.removeAt(i);
    // Makes room before the insert, so the saved list never exceeds the limit of 3. With A, B, C
    // stored, choosing D drops C and saves D, A, B. Choosing B instead has already removed the old
    // B above, so nothing more is dropped and B, A, C is saved.
    if (history.size() >= kHistoryLimit)
        history.removeAt(kHistoryLimit - 1);
    while (history.size() >= kHistoryLimit)
        history.removeAt(history.size() - 1);
    core::Value entry = core::Value::dictionary();
    // History entries use their own keys: the row's city_cid is stored as ecityid, which is also
    // the key compared when looking for duplicates above.
    entry.set("abcd", row["city_abcd"].stringValue());
    entry.set("cname", row["city_cName"].stringValue());
    entry.set("ecityid", cityId);
    history.insert(0, entry);
    LocalFileTool::saveMutableArrayToFile(history, kHistoryFile, "sav");
}

// ===================================================================
// Search

const char* CityListViewController::fieldName(int which) const {
    // Both tables keep the same order, pinyin, name, abbreviation, because search walks them by
    // index. The index must be 0 to 2; it is not checked.
    static const char* cities[] = {"city_pinyin", "city_cName", "city_suoxie"};
    static const char* stations[] = {"pinyin", "stationName", "suoxie"};
    return m_state == 2 ? stations[which] : cities[which];
}

void CityListViewController::search(const std::string& text) {
    // Set even for an empty text, so the table then shows the empty-result rows and not the full
    // list; the cancel button brings the list back.
    m_search_bool = true;
    m_searchResult = core::Value::array();
    if (!text.empty()) {
        // Fields are tried in order and the first one with a match ends the search. If "bei"
        // matches some pinyin, names and abbreviations are not looked at, so a row that matches in
        // several fields is still listed once.
        for (int which = 0; which < 3 && m_searchResult.empty(); ++which)
            for (const core::Value& row : m_totleArray.items())
                if (beginsWith(row[fieldName(which)].stringValue(), text))
                    m_searchResult.append(row);
    }
    // Turned off while only filler rows are shown; searchBarCancelButtonClicked has to turn it on
    // again.
    m_tableview->setAllowsSelection(!m_searchResult.empty());
    m_tableview->reloadData();
}

bool CityListViewController::searchBarShouldBeginEditing(ui::SearchBar& searchBar) {
    searchBar.setShowsCancelButton(true, true);
    return true;
}

void CityListViewController::textDidChange(ui::SearchBar&, const std::string& searchText) {
    search(searchText);
}

void CityListViewController::searchBarSearchButtonClicked(ui::SearchBar& searchBar) {
    // An empty field leaves table and keyboard as they are.
    if (searchBar.text().empty())
        return;
    search(searchBar.text());
    tapCoverView();
}

void CityListViewController::searchBarCancelButtonClicked(ui::SearchBar& searchBar) {
    m_search_bool = false;
    // A search without matches has switched selection off, and the full list would ignore taps if
    // it stayed so.
    m_tableview->setAllowsSelection(true);
    m_tableview->reloadData();
    searchBar.resignFirstResponder();
    searchBar.setShowsCancelButton(false, true);
    searchBar.setText("");
}

// ===================================================================
// Current location

void CityListViewController::lactionAction() {
    auto me = self();
    // The service is made before the location manager because locationManagerDidUpdateToLocation
    // uses it without a null check. Both are created on the first tap and reused on later ones.
    if (!m_lactionService) {
        m_lactionService = std::make_shared<LactionService>();
        m_lactionService->setDelegate(std::static_pointer_cast<ServiceDelegate>(me));
    }
    if (!m_locationManager) {
        m_locationManager = location::LocationManager::create();
        m_locationManager->setDelegate(std::weak_ptr<location::LocationManagerDelegate>(me));
        m_locationManager->setDistanceFilter(1000);
        m_locationManager->setDesiredAccuracy(location::LocationManager::kAccuracyBestForNavigation);
    }
    m_locationManager->startUpdatingLocation();
    m_refresh_int = 1;
    m_tableview->reloadData();
}

void CityListViewController::locationManagerDidUpdateToLocation(location::LocationManager& manager,
                                                                const location::Location& newLocation,
                                                                const std::optional<location::Location>&) {
    // Stopped at the first position, so that one tap does not lead to a lookup for every further
    // update.
    manager.stopUpdatingLocation();
    core::Value dic = core::Value::dictionary();
    dic.set("lat", degrees(newLocation.coordinate().latitude));
    dic.set("lng", degrees(newLocation.coordinate().longitude));
    m_lactionService->getAddressByLatLng(dic);
}

void CityListViewController::locationManagerDidFailWithError(location::LocationManager& manager,
                                                             const core::Error&) {
    manager.stopUpdatingLocation();
    lookupFailed();
}

void CityListViewController::serviceFinished(int handle) {
    // Answers meant for another service handle are ignored.
    if (handle != ServiceBase::kLactionServiceHandle || !m_lactionService)
        return;
    // A lookup that did not arrive is a failed one: the current row says so
    // and its button looks up again, rather than "locating" for ever.
    if (const ReadVerdict& verdict = m_lactionService->readVerdict();
        m_lactionService->lactionServiceState() == LactionService::kAddressByLatLng &&
        !verdict.isAnswered()) {
        if (verdict.hasReason())
            ReadFailure::tellReason(verdict.reason());
        lookupFailed();
        return;
    }
    const core::Value place = m_lactionService->loction_city_dic();
    // A null place skips this block but still ends the locating state below; the current row then
    // shows the name it already holds, or the failure text if it has none.
    if (m_lactionService->lactionServiceState() == LactionService::kAddressByLatLng && !place.isNull()) {
        if (auto root = m_root.lock(); root && root->lactionService())
            root->lactionService()->setLoction_city_dic(place);
        CityObject::sharedCityObject()->setLactionDic(place);
        core::Value current = m_keyDic[kCurrentTitle];
        const std::string cityId = place["ecityid"].stringValue();
        // The place carries its id as ecityid and the listed cities carry theirs as city_cid. The
        // check for an empty list is needed because there would be no last position to set.
        for (const core::Value& city : m_totleArray.items())
            if (city["city_cid"].stringValue() == cityId && !current.empty())
                current.setAt(current.size() - 1, city);
    }
    m_refresh_int = 0;
    m_tableview->reloadData();
}

void CityListViewController::serviceFailed(int, const std::optional<core::Error>&) {
    // The service tells a connection that failed and a time-out; the row tells the rest.
    lookupFailed();
}

void CityListViewController::lookupFailed() {
    // The reload is what makes the state visible: the current row picks its text from
    // m_refresh_int when its cell is built.
    m_refresh_int = 2;
    m_tableview->reloadData();
}

} // namespace lirvo
