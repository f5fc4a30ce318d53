/*
 * Runs the picker from the shared filter state: m_SO holds the shown kind and the chosen row, and
 * m_allArray holds one list per kind. Kind buttons and reopening both go through leftButtonSEL,
 * which stores the kind, asks for its areas if the list is empty and redraws. m_kindAsked ties the
 * reply in serviceFinished to the kind it was asked for. A tapped row or the clear action tells
 * the delegate and then pops the screen.
 */
#include "search/DiBiaoShangQuanViewController.h"

#include "core/ValueText.h"
#include "search/FilterPicker.h"
#include "search/SiftSummary.h"
#include "service/SiftService.h"
#include "shell/MyNavigationBar.h"
#include "shell/ReadFailure.h"
#include "shell/StackMoves.h"
#include "storage/CityObject.h"
#include "storage/SiftObject.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/SystemLook.h"
#include "ui/TableViewCell.h"

namespace lirvo {

// self() needs the object to be owned by a shared_ptr, so the screen is made here and not on the
// stack.
std::shared_ptr<DiBiaoShangQuanViewController> DiBiaoShangQuanViewController::create() {
    return std::make_shared<DiBiaoShangQuanViewController>();
}

void DiBiaoShangQuanViewController::registerScreen() {
    filterPicker::registerPicker<DiBiaoShangQuanViewController, DiBiaoShangQuanViewControllerDelegate>();
}

DiBiaoShangQuanViewController::DiBiaoShangQuanViewController()
    : m_SO(SiftObject::sharedSiftObject())
    , m_CO(CityObject::sharedCityObject()) {}

DiBiaoShangQuanViewController::~DiBiaoShangQuanViewController() {
    // Both were given this screen as their delegate in viewDidLoad; they are still null if that
    // has not run.
    filterPicker::letGo(m_siftService, m_table_view);
}

std::shared_ptr<DiBiaoShangQuanViewController> DiBiaoShangQuanViewController::self() {
    return std::static_pointer_cast<DiBiaoShangQuanViewController>(shared_from_this());
}

// ===================================================================
// Building the screen

void DiBiaoShangQuanViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto me = self();
    std::weak_ptr<DiBiaoShangQuanViewController> weak = me;
    const double top = ui::SystemLook::contentTop();
    view()->setBackgroundColor(ui::Color::whiteColor());
    m_siftService = std::make_shared<SiftService>();
    m_siftService->setDelegate(std::static_pointer_cast<ServiceDelegate>(me));
    m_SO = SiftObject::sharedSiftObject();
    m_CO = CityObject::sharedCityObject();
    m_allArray = core::Value::array();
    // One empty list per kind, so that a kind's index is valid in both arrays before a reply has
    // come.
    for (std::size_t i = 0; i < m_keyArray.size(); ++i)
        m_allArray.append(core::Value::array());

    m_navigationBar = MyNavigationBar::initWithBgImage();
    m_navigationBar->setTitle(kTitle);
    filterPicker::addBackAndClear(*m_navigationBar, 8, weak);
    view()->addSubview(m_navigationBar);

    createLeftView(top);

    m_table_view = std::make_shared<ui::TableView>(ui::Rect{116, top, 204, view()->frame().height() - 44});
    m_table_view->setBackgroundColor(ui::Color::colorWithRGB255(242, 242, 242));
    m_table_view->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_table_view->setDataSource(std::weak_ptr<ui::TableViewDataSource>(me));
    m_table_view->setDelegate(std::weak_ptr<ui::TableViewDelegate>(me));
    view()->addSubview(m_table_view);

    // Comes last, because it selects a button and reloads the table, which must both exist by now.
    chooseKind(m_SO->ShangQuanDiBiao());
}

void DiBiaoShangQuanViewController::createLeftView(double top) {
    std::weak_ptr<DiBiaoShangQuanViewController> weak = self();
    m_leftView0 =
        filterPicker::categoryColumn(m_keyArray, {0, top, 116, 300}, ui::Color::whiteColor(), kFirstKindTag,
                                     weak, [weak](ui::Control& sender, const ui::Event*) {
                                         // The screen owns the column and so its buttons; a strong
                                         // pointer in the action would form a cycle and keep the
                                         // screen alive.
                                         if (auto alive = weak.lock())
                                             alive->leftButtonSEL(static_cast<ui::Button&>(sender));
                                     });
    view()->addSubview(m_leftView0);
}

