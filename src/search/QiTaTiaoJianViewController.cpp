/*
 * Shows a fixed table of filter conditions backed by one flag per label in the shared SiftObject,
 * and reports the ticked labels when the user confirms. A tap enters didSelectRowAtIndexPath,
 * which changes the flags and reloads the table; cellForRowAtIndexPath then rebuilds the rows from
 * those flags through ticked. Taps write straight into the shared flags, so leaving by back keeps
 * the new ticks but tells the delegate nothing. Row 0 and the other rows exclude one another, a
 * rule kept where taps are handled.
 */
#include "search/QiTaTiaoJianViewController.h"

#include "search/FilterPicker.h"
#include "shell/ControlActions.h"
#include "shell/MyNavigationBar.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"
#include "storage/SiftObject.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/SystemLook.h"
#include "ui/TableViewCell.h"

#include <any>

namespace lirvo {

std::shared_ptr<QiTaTiaoJianViewController> QiTaTiaoJianViewController::create() {
    return std::make_shared<QiTaTiaoJianViewController>();
}

void QiTaTiaoJianViewController::registerScreen() {
    // The delegate entry is optional. Without a usable one the screen still opens, and sure then
    // pops it with nobody told.
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto screen = create();
        if (const auto* entry = values.find("delegate"))
            if (const auto* weak = entry->weakObject<QiTaTiaoJianViewControllerDelegate>())
                screen->setDelegate(*weak);
        return std::static_pointer_cast<ui::ViewController>(screen);
    });
}

QiTaTiaoJianViewController::QiTaTiaoJianViewController()
    : m_SO(SiftObject::sharedSiftObject()) {}

QiTaTiaoJianViewController::~QiTaTiaoJianViewController() {
    // The table is null when the screen is destroyed before its view was loaded.
    if (m_table_view) {
        m_table_view->setDelegate({});
        m_table_view->setDataSource({});
    }
}

std::shared_ptr<QiTaTiaoJianViewController> QiTaTiaoJianViewController::self() {
    // shared_from_this needs an owning shared_ptr, which create supplies. It cannot work inside
    // the constructor, so the wiring waits for viewDidLoad.
    return std::static_pointer_cast<QiTaTiaoJianViewController>(shared_from_this());
}

void QiTaTiaoJianViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto me = self();
    std::weak_ptr<QiTaTiaoJianViewController> weak = me;
    view()->setBackgroundColor(ui::Color::whiteColor());
    m_SO = SiftObject::sharedSiftObject();
    // A flag list of another length (never made by this system) is read as
    // "nothing ticked" rather than past its end.
    if (m_SO->boolArray().size() != kLabels.size())
        m_SO->boolArray().resize(kLabels.size(), 1);

    m_navigationBar = MyNavigationBar::initWithBgImage("nav_bar_bg");
    m_navigationBar->setTitle(kTitle);
    m_navigationBar->addLeftItemWithStyle(MyNavigationBar::kLeftBack, weak, "back",
                                          controlActions::boundTo(weak)(&QiTaTiaoJianViewController::back));
    view()->addSubview(m_navigationBar);

    // The height is 5 rows of 44 points, 220 in all, which is why scrolling can be off. Another
    // entry in kLabels needs 44 points more.
    m_table_view = std::make_shared<ui::TableView>(ui::Rect{0, ui::SystemLook::contentTop(), 320, 220});
    m_table_view->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_table_view->setScrollEnabled(false);
    // The screen owns the table, so the table gets weak references back; strong ones would keep
    // both alive for good.
    m_table_view->setDataSource(std::weak_ptr<ui::TableViewDataSource>(me));
    m_table_view->setDelegate(std::weak_ptr<ui::TableViewDelegate>(me));
    view()->addSubview(m_table_view);

    m_sureButton = filterPicker::addSureButton(*view(), weak, "sure:");
}

bool QiTaTiaoJianViewController::ticked(std::size_t row) const {
    // A row past the end of the flags counts as not ticked.
    return row < m_SO->boolArray().size() && m_SO->boolArray()[row] == 0;
}

int QiTaTiaoJianViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(kLabels.size());
}

std::shared_ptr<ui::TableViewCell>
QiTaTiaoJianViewController::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Cells are built anew rather than reused, so no colour or check mark from an earlier state
    // can linger after a reload.
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Identifier");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Rows 1 and 3 lie on a faint grey band.
    auto band = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 44});
    if (row == 1 || row == 3) {
        band->setBackgroundColor(ui::Color::grayColor());
        band->setAlpha(0.1);
    } else {
        band->setBackgroundColor(ui::Color::whiteColor());
    }
    band->setUserInteractionEnabled(false); // a touch on it selects the row
    cell->contentView().addSubview(band);

    const bool on = ticked(row);
    auto label = std::make_shared<ui::Label>(ui::Rect{10, 0, 150, 44});
    label->setBackgroundColor(ui::Color::clearColor());
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setFont(ui::Font::systemFontOfSize(15));
    label->setTag(kLabelTag);
    label->setText(row < kLabels.size() ? kLabels[row] : "");
    label->setTextColor(on ? ui::Color::greenColor() : ui::Color::blackColor());
    label->setAlpha(on ? 1.0 : 0.8);
    cell->contentView().addSubview(label);

    auto check = std::make_shared<ui::ImageView>(ui::Rect{280, 9, 31, 22});
    check->setBackgroundColor(ui::Color::clearColor());
    check->setImage(ui::Image::imageNamed("chark_31_22.png"));
    check->setTag(kCheckTag);
    check->setHidden(!on);
    cell->contentView().addSubview(check);
    return cell;
}

void QiTaTiaoJianViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    auto& flags = m_SO->boolArray();
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= flags.size() || flags.empty())
        return;
    // Ticking a condition clears row 0, and ticking row 0 clears the conditions. From {0,1,1,1,1}
    // a tap on row 2 gives {1,1,0,1,1}, and a tap on row 0 then gives {0,1,1,1,1} again. Unticking
    // the last condition leaves nothing ticked; row 0 does not come back by itself.
    if (row >= 1) {
        flags[row] = flags[row] == 0 ? 1 : 0;
        flags[0] = 1;
    } else if (flags[0] != 0) {
        flags[0] = 0;
        for (std::size_t i = 1; i < flags.size(); ++i)
            flags[i] = 1;
    } else {
        flags[0] = 1;
    }
    m_table_view->reloadData();
}

void QiTaTiaoJianViewController::sure() {
    core::Value labels = core::Value::array();
    // Flags {1,0,1,0,1} give the labels of rows 1 and 3, in that order.
    for (std::size_t row = 0; row < kLabels.size(); ++row)
        if (ticked(row))
            labels.append(kLabels[row]);
    if (auto delegate = m_delegate.lock())
        delegate->selsectCell(labels);
    stackMoves::popTop(*this);
}

void QiTaTiaoJianViewController::back() {
    stackMoves::popTop(*this);
}

} // namespace lirvo
