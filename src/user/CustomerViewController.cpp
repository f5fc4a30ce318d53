/*
 * Lists the guests a user can book for and lets one be picked, added, renamed or deleted. Signed
 * in, a change passes mayGoOut, goes to the service and ends in serviceChangeEnded, which may ask
 * for a fresh read that ends in serviceFinished or serviceFailed; a rename or delete shows before
 * the answer and can be put back. Signed out, the same presses work on the phone's database and
 * read it back at once. Row 0 is the add row, so guest i of m_dataArray stands in row i + 1, and
 * m_index holds the marked row, 0 for none.
 */
#include "user/CustomerViewController.h"

#include "core/Text.h"
#include "core/ValueText.h"
#include "service/MyLirvoObject.h"
#include "service/MyLirvoService.h"
#include "service/ServiceBase.h"
#include "shell/ControlActions.h"
#include "shell/LoadingAnimation.h"
#include "shell/MyNavigationBar.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"
#include "storage/DataFactory.h"
#include "storage/HotelContactModel.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/SystemLook.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"
#include "ui/ViewAnimation.h"
#include "user/CustomerCell.h"

#include <utility>

#include <algorithm>

namespace lirvo {

namespace {

// The add button's picture tells whether the add field holds text: the selected one shows once
// there is a name to add.
constexpr const char* kAddNormalImage = "add_normal_559x184.png";
constexpr const char* kAddSelectedImage = "add_selected_559x184.png";
constexpr const char* kAddRowIdentifier = "CustomerAddCell";
constexpr const char* kGuestRowIdentifier = "CustomerCell";

ui::Color customerGrey(double white) {
    return ui::Color::colorWithRGBA(white, white, white, 1);
}

} // namespace

std::shared_ptr<CustomerViewController> CustomerViewController::create() {
    return std::make_shared<CustomerViewController>();
}

void CustomerViewController::registerScreen() {
    // The picker is built from named values, and names other than these two are passed over.
    // Without a usable delegate the picker still works, but a pick then merely closes the screen.
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto picker = create();
        for (const ScreenValues::Entry& entry : values.entries()) {
            if (entry.name == "delegate") {
                if (auto* delegate = entry.weakObject<CustomerViewControllerDelegate>())
                    picker->setDelegate(*delegate);
            } else if (entry.name == "index") {
                // The view is not loaded yet, so this just stores the row; the table reads it when
                // it builds its cells.
                picker->setIndex(static_cast<std::int32_t>(entry.value.intValue()));
            }
        }
        return std::static_pointer_cast<ui::ViewController>(picker);
    });
}

CustomerViewController::CustomerViewController() = default;

CustomerViewController::~CustomerViewController() {
    // The table exists only after viewDidLoad, so a picker that was made but never loaded has
    // nothing to detach.
    if (m_customerTableView) {
        m_customerTableView->setDataSource({});
        m_customerTableView->setDelegate({});
    }
}

// Needs the picker to be held by a shared_ptr, as create() arranges. shared_from_this fails
// otherwise, so neither the constructor nor the destructor may call this.
std::shared_ptr<CustomerViewController> CustomerViewController::self() {
    return std::static_pointer_cast<CustomerViewController>(shared_from_this());
}

// Asked afresh at each load and each press, so the path taken follows the sign-in state of that
// moment and not the one the screen opened with.
bool CustomerViewController::signedIn() const {
    return MyLirvoObject::sharedMyLirvoObject()->loginBool();
}

// Counts table rows, not guests: 1 marks the first guest and 0 none. There is no range check, as a
// row beyond the list simply matches no cell.
void CustomerViewController::setIndex(std::int32_t index) {
    m_index = index;
    if (m_customerTableView)
        m_customerTableView->reloadData();
}

// ===================================================================
// Building the screen

void CustomerViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The back button and the table are given weak references made from these, so neither keeps
    // the screen alive.
    std::shared_ptr<CustomerViewController> me = self();
    std::weak_ptr<CustomerViewController> weak = me;
    const ui::Rect bounds = view()->bounds();

    view()->setBackgroundColor(ui::Color::whiteColor());
    m_navigationBar = MyNavigationBar::initWithBgImage();
    m_navigationBar->setTitle("常用入住人");
    m_navigationBar->addLeftItemWithStyle(
        MyNavigationBar::kLeftBack, weak,
        "navLeftItemClicked:", controlActions::boundTo(weak)(&CustomerViewController::navLeftItemClicked));
    view()->addSubview(m_navigationBar);

    const double y = ui::SystemLook::belowStatusBar(54);
    // Ten points of margin on each side: a view 320 wide gives a table 300 wide, reaching from y
    // to the bottom.
    m_customerTableView =
        std::make_shared<ui::TableView>(ui::Rect{10, y, bounds.size.width - 20, bounds.size.height - y});
    m_customerTableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_customerTableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(me));
    m_customerTableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(me));
    view()->addSubview(m_customerTableView);
    // The resting frame, which the keyboard moves measure from and return to. It is taken here,
    // before any editing can have shifted the table.
    m_rect = m_customerTableView->frame();
}

// Each appearance reads the list again, so coming back to the picker picks up what has changed
// meanwhile.
void CustomerViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    loadList();
}

void CustomerViewController::navLeftItemClicked() {
    stackMoves::pop(*this);
}

void CustomerViewController::alert(const std::string& message) {
    ui::AlertView::create(std::nullopt, message, {}, std::string("确定"))->show();
}

