/*
 * Runs a contact picker with two tables, the full list and the search results, which both use this
 * object as data source and delegate and are told apart by isResultsTable(). viewDidLoad() builds
 * the views and then starts a read that works on a background queue and returns to the main thread
 * through takeSections(). A search copies pointers from m_listContent into m_filteredListContent,
 * so both lists share the same contact objects. A tap in either table ends in
 * didSelectRowAtIndexPath(), which tells the delegate and pops the screen.
 */
#include "hotel/AddressBookViewController.h"

#include "contacts/AddressBook.h"
#include "contacts/IndexedCollation.h"
#include "core/GlobalQueue.h"
#include "core/RunLoop.h"
#include "core/Text.h"
#include "foundation/encoding/StringTools.h"
#include "shell/ControlActions.h"
#include "shell/MyNavigationBar.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"
#include "ui/Label.h"
#include "ui/SearchBar.h"
#include "ui/SearchDisplayController.h"
#include "ui/SystemLook.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

namespace lirvo {

namespace {

constexpr const char* kItalicFontName = "System-Italic";

// Prefers the address book's own composite name. Without one, first "Ann" and last "Lee" give "Ann
// Lee", a first name alone is returned as it is, and a person with neither has no name.
std::optional<std::string> displayName(const contacts::Person& person) {
    if (auto composite = contacts::AddressBook::copyCompositeName(person))
        return composite;
    if (person.lastName)
        return person.firstName.value_or("") + " " + *person.lastName;
    return person.firstName;
}

// Absent, empty and whitespace-only text all count as blank, so a name of two spaces gets the
// placeholder instead of a row that looks empty.
bool blank(const std::optional<std::string>& text) {
    return !text || core::text::trimWhitespaceAndNewlines(*text).empty();
}

} // namespace

std::shared_ptr<AddressBookViewController> AddressBookViewController::create() {
    return std::make_shared<AddressBookViewController>();
}

void AddressBookViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto picker = create();
        // The delegate is optional: a picker made without one still lists contacts and still
        // leaves on a tap.
        if (const ScreenValues::Entry* entry = values.find("delegate")) {
            if (auto* delegate = entry->weakObject<AddressBookViewControllerDelegate>())
                picker->setDelegate(*delegate);
        }
        return std::static_pointer_cast<ui::ViewController>(picker);
    });
}

AddressBookViewController::AddressBookViewController() = default;

AddressBookViewController::~AddressBookViewController() {
    // The table is null if the view was never loaded. Otherwise it is detached, so a table still
    // held elsewhere has no picker left to ask.
    if (m_tableView) {
        m_tableView->setDataSource({});
        m_tableView->setDelegate({});
    }
}

// shared_from_this() needs an object already owned by a shared_ptr, so this cannot be called from
// the constructor or the destructor.
std::shared_ptr<AddressBookViewController> AddressBookViewController::self() {
    return std::static_pointer_cast<AddressBookViewController>(shared_from_this());
}

// ===================================================================
// Building the screen

void AddressBookViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    std::shared_ptr<AddressBookViewController> me = self();
    // The bar's action gets a weak reference because the picker owns the bar; a strong one would
    // form a cycle and keep both alive.
    std::weak_ptr<AddressBookViewController> weak = me;
    const ui::Rect bounds = view()->bounds();
    const double width = bounds.size.width;
    const double height = bounds.size.height;
    // The table starts below the status bar and 44 points of navigation bar. With an inset of 20
    // in a 320 by 480 view, it begins at y 64 and is 416 high, which reaches the bottom edge
    // exactly.
    const double top = ui::SystemLook::statusBarInset();

    // 1. The top bar over a plain white page.
    view()->setBackgroundColor(ui::Color::whiteColor());
    m_navigationBar = MyNavigationBar::initWithBgImage();
    m_navigationBar->setTitle("通讯录");
    m_navigationBar->addLeftItemWithStyle(
        MyNavigationBar::kLeftBack, weak,
        "navLeftItemClicked:", controlActions::boundTo(weak)(&AddressBookViewController::navLeftItemClicked));
    view()->addSubview(m_navigationBar);

    // 2. The contact table over the "加载中..." label.
    const ui::Rect tableFrame{0, 44 + top, width, height - 44 - top};
    m_tableView = std::make_shared<ui::TableView>(tableFrame);
    m_tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(me));
    m_tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(me));
    m_loadingLabel =
        std::make_shared<ui::Label>(ui::Rect{0, 0, tableFrame.size.width, tableFrame.size.height});
    m_loadingLabel->setText(kLoadingText);
    m_loadingLabel->setTextAlignment(ui::TextAlignment::Center);
    m_tableView->setBackgroundView(m_loadingLabel);
    view()->addSubview(m_tableView);

    // 3. The search bar as the table's header, and the search over it.
    m_searchBar = std::make_shared<ui::SearchBar>(ui::Rect{0, 0, width, 44});
    m_searchBar->setDelegate(std::weak_ptr<ui::SearchBarDelegate>(me));
    m_searchBar->setShowsCancelButton(false);
    m_tableView->setTableHeaderView(m_searchBar);
    m_searchDisplayController = ui::SearchDisplayController::create(m_searchBar, me);
    m_searchDisplayController->setDelegate(std::weak_ptr<ui::SearchDisplayControllerDelegate>(me));
    m_searchDisplayController->setSearchResultsDataSource(std::weak_ptr<ui::TableViewDataSource>(me));
    m_searchDisplayController->setSearchResultsDelegate(std::weak_ptr<ui::TableViewDelegate>(me));
    m_searchDisplayController->searchResultsTableView().setScrollEnabled(true);

    // 4. The people, once.
    startReading();
}

