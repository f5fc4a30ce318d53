#include "user/MyChangZhuPeopleViewController.h"

#include "core/ValueText.h"
#include "service/MyLirvoObject.h"
#include "service/MyLirvoService.h"
#include "service/ServiceBase.h"
#include "shell/ControlActions.h"
#include "shell/LoadingAnimation.h"
#include "shell/MyNavigationBar.h"
#include "shell/ReadFailure.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/SystemLook.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

#include <algorithm>

#include <utility>

namespace lirvo {

namespace {

constexpr double kPeopleRowWidth = 300; // points
constexpr double kGuestTableTop = 116;  // points, also the height's limit

ui::Color grey255(int white) {
    return ui::Color::colorWithRGB255(white, white, white);
}

} // namespace

std::shared_ptr<MyChangZhuPeopleViewController> MyChangZhuPeopleViewController::create() {
    return std::make_shared<MyChangZhuPeopleViewController>();
}

void MyChangZhuPeopleViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto screen = create();
        for (const ScreenValues::Entry& entry : values.entries()) {
            if (entry.name == "cellArray")
                screen->setCellArray(entry.value);
            else if (entry.name == "guestsReadWhole")
                screen->setGuestsReadWhole(entry.value.boolValue());
            else if (entry.name == "gotoInt")
                screen->setGotoInt(entry.value.intValue());
        }
        return std::static_pointer_cast<ui::ViewController>(screen);
    });
}

MyChangZhuPeopleViewController::MyChangZhuPeopleViewController() = default;

MyChangZhuPeopleViewController::~MyChangZhuPeopleViewController() {
    if (m_myLirvoService)
        m_myLirvoService->setDelegate({});
    for (const auto& table : {m_table_view, m_table_view1}) {
        if (table) {
            table->setDataSource({});
            table->setDelegate({});
        }
    }
}

std::shared_ptr<MyChangZhuPeopleViewController> MyChangZhuPeopleViewController::self() {
    return std::static_pointer_cast<MyChangZhuPeopleViewController>(shared_from_this());
}

std::size_t MyChangZhuPeopleViewController::guestCount() const {
    return m_cellArray.isArray() ? m_cellArray.size() : 0;
}

// ===================================================================
// Building the screen

void MyChangZhuPeopleViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    std::shared_ptr<MyChangZhuPeopleViewController> me = self();
    std::weak_ptr<MyChangZhuPeopleViewController> weak = me;

    m_myLirvoService = std::make_shared<MyLirvoService>();
    m_myLirvoService->setDelegate(
        std::weak_ptr<ServiceDelegate>(std::static_pointer_cast<ServiceDelegate>(me)));
    // A refusal without words of its own says the list's.
    m_myLirvoService->setFailureMessage(kDeleteOutcomes.textOf(ChangeOutcome::Kind::kRefused));

    view()->setBackgroundColor(grey255(247));
    m_navigationBar = MyNavigationBar::initWithBgImage();
    m_navigationBar->setTitle("我的入住人");
    m_navigationBar->addLeftItemWithStyle(
        MyNavigationBar::kLeftBack, weak, "back",
        controlActions::boundTo(weak)(&MyChangZhuPeopleViewController::back));
    view()->addSubview(m_navigationBar);

    const double lift = ui::SystemLook::statusBarInset();
    m_table_view = std::make_shared<ui::TableView>(ui::Rect{10, 58 + lift, kPeopleRowWidth, 44});
    m_table_view->setBackgroundColor(grey255(242));
    m_table_view->setScrollEnabled(false);
    m_table_view->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_table_view->setDataSource(std::weak_ptr<ui::TableViewDataSource>(me));
    m_table_view->setDelegate(std::weak_ptr<ui::TableViewDelegate>(me));
    view()->addSubview(m_table_view);

    m_table_view1 = std::make_shared<ui::TableView>();
    m_table_view1->setBackgroundColor(grey255(242));
    m_table_view1->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_table_view1->setScrollEnabled(true);
    m_table_view1->setDataSource(std::weak_ptr<ui::TableViewDataSource>(me));
    m_table_view1->setDelegate(std::weak_ptr<ui::TableViewDelegate>(me));
    view()->addSubview(m_table_view1);
    sizeGuestTable();
}

void MyChangZhuPeopleViewController::sizeGuestTable() {
    const double y = kGuestTableTop + (ui::SystemLook::statusBarInset());
    const double wanted = 44.0 * static_cast<double>(guestCount());
    const double limit = view()->bounds().size.height - kGuestTableTop;
    m_table_view1->setFrame({10, y, kPeopleRowWidth, std::min(wanted, limit)});
}

void MyChangZhuPeopleViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // The user centre brought the list for the first appearance.
    if (!m_fistGoto) {
        m_fistGoto = true;
        return;
    }
    requestList();
}

bool MyChangZhuPeopleViewController::listOnItsWay() const {
    if (!m_myLirvoService || m_myLirvoService->myLirvoServiceState() != MyLirvoService::kUserGetCommonGuest)
        return false;
    // Sent and not answered yet. One held back while the network is busy is
    // no answer on its way: it may still be dropped, so a new call goes out.
    const std::shared_ptr<FormDataRequest> request = m_myLirvoService->request();
    return request && request->inProgress() && !request->complete();
}

void MyChangZhuPeopleViewController::requestList() {
    // Back from a rename the list is asked for twice (the form's success and
    // the appearance): a list already on its way fills the table for both,
    // so the same list is not fetched twice in a row.
    if (listOnItsWay())
        return;
    const MyLirvoObject::Snapshot user = MyLirvoObject::sharedMyLirvoObject()->snapshot();
    m_myLirvoService->userGetCommonGuest(
        core::Value::dictionary({{"userid", core::Value(user.userid)}, {"key", core::Value(user.key)}}));
}

void MyChangZhuPeopleViewController::guestChanged(const core::Value& guest) {
    // Told done: shown now, whatever the read as the list appears again brings.
    m_confirmed.renamed(core::textOrEmpty(guest["id"]), core::textOrEmpty(guest["name"]),
                        core::textOrEmpty(guest["phone"]));
    m_cellArray = m_confirmed.applied(m_cellArray);
    sizeGuestTable();
    m_table_view1->reloadData();
}

void MyChangZhuPeopleViewController::ModifSucssionAction() {
    // The form closes, and the list reads the guests as it appears again: one read for the return.
}

void MyChangZhuPeopleViewController::guestsRead(const core::Value& guests) {
    if (!guests.isArray())
        return;
    // The forms hand on only guests read whole.
    m_guestsReadWhole = true;
    showGuests(guests);
}

void MyChangZhuPeopleViewController::showGuests(const core::Value& guests) {
    m_cellArray = m_confirmed.shownOver(guests);
    sizeGuestTable();
    m_table_view1->reloadData();
}

void MyChangZhuPeopleViewController::back() {
    stackMoves::pop(*this);
}

// ===================================================================
// The tables

int MyChangZhuPeopleViewController::numberOfRowsInSection(ui::TableView& tableView, int) {
    if (&tableView == m_table_view.get())
        return 1;
    return static_cast<int>(guestCount());
}

std::optional<double>
MyChangZhuPeopleViewController::heightForRowAtIndexPath(ui::TableView& tableView,
                                                        const ui::IndexPath& indexPath) {
    if (&tableView == m_table_view.get())
        return 45.0;
    const int count = static_cast<int>(guestCount());
    if (count == 1)
        return 45.0;
    if (indexPath.row == 0)
        return 44.0;
    return indexPath.row == count - 1 ? 45.0 : 43.0;
}