// ===================================================================
// The list

void CustomerViewController::loadList() {
    // Signed in, the list is emptied now but the table is reloaded only once a reply is in, so
    // rows may be on show with no guest behind them. The range checks in pick, deleteGuestAt and
    // renameGuestAt cover that gap.
    m_dataArray.clear();
    if (signedIn()) {
        // A new client each time the list is shown.
        m_myLirvoService.reset();
        requestServerList();
        return;
    }
    searchLocalList();
    if (m_customerTableView)
        m_customerTableView->reloadData();
}

// One client serves reads and changes alike until loadList drops it. It gets the picker as a weak
// pointer, so the two do not keep each other alive.
void CustomerViewController::ensureService() {
    if (m_myLirvoService)
        return;
    m_myLirvoService = std::make_shared<MyLirvoService>();
    m_myLirvoService->setDelegate(
        std::weak_ptr<ServiceDelegate>(std::static_pointer_cast<ServiceDelegate>(self())));
}

// Has to run before a rename or delete touches the rows. The guests are copied and not shared,
// because renameGuestAt writes the new name into the very object on show; a shared pointer kept
// here would take on the new name and leave nothing to put back.
void CustomerViewController::keepShownGuests() {
    m_guestsBeforeChange.clear();
    for (const auto& guest : m_dataArray) {
        // Each copy names its guest by the id the list gave, as the guest shown does.
        auto copy = std::make_shared<HotelContactModel>(*guest);
        if (const auto found = m_serviceIds.find(guest); found != m_serviceIds.end())
            m_serviceIds[copy] = found->second;
        m_guestsBeforeChange.push_back(std::move(copy));
    }
    // The mark is kept too, since deleting a row above it moves it.
    m_indexBeforeChange = m_index;
}

// Undoes a change that was shown early. It needs a keepShownGuests before it: the kept list is
// moved out and left empty, so a second call without new copies would empty the picker. Clearing
// m_changeAwaitsRead stops a later failed read from making that second call.
void CustomerViewController::putBackShownGuests() {
    m_dataArray = std::move(m_guestsBeforeChange);
    m_guestsBeforeChange.clear();
    m_index = m_indexBeforeChange;
    m_changeAwaitsRead = false;
    m_customerTableView->reloadData();
}

void CustomerViewController::ensureService(const ChangeOutcomeTable& change) {
    ensureService();
    // A refusal without words of its own says the change's.
    m_myLirvoService->setFailureMessage(change.textOf(ChangeOutcome::Kind::kRefused));
}

// whenUnread is what to say if this read fails. The reply handlers take it out with exchange, so
// it is told for this read and not carried over to the next.
void CustomerViewController::requestServerList(const std::string& whenUnread) {
    m_whenUnread = whenUnread;
    const MyLirvoObject::Snapshot user = MyLirvoObject::sharedMyLirvoObject()->snapshot();
    ensureService();
    m_myLirvoService->userGetCommonGuest(
        core::Value::dictionary({{"userid", core::Value(user.userid)}, {"key", core::Value(user.key)}}));
}

// Runs when the read that was to settle an unknown change has brought no answer either. The change
// stays uncertain under its own key, and the typed text is saved: a rename's row opens again, and
// an add's name is kept over reloads.
void CustomerViewController::changeStillUncertain() {
    if (!m_sentChange.table)
        return;
    // Said by the read's own alert; the next press of the same change asks first.
    uncertainOf(*m_sentChange.table, m_sentChange.key()).happened("");
    if (m_sentChange.table == &kModifyOutcomes)
        reopenRename();
    if (m_sentChange.table == &kAddOutcomes)
        m_addRowKept = true;
}

// m_listWhole ends up in shownBefore, as part of what a later read is compared with. Call this
// before m_checkAfterRead or m_changeAwaitsRead is cleared, because both are read here: the flag
// survives only when a change awaits the read and nothing is to be checked after it.
void CustomerViewController::markListUnread() {
    // A read meant to bring the list up to date (as the picker appears, after an add told done)
    // failed: the list on show may lack what was made. So did one after a change of this picker
    // whose outcome is unknown: the service may have made it, and a later press must not claim it.
    // Only one after a refused change leaves the list before it, which nothing has made old.
    const bool refusedAwaitsRead = m_changeAwaitsRead && !m_checkAfterRead;
    if (!refusedAwaitsRead)
        m_listWhole = false;
}

// The handler fills a local through a reference, so this relies on searchWhere calling it before
// returning. Models of another type are skipped, and no match leaves the list empty.
void CustomerViewController::searchLocalList() {
    std::vector<std::shared_ptr<HotelContactModel>> found;
    DataFactory::shardDataFactory()->searchWhere(
        core::Value(), {}, 0, kLocalGuestLimit, DataFactory::kHotelContact, [&found](const auto& models) {
            for (const auto& model : models)
                if (auto guest = std::dynamic_pointer_cast<HotelContactModel>(model))
                    found.push_back(guest);
        });
    m_dataArray = std::move(found);
}

// ===================================================================
// The table

int CustomerViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(m_dataArray.size()) + 1;
}

std::optional<double> CustomerViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                      const ui::IndexPath& indexPath) {
    // Three guests give heights of 44, 43, 43 and 45, one guest gives 45 and 45, and an empty list
    // leaves the add row alone at 45. The guest heights have to agree with those
    // cellForRowAtIndexPath passes to layoutForRow.
    const int count = static_cast<int>(m_dataArray.size());
    if (indexPath.row == 0)
        return count >= 2 ? 44.0 : 45.0;
    return indexPath.row == count ? 45.0 : 43.0;
}