// Serves the back button and also the end of a selection, so both ways out do the same thing.
void AddressBookViewController::navLeftItemClicked() {
    stackMoves::pop(*this);
}

// ===================================================================
// Reading the address book

void AddressBookViewController::startReading() {
    // Only a weak reference travels to the other threads; it is locked again
    // on the main thread alone.
    std::weak_ptr<AddressBookViewController> weak = self();
    // The read is a static call and needs no living picker. The inner lambda is mutable so the
    // sections can be moved into takeSections(); in a const lambda the std::move would copy every
    // list.
    auto readAndHandBack = [weak] {
        Sections sections = readAddressBook();
        core::RunLoop::main().perform([weak, sections = std::move(sections)]() mutable {
            if (auto alive = weak.lock())
                alive->takeSections(std::move(sections));
        });
    };
    // A false answer leads straight to the read without any request. A true one leads to the
    // request below, and the read then depends on its outcome.
    if (!contacts::AddressBook::hasAuthorization()) {
        core::GlobalQueue::get(core::GlobalQueue::Priority::Default).async(readAndHandBack);
        return;
    }
    // The read goes on from the answer; nothing waits for it.
    contacts::AddressBook::requestAccess([readAndHandBack](bool granted, const std::optional<core::Error>&) {
        // On a refusal nothing is queued, so takeSections() is not called and m_listContent keeps
        // zero sections. When granted, the read is queued, not run here, so it does not hold up
        // the thread that delivers the answer.
        if (granted)
            core::GlobalQueue::get(core::GlobalQueue::Priority::Default).async(readAndHandBack);
    });
}

// Works in three passes: copy the people into contacts, file each contact under its section, then
// sort each section. It touches no member, which is what lets it run off the main thread.
AddressBookViewController::Sections AddressBookViewController::readAddressBook() {
    const contacts::IndexedCollation& collation = contacts::IndexedCollation::currentCollation();
    std::vector<std::shared_ptr<MyAddressBook>> contacts;
    for (const contacts::Person& person : contacts::AddressBook::copyArrayOfAllPeople()) {
        auto contact = std::make_shared<MyAddressBook>();
        contact->name = displayName(person);
        contact->recordID = person.recordID;
        contact->rowSelected = false;
        // Each pass overwrites the one before, so of three phones the third is kept. The email
        // loop works the same way.
        for (const std::string& phone : person.phones)
            contact->tel = encoding::telephoneWithReformat(phone);
        for (const std::string& email : person.emails)
            contact->email = email;
        contacts.push_back(std::move(contact));
    }
    // One list per section title and one more, which stays empty.
    Sections sections(collation.sectionTitles().size() + 1);
    // The section number indexes the lists directly, so it has to lie between 0 and the title
    // count. With 27 titles there are 28 lists, numbered 0 to 27.
    for (auto& contact : contacts) {
        contact->sectionNumber = collation.sectionForName(contact->name);
        sections[static_cast<std::size_t>(contact->sectionNumber)].push_back(contact);
    }
    // Sorting here leaves the main thread with nothing to do but install the finished lists.
    for (auto& section : sections)
        collation.sortByName(section, [](const std::shared_ptr<MyAddressBook>& c) { return c->name; });
    return sections;
}

