/*
 * Declares the picker screen and the state it carries from one opening to the next: mode,
 * category, row id and record. The opener passes these four in, initialize turns them into
 * widgets, and BackAction passes them out again. The class is its own table data source, table
 * delegate, search bar delegate and service delegate, so the callbacks all work on the same few
 * fields. The widget pointers stay null until initialize has run.
 */
#pragma once

#include "core/NotificationCenter.h"
#include "core/Value.h"
#include "search/LactionAndHotelNameDelegate.h"
#include "service/ServiceDelegate.h"
#include "ui/Button.h"
#include "ui/SearchBar.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <string>

namespace lirvo {

class CityObject;
class CustomSearchBar1;
class LactionService;
class MyNavigationBar;

// The keyword picker of the home search: by location or by hotel name, a
// column of the city's categories, the entries of the chosen one at the
// right, and a search bar offering the mode's last keywords and, while
// typing, the service's suggestions. What is chosen goes to the mode's
// history and to the delegate; leaving hands the state back so the next
// opening shows the same mode and category. Made with `create`; the opener
// sets its values and calls `initialize` before the push.
class LactionAndHotelNameViewController final : public ui::ViewController,
                                                public ui::TableViewDataSource,
                                                public ui::TableViewDelegate,
                                                public ui::SearchBarDelegate,
                                                public ServiceFailedWithErrorDelegate {
public:
    static constexpr const char* kClassName = "LactionAndHotelNameViewController";
    // Indexed by mode like kModeKeys below, 0 for location and 1 for hotel name, so the two arrays
    // must keep the same order.
    static constexpr const char* kHistoryFiles[] = {"keywordsHistorySearch0", "keywordsHistorySearch1"};
    static constexpr const char* kModeKeys[] = {"location", "hotels"};
    // The two button tags must stay consecutive: segmentedSEL subtracts the first to get the mode,
    // 10002 - 10001 = 1.
    static constexpr int kLocationButtonTag = 10001;
    static constexpr int kHotelNameButtonTag = 10002;
    static constexpr int kFirstCategoryTag = 20001;
    static constexpr int kNameLabelTag = 1000;
    static constexpr int kTickTag = 1001;

    static std::shared_ptr<LactionAndHotelNameViewController> create();
    static void registerScreen();

    LactionAndHotelNameViewController();
    ~LactionAndHotelNameViewController() override;

    std::string className() const override { return kClassName; }
    void viewDidLoad() override;

    // ---- set by the opener, in this order ----
    void setDelegate(std::weak_ptr<LactionAndHotelNameDelegate> delegate) {
        m_delegate = std::move(delegate);
    }
    // This and the setters below only store; the screen shows the values once initialize reads
    // them.
    void setOperationLevel0(std::int32_t mode) { m_operationLevel0 = mode; }
    void setOperationLevel1(std::int32_t category) { m_operationLevel1 = category; }
    void setOperationLevel2(std::string id) { m_operationLevel2 = std::move(id); }
    void setSearchDicRecord(core::Value record) { m_searchDicRecord = std::move(record); }
    // Rows are read from this service on demand, but the column buttons are made from it once, so
    // it must be set before initialize. Without it the columns are empty.
    void setLactionService(std::shared_ptr<LactionService> service) { m_lactionService = std::move(service); }
    // Builds the screen (the view loads on the way).
    void initialize();

    // ---- actions ----
    void back();
    void touchBack();
    void segmentedSEL(ui::Button& button);
    void leftButtonSEL(ui::Button& button);
    // Shows the current mode, while refreshLevel1 marks category n in that mode's column. On a
    // change of mode, set m_operationLevel0 first, then call both.
    void refreshLevel0();
    void refreshLevel1(std::int32_t n);

    // ---- tables ----
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

    // ---- search bar ----
    void searchBarTextDidBeginEditing(ui::SearchBar& searchBar) override;
    void textDidChange(ui::SearchBar& searchBar, const std::string& searchText) override;
    void searchBarSearchButtonClicked(ui::SearchBar& searchBar) override;
    void searchBarCancelButtonClicked(ui::SearchBar& searchBar) override;

    // ---- service ----
    void serviceFinished(int handle) override;
    void serviceFailed(int handle, const std::optional<core::Error>& error) override;

    // ---- state, for tests ----
    std::int32_t operationLevel0() const { return m_operationLevel0; }
    std::int32_t operationLevel1() const { return m_operationLevel1; }
    const std::string& operationLevel2() const { return m_operationLevel2; }
    const core::Value& searchDicRecord() const { return m_searchDicRecord; }
    const std::shared_ptr<CustomSearchBar1>& MySearchBar() const { return m_MySearchBar; }
    const std::shared_ptr<ui::TableView>& right_table_view() const { return m_right_table_view; }
    const std::shared_ptr<ui::TableView>& search_table_view() const { return m_search_table_view; }
    const std::shared_ptr<ui::View>& leftView(int mode) const {
        return mode == 0 ? m_leftView0 : m_leftView1;
    }
    const std::shared_ptr<ui::Button>& segmentBut1() const { return m_segmentBut1; }
    const std::shared_ptr<ui::Button>& segmentBut2() const { return m_segmentBut2; }
    const std::shared_ptr<LactionService>& lactionServiceThis() const { return m_lactionServiceThis; }

private:
    std::shared_ptr<LactionAndHotelNameViewController> self();
    void close();
    core::Value categories(std::int32_t mode) const;
    core::Value rightRows() const;
    std::shared_ptr<ui::View> makeColumn(const core::Value& categories, double top);
    void showSearchTable(bool shown);
    // Any mode other than 0 uses the second file, so an odd value cannot index past the array.
    const char* historyFile() const { return kHistoryFiles[m_operationLevel0 != 0 ? 1 : 0]; }

    // Weak, so the picker does not keep its opener alive; it is locked before each use.
    std::weak_ptr<LactionAndHotelNameDelegate> m_delegate;
    std::int32_t m_operationLevel0{0};
    // Index among the named categories of the mode. It may lie past the end of the list, which
    // rightRows checks.
    std::int32_t m_operationLevel1{0};
    // Id of the chosen row, empty when none is chosen; it has meaning only together with the
    // category above.
    std::string m_operationLevel2;
    // The entry whose name fills the bar on opening, or null. The opener sets it; the picker
    // itself only clears it.
    core::Value m_searchDicRecord;
    std::shared_ptr<LactionService> m_lactionService;
    // The screen's own service, made in viewDidLoad, for suggestions only; m_lactionService
    // supplies the categories and their rows.
    std::shared_ptr<LactionService> m_lactionServiceThis;
    std::shared_ptr<CustomSearchBar1> m_MySearchBar;
    std::shared_ptr<ui::Button> m_segmentBut1;
    std::shared_ptr<ui::Button> m_segmentBut2;
    std::shared_ptr<ui::View> m_segmentView;
    std::shared_ptr<ui::View> m_leftView0;
    std::shared_ptr<ui::View> m_leftView1;
    std::shared_ptr<ui::TableView> m_right_table_view;
    std::shared_ptr<ui::TableView> m_search_table_view;
    std::shared_ptr<CityObject> m_CO;
    std::shared_ptr<MyNavigationBar> m_navigationBar;
    // Kept because the destructor needs it to remove the observer.
    std::shared_ptr<core::NotificationObserver> m_touchBackObserver;
};

} // namespace lirvo