// Cells are built anew at each request and not reused. What must outlive a reload is therefore
// kept in the picker: the mark in m_index, renames in m_openRenames, and the add row's text when
// m_addRowKept is set.
std::shared_ptr<ui::TableViewCell>
CustomerViewController::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    std::shared_ptr<CustomerViewController> me = self();
    std::weak_ptr<CustomerViewController> weak = me;
    // Wraps a method for use as a button's action. A touch that arrives after the picker has gone
    // finds the weak pointer empty and does nothing.
    auto action = [weak](void (CustomerViewController::*method)(ui::Control&)) {
        return [weak, method](ui::Control& sender, const ui::Event*) {
            if (auto alive = weak.lock())
                ((*alive).*method)(sender);
        };
    };
    const double width = tableView.frame().size.width;
    const int count = static_cast<int>(m_dataArray.size());
    const int row = indexPath.row;

    if (row == 0) {
        auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kAddRowIdentifier);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
        const bool any = count > 0;
        auto background = std::make_shared<ui::ImageView>(ui::Rect{0, 0, width, any ? 44.0 : 45.0});
        background->setImage(ui::Image::imageNamed(any ? "cell_top.png" : "cell_bottom.png"));
        background->setUserInteractionEnabled(true);
        cell->contentView().addSubview(background);
        auto label = std::make_shared<ui::Label>(ui::Rect{10, 15, width / 2, 15});
        label->setFont(ui::Font::systemFontOfSize(15));
        label->setTextColor(customerGrey(0.2));
        label->setBackgroundColor(ui::Color::clearColor());
        label->setText("新增入住人");
        cell->contentView().addSubview(label);
        // A fresh field on every reload: a reload empties it, unless an add was not made.
        const std::string kept = m_addRowKept && m_customerLabel ? m_customerLabel->text() : std::string();
        // The old field's text had to be read above before this line, because the field is
        // replaced here and its text goes with it.
        m_customerLabel = std::make_shared<ui::TextField>(ui::Rect{90, 13, 180, 20});
        m_customerLabel->setFont(ui::Font::systemFontOfSize(15));
        m_customerLabel->setBackgroundColor(ui::Color::clearColor());
        m_customerLabel->setPlaceholder("姓名");
        m_customerLabel->setText(kept);
        m_customerLabel->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
        m_customerLabel->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(me));
        cell->contentView().addSubview(m_customerLabel);
        m_addAccessoryView = std::make_shared<ui::Button>(ui::Rect{0, 0, 20, 20});
        m_addAccessoryView->setBackgroundImage(
            ui::Image::imageNamed(kept.empty() ? kAddNormalImage : kAddSelectedImage),
            ui::controlState::kNormal);
        // The add button shares its action with the guests' delete buttons; the row it sits in
        // tells the two apart.
        m_addAccessoryView->addTarget(
            weak, "deleteButtonClicked:", action(&CustomerViewController::deleteButtonClicked),
            ui::controlEvent::kTouchUpInside);
        cell->setAccessoryView(m_addAccessoryView);
        return cell;
    }

    auto cell = std::make_shared<CustomerCell>(kGuestRowIdentifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const bool last = row == count;
    const double height = last ? 45 : 43;
    cell->layoutForRow(width, height);
    cell->bgImageView().setImage(ui::Image::imageNamed(last ? "cell_bottom.png" : "cell_middle.png"));
    // Guest rows start at 1, so an m_index of 0 marks none of them.
    cell->selectButton().setSelected(row == m_index);
    cell->selectButton().addTarget(
        weak, "selectButtonClicked:", action(&CustomerViewController::selectButtonClicked),
        ui::controlEvent::kTouchUpInside);
    if (static_cast<std::size_t>(row - 1) < m_dataArray.size()) {
        const std::shared_ptr<HotelContactModel>& guest = m_dataArray[static_cast<std::size_t>(row - 1)];
        cell->valueTextField().setText(guest->name);
        cell->phoneLabel().setText(guest->phone);
        // An open rename wins over the name just set: the row shows what the user typed, ready for
        // another try, instead of the name in the list.
        if (const auto open = m_openRenames.find(guestIdOf(guest)); open != m_openRenames.end())
            openRenameIn(*cell, open->second);
    }
    cell->valueTextField().setDelegate(std::weak_ptr<ui::TextFieldDelegate>(me));
    cell->editButton().addTarget(weak,
                                 "editButtonClicked:", action(&CustomerViewController::editButtonClicked),
                                 ui::controlEvent::kTouchUpInside);
    cell->deleteButton().addTarget(
        weak, "deleteButtonClicked:", action(&CustomerViewController::deleteButtonClicked),
        ui::controlEvent::kTouchUpInside);
    cell->doneButton().addTarget(weak,
                                 "doneButtonClicked:", action(&CustomerViewController::doneButtonClicked),
                                 ui::controlEvent::kTouchUpInside);
    return cell;
}

void CustomerViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    if (indexPath.row >= 1)
        pick(indexPath.row);
}