std::shared_ptr<ui::TableViewCell>
MyChangZhuPeopleViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                      const ui::IndexPath& indexPath) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
    if (&tableView == m_table_view.get()) {
        auto background = std::make_shared<ui::ImageView>(ui::Rect{0, 0, kPeopleRowWidth, 45});
        background->setImage(ui::Image::imageNamed("cell_bottom.png"));
        cell->contentView().addSubview(background);
        auto label = std::make_shared<ui::Label>(ui::Rect{10, 0, 150, 44});
        label->setTextColor(ui::Color::grayColor());
        label->setText("新增入住人");
        cell->contentView().addSubview(label);
        auto indicator = std::make_shared<ui::ImageView>(ui::Rect{284, 17, 7, 10});
        indicator->setImage(ui::Image::imageNamed("home_indicator_icon.png"));
        cell->contentView().addSubview(indicator);
        return cell;
    }

    std::weak_ptr<MyChangZhuPeopleViewController> weak = self();
    const int count = static_cast<int>(guestCount());
    const int row = indexPath.row;
    const double height = *heightForRowAtIndexPath(tableView, indexPath);
    std::string image = "cell_middle.png";
    if (row == 0)
        image = count == 1 ? "cell_bottom.png" : "cell_top.png";
    else if (row == count - 1)
        image = "cell_bottom.png";
    auto background = std::make_shared<ui::ImageView>(ui::Rect{0, 0, kPeopleRowWidth, height});
    background->setImage(ui::Image::imageNamed(image));
    cell->contentView().addSubview(background);

    const core::Value guest = m_cellArray.at(static_cast<std::size_t>(row));
    auto name = std::make_shared<ui::Label>(ui::Rect{10, 2, 90, 41});
    auto phone = std::make_shared<ui::Label>(ui::Rect{100, 2, 120, 41});
    name->setText(core::textOrEmpty(guest["name"]));
    phone->setText(core::textOrEmpty(guest["phone"]));
    for (const auto& label : {name, phone}) {
        label->setBackgroundColor(ui::Color::whiteColor());
        label->setTextColor(ui::Color::grayColor());
        cell->contentView().addSubview(label);
    }
    auto edit = std::make_shared<ui::Button>(ui::Rect{212, 0, 44, 44});
    edit->setBackgroundImage(ui::Image::imageNamed("MyLirvo_modfiy_44_44.png"), ui::controlState::kNormal);
    edit->setTag(kEditTagBase + row);
    edit->addTarget(weak,
                    "btn0Action:", controlActions::boundTo(weak)(&MyChangZhuPeopleViewController::btn0Action),
                    ui::controlEvent::kTouchUpInside);
    cell->contentView().addSubview(edit);
    auto remove = std::make_shared<ui::Button>(ui::Rect{256, 0, 44, 44});
    remove->setBackgroundImage(ui::Image::imageNamed("MyLirvo_delegate_44_44.png"),
                               ui::controlState::kNormal);
    remove->setTag(kDeleteTagBase + row);
    remove->addTarget(
        weak, "btn1Action:", controlActions::boundTo(weak)(&MyChangZhuPeopleViewController::btn1Action),
        ui::controlEvent::kTouchUpInside);
    cell->contentView().addSubview(remove);
    return cell;
}

void MyChangZhuPeopleViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath&) {
    // A guest row does nothing (gotoInt 0); the add row opens the add form.
    if (&tableView != m_table_view.get())
        return;
    auto form = ScreenFactory::shared().create(
        "AddPeopleViewController", ScreenValues()
                                       .set("listedGuests", m_cellArray)
                                       .set("guestsReadWhole", core::Value(m_guestsReadWhole))
                                       .setObject("changesInDoubt", m_inDoubt, "<changes in doubt>")
                                       .setObject("delegate",
                                                  std::weak_ptr<ModifPeopleDelegate>(
                                                      std::static_pointer_cast<ModifPeopleDelegate>(self())),
                                                  "<MyChangZhuPeopleViewController>"));
    stackMoves::push(*this, form);
}

// ===================================================================
// Edit and delete

void MyChangZhuPeopleViewController::btn0Action(ui::Control& sender) {
    const auto row = static_cast<std::size_t>(sender.tag() - kEditTagBase);
    if (row >= guestCount())
        return;
    auto form = ScreenFactory::shared().create(
        "ModifPeopleViewController",
        ScreenValues()
            .set("beforeDictionary", m_cellArray.at(row))
            .set("guestsReadWhole", core::Value(m_guestsReadWhole))
            .setObject("changesInDoubt", m_inDoubt, "<changes in doubt>")
            .setObject(
                "delegate",
                std::weak_ptr<ModifPeopleDelegate>(std::static_pointer_cast<ModifPeopleDelegate>(self())),
                "<MyChangZhuPeopleViewController>"));
    stackMoves::push(*this, form);
}

void MyChangZhuPeopleViewController::btn1Action(ui::Control& sender) {
    const auto row = static_cast<std::size_t>(sender.tag() - kDeleteTagBase);
    if (row >= guestCount())
        return;
    const MyLirvoObject::Snapshot user = MyLirvoObject::sharedMyLirvoObject()->snapshot();
    m_deletedId = core::textOrEmpty(m_cellArray.at(row)["id"]);
    m_deleteBefore = GuestReadAgain::before(m_cellArray, m_guestsReadWhole);
    m_myLirvoService->userDelCommonGuest(
        core::Value::dictionary({{"gid", core::Value(core::textOrEmpty(m_cellArray.at(row)["id"]))},
                                 {"key", core::Value(user.key)},
                                 {"userid", core::Value(user.userid)}}),
        self());
}

