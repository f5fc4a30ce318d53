/*
 * Lets the user mark brands in two categories and returns the marked ones grouped by category.
 * Loading is a chain: viewDidLoad asks for category 0, its reply in serviceFinished asks for
 * category 1, and the last reply calls chooseCategory, which goes through leftButtonSEL to reload
 * the table. m_responseInt tells which of the two replies has come in, so the requests must stay
 * one at a time. The brand lists belong to the screen and the marks to SiftObject, and a row index
 * ties the two together.
 */
#include "search/JiuDianPinPaiViewController.h"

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

namespace {

// Marks sized to the list: new rows unmarked, the marks of existing rows kept.
void sizeMarks(std::optional<SiftObject::SelectionMarks>& marks, std::size_t rows) {
    if (!marks)
        marks.emplace();
    // With marks {0, 1, 1}, five rows give {0, 1, 1, 0, 0} and two rows give {0, 1}: a shorter
    // list also drops the marks beyond its end.
    marks->resize(rows, 0);
}

} // namespace

std::shared_ptr<JiuDianPinPaiViewController> JiuDianPinPaiViewController::create() {
    return std::make_shared<JiuDianPinPaiViewController>();
}

void JiuDianPinPaiViewController::registerScreen() {
    filterPicker::registerPicker<JiuDianPinPaiViewController, JiuDianPinPaiViewControllerDelegate>();
}

JiuDianPinPaiViewController::JiuDianPinPaiViewController()
    : m_SO(SiftObject::sharedSiftObject())
    , m_CO(CityObject::sharedCityObject()) {}

JiuDianPinPaiViewController::~JiuDianPinPaiViewController() {
    // viewDidLoad made this screen the delegate of both objects, so they are handed over while the
    // members still exist. Both are null if the view never loaded.
    filterPicker::letGo(m_siftService, m_table_view);
}

// Needs a shared owner, so it works neither in the constructor nor in the destructor. That is why
// the delegates are wired in viewDidLoad.
std::shared_ptr<JiuDianPinPaiViewController> JiuDianPinPaiViewController::self() {
    return std::static_pointer_cast<JiuDianPinPaiViewController>(shared_from_this());
}

// ===================================================================
// Building the screen

void JiuDianPinPaiViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto me = self();
    // The button handlers get a weak pointer: the screen owns its views and these own the
    // handlers, so a strong one would form a cycle and keep the screen alive.
    std::weak_ptr<JiuDianPinPaiViewController> weak = me;
    const double top = ui::SystemLook::contentTop();
    const double h = view()->frame().height();
    view()->setBackgroundColor(ui::Color::whiteColor());
    m_siftService = std::make_shared<SiftService>();
    m_siftService->setDelegate(std::static_pointer_cast<ServiceDelegate>(me));
    // Set before the first request because serviceFinished uses it to tell the replies apart. That
    // handler also reaches the table and the category column, so the reply has to arrive after
    // they are built below.
    m_responseInt = 0;
    if (m_keyArray.size() >= 1)
        requestBrands(0);

    m_navigationBar = MyNavigationBar::initWithBgImage();
    m_navigationBar->setTitle(kTitle);
    filterPicker::addBackAndClear(*m_navigationBar, 8, weak);
    view()->addSubview(m_navigationBar);

    createLeftView(top);

    // The category column takes x from 0 to 116 and the table the 204 points from there to 320.
    // With a view height of 568 and an inset of 20, the table is 568 - 144 - 20 = 404 high.
    m_table_view = std::make_shared<ui::TableView>(
        ui::Rect{116, top, 204, h - 144 - (ui::SystemLook::statusBarInset())});
    m_table_view->setBackgroundColor(ui::Color::colorWithRGB255(242, 242, 242));
    m_table_view->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_table_view->setDataSource(std::weak_ptr<ui::TableViewDataSource>(me));
    m_table_view->setDelegate(std::weak_ptr<ui::TableViewDelegate>(me));
    view()->addSubview(m_table_view);

    m_sureButton = filterPicker::addSureButton(*view(), weak, "sure");
}

void JiuDianPinPaiViewController::createLeftView(double top) {
    std::weak_ptr<JiuDianPinPaiViewController> weak = self();
    m_leftView0 =
        filterPicker::categoryColumn(m_keyArray, {0, top, 116, 132}, ui::Color::clearColor(),
                                     kFirstCategoryTag, weak, [weak](ui::Control& sender, const ui::Event*) {
                                         // Does nothing once the screen is gone. The cast relies
                                         // on the column sending its taps from ui::Button objects.
                                         if (auto alive = weak.lock())
                                             alive->leftButtonSEL(static_cast<ui::Button&>(sender));
                                     });
    view()->addSubview(m_leftView0);
}