// Gives null before the table exists and for the add row, whose cell is a plain TableViewCell, so
// callers have to check the result.
std::shared_ptr<CustomerCell> CustomerViewController::cellForRow(int row) {
    if (!m_customerTableView)
        return nullptr;
    return std::dynamic_pointer_cast<CustomerCell>(m_customerTableView->cellForRowAtIndexPath({0, row}));
}

// Climbs from the touched view to the nearest cell and asks the table where that cell is now, so
// the answer holds after rows have moved. The result is -1 if there is no cell on the way up or
// the table has no place for it.
int CustomerViewController::rowOf(const ui::View& view) {
    for (const ui::View* at = &view; at != nullptr; at = at->superview()) {
        if (const auto* cell = dynamic_cast<const ui::TableViewCell*>(at)) {
            if (auto path = m_customerTableView->indexPathForCell(*cell))
                return path->row;
            return -1;
        }
    }
    return -1;
}

// ===================================================================
// Picking

void CustomerViewController::selectButtonClicked(ui::Control& sender) {
    sender.setSelected(true);
    pick(rowOf(sender));
}

// Takes a table row, so the first guest is 1. The add row, -1 and rows past the end of the list
// are turned away.
void CustomerViewController::pick(int row) {
    if (row < 1 || static_cast<std::size_t>(row - 1) >= m_dataArray.size())
        return;
    // The screen may go while the delegate hears of it.
    std::shared_ptr<CustomerViewController> keep = self();
    // A copy, so the name and phone handed over stay good even if the delegate causes the list to
    // be replaced meanwhile.
    const HotelContactModel guest = *m_dataArray[static_cast<std::size_t>(row - 1)];
    if (auto delegate = m_delegate.lock())
        delegate->customerPicker(*this, guest.name, guest.phone, row);
    // The screen closes whether or not a delegate was there to hear of the pick.
    navLeftItemClicked();
}

// ===================================================================
// Adding and deleting (one action: row 0 adds)

void CustomerViewController::deleteButtonClicked(ui::Control& sender) {
    // A row of -1 matches neither branch below, so a touch that cannot be placed changes nothing.
    const int row = rowOf(sender);
    if (row == 0)
        addGuest();
    else if (row > 0)
        deleteGuestAt(row);
}

// Signed in, an add is not shown early as a rename or delete is: the new guest appears only when a
// read brings it. Signed out, a name the database already holds gets an alert in place of a second
// entry, and the list is read back in both cases.
void CustomerViewController::addGuest() {
    auto factory = DataFactory::shardDataFactory();
    const std::string name = m_customerLabel ? m_customerLabel->text() : std::string();
    if (name.empty()) {
        alert(kNoNameMessage);
        return;
    }
    if (signedIn()) {
        // A new guest has no id yet, so the name serves as the key. An add of unknown outcome
        // therefore holds up another try with the same name, not an add of a different one.
        if (!mayGoOut(Press::kAdd, name))
            return;
        // Going out: the add row keeps nothing over a reload until this add is known not made.
        m_addRowKept = false;
        const MyLirvoObject::Snapshot user = MyLirvoObject::sharedMyLirvoObject()->snapshot();
        ensureService(kAddOutcomes);
        // Filled before the call goes out, because the reply handlers take the key, the names and
        // the earlier ids from here. The id is left empty for an add.
        m_sentChange = SentChange{&kAddOutcomes, {}, name, {}, shownBefore()};
        m_myLirvoService->userAddCommonGuest(core::Value::dictionary({{"userid", core::Value(user.userid)},
                                                                      {"key", core::Value(user.key)},
                                                                      {"name", core::Value(name)}}),
                                             self());
        return;
    }
    // Set by the handler through a reference, so the test below counts on searchWhere having
    // answered by the time it returns.
    bool exists = false;
    factory->searchWhere(core::Value::dictionary({{"name", core::Value(name)}}), {}, 0, kLocalGuestLimit,
                         DataFactory::kHotelContact,
                         [&exists](const auto& models) { exists = !models.empty(); });
    if (exists) {
        alert(kExistsMessage);
    } else {
        HotelContactModel guest;
        guest.name = name;
        factory->insertToDB(guest, DataFactory::kHotelContact);
    }
    searchLocalList();
    m_customerTableView->reloadData();
}

// The id a guest goes by in requests, in the uncertainty maps and in m_openRenames. The service's
// id is used where there is one that is not empty, otherwise the database row number as text.
std::string CustomerViewController::guestIdOf(const std::shared_ptr<HotelContactModel>& guest) const {
    const auto found = m_serviceIds.find(guest);
    if (found != m_serviceIds.end() && !found->second.empty())
        return found->second;
    return core::text::formatD(guest->rowid()); // lint allows row-number-as-id: a guest the phone alone holds
}

