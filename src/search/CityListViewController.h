/*
 * Declares a picker that is its own table source, search-bar delegate, location delegate and
 * service delegate. The opener hands over the data through setters before the view loads, since
 * viewDidLoad fills the table at once. From then on user actions and lookup answers change a few
 * state fields and reload the table, which rebuilds its rows from them. Delegate and root are held
 * weakly, while the views and the lookup helpers are shared pointers owned here.
 */
#pragma once

#include "core/Value.h"
#include "location/LocationManagerDelegate.h"
#include "search/CityListViewControllerDelegate.h"
#include "service/ServiceDelegate.h"
#include "ui/SearchBar.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace location {
class LocationManager;
}

namespace lirvo {

class CityObject;
class CustomSearchBar1;
class LactionService;
class MyNavigationBar;
class RootViewController;

// The city picker: the current-location row, the last cities chosen, the
// hot cities and every city under its letter, with an index and a search
// over pinyin, name and abbreviation. The choice goes to the delegate and to
// the file "historyCity". State 2 lists railway stations the same way; a
// choice there only closes the screen. Made with `create`.
class CityListViewController final : public ui::ViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public ui::SearchBarDelegate,
                                     public location::LocationManagerDelegate,
                                     public ServiceFailedWithErrorDelegate {
public:
    // Serves both as the name the screen is registered under in ScreenFactory and as the result of
    // className.
    static constexpr const char* kClassName = "CityListViewController";
    static constexpr const char* kHistoryFile = "historyCity";
    // Compared with the first section title to recognise the current-location row, and used as a
    // key into the rows. The opener's titles and dictionary must use exactly this text.
    static constexpr const char* kCurrentTitle = "当前";
    static constexpr const char* kFailedText = "定位失败,点击重新定位";
    static constexpr const char* kLocatingText = "正在定位当前城市....";
    static constexpr const char* kNoResultText = "无结果";
    static constexpr int kLocateButtonTag = 10000;
    // Counts the newest choice too: rememberCity trims the list to two before it inserts.
    static constexpr std::size_t kHistoryLimit = 3;
    // Must be at least 2, because the message is drawn in the row with index 1.
    static constexpr int kNoResultRows = 8;

    static std::shared_ptr<CityListViewController> create();
    static void registerScreen();

    // Public so that make_shared can reach it, but a screen not owned by a shared_ptr fails as
    // soon as self is called.
    CityListViewController();
    ~CityListViewController() override;

    std::string className() const override { return kClassName; }
    void viewDidLoad() override;

    // ---- set by the opener ----
    void setKeyDic(core::Value keyDic) { m_keyDic = std::move(keyDic); }
    // The flat list that search runs over and in which a located city is matched by id; the
    // sections do not come from it.
    void setTotleArray(core::Value rows) { m_totleArray = std::move(rows); }
    // Section titles in display order. Each one is also the key of its rows in the dictionary
    // given to setKeyDic.
    void setListarray(core::Value titles) { m_listarray = std::move(titles); }
    // Only the value 2 is treated specially, for stations; any other value gives the city list.
    void setState(std::int32_t state) { m_state = state; }
    void setDelegate(std::weak_ptr<CityListViewControllerDelegate> delegate) {
        m_delegate = std::move(delegate);
    }
    // Lets the opener pass on how far its own lookup has come, so that the current row starts with
    // the right text.
    void setRefresh_int(std::int32_t value) { m_refresh_int = value; }
    // Held weakly: the opener outlives the picker it pushed.
    void setRoot(std::weak_ptr<RootViewController> root) { m_root = std::move(root); }

    // ---- actions ----
    void back();
    // Starts a new lookup of the current city; run by the row's button and by a tap on the row
    // after a failure.
    void lactionAction();
    void tapCoverView();

    // ---- table ----
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::vector<std::string> sectionIndexTitlesForTableView(ui::TableView& tableView) override;
    // Returns the section for an index title, or -1 when none matches; the index argument is not
    // used.
    int sectionForSectionIndexTitle(ui::TableView& tableView, const std::string& title, int index) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

    // ---- search bar ----
    bool searchBarShouldBeginEditing(ui::SearchBar& searchBar) override;
    void textDidChange(ui::SearchBar& searchBar, const std::string& searchText) override;
    void searchBarSearchButtonClicked(ui::SearchBar& searchBar) override;
    void searchBarCancelButtonClicked(ui::SearchBar& searchBar) override;

    // ---- position and service ----
    void locationManagerDidUpdateToLocation(location::LocationManager& manager,
                                            const location::Location& newLocation,
                                            const std::optional<location::Location>& oldLocation) override;
    void locationManagerDidFailWithError(location::LocationManager& manager,
                                         const core::Error& error) override;
    // Also treats an address lookup that finished without an answer as a failure.
    void serviceFinished(int handle) override;
    void serviceFailed(int handle, const std::optional<core::Error>& error) override;

    // ---- for tests ----
    std::int32_t refresh_int() const { return m_refresh_int; }
    bool search_bool() const { return m_search_bool; }
    const core::Value& searchResult() const { return m_searchResult; }
    const core::Value& keyDic() const { return m_keyDic; }
    const std::shared_ptr<CustomSearchBar1>& MySearchBar() const { return m_MySearchBar; }
    const std::shared_ptr<ui::TableView>& tableview() const { return m_tableview; }
    const std::shared_ptr<location::LocationManager>& locationManager() const { return m_locationManager; }
    const std::shared_ptr<LactionService>& lactionService() const { return m_lactionService; }

private:
    // The current city's lookup failed: "定位失败,点击重新定位", its button looks up again.
    void lookupFailed();
    std::shared_ptr<CityListViewController> self();
    void close();
    // Switches the table to results, even for an empty text; only the cancel button switches it
    // back.
    void search(const std::string& text);
    // Returns the data behind a row, from the results or the sections. Not valid for the filler
    // rows of an empty result.
    core::Value rowAt(const ui::IndexPath& indexPath) const;
    bool isCurrentRow(const ui::IndexPath& indexPath) const;
    void choose(const core::Value& row);
    void rememberCity(const core::Value& row);
    // Maps 0, 1, 2 to the pinyin, name and abbreviation key of a city or station row.
    const char* fieldName(int which) const;

    // Section title to array of rows.
    core::Value m_keyDic{core::Value::dictionary()};
    core::Value m_totleArray{core::Value::array()};
    core::Value m_listarray{core::Value::array()};
    std::int32_t m_state{1};
    std::weak_ptr<CityListViewControllerDelegate> m_delegate;
    std::weak_ptr<RootViewController> m_root;
    // 0: settled, the row shows its city or, without one, the failure text. 1: locating, taps on
    // the row are ignored. 2: failed, a tap tries again.
    std::int32_t m_refresh_int{0};
    // Null until the first locate action, as is the service below.
    std::shared_ptr<location::LocationManager> m_locationManager;
    std::shared_ptr<LactionService> m_lactionService;
    core::Value m_searchResult{core::Value::array()};
    // Chooses the table's source: m_searchResult when true, the titled sections when false. It
    // stays true when a search finds nothing.
    bool m_search_bool{false};
    std::shared_ptr<CustomSearchBar1> m_MySearchBar;
    std::shared_ptr<ui::TableView> m_tableview;
    std::shared_ptr<MyNavigationBar> m_navigationBar;
};

} // namespace lirvo