std::shared_ptr<ui::Button> DiBiaoShangQuanViewController::kindButton(std::size_t index) const {
    return filterPicker::categoryButton(m_leftView0, kFirstKindTag, index);
}

// ===================================================================
// Kinds

void DiBiaoShangQuanViewController::chooseKind(std::int32_t index) {
    if (m_keyArray.empty()) {
        // No kind to show or fetch: an empty list.
        m_table_view->reloadData();
        return;
    }
    // A kept kind can lie beyond the kinds handed in: 5 with three kinds becomes 0, and the row is
    // cleared because it counted into another list.
    if (index < 0 || static_cast<std::size_t>(index) >= m_keyArray.size()) {
        index = 0;
        m_SO->setShangQuanDiBiao1(-1);
    }
    if (auto button = kindButton(static_cast<std::size_t>(index)))
        leftButtonSEL(*button);
}

void DiBiaoShangQuanViewController::leftButtonSEL(ui::Button& button) {
    // The column is built with its buttons selected, so this loop also clears that starting state.
    for (std::size_t i = 0; i < m_keyArray.size(); ++i)
        if (auto other = kindButton(i))
            other->setSelected(false);
    button.setSelected(true);
    // Tags count from 20001, so the button tagged 20003 stands for kind 2.
    const std::int32_t kind = button.tag() - kFirstKindTag;
    // Compared before the new kind is stored. Choosing another kind drops the row, while reopening
    // on the same kind keeps its tick.
    if (kind != m_SO->ShangQuanDiBiao())
        m_SO->setShangQuanDiBiao1(-1);
    m_SO->setShangQuanDiBiao(kind);
    if (kind < 0 || static_cast<std::size_t>(kind) >= m_keyArray.size())
        return;
    // An empty list stands for not fetched, refused and fetched without areas alike, so a kind
    // with no areas is asked for again when chosen.
    if (m_allArray.at(static_cast<std::size_t>(kind)).empty())
        requestKind(static_cast<std::size_t>(kind));
    // Redrawn either way: the list of the kind shown before does not stay
    // under this kind's button while its areas are on their way.
    m_table_view->reloadData();
}

void DiBiaoShangQuanViewController::requestKind(std::size_t kind) {
    if (m_kindAsked)
        return; // asked for once the reply on its way is in
    m_kindAsked = kind;
    core::Value dic = core::Value::dictionary();
    dic.set("cityid", m_CO->cityId());
    dic.set("type", m_keyArray.at(kind)["key"]);
    m_siftService->getSaixuan(dic);
}

void DiBiaoShangQuanViewController::serviceFinished(int handle) {
    // A reply is dropped unless it comes from the SiftService in its kGetSaixuan state while a
    // request is pending.
    if (handle != ServiceBase::kSiftServiceHandle || !m_siftService ||
        m_siftService->siftServiceState() != SiftService::kGetSaixuan || !m_kindAsked)
        return;
    // Copied and cleared first, because requestKind below refuses to start while a kind is
    // pending.
    const std::size_t kind = *m_kindAsked;
    m_kindAsked.reset();
    // Areas that did not arrive are told; the kind's list stays empty, so its
    // button asks again.
    if (const ReadVerdict& verdict = m_siftService->readVerdict(); !verdict.isAnswered()) {
        ReadFailure::tell(verdict);
        return;
    }
    core::Value reply = m_siftService->arrayGetSaixuan();
    m_allArray.setAt(kind, reply.isArray() ? reply : core::Value::array());
    // A negative kind wraps to a huge index here and so fails both tests below.
    const auto shown = static_cast<std::size_t>(m_SO->ShangQuanDiBiao());
    // Say kind 0 is on its way and kind 2 is tapped: requestKind(2) returns at once, the reply is
    // filed under 0, and kind 2 is fetched from here.
    if (shown == kind) {
        m_table_view->reloadData();
    } else if (shown < m_keyArray.size() && m_allArray.at(shown).empty()) {
        // The kind chosen while this reply was on its way.
        requestKind(shown);
    }
}