// The range check also turns away the -1 that rowOfGuest gives for a guest no longer listed. The
// mark is adjusted at the end: with row 3 marked, deleting row 1 makes it 2, deleting row 3 clears
// it to 0, and deleting row 5 leaves it alone.
void CustomerViewController::deleteGuestAt(int row) {
    if (row < 1 || static_cast<std::size_t>(row - 1) >= m_dataArray.size())
        return;
    auto factory = DataFactory::shardDataFactory();
    const std::shared_ptr<HotelContactModel> guest = m_dataArray[static_cast<std::size_t>(row - 1)];
    if (signedIn()) {
        const std::string id = guestIdOf(guest);
        if (!mayGoOut(Press::kDelete, id))
            return;
        const MyLirvoObject::Snapshot user = MyLirvoObject::sharedMyLirvoObject()->snapshot();
        ensureService(kDeleteOutcomes);
        // The copies, and the ids that shownBefore lists, must be taken while the guest is still
        // in m_dataArray. The erase and the moved mark below show the delete early and could not
        // be undone without them.
        keepShownGuests();
        m_sentChange = SentChange{&kDeleteOutcomes, id, guest->name, {}, shownBefore()};
        m_myLirvoService->userDelCommonGuest(core::Value::dictionary({{"gid", core::Value(id)},
                                                                      {"key", core::Value(user.key)},
                                                                      {"userid", core::Value(user.userid)}}),
                                             self());
        m_dataArray.erase(m_dataArray.begin() + (row - 1));
    } else {
        factory->deleteToDB(*guest, DataFactory::kHotelContact);
        searchLocalList();
    }
    // The mark follows the guests on both paths.
    if (row == m_index)
        m_index = 0;
    else if (row < m_index)
        --m_index;
    m_customerTableView->reloadData();
}

// The gate for a change on its way to the service. The press and its key are noted first, because
// allowsSending may have to ask the user, and the answer comes later in
// alertViewClickedButtonAtIndex, which finds the change by these two. A result of true has already
// marked the change as sent, so the caller must go on and send it.
bool CustomerViewController::mayGoOut(Press press, const std::string& key) {
    UncertainChange& change = uncertainOf(press == Press::kAdd      ? kAddOutcomes
                                          : press == Press::kRename ? kModifyOutcomes
                                                                    : kDeleteOutcomes,
                                          key);
    m_askedPress = press;
    m_askedKey = key;
    if (!change.allowsSending(
            std::weak_ptr<ui::AlertViewDelegate>(std::static_pointer_cast<ui::AlertViewDelegate>(self()))))
        return false;
    change.sent();
    return true;
}

// The tables are told apart by address, so callers must pass the class's own constants and not
// copies; a table that matches neither test lands among the deletes. try_emplace makes an entry at
// the first use of a key and hands back that same entry, with its state, from then on.
UncertainChange& CustomerViewController::uncertainOf(const ChangeOutcomeTable& table,
                                                     const std::string& key) {
    std::map<std::string, UncertainChange>& changes = &table == &kAddOutcomes      ? m_addUncertain
                                                      : &table == &kModifyOutcomes ? m_renameUncertain
                                                                                   : m_deleteUncertain;
    return changes.try_emplace(key, table).first->second;
}

// Has to agree with the key given to mayGoOut for the same press: the typed name for an add, the
// guest's id for a rename or delete. Otherwise the outcome would be noted on a different entry
// from the one marked as sent.
std::string CustomerViewController::SentChange::key() const {
    return table == &kAddOutcomes ? name : id;
}

// Finds the change from the press noted in mayGoOut. A yes runs the whole press again, with its
// checks and the gate, so an add or rename takes the name that stands in the field now, even if it
// was edited after the question came up.
void CustomerViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    UncertainChange& change = uncertainOf(m_askedPress == Press::kAdd      ? kAddOutcomes
                                          : m_askedPress == Press::kRename ? kModifyOutcomes
                                                                           : kDeleteOutcomes,
                                          m_askedKey);
    if (!change.answered(alert, buttonIndex))
        return;
    // "Yes": the press asked about goes out (its guest found again by id: the rows may have moved).
    switch (m_askedPress) {
    case Press::kAdd:
        addGuest();
        break;
    case Press::kRename:
        renameGuestAt(rowOfGuest(m_askedKey));
        break;
    case Press::kDelete:
        deleteGuestAt(rowOfGuest(m_askedKey));
        break;
    }
}

// Gives a table row, so the guest at place 0 is row 1. The -1 for an id not in the list is turned
// away by the range checks of the methods it is passed to.
int CustomerViewController::rowOfGuest(const std::string& id) const {
    for (std::size_t i = 0; i < m_dataArray.size(); ++i)
        if (guestIdOf(m_dataArray[i]) == id)
            return static_cast<int>(i) + 1;
    return -1;
}

// Works on the change last sent. The name goes into m_openRenames first, so the row opens with it
// whenever its cell is built; if the cell is already there it is opened directly, without waiting
// for a reload.
void CustomerViewController::reopenRename() {
    m_openRenames[m_sentChange.id] = m_sentChange.name;
    const int row = rowOfGuest(m_sentChange.id);
    if (auto cell = row > 0 ? cellForRow(row) : nullptr)
        openRenameIn(*cell, m_sentChange.name);
}

// Leaves the keyboard alone, unlike editButtonClicked, because this also runs while cells are
// being built and the user has not touched the field.
void CustomerViewController::openRenameIn(CustomerCell& cell, const std::string& name) {
    cell.valueTextField().setText(name);
    cell.valueTextField().setEnabled(true);
    cell.editButton().setAlpha(0);
    cell.deleteButton().setAlpha(0);
    cell.showDoneButton();
}

// ===================================================================
// Renaming

void CustomerViewController::editButtonClicked(ui::Control& sender) {
    auto cell = cellForRow(rowOf(sender));
    if (!cell)
        return;
    // The field is built switched off, so it is enabled before it is asked to take the keyboard.
    cell->valueTextField().setEnabled(true);
    cell->valueTextField().becomeFirstResponder();
    cell->editButton().setAlpha(0);
    cell->deleteButton().setAlpha(0);
    cell->showDoneButton();
}

