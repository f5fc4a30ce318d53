#pragma once

#include "ui/SearchBar.h"
#include "ui/SearchDisplayControllerDelegate.h"
#include "ui/TableView.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

class ViewController;

// A search over a screen's list: it watches a search bar and shows a
// results table of its own over the screen's view while a search runs.
//
// Make it after the bar's delegate is set: it takes the bar's delegate
// place and hands every question and news on to that delegate (weak), after
// doing its own part. Editing the bar begins the search (active); each text
// change, and each scope change, asks its delegate whether the results table
// reloads; the results table shows while the text is not empty. Ending the
// search (setActive false) clears the text, gives up the keyboard and takes
// the results table away. The scope buttons stand for the bar's scope bar.
//
// Holds the bar; the contents screen, the delegate and the results table's
// data source and delegate weakly. Main thread only.
class SearchDisplayController final : public std::enable_shared_from_this<SearchDisplayController> {
public:
    static std::shared_ptr<SearchDisplayController> create(std::shared_ptr<SearchBar> searchBar,
                                                           const std::shared_ptr<ViewController>& contents);
    ~SearchDisplayController();
    SearchDisplayController(const SearchDisplayController&) = delete;
    SearchDisplayController& operator=(const SearchDisplayController&) = delete;

    SearchBar& searchBar() { return *m_searchBar; }
    TableView& searchResultsTableView() { return *m_resultsTable; }
    std::shared_ptr<TableView> searchResultsTable() const { return m_resultsTable; }

    void setDelegate(const std::weak_ptr<SearchDisplayControllerDelegate>& delegate) {
        m_delegate = delegate;
    }
    void setSearchResultsDataSource(const std::weak_ptr<TableViewDataSource>& dataSource);
    void setSearchResultsDelegate(const std::weak_ptr<TableViewDelegate>& delegate);

    bool isActive() const { return m_active; }
    void setActive(bool active, bool animated);

    const std::vector<std::string>& scopeButtonTitles() const { return m_scopeTitles; }
    void setScopeButtonTitles(std::vector<std::string> titles) { m_scopeTitles = std::move(titles); }
    int selectedScopeButtonIndex() const { return m_scope; }
    // What the finger does (the test driver): a scope button pressed.
    bool userSelectedScope(int index);

    // The reloads of the results table the delegate let happen (for tests).
    std::size_t resultsReloadCount() const { return m_reloads; }

private:
    class Relay;
    SearchDisplayController(std::shared_ptr<SearchBar> searchBar,
                            const std::shared_ptr<ViewController>& contents);

    void textChanged(const std::string& text);
    void beginSearch();
    void showResults(bool show);
    void reloadResults();

    std::shared_ptr<SearchBar> m_searchBar;
    std::weak_ptr<ViewController> m_contents;
    std::shared_ptr<Relay> m_relay; // the bar's delegate while this lives
    std::weak_ptr<SearchBarDelegate> m_barDelegate;
    std::weak_ptr<SearchDisplayControllerDelegate> m_delegate;
    std::shared_ptr<TableView> m_resultsTable;
    std::vector<std::string> m_scopeTitles;
    int m_scope{0};
    bool m_active{false};
    std::size_t m_reloads{0};
};

} // namespace ui