// The tables read m_listContent on the main thread and it is replaced there too, so no lock is
// needed. The result of readAddressBook() has at least one list even with no people, so an empty
// address book also causes a reload.
void AddressBookViewController::takeSections(Sections sections) {
    m_listContent = std::move(sections);
    if (!m_listContent.empty() && m_tableView)
        m_tableView->reloadData();
}

// ===================================================================
// The tables

bool AddressBookViewController::isResultsTable(const ui::TableView& tableView) const {
    // Compares addresses, not contents. Until viewDidLoad() has made the search controller, any
    // table counts as the main one.
    return m_searchDisplayController && &tableView == &m_searchDisplayController->searchResultsTableView();
}

int AddressBookViewController::numberOfSectionsInTableView(ui::TableView& tableView) {
    if (isResultsTable(tableView))
        return 1;
    // This is 0 until the read arrives, then one more than the number of section titles.
    return static_cast<int>(m_listContent.size());
}

int AddressBookViewController::numberOfRowsInSection(ui::TableView& tableView, int section) {
    if (isResultsTable(tableView))
        return static_cast<int>(m_filteredListContent.size());
    // An unknown section has no rows. titleForHeaderInSection() relies on this to turn away
    // negative and too large section numbers before it indexes the titles.
    if (section < 0 || static_cast<std::size_t>(section) >= m_listContent.size())
        return 0;
    return static_cast<int>(m_listContent[static_cast<std::size_t>(section)].size());
}

std::shared_ptr<ui::TableViewCell>
AddressBookViewController::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, kCellIdentifier);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Blue);
    std::shared_ptr<MyAddressBook> contact;
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (isResultsTable(tableView)) {
        if (row < m_filteredListContent.size())
            contact = m_filteredListContent[row];
    } else if (static_cast<std::size_t>(indexPath.section) < m_listContent.size()) {
        const auto& section = m_listContent[static_cast<std::size_t>(indexPath.section)];
        if (row < section.size())
            contact = section[row];
    }
    // An index path outside the lists still gets a cell, with its text left untouched.
    if (!contact)
        return cell;
    ui::Label& text = cell->textLabel();
    ui::Label& detail = *cell->detailTextLabel();
    // The sizes are read before the fonts are replaced, so switching between italic and regular
    // keeps each label's size.
    const double textSize = text.font().pointSize();
    const double detailSize = detail.font().pointSize();
    // Both branches set the font as well as the text, because a reused cell may still be italic
    // from a row without a name. The phone label below follows the same rule.
    if (blank(contact->name)) {
        text.setText("No Name");
        text.setFont(ui::Font::fontWithName(kItalicFontName, textSize));
    } else {
        text.setText(*contact->name);
        text.setFont(ui::Font::systemFontOfSize(textSize));
    }
    if (blank(contact->tel)) {
        detail.setText("No Phone");
        detail.setFont(ui::Font::fontWithName(kItalicFontName, detailSize));
    } else {
        detail.setText(*contact->tel);
        detail.setFont(ui::Font::systemFontOfSize(detailSize));
    }
    return cell;
}

std::optional<std::string> AddressBookViewController::titleForHeaderInSection(ui::TableView& tableView,
                                                                              int section) {
    // A section without rows gets no title, so letters nobody's name falls under show no header.
    if (isResultsTable(tableView) || numberOfRowsInSection(tableView, section) == 0)
        return std::nullopt;
    const auto& titles = contacts::IndexedCollation::currentCollation().sectionTitles();
    // There is one more list than there are titles: with 27 titles, section 27 passes the table's
    // range but has no title to return.
    if (static_cast<std::size_t>(section) >= titles.size())
        return std::nullopt;
    return titles[static_cast<std::size_t>(section)];
}

std::optional<double> AddressBookViewController::heightForHeaderInSection(ui::TableView& tableView,
                                                                          int section) {
    // Untitled sections get a height of zero so that they leave no gap between their neighbours;
    // an absent value leaves the height to the table.
    if (!titleForHeaderInSection(tableView, section))
        return 0.0;
    return std::nullopt;
}