void CustomerViewController::doneButtonClicked(ui::Control& sender) {
    renameGuestAt(rowOf(sender));
}

// The new name comes from the row's own field, so without a cell nothing is sent. An empty name is
// refused and leaves the row as it is. Signed in, the new name shows before the service has
// answered; signed out, it is written to the database and the list is read back.
void CustomerViewController::renameGuestAt(int row) {
    auto cell = cellForRow(row);
    if (!cell || static_cast<std::size_t>(row - 1) >= m_dataArray.size())
        return;
    const std::shared_ptr<HotelContactModel> guest = m_dataArray[static_cast<std::size_t>(row - 1)];
    const std::string name = cell->valueTextField().text();
    if (name.empty()) {
        alert(kNoNameMessage);
        return;
    }
    if (signedIn()) {
        // Asked first: the row stays open with the name typed.
        const std::string id = guestIdOf(guest);
        if (!mayGoOut(Press::kRename, id))
            return;
        // Sent again: this guest's row closes; another guest's stays open with its own name.
        m_openRenames.erase(id);
        const MyLirvoObject::Snapshot user = MyLirvoObject::sharedMyLirvoObject()->snapshot();
        ensureService(kModifyOutcomes);
        // This and the record below must come before guest->name is overwritten. The copies hold
        // the old name for putBackShownGuests, and m_sentChange holds it next to the new one for
        // comparison with a later read.
        keepShownGuests();
        m_sentChange = SentChange{&kModifyOutcomes, id, name, guest->name, shownBefore()};
        m_myLirvoService->userModifyCommonGuest(
            core::Value::dictionary({{"userid", core::Value(user.userid)},
                                     {"key", core::Value(user.key)},
                                     {"gid", core::Value(id)},
                                     {"newname", core::Value(name)},
                                     {"mobile", core::Value(guest->phone)}}),
            self());
        guest->name = name;
    } else {
        guest->name = name;
        DataFactory::shardDataFactory()->updateToDB(*guest, DataFactory::kHotelContact);
        searchLocalList();
    }
    // Closes the row, the reverse of what editButtonClicked did to it. The reload then builds it
    // from the guest, whose name is already the new one.
    cell->valueTextField().setEnabled(false);
    cell->valueTextField().resignFirstResponder();
    cell->editButton().setAlpha(1);
    cell->deleteButton().setAlpha(1);
    cell->hideDoneButton();
    m_customerTableView->reloadData();
}

// ===================================================================
// Text fields and the keyboard

void CustomerViewController::moveTable(double y) {
    ui::ViewAnimation::beginAnimations(kKeyboardAnimation);
    ui::ViewAnimation::setAnimationDuration(kKeyboardSeconds);
    // Starts from the current frame and changes y alone, so the table slides without being
    // resized.
    ui::Rect frame = m_customerTableView->frame();
    frame.origin.y = y;
    m_customerTableView->setFrame(frame);
    ui::ViewAnimation::commitAnimations();
}

// Rows 0 to 3 stay where they are. From row 4 on, the table rises by 44 for each row past the
// third: row 4 gives 44 × 4 − 132 = 44 and row 6 gives 132, which brings the edited row to about
// where row 3 rests.
void CustomerViewController::textFieldDidBeginEditing(ui::TextField& textField) {
    const int row = rowOf(textField);
    if (row >= 4)
        moveTable(m_rect.origin.y - (44.0 * row - 132));
}

// Goes back to the resting place for any field, moved or not; if the table never moved, its y
// simply stays the same.
void CustomerViewController::textFieldDidEndEditing(ui::TextField&) {
    moveTable(m_rect.origin.y);
}

// The field still holds the old text here, so the text after the edit is worked out first and the
// add button's picture chosen from that. Positions count UTF-16 units and are clamped to the text:
// for "ab" with location 1 and length 5, start is 1 and end is 2, leaving "a" followed by the
// replacement. The edit itself is let through whatever it is.
bool CustomerViewController::shouldChangeCharactersInRange(ui::TextField& textField, ui::TextRange range,
                                                           const std::string& replacement) {
    const std::string& text = textField.text();
    const std::size_t length = core::text::utf16Length(text);
    const auto start = std::min(static_cast<std::size_t>(std::max(range.location, 0)), length);
    const auto end = std::min(start + static_cast<std::size_t>(std::max(range.length, 0)), length);
    const std::string result = core::text::utf16Substring(text, 0, start) + replacement +
                               core::text::utf16Substring(text, end, length - end);
    if (m_addAccessoryView)
        m_addAccessoryView->setBackgroundImage(
            ui::Image::imageNamed(result.empty() ? kAddNormalImage : kAddSelectedImage),
            ui::controlState::kNormal);
    return true;
}

// The return key just closes the keyboard; it neither adds nor renames, which is left to the
// buttons.
bool CustomerViewController::textFieldShouldReturn(ui::TextField& textField) {
    textField.resignFirstResponder();
    return false;
}

// ===================================================================
// Replies

void CustomerViewController::serviceStarted(int) {
    // serviceFailed, serviceChangeEnded and serviceFinished each stop this as their first step,
    // ahead of their early returns, so a reply that is then ignored still ends the animation.
    loadingAnimation::startLoadingAnimation(*view());
}

