/*
 * Shows a fixed list of short texts with icons in a table under a navigation bar. The screen is
 * its own table data source and delegate: viewDidLoad builds the table and the bar, then the table
 * asks back for the row count, heights and cells. Row content comes from one constant array, whose
 * index also selects the icon. The back button pops the screen off its stack.
 */
#include "hotel/SafetyViewController.h"

#include "core/Text.h"
#include "shell/ControlActions.h"
#include "shell/MyNavigationBar.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"
#include "ui/ImageView.h"
#include "ui/ReadOnlyTextView.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

namespace lirvo {

// The order matters: a text's index is also the number in its icon's file name, so moving a text
// here pairs it with another icon. The row count follows the array's size.
const std::array<const char*, 5> SafetyViewController::kPoints{
    "国内领先酒店预订服务商,每天为上万客人提供预订服务。", "多家知名商业银行的授信，实名消费，安全消费。",
    "完备的风险控制体系，遵从信用卡支付安全国际标准PC。",  "先进的技术保障，采用安全的专线连接及加密方法。",
    "专业的人员配备及角色分工，专业使用和监控。",
};

std::shared_ptr<SafetyViewController> SafetyViewController::create() {
    return std::make_shared<SafetyViewController>();
}

void SafetyViewController::registerScreen() {
    // The screen takes no input, so the values the factory passes are ignored.
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues&) {
        return std::static_pointer_cast<ui::ViewController>(create());
    });
}

SafetyViewController::SafetyViewController() = default;

SafetyViewController::~SafetyViewController() {
    // The table exists only after viewDidLoad, so a screen dropped before its view loads has
    // nothing to detach.
    if (m_tableView) {
        m_tableView->setDataSource({});
        m_tableView->setDelegate({});
    }
}

void SafetyViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // shared_from_this needs a shared_ptr that already owns the screen, which is why screens are
    // made with create and not on the stack.
    auto me = std::static_pointer_cast<SafetyViewController>(shared_from_this());
    std::weak_ptr<SafetyViewController> weak = me;
    const ui::Rect bounds = view()->bounds();
    view()->setBackgroundColor(ui::Color::whiteColor());
    // The table starts below the 64 points kept for the bar and gives up the same height, so its
    // last row is not pushed off the bottom: a view 568 high gets a table of 504.
    m_tableView =
        std::make_shared<ui::TableView>(ui::Rect{0, 64, bounds.size.width, bounds.size.height - 64});
    m_tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(me));
    m_tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(me));
    view()->addSubview(m_tableView);

    m_navigationBar = MyNavigationBar::initWithBgImage("nav_bar_bg");
    m_navigationBar->setTitle(kTitle);
    // The handler is bound to a weak pointer. The screen owns the bar, so a strong one here would
    // form a cycle and keep both alive.
    m_navigationBar->addLeftItemWithStyle(
        MyNavigationBar::kLeftBack, weak,
        "navLeftItemClicked:", controlActions::boundTo(weak)(&SafetyViewController::navLeftItemClicked));
    view()->addSubview(m_navigationBar);
}

void SafetyViewController::navLeftItemClicked() {
    stackMoves::popTop(*this);
}

int SafetyViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(kPoints.size());
}

std::optional<double> SafetyViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell>
SafetyViewController::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier("SafetyCell");
    if (!cell)
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "SafetyCell");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // A reused cell drops what the row before put in.
    for (const auto& old : std::vector<std::shared_ptr<ui::View>>(cell->contentView().subviews()))
        old->removeFromSuperview();
    // The remainder keeps the index inside the array whatever row is asked for; for rows 0 to 4 it
    // changes nothing.
    const std::size_t row = static_cast<std::size_t>(indexPath.row) % kPoints.size();
    const ui::ImagePtr icon =
        ui::Image::imageNamed("safety_" + core::text::formatD(static_cast<int>(row)) + ".png");
    // Icons are drawn at half their reported size, so a 40 by 40 image takes 20 by 20 points. An
    // image that fails to load gives an empty frame, and the row still shows its text.
    const ui::Size size = icon ? ui::Size{icon->size().width / 2, icon->size().height / 2} : ui::Size{0, 0};
    auto iconView = std::make_shared<ui::ImageView>(ui::Rect{15, 10, size.width, size.height});
    iconView->setImage(icon);
    cell->contentView().addSubview(iconView);
    auto text = std::make_shared<ui::ReadOnlyTextView>(ui::Rect{40, -3, 270, kRowHeight});
    text->setText(kPoints[row]);
    text->setTextColor(ui::Color::colorWithRGB255(120, 120, 120));
    text->setFont(ui::Font::systemFontOfSize(15));
    text->setEditable(false);
    text->setUserInteractionEnabled(false);
    text->setBackgroundColor(ui::Color::clearColor());
    cell->contentView().addSubview(text);
    return cell;
}

} // namespace lirvo
