/*
 * Declares a screen that is its own table data source, table delegate, search bar delegate and
 * service delegate, so taps, typed text and service answers all arrive at one object. The current
 * kind ties these paths together: it is an index that picks the history file, so the code behind
 * the list and the menu has to agree on the same numbering. The views and the service are shared
 * pointers that start out null, and the getters hand them out as they are. The screen that opens
 * this one is known only through a weak delegate.
 */
#pragma once

#include "core/Value.h"
#include "search/SearchWordDelegate.h"
#include "service/ServiceDelegate.h"
#include "ui/Button.h"
#include "ui/SearchBar.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <string>

namespace lirvo {

// Forward declarations are enough here, because a `shared_ptr` member needs the full type only
// where the object is created.
class CityObject;
class CustomSearchBar;
class CustomSearchBar1;
class LactionService;
class SearchWord;

// The keyword screen of the hotel list: a search bar whose left button opens
// a menu of the two kinds (location, hotel name), the kind's last keywords
// and, while typing, the service's suggestions. The choice goes to the
// kind's history, to the shared `SearchWord` and to the delegate; cancel
// closes without handing anything back. Made with `create`.
class SearchWordViewController final : public ui::ViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate,
                                       public ui::SearchBarDelegate,
                                       public ServiceFailedWithErrorDelegate {
public:
    static constexpr const char* kClassName = "SearchWordViewController";
    // Indexed by `kind()`: kind 0 keeps its keywords under "searchWord0", kind 1 under
    // "searchWord1". Swapping the entries would show each kind the other's history.
    static constexpr const char* kHistoryFiles[] = {"searchWord0", "searchWord1"};
    static constexpr const char* kKindImages[] = {"7search_laction_27x143.png", "7search_name_27x143.png"};
    static constexpr int kFirstKindTag = 10000;
    static constexpr int kNameLabelTag = 1000;

    static std::shared_ptr<SearchWordViewController> create();
    static void registerScreen();

    SearchWordViewController();
    ~SearchWordViewController() override;

    std::string className() const override { return kClassName; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Held weakly, so this screen does not keep its delegate alive; it has to be locked, and
    // checked, before each use.
    void setDelegate(std::weak_ptr<SearchWordDelegate> delegate) { m_delegate = std::move(delegate); }
    std::int32_t inChannel() const { return m_inChannel; }
    void setInChannel(std::int32_t channel) { m_inChannel = channel; }

    // ---- actions ----
    void initiacatin();
    void searchLeftAction();
    void backgroundAction();
    void imageViewButtonAction(ui::Button& button);
    // The body is empty, so calling this neither closes the screen nor changes any state.
    void searchCancelAction() {}

    // ---- table ----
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

    // ---- for tests ----
    const std::shared_ptr<CustomSearchBar>& MySearchBar0() const { return m_MySearchBar0; }
    // These getters return references to the members, valid only while the screen lives; copy the
    // pointer to keep the object longer.
    const std::shared_ptr<CustomSearchBar1>& searchBar_() const { return m_searchBar_; }
    const std::shared_ptr<ui::TableView>& table_view() const { return m_table_view; }
    const std::shared_ptr<ui::Button>& backView() const { return m_backView; }
    const std::shared_ptr<ui::View>& backLittleView() const { return m_backLittleView; }
    const std::shared_ptr<LactionService>& lactionService() const { return m_lactionService; }

private:
    std::shared_ptr<SearchWordViewController> self();
    void close();
    void createImageView();
    void showMenu(bool shown);
    void showKindImage();
    std::int32_t kind() const;
    // `kind()` must be 0 or 1, since the array has two entries and the index is not checked here.
    const char* historyFile() const { return kHistoryFiles[kind()]; }

    std::weak_ptr<SearchWordDelegate> m_delegate;
    std::int32_t m_inChannel{0};
    std::shared_ptr<SearchWord> m_SO;
    std::shared_ptr<CityObject> m_CO;
    std::shared_ptr<LactionService> m_lactionService;
    std::shared_ptr<CustomSearchBar> m_MySearchBar0;
    std::shared_ptr<CustomSearchBar1> m_searchBar_;
    std::shared_ptr<ui::TableView> m_table_view;
    std::shared_ptr<ui::Button> m_backView;
    std::shared_ptr<ui::View> m_backLittleView;
};

} // namespace lirvo