void MyChangZhuPeopleViewController::alertViewClickedButtonAtIndex(ui::AlertView&, int) {
    requestList();
}

// ===================================================================
// Replies

void MyChangZhuPeopleViewController::serviceStarted(int) {
    loadingAnimation::startLoadingAnimation(*view());
}

void MyChangZhuPeopleViewController::serviceFailed(int, const std::optional<core::Error>& error) {
    loadingAnimation::stopLoadingAnimation(*view());
    // A guest list that did not arrive: the service tells a connection that
    // failed and a time-out itself, the screen anything else.
    if (m_myLirvoService && m_myLirvoService->myLirvoServiceState() == MyLirvoService::kUserGetCommonGuest) {
        // The rows on show are no longer the last read: a change made since may be missing.
        m_guestsReadWhole = false;
        // Read after a delete whose outcome is unknown: that is what the user is told.
        if (std::exchange(m_readingAgain, false))
            alert(kDeleteOutcomes.textOf(ChangeOutcome::Kind::kUnknown));
        else
            ReadFailure::tellFailure(error);
    }
}

void MyChangZhuPeopleViewController::alert(const std::string& text) {
    ui::AlertView::create(std::string("提示"), text, {}, std::string("确定"))->show();
}

void MyChangZhuPeopleViewController::serviceChangeEnded(int handle, const ChangeOutcome& outcome) {
    loadingAnimation::stopLoadingAnimation(*view());
    if (handle != ServiceBase::kMyLirvoServiceHandle ||
        static_cast<unsigned>(outcome.call) != MyLirvoService::kUserDelCommonGuest)
        return;
    const std::string text = kDeleteOutcomes.textFor(outcome);
    switch (kDeleteOutcomes.row(outcome.kind).then) {
    case OutcomeStep::kTellsThenReads:
        // Deleted: the row goes now, whatever the reads after it bring. The server's message first;
        // its "确定" reads the guests again.
        m_confirmed.deleted(m_deletedId);
        m_cellArray = m_confirmed.applied(m_cellArray);
        sizeGuestTable();
        m_table_view1->reloadData();
        ui::AlertView::create(
            std::string("提示"), text,
            std::weak_ptr<ui::AlertViewDelegate>(std::static_pointer_cast<ui::AlertViewDelegate>(self())),
            std::string("确定"))
            ->show();
        break;
    case OutcomeStep::kReadsAgain:
        // A delete the service may have made all the same: the guests are read
        // again, so the row goes if the guest has, before a second delete would
        // answer that the guest does not exist; the screen says what it found.
        m_readingAgain = true;
        requestList();
        break;
    default:
        if (!text.empty())
            alert(text);
        break;
    }
}

void MyChangZhuPeopleViewController::serviceFinished(int handle) {
    loadingAnimation::stopLoadingAnimation(*view());
    if (handle != ServiceBase::kMyLirvoServiceHandle)
        return;
    if (m_myLirvoService->myLirvoServiceState() != MyLirvoService::kUserGetCommonGuest)
        return;
    const bool afterDelete = std::exchange(m_readingAgain, false);
    // Guests that did not arrive are told; the rows shown stay.
    if (const ReadVerdict& verdict = m_myLirvoService->readVerdict(); !verdict.isAnswered()) {
        m_guestsReadWhole = false;
        if (afterDelete)
            alert(kDeleteOutcomes.textOf(ChangeOutcome::Kind::kUnknown));
        else
            ReadFailure::tell(verdict);
        return;
    }
    // An empty list counts too: after the last guest is deleted none is left to show.
    const core::Value guests = m_myLirvoService->userGetCommonGuestArray();
    if (guests.isNull())
        return;
    // After that delete, a read that left out guests naming no id cannot show whether the guest is
    // gone (a left-out entry may be that guest): the rows stay, as when the read fails.
    if (afterDelete && !m_myLirvoService->guestsReadWhole()) {
        m_guestsReadWhole = false;
        alert(kDeleteOutcomes.textOf(ChangeOutcome::Kind::kUnknown));
        return;
    }
    m_guestsReadWhole = m_myLirvoService->guestsReadWhole();
    showGuests(guests);
    if (!afterDelete)
        return;
    // The delete whose outcome was unknown: gone, as after done (gone already, when the rows it was
    // pressed on were not read whole); still there, not done.
    alert(GuestReadAgain::textFor(kDeleteOutcomes,
                                  GuestReadAgain::deleted(m_deleteBefore, guests, m_deletedId)));
}

} // namespace lirvo
