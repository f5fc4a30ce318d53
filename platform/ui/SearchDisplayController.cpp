/*
 * Runs a search over a screen by putting a relay in the bar's delegate place. When editing begins
 * or the text changes, the controller acts first: it marks the search active, asks its own
 * delegate about reloading and shows or hides the results table. The relay then passes the call to
 * the delegate the bar had before; questions go straight to that one. The destructor gives the bar
 * its former delegate back.
 */
#include "ui/SearchDisplayController.h"

#include "ui/ViewController.h"

#include <algorithm>

namespace ui {

// Stands as the bar's delegate: the controller's part first, then the
// screen's own delegate hears of it.
class SearchDisplayController::Relay final : public SearchBarDelegate {
public:
    explicit Relay(SearchDisplayController* owner)
        : m_owner(owner) {}
    void detach() { m_owner = nullptr; }

    // With no former delegate the answer is yes, the same default as in SearchBarDelegate.
    bool searchBarShouldBeginEditing(SearchBar& bar) override {
        auto d = forward();
        return d ? d->searchBarShouldBeginEditing(bar) : true;
    }
    void searchBarTextDidBeginEditing(SearchBar& bar) override {
        if (m_owner)
            m_owner->beginSearch();
        if (auto d = forward())
            d->searchBarTextDidBeginEditing(bar);
    }
    bool searchBarShouldEndEditing(SearchBar& bar) override {
        auto d = forward();
        return d ? d->searchBarShouldEndEditing(bar) : true;
    }
    // Leaving the field does not end the search; it stays active until setActive(false).
    void searchBarTextDidEndEditing(SearchBar& bar) override {
        if (auto d = forward())
            d->searchBarTextDidEndEditing(bar);
    }
    bool shouldChangeTextInRange(SearchBar& bar, TextRange range, const std::string& replacement) override {
        auto d = forward();
        return d ? d->shouldChangeTextInRange(bar, range, replacement) : true;
    }
    void textDidChange(SearchBar& bar, const std::string& text) override {
        if (m_owner)
            m_owner->textChanged(text);
        if (auto d = forward())
            d->textDidChange(bar, text);
    }
    void searchBarSearchButtonClicked(SearchBar& bar) override {
        if (auto d = forward())
            d->searchBarSearchButtonClicked(bar);
    }
    void searchBarCancelButtonClicked(SearchBar& bar) override {
        if (auto d = forward())
            d->searchBarCancelButtonClicked(bar);
    }

private:
    // Null when the former delegate has gone, and also once the relay is detached.
    std::shared_ptr<SearchBarDelegate> forward() const {
        return m_owner ? m_owner->m_barDelegate.lock() : nullptr;
    }
    SearchDisplayController* m_owner; // owns this relay; cleared when it goes
};

std::shared_ptr<SearchDisplayController>
SearchDisplayController::create(std::shared_ptr<SearchBar> searchBar,
                                const std::shared_ptr<ViewController>& contents) {
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<SearchDisplayController>(
        new SearchDisplayController(std::move(searchBar), contents));
}

SearchDisplayController::SearchDisplayController(std::shared_ptr<SearchBar> searchBar,
                                                 const std::shared_ptr<ViewController>& contents)
    : m_searchBar(std::move(searchBar))
    , m_contents(contents) {
    // Must be read before the relay takes the place; read afterwards, it would be the relay
    // itself, forwarding to itself without end.
    m_barDelegate = m_searchBar->delegate();
    m_relay = std::make_shared<Relay>(this);
    m_searchBar->setDelegate(m_relay);
    m_resultsTable = std::make_shared<TableView>();
    m_resultsTable->setHidden(true);
}

SearchDisplayController::~SearchDisplayController() {
    // A bar callback in progress may still hold the relay, so it must forget its owner first.
    m_relay->detach();
    // A delegate the screen has set on the bar since then is left in place.
    if (m_searchBar->delegate() == m_relay)
        m_searchBar->setDelegate(m_barDelegate);
    m_resultsTable->removeFromSuperview();
}

void SearchDisplayController::setSearchResultsDataSource(
    const std::weak_ptr<TableViewDataSource>& dataSource) {
    m_resultsTable->setDataSource(dataSource);
}

void SearchDisplayController::setSearchResultsDelegate(const std::weak_ptr<TableViewDelegate>& delegate) {
    m_resultsTable->setDelegate(delegate);
}

void SearchDisplayController::beginSearch() {
    if (m_active)
        return;
    // Set before the delegate hears of it, so a delegate that calls setActive(true) from the
    // callback returns at the check above.
    m_active = true;
    if (auto d = m_delegate.lock())
        d->searchDisplayControllerDidBeginSearch(*this);
    showResults(!m_searchBar->text().empty());
}

void SearchDisplayController::setActive(bool active, bool /*animated*/) {
    if (active) {
        beginSearch();
        return;
    }
    if (!m_active)
        return;
    // Cleared before the keyboard goes, so a delegate that ends the search again from that
    // callback finds nothing left to do.
    m_active = false;
    if (m_searchBar->isEditing())
        m_searchBar->resignFirstResponder();
    // A text set by the program makes no delegate callbacks, so this does not come back through
    // textChanged() and begin a new search.
    m_searchBar->setText("");
    showResults(false);
    if (auto d = m_delegate.lock())
        d->searchDisplayControllerDidEndSearch(*this);
}

void SearchDisplayController::textChanged(const std::string& text) {
    if (!m_active)
        beginSearch();
    auto d = m_delegate.lock();
    if (!d || d->shouldReloadTableForSearchString(*this, text))
        reloadResults();
    showResults(!text.empty());
}

// Without titles an index from 0 up is accepted; with two titles 0 and 1 are, and 2 is refused,
// leaving the scope as it was. The new scope is stored before the delegate is asked, so it can
// already read it.
bool SearchDisplayController::userSelectedScope(int index) {
    if (index < 0 || (!m_scopeTitles.empty() && index >= static_cast<int>(m_scopeTitles.size())))
        return false;
    m_scope = index;
    auto d = m_delegate.lock();
    if (!d || d->shouldReloadTableForSearchScope(*this, index))
        reloadResults();
    return true;
}

void SearchDisplayController::reloadResults() {
    ++m_reloads;
    m_resultsTable->reloadData();
}

// The results cover the screen's view below the bar, above everything else.
void SearchDisplayController::showResults(bool show) {
    // A contents screen that has gone is treated like a request to hide.
    auto contents = m_contents.lock();
    if (!show || !contents) {
        m_resultsTable->setHidden(true);
        m_resultsTable->removeFromSuperview();
        return;
    }
    View& view = *contents->view();
    // The bar may lie deep inside other views, so its rectangle is converted first. A bar at y 64
    // and 44 high in a view 480 high gives top 108 and a table 372 high; a bar at the bottom edge
    // gives height 0.
    const Rect bar = m_searchBar->convertRectToView(m_searchBar->bounds(), &view);
    const Rect bounds = view.bounds();
    const double top = bar.origin.y + bar.size.height;
    m_resultsTable->setFrame({0, top, bounds.size.width, std::max(0.0, bounds.size.height - top)});
    if (m_resultsTable->superview() != &view)
        view.addSubview(m_resultsTable);
    m_resultsTable->setHidden(false);
    m_resultsTable->reloadData();
}

} // namespace ui