// Deals with failed reads of the list; how a change ended is handled in serviceChangeEnded. The
// client is checked before its state is asked for, since loadList drops it.
void CustomerViewController::serviceFailed(int, const std::optional<core::Error>& error) {
    loadingAnimation::stopLoadingAnimation(*view());
    if (!m_myLirvoService)
        return;
    const unsigned state = m_myLirvoService->myLirvoServiceState();
    if (state == MyLirvoService::kUserGetCommonGuest) {
        // Has to come first, as it reads m_checkAfterRead and m_changeAwaitsRead, which the steps
        // below clear.
        markListUnread();
        const bool unsettled = std::exchange(m_checkAfterRead, false);
        // A new name or a delete shown at once whose outcome the read was to settle: the guests as
        // last read, never a change the service may not have made.
        if (m_changeAwaitsRead)
            putBackShownGuests();
        if (unsettled)
            changeStillUncertain();
        // The service's own alert (a lost connection, a time-out) already says the list is old.
        const std::string message = std::exchange(m_whenUnread, std::string());
        // The text has been taken out of m_whenUnread by now even if it is not shown, so it cannot
        // turn up after a later read.
        if (!message.empty() && !ServiceBase::showsKnownFailure(error))
            alert(message);
        return;
    }
}

// Works through a change's outcome in order: find the table by the call that ended, update the
// uncertainty, mend what was shown early, then either tell the outcome and stop or read the guests
// again. Which of the two it is comes from the table's row for the outcome, so wording and
// follow-up are changed there and not here.
void CustomerViewController::serviceChangeEnded(int handle, const ChangeOutcome& outcome) {
    loadingAnimation::stopLoadingAnimation(*view());
    if (handle != ServiceBase::kMyLirvoServiceHandle || !m_myLirvoService)
        return;
    const ChangeOutcomeTable* table = nullptr;
    switch (static_cast<unsigned>(outcome.call)) {
    case MyLirvoService::kUserAddCommonGuest:
        table = &kAddOutcomes;
        break;
    case MyLirvoService::kUserModifyCommonGuest:
        table = &kModifyOutcomes;
        break;
    case MyLirvoService::kUserDelCommonGuest:
        table = &kDeleteOutcomes;
        break;
    default:
        return;
    }
    UncertainChange& uncertain = uncertainOf(*table, m_sentChange.key());
    uncertain.outcomeTold();
    const OutcomeRow& row = table->row(outcome.kind);
    const std::string text = table->textFor(outcome);
    if (outcome.done()) {
        // Made: nothing of it is uncertain, and a rename or delete shows whatever the reads bring.
        uncertain.settled();
        // Noted by id in m_confirmed, which serviceFinished lays over the guests it reads. A reply
        // that still has the deleted guest or the old name then does not bring it back on screen.
        if (table == &kDeleteOutcomes)
            m_confirmed.deleted(m_sentChange.id);
        else if (table == &kModifyOutcomes)
            m_confirmed.renamed(m_sentChange.id, m_sentChange.name, std::nullopt);
    }
    // A new name refused: its row open again holding the name typed, over the read that follows.
    if (outcome.refused() && table == &kModifyOutcomes)
        reopenRename();
    // An add refused or not sent: the add row keeps its name over every reload.
    if ((outcome.refused() || outcome.notSent()) && table == &kAddOutcomes)
        m_addRowKept = true;
    // A new name or a delete shown at once that never reached the service: the guests as they were
    // (a new name's row open again with the name typed, for another try).
    if (outcome.notSent() && table != &kAddOutcomes) {
        // The guests go back before the field is opened, because reopenRename looks for its row in
        // m_dataArray, which this call replaces.
        putBackShownGuests();
        if (table == &kModifyOutcomes)
            reopenRename();
    }
    // A new name or a delete refused, or whose outcome is unknown, shows until the guests are read.
    m_changeAwaitsRead = row.then == OutcomeStep::kReadsAgain && table != &kAddOutcomes;
    // Outcomes that need no read end here with their alert. m_changeAwaitsRead has just become
    // false for them, so a later failed read will not put old rows back.
    if (row.then != OutcomeStep::kReadsAgain) {
        if (!text.empty())
            alert(text);
        return;
    }
    if (outcome.done()) {
        // Makes room for a guest coming in above the marked one: a mark on row 2 goes to 3, while
        // 0, no mark, stays 0.
        if (m_index != 0)
            ++m_index;
        // The name was taken: a fresh add row empties the field at once, whatever the read brings.
        m_customerTableView->reloadData();
    }
    // The service may have made the change, or not the one on show: the guests
    // are read again before the user can try again. A refusal is told now; for
    // the others the row's text says what is known when the guests cannot be read.
    if (outcome.refused()) {
        if (!text.empty())
            alert(text);
        requestServerList();
        return;
    }
    // Unknown: what the read finds says whether the change was made.
    m_checkAfterRead = outcome.unknown();
    // Done and unknown outcomes arrive here. The row's text is not told now but handed on in case
    // the read fails; a row without text hands on an empty string, for which no alert is shown.
    requestServerList(row.text ? row.text : "");
}

// Notes the list as it stands before a change: the ids in it and whether the last read was whole.
// tellWhatTheReadFound compares a later read with this, so it has to be taken before the change
// alters m_dataArray.
GuestReadAgain::Before CustomerViewController::shownBefore() const {
    GuestReadAgain::Before before;
    before.whole = m_listWhole;
    for (const auto& guest : m_dataArray)
        before.ids.push_back(guestIdOf(guest));
    return before;
}