std::shared_ptr<ui::Button> JiuDianPinPaiViewController::categoryButton(std::size_t index) const {
    return filterPicker::categoryButton(m_leftView0, kFirstCategoryTag, index);
}

// ===================================================================
// Requests

void JiuDianPinPaiViewController::requestBrands(std::size_t category) {
    core::Value dic = core::Value::dictionary();
    dic.set("ecityid", m_CO->cityId());
    // The index must lie within m_keyArray; the callers test the size before asking for category 0
    // or 1.
    dic.set("type", m_keyArray.at(category)["key"]);
    m_siftService->getLiansuoByCity(dic);
}

void JiuDianPinPaiViewController::serviceFinished(int handle) {
    // Lets through only the brand request of this service; a finish reported for another handle or
    // another service state is ignored.
    if (handle != ServiceBase::kSiftServiceHandle || !m_siftService ||
        m_siftService->siftServiceState() != SiftService::kGetLiansuoByCity)
        return;
    // Brands that did not arrive are no empty list: the failure is told, the
    // list stays as it was and, as after a failed request, the second
    // category is not asked for.
    if (const ReadVerdict& verdict = m_siftService->readVerdict(); !verdict.isAnswered()) {
        ReadFailure::tell(verdict);
        return;
    }
    core::Value reply = m_siftService->getLiansuoByCityArray();
    // An odd reply becomes an empty array and not null, because leftButtonSEL takes null to mean
    // that the reply has not come yet.
    if (!reply.isArray())
        reply = core::Value::array();
    if (m_responseInt == 0) {
        m_tableArray0 = reply;
        // The marks are sized before the table is reloaded, so that each new row has a mark to
        // read and to toggle.
        sizeMarks(m_SO->selectArray0(), reply.size());
        if (m_keyArray.size() >= 2) {
            // Raised before the second request goes out, so its reply is stored as category 1 and
            // not taken for the first again.
            m_responseInt = 1;
            requestBrands(1);
        } else {
            chooseCategory(m_SO->JiuDianPinPai());
        }
        return;
    }
    m_tableArray1 = reply;
    sizeMarks(m_SO->selectArray1(), reply.size());
    chooseCategory(m_SO->JiuDianPinPai());
}

void JiuDianPinPaiViewController::serviceFailed(int /*handle*/, const std::optional<core::Error>& error) {
    // The service tells a connection that failed and a time-out itself.
    ReadFailure::tellFailure(error);
}

// ===================================================================
// Categories and rows

void JiuDianPinPaiViewController::chooseCategory(std::int32_t index) {
    // A category kept from another city's list that is no longer there.
    if (index < 0 || static_cast<std::size_t>(index) >= m_keyArray.size())
        index = 0;
    // Going through the button keeps its selection, the stored category and the table in step.
    // Without a button only the index is stored.
    if (auto button = categoryButton(static_cast<std::size_t>(index)))
        leftButtonSEL(*button);
    else
        m_SO->setJiuDianPinPai(index);
}

void JiuDianPinPaiViewController::leftButtonSEL(ui::Button& button) {
    // The tag carries the category: 20001 gives 0 and 20002 gives 1.
    const std::int32_t chosen = button.tag() - kFirstCategoryTag;
    m_SO->setJiuDianPinPai(chosen);
    for (std::size_t i = 0; i < 2; ++i)
        if (auto other = categoryButton(i))
            other->setSelected(false);
    button.setSelected(true);
    // A null list is still on its way, so the table waits; when the last reply arrives,
    // chooseCategory reloads it for the category stored above. An empty array does reload and
    // shows no rows.
    if ((chosen == 0 && !m_tableArray0.isNull()) || (chosen == 1 && !m_tableArray1.isNull()))
        m_table_view->reloadData();
}

const core::Value& JiuDianPinPaiViewController::shownList() const {
    // The result is a reference, so the value for no category has to outlive the call.
    static const core::Value none;
    switch (m_SO->JiuDianPinPai()) {
    case 0:
        return m_tableArray0;
    case 1:
        return m_tableArray1;
    default:
        return none;
    }
}

std::optional<SiftObject::SelectionMarks>* JiuDianPinPaiViewController::shownMarks() {
    // There are two kinds of nothing: a null pointer means no such category, an empty optional
    // means that its marks have not been created. Callers test both before reading a flag.
    switch (m_SO->JiuDianPinPai()) {
    case 0:
        return &m_SO->selectArray0();
    case 1:
        return &m_SO->selectArray1();
    default:
        return nullptr;
    }
}

int JiuDianPinPaiViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(shownList().size());
}

