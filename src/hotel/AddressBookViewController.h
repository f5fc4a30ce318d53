#pragma once

#include "hotel/AddressBookViewControllerDelegate.h"
#include "hotel/MyAddressBook.h"
#include "ui/SearchBarDelegate.h"
#include "ui/SearchDisplayControllerDelegate.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Label;
class SearchBar;
class SearchDisplayController;
class TableView;
} // namespace ui

namespace lirvo {

class MyNavigationBar;
class ScreenValues;

// The booking form's contact picker: the phone's people in the alphabetical
// sections of the phone's language, with a section index led by the search
// symbol and a search by name prefix; the tapped contact goes back to the
// delegate (the form, which takes its number) and the picker leaves.
//
// The people are read once, when the view first loads: from system 6.0 the
// access is asked first, and the read goes on from the answer on a
// background queue (nothing waits for the answer); the finished sections
// reach the screen on the main thread, and a picker that has gone by then
// gets nothing. Refused access or an empty address book leave "加载中..."
// showing under an empty table.
//
// The form makes it through the screen factory with "delegate"
// (std::weak_ptr<AddressBookViewControllerDelegate>) and keeps it, so later
// visits show the same list. Main thread only; made with `create`.
class AddressBookViewController final : public ui::ViewController,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate,
                                        public ui::SearchBarDelegate,
                                        public ui::SearchDisplayControllerDelegate {
public:
    static constexpr const char* kClassName = "AddressBookViewController";
    static constexpr const char* kCellIdentifier = "PeoplePickerControllerCell";
    static constexpr const char* kLoadingText = "加载中...";

    using Sections = std::vector<std::vector<std::shared_ptr<MyAddressBook>>>;

    static std::shared_ptr<AddressBookViewController> create();
    static void registerScreen();

    AddressBookViewController();
    ~AddressBookViewController() override;

    std::string className() const override { return kClassName; }

    void setDelegate(const std::weak_ptr<AddressBookViewControllerDelegate>& delegate) {
        m_delegate = delegate;
    }

    // ---- what tests read ----
    ui::TableView& tableView() { return *m_tableView; }
    ui::SearchBar& searchBar() { return *m_searchBar; }
    ui::SearchDisplayController& searchDisplayController() { return *m_searchDisplayController; }
    ui::Label& loadingLabel() { return *m_loadingLabel; }
    const Sections& listContent() const { return m_listContent; }
    const std::vector<std::shared_ptr<MyAddressBook>>& filteredListContent() const {
        return m_filteredListContent;
    }

    // ---- lifecycle and actions ----
    void viewDidLoad() override;
    // Every orientation but upside down.
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override {
        return orientation != ui::InterfaceOrientation::PortraitUpsideDown;
    }
    void navLeftItemClicked();
    void filterContentForSearchText(const std::string& searchText, const std::string& scope);

    // ---- table data source and delegate (both tables) ----
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView& tableView, int section) override;
    std::vector<std::string> sectionIndexTitlesForTableView(ui::TableView& tableView) override;
    int sectionForSectionIndexTitle(ui::TableView& tableView, const std::string& title, int index) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // ---- search ----
    bool shouldReloadTableForSearchString(ui::SearchDisplayController& controller,
                                          const std::string& searchString) override;
    bool shouldReloadTableForSearchScope(ui::SearchDisplayController& controller, int scope) override;
    bool searchBarShouldBeginEditing(ui::SearchBar& searchBar) override;
    void searchBarSearchButtonClicked(ui::SearchBar& searchBar) override;
    void searchBarCancelButtonClicked(ui::SearchBar& searchBar) override;

    // Reads the address book into sections (any thread; the people are copies).
    static Sections readAddressBook();

private:
    std::shared_ptr<AddressBookViewController> self();
    bool isResultsTable(const ui::TableView& tableView) const;
    void startReading();
    void takeSections(Sections sections);
    void endSearch();

    std::weak_ptr<AddressBookViewControllerDelegate> m_delegate;
    std::shared_ptr<MyNavigationBar> m_navigationBar;
    std::shared_ptr<ui::TableView> m_tableView;
    std::shared_ptr<ui::Label> m_loadingLabel;
    std::shared_ptr<ui::SearchBar> m_searchBar;
    std::shared_ptr<ui::SearchDisplayController> m_searchDisplayController;
    Sections m_listContent;                                            // main thread only
    std::vector<std::shared_ptr<MyAddressBook>> m_filteredListContent; // main thread only
};

} // namespace lirvo