// Speaks once for an unknown change: exchange clears the flag, so the next ordinary read passes
// through here without a word.
void CustomerViewController::tellWhatTheReadFound(const core::Value& read) {
    if (!std::exchange(m_checkAfterRead, false) || !m_sentChange.table)
        return;
    const ChangeOutcomeTable& table = *m_sentChange.table;
    // The read shows whether the change is there: nothing is uncertain any more.
    uncertainOf(table, m_sentChange.key()).settled();
    const std::string& id = m_sentChange.id;
    GuestReadAgain::Found found = GuestReadAgain::Found::kNotThere;
    // An add is looked for by name, since it had no id when it was sent, a rename by id with its
    // old and new names, and a delete by id alone. The nullopt values stand where no phone is
    // compared, as the picker changes names only.
    if (&table == &kAddOutcomes) {
        found = GuestReadAgain::added(m_sentChange.before, read, m_sentChange.name, std::nullopt);
    } else if (&table == &kModifyOutcomes) {
        found =
            GuestReadAgain::changed(m_sentChange.before, read, id, {m_sentChange.nameBefore, std::nullopt},
                                    {m_sentChange.name, std::nullopt});
    } else {
        found = GuestReadAgain::deleted(m_sentChange.before, read, id);
    }
    // Not made: the add row keeps the name for another try. Made, or there already: as after done
    // (the done text where the list does not show it; there already, said so).
    if (found == GuestReadAgain::Found::kNotThere && &table == &kAddOutcomes && m_customerLabel) {
        // The reload before this may have built an empty add field, so the name is put back from
        // m_sentChange; the flag then keeps it over further reloads.
        m_customerLabel->setText(m_sentChange.name);
        m_addRowKept = true;
    }
    // The list just read shows the guest without the new name, so the row is opened again with the
    // name the user typed.
    if (found == GuestReadAgain::Found::kNotThere && &table == &kModifyOutcomes)
        reopenRename();
    if (const std::string text = GuestReadAgain::textFor(table, found); !text.empty())
        alert(text);
}

// Takes in a read of the guests. A null array counts as a failed read. A read that is not whole is
// still shown if no unknown change depends on it, but is refused if one does. What is left
// replaces the list and then settles the change, if there is one to settle.
void CustomerViewController::serviceFinished(int handle) {
    loadingAnimation::stopLoadingAnimation(*view());
    if (handle != ServiceBase::kMyLirvoServiceHandle || !m_myLirvoService)
        return;
    switch (m_myLirvoService->myLirvoServiceState()) {
    case MyLirvoService::kUserGetCommonGuest: {
        const core::Value& guests = m_myLirvoService->userGetCommonGuestArray();
        const std::string whenUnread = std::exchange(m_whenUnread, std::string());
        // A read that left out guests naming no id cannot show whether a change was made (a
        // left-out entry may be that guest): it settles nothing, as one that failed.
        if (guests.isNull() || (m_checkAfterRead && !m_myLirvoService->guestsReadWhole())) {
            // Called ahead of the lines that clear the two flags it reads, as in serviceFailed.
            markListUnread();
            const bool unsettled = std::exchange(m_checkAfterRead, false);
            // Comes before changeStillUncertain, so that a rename opened again there is looked up
            // among the guests put back.
            if (m_changeAwaitsRead)
                putBackShownGuests();
            if (unsettled)
                changeStillUncertain();
            // "列表刷新失败" only for a read that failed; one that answered without every guest's id
            // points at opening the picker again.
            if (!guests.isNull() && unsettled && m_sentChange.table)
                alert(m_sentChange.table == &kAddOutcomes      ? kMaybeAddedUnsettledMessage
                      : m_sentChange.table == &kModifyOutcomes ? kMaybeModifiedUnsettledMessage
                                                               : kMaybeDeletedUnsettledMessage);
            else if (!whenUnread.empty())
                alert(whenUnread);
            return;
        }
        // The fresh list takes the place of any change shown early, so from here on there is
        // nothing to put back.
        m_changeAwaitsRead = false;
        m_listWhole = m_myLirvoService->guestsReadWhole();
        // The renames and deletions told done show whatever the read brings.
        const core::Value shown = m_confirmed.shownOver(guests);
        // The ids are keyed by weak pointers, so entries whose guests are no longer held are swept
        // out here. The list about to be replaced is still alive at this point; its entries go at
        // a later read.
        std::erase_if(m_serviceIds, [](const auto& guest) { return guest.first.expired(); });
        std::vector<std::shared_ptr<HotelContactModel>> list;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const core::Value entry = shown.at(i);
            auto guest = std::make_shared<HotelContactModel>();
            // The id is kept beside the guest and not inside it, and guestIdOf looks it up here. A
            // missing id is stored as empty text, which guestIdOf treats as having none.
            m_serviceIds[guest] = core::textOrEmpty(entry["id"]);
            guest->name = core::textOrEmpty(entry["name"]);
            guest->phone = core::textOrEmpty(entry["phone"]);
            list.push_back(std::move(guest));
        }
        // The new list is built aside and put in whole, so m_dataArray is never half filled.
        m_dataArray = std::move(list);
        m_customerTableView->reloadData();
        // Runs after the list is replaced, so a rename opened again is looked up among the new
        // guests. It is given guests, the reply as read, and not shown: the confirmed changes laid
        // over the latter come from the picker and prove nothing about what the service holds.
        tellWhatTheReadFound(guests);
        break;
    }
    default:
        break;
    }
}

} // namespace lirvo