std::vector<std::string> AddressBookViewController::sectionIndexTitlesForTableView(ui::TableView& tableView) {
    if (isResultsTable(tableView))
        return {};
    // The search symbol goes first and shifts every collation title down by one, which
    // sectionForSectionIndexTitle() has to undo.
    std::vector<std::string> titles{ui::TableView::kIndexSearch};
    const auto& collationTitles = contacts::IndexedCollation::currentCollation().sectionIndexTitles();
    titles.insert(titles.end(), collationTitles.begin(), collationTitles.end());
    return titles;
}

int AddressBookViewController::sectionForSectionIndexTitle(ui::TableView& tableView, const std::string& title,
                                                           int index) {
    // The search symbol stands for no section: the table is scrolled to its header, the search
    // bar, and -1 is returned in place of a section.
    if (title == ui::TableView::kIndexSearch) {
        tableView.scrollRectToVisible(m_searchBar->frame(), false);
        return -1;
    }
    // Takes off the search symbol's place. In an index of symbol, A, B, a touch on B arrives as 2
    // and the collation is asked about 1. The collation does the mapping because index titles need
    // not match sections one to one.
    return contacts::IndexedCollation::currentCollation().sectionForSectionIndexTitleAtIndex(index - 1);
}

void AddressBookViewController::didSelectRowAtIndexPath(ui::TableView& tableView,
                                                        const ui::IndexPath& indexPath) {
    std::shared_ptr<MyAddressBook> contact;
    const auto row = static_cast<std::size_t>(indexPath.row);
    const bool inResults = isResultsTable(tableView);
    if (inResults) {
        if (row < m_filteredListContent.size())
            contact = m_filteredListContent[row];
    } else if (static_cast<std::size_t>(indexPath.section) < m_listContent.size() &&
               row < m_listContent[static_cast<std::size_t>(indexPath.section)].size()) {
        contact = m_listContent[static_cast<std::size_t>(indexPath.section)][row];
    }
    if (!contact)
        return;
    // The screen may go while the delegate hears of it.
    std::shared_ptr<AddressBookViewController> keep = self();
    // The contact object is shared by both lists, so the flag changes for the full list even when
    // the tap was in the results.
    contact->rowSelected = !contact->rowSelected;
    if (inResults)
        tableView.reloadData();
    // A delegate that has gone is skipped, and the picker still leaves.
    if (auto delegate = m_delegate.lock())
        delegate->contactsSinglePickerController(*this, contact->dictionary());
    navLeftItemClicked();
    // The form keeps the picker for later visits, so without this the row would still be
    // highlighted the next time. The table belongs to this screen, which `keep` holds alive past
    // the pop.
    tableView.deselectRowAtIndexPath(indexPath, true);
}

// ===================================================================
// The search

void AddressBookViewController::filterContentForSearchText(const std::string& searchText,
                                                           const std::string&) {
    // Rebuilds the results from the full list on each call and ignores the scope. Walking the
    // sections in order keeps their sorting, so the results need none of their own. A search for
    // "an" finds "Anna" but not "Joanna", since only the start of the name counts.
    m_filteredListContent.clear();
    for (const auto& section : m_listContent)
        for (const auto& contact : section)
            if (contacts::IndexedCollation::hasPrefixIgnoringCaseAndDiacritics(contact->name, searchText))
                m_filteredListContent.push_back(contact);
}

bool AddressBookViewController::shouldReloadTableForSearchString(ui::SearchDisplayController&,
                                                                 const std::string& searchString) {
    // The filter has to run before true is returned, because true makes the results table reload
    // and ask for the new rows.
    filterContentForSearchText(searchString, {});
    return true;
}

bool AddressBookViewController::shouldReloadTableForSearchScope(ui::SearchDisplayController&, int) {
    // Only the scope's number is passed in, so the current text is taken from the search bar.
    filterContentForSearchText(m_searchBar->text(), {});
    return true;
}

bool AddressBookViewController::searchBarShouldBeginEditing(ui::SearchBar& searchBar) {
    // Puts the cancel button back to hidden, as viewDidLoad() set it, each time editing is about
    // to start.
    searchBar.setShowsCancelButton(false);
    return true;
}

void AddressBookViewController::searchBarSearchButtonClicked(ui::SearchBar&) {
    endSearch();
}

void AddressBookViewController::searchBarCancelButtonClicked(ui::SearchBar&) {
    endSearch();
}

// Shared by the search and cancel buttons, so pressing search also closes the results. The
// filtered list is left as it was until the next search rebuilds it.
void AddressBookViewController::endSearch() {
    m_searchDisplayController->setActive(false, true);
    m_tableView->reloadData();
}

} // namespace lirvo