std::shared_ptr<ui::TableViewCell>
JiuDianPinPaiViewController::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A new cell is built for each request and none is reused, so the label and check mark added
    // below never pile up on an old cell.
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Identifier");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const auto* marks = shownMarks();
    // A row without a mark entry counts as not chosen, so the flags are never read past their end.
    const bool chosen = marks && *marks && row < (*marks)->size() && (**marks)[row] != 0;

    auto label = std::make_shared<ui::Label>(ui::Rect{20, 0, 200, 44});
    label->setBackgroundColor(ui::Color::clearColor());
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setFont(ui::Font::systemFontOfSize(15));
    label->setTag(kLabelTag);
    label->setText(siftSummary::shortened(core::textOrEmpty(shownList().at(row)["name"])));
    if (chosen) {
        label->setTextColor(m_SO->JiuDianPinPai() == 0 ? ui::Color::colorWithRGB255(31, 208, 3)
                                                       : ui::Color::colorWithRGB255(31, 31, 31));
        label->setAlpha(1.0);
    } else {
        label->setTextColor(ui::Color::blackColor());
        label->setAlpha(0.8);
    }
    cell->contentView().addSubview(label);

    // Added after the label, whose frame it overlaps, so that the check mark is drawn on top of
    // the text.
    auto check = std::make_shared<ui::ImageView>(ui::Rect{150, 9, 31, 22});
    check->setImage(ui::Image::imageNamed("chark_31_22.png"));
    check->setTag(kCheckTag);
    check->setHidden(!chosen);
    cell->contentView().addSubview(check);
    return cell;
}

void JiuDianPinPaiViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // Row 0 excludes the other rows. From {1, 0, 0} a tap on row 2 gives {0, 0, 1}, a tap on row 0
    // then gives {1, 0, 0}, and a second tap on row 0 gives {0, 0, 0}.
    auto* marks = shownMarks();
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (marks && *marks && row < (*marks)->size()) {
        auto& flags = **marks;
        if (row >= 1) {
            flags[row] = flags[row] != 0 ? 0 : 1;
            flags[0] = 0;
        } else if (flags[0] != 0) {
            flags[0] = 0;
        } else {
            // Assigning with the old size clears the other rows while keeping one flag per row.
            flags.assign(flags.size(), 0);
            flags[0] = 1;
        }
    }
    // Check marks and colours are set only when a cell is built, so the rows must be asked for
    // again to show the change.
    m_table_view->reloadData();
}

// ===================================================================
// Endings

void JiuDianPinPaiViewController::sure() {
    core::Value groups = core::Value::array();
    // The entries hold references to the lists and marks and not copies, so the table is good only
    // within this call.
    const struct {
        const core::Value& list;
        const std::optional<SiftObject::SelectionMarks>& marks;
        std::size_t category;
    } categories[] = {{m_tableArray0, m_SO->selectArray0(), 0}, {m_tableArray1, m_SO->selectArray1(), 1}};
    for (const auto& category : categories) {
        // Skips a category whose brands did not arrive or are none, and one without marks.
        if (category.list.empty() || !category.marks)
            continue;
        core::Value body = core::Value::array();
        // Stops at the shorter of the two lengths. The whole brand entry is handed over, and a
        // marked row 0 is treated like any other row.
        for (std::size_t row = 0; row < category.list.size() && row < category.marks->size(); ++row)
            if ((*category.marks)[row] != 0)
                body.append(category.list.at(row));
        if (body.empty())
            continue;
        // Two marked brands in category 0 and none in category 1 give a single group whose body
        // has two entries. The key can be read because a list is filled only for a category that
        // exists.
        groups.append(
            core::Value::dictionary({{"key", m_keyArray.at(category.category)["key"]}, {"body", body}}));
    }
    if (auto delegate = m_delegate.lock())
        delegate->selsectSureJ(groups);
    // Popping comes last, since the stack may let go of this screen and no member should be used
    // afterwards. It happens even when the delegate is gone.
    stackMoves::popTop(*this);
}

void JiuDianPinPaiViewController::navigationAction() {
    // The stored choice, the category and the marks are all cleared, as the picker would otherwise
    // reopen with part of the old selection.
    m_SO->setArrayJiuDianPinPai(core::Value::array());
    m_SO->setStringJiuDianPinPai("");
    m_SO->setJiuDianPinPai(0);
    for (auto* marks : {&m_SO->selectArray0(), &m_SO->selectArray1()})
        if (*marks)
            (*marks)->assign((*marks)->size(), 0);
    chooseCategory(0);
    // Needed besides chooseCategory, which skips the reload while the first list is still null.
    m_table_view->reloadData();
    if (auto delegate = m_delegate.lock())
        delegate->selsectSureJ(core::Value::array());
    stackMoves::popTop(*this);
}

// Taps write their marks straight into the shared state, so leaving this way does not undo them.
void JiuDianPinPaiViewController::back() {
    stackMoves::popTop(*this);
}

} // namespace lirvo
