/*
 * Shows three setting rows, two with a switch and one that clears the image cache when tapped.
 * viewDidLoad makes the switches from the user defaults and then the table, whose cells borrow
 * them; the screen, not the cell, owns them. A flipped switch is written back under its own key by
 * switchChanged0, and a tap on the last row goes to clearCache.
 */
#include "user/AppSetViewController.h"

#include "core/UserDefaults.h"
#include "foundation/image/ImageCache.h"
#include "shell/ScreenFactory.h"
#include "shell/ToggleSwitch.h"
#include "ui/AlertView.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

namespace lirvo {

namespace {

constexpr double kSettingRowHeight = 44;     // points
// Three rows of 44 points make 132; a new row needs this height, the row count and the titles
// changed together.
constexpr double kSettingsTableHeight = 132; // points
// Indexed by row: the first two titles go with m_mySwitch0 and m_mySwitch1, and the third with the
// tap that didSelectRowAtIndexPath handles.
const char* const kRowTitles[] = {"信息推送开关", "流量节省模式", "清除缓存"};

} // namespace

std::shared_ptr<AppSetViewController> AppSetViewController::create() {
    return std::make_shared<AppSetViewController>();
}

void AppSetViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues&) {
        return std::static_pointer_cast<ui::ViewController>(create());
    });
}

void AppSetViewController::viewDidLoad() {
    buildPage("软件设置", true);
    // Both switches must exist before the table loads, as cellForRowAtIndexPath dereferences them.
    m_mySwitch0 = makeSwitch(kNotificationKey);
    m_mySwitch1 = makeSwitch(kDataSavingKey);

    m_tableView = addTable({0, contentTop(), 320, kSettingsTableHeight}, ui::Color::whiteColor(), false);
    m_tableView->reloadData();
}

std::shared_ptr<ToggleSwitch> AppSetViewController::makeSwitch(const char* key) {
    auto toggle = ToggleSwitch::create({250, 7, 60, 30});
    toggle->setThumbBorderColor(ui::Color::grayColor());
    // The stored state is set before the target is added, so showing it cannot call switchChanged0
    // and write the value back.
    toggle->setOn(core::UserDefaults::standard().stringForKey(key) != "no");
    toggle->addTarget(weak_from_this(),
                      "switchChanged0:", senderActionOf(&AppSetViewController::switchChanged0),
                      ui::controlEvent::kValueChanged);
    return toggle;
}

void AppSetViewController::switchChanged0(ui::Control& sender) {
    const char* key = nullptr;
    // The sender is told apart by its address, not by a tag. Any other control leaves the key null
    // and returns, which also makes sure the cast below meets a ToggleSwitch.
    if (&sender == m_mySwitch0.get())
        key = kNotificationKey;
    else if (&sender == m_mySwitch1.get())
        key = kDataSavingKey;
    if (key == nullptr)
        return;
    const bool on = static_cast<ToggleSwitch&>(sender).isOn();
    core::UserDefaults& defaults = core::UserDefaults::standard();
    defaults.setString(key, on ? "yes" : "no");
    defaults.synchronize();
}

void AppSetViewController::clearCache() {
    // A fresh cache object on the same folder, as the cache is cleared nowhere else.
    ImageCache::create()->clearDisk();
    ui::AlertView::create(std::string("提示"), kClearedMessage, {}, std::string("确定"))->show();
}

int AppSetViewController::numberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/) {
    return 3;
}

std::optional<double> AppSetViewController::heightForRowAtIndexPath(ui::TableView& /*tableView*/,
                                                                    const ui::IndexPath& /*indexPath*/) {
    return kSettingRowHeight;
}

std::shared_ptr<ui::TableViewCell>
AppSetViewController::cellForRowAtIndexPath(ui::TableView& /*tableView*/, const ui::IndexPath& indexPath) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default,
                                                    "row" + std::to_string(indexPath.row));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Also keeps the row within kRowTitles, which has three entries.
    if (indexPath.row < 0 || indexPath.row > 2)
        return cell;
    auto label = std::make_shared<ui::Label>(ui::Rect{10, 0, 200, 44});
    label->setText(kRowTitles[indexPath.row]);
    label->setTextColor(ui::Color::blackColor());
    label->setFont(ui::Font::systemFontOfSize(15));
    label->setBackgroundColor(ui::Color::clearColor());
    cell->contentView().addSubview(label);
    // Row 2 picks m_mySwitch1 here too, but the test below keeps it from being used.
    const std::shared_ptr<ToggleSwitch>& toggle = indexPath.row == 0 ? m_mySwitch0 : m_mySwitch1;
    if (indexPath.row < 2) {
        // The same switch is put into each new cell made for its row, so it is taken out of the
        // earlier cell first.
        toggle->removeFromSuperview();
        cell->contentView().addSubview(toggle);
    }
    return cell;
}

void AppSetViewController::didSelectRowAtIndexPath(ui::TableView& /*tableView*/,
                                                   const ui::IndexPath& indexPath) {
    if (indexPath.row == 2)
        clearCache();
}

} // namespace lirvo