void DiBiaoShangQuanViewController::serviceFailed(int handle, const std::optional<core::Error>& error) {
    if (handle != ServiceBase::kSiftServiceHandle)
        return;
    // Without this, requestKind would go on refusing and no kind could be fetched again.
    m_kindAsked.reset();
    // The service tells a connection that failed and a time-out itself.
    ReadFailure::tellFailure(error);
}

// ===================================================================
// Rows

const core::Value& DiBiaoShangQuanViewController::shownList() const {
    // Clamped to 0, as a negative kind would turn into a huge index in the cast.
    return m_allArray.at(static_cast<std::size_t>(std::max(0, m_SO->ShangQuanDiBiao())));
}

int DiBiaoShangQuanViewController::numberOfRowsInSection(ui::TableView&, int) {
    if (m_SO->ShangQuanDiBiao() < 0)
        return 0;
    return static_cast<int>(shownList().size());
}

std::shared_ptr<ui::TableViewCell>
DiBiaoShangQuanViewController::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Identifier");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // The row belongs to the shown kind, because leftButtonSEL clears it when the kind changes; -1
    // means none.
    const bool chosen = m_SO->ShangQuanDiBiao1() != -1 && indexPath.row == m_SO->ShangQuanDiBiao1();
    auto label = std::make_shared<ui::Label>(ui::Rect{20, 0, 200, 44});
    label->setBackgroundColor(ui::Color::clearColor());
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setFont(ui::Font::systemFontOfSize(15));
    label->setTag(kLabelTag);
    label->setText(siftSummary::shortened(
        core::textOrEmpty(shownList().at(static_cast<std::size_t>(indexPath.row))["name"])));
    label->setTextColor(chosen ? ui::Color::colorWithRGB255(31, 208, 3) : ui::Color::blackColor());
    label->setAlpha(chosen ? 0.8 : 1.0);
    cell->contentView().addSubview(label);

    auto check = std::make_shared<ui::ImageView>(ui::Rect{150, 9, 31, 22});
    check->setImage(ui::Image::imageNamed("chark_31_22.png"));
    check->setTag(kCheckTag);
    check->setHidden(!chosen);
    cell->contentView().addSubview(check);
    return cell;
}

void DiBiaoShangQuanViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // A negative row would become a huge number and is turned away with rows past the end.
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (m_SO->ShangQuanDiBiao() < 0 || row >= shownList().size())
        return;
    // Stored before the reload, since the cells read it to show the tick.
    m_SO->setShangQuanDiBiao1(indexPath.row);
    m_table_view->reloadData();
    const core::Value& area = shownList().at(row);
    core::Value result = core::Value::dictionary();
    if (!m_keyArray.empty())
        result.set("key", m_keyArray.at(static_cast<std::size_t>(m_SO->ShangQuanDiBiao()))["key"]);
    result.set("id", area["id"]);
    result.set("name", area["name"]);
    if (auto delegate = m_delegate.lock())
        delegate->DBSQselsectSure(result);
    stackMoves::popTop(*this);
}

// ===================================================================
// Endings

void DiBiaoShangQuanViewController::navigationAction() {
    // Kind and row go back to 0 and -1 before chooseKind, so the first button is selected with no
    // row ticked. The empty dictionary then tells the delegate that no area is set.
    m_SO->setDicShangQuanDiBiao(core::Value());
    m_SO->setStringShangQuanDiBiao("");
    m_SO->setShangQuanDiBiao(0);
    m_SO->setShangQuanDiBiao1(-1);
    chooseKind(0);
    m_table_view->reloadData();
    if (auto delegate = m_delegate.lock())
        delegate->DBSQselsectSure(core::Value::dictionary());
    stackMoves::popTop(*this);
}

void DiBiaoShangQuanViewController::back() {
    stackMoves::popTop(*this);
}

} // namespace lirvo
