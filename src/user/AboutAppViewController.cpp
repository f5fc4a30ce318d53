/*
 * Builds a page from a fixed table of one picture row and five text rows, with a rights button and
 * a small notice placed near the bottom of the view. viewDidLoad lays this out once, and the table
 * then asks the data source methods for its rows. The row number is what ties those methods
 * together: height, text, cell content and the reaction to a tap all depend on it, so a new or
 * moved row has to be changed in each of them. Other screens are opened by name through the screen
 * factory.
 */
#include "user/AboutAppViewController.h"

#include "core/Settings.h"
#include "service/SystemObject.h"
#include "shell/ScreenFactory.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "user/InPageLink.h"

namespace lirvo {

namespace {

// Equals the sum of the rows, 130 + 5 * 44 = 350, so the six rows just fit. Change it together
// with the other heights or the row count.
constexpr double kTableHeight = 350;   // points
constexpr double kPictureHeight = 130; // points
constexpr double kRowHeight = 44;      // points

} // namespace

std::shared_ptr<AboutAppViewController> AboutAppViewController::create() {
    return std::make_shared<AboutAppViewController>();
}

void AboutAppViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto screen = create();
        screen->setAllDictionary(values.value("allDictionary"));
        return std::static_pointer_cast<ui::ViewController>(screen);
    });
}

void AboutAppViewController::viewDidLoad() {
    buildPage("关于我们", true);
    view()->setBackgroundColor(ui::Color::whiteColor());

    m_tableView = addTable({0, contentTop(), 320, kTableHeight}, ui::Color::whiteColor(), false);
    m_tableView->reloadData();

    // The button and the notice are measured up from the height the view has at load. With a
    // height of 480 the button spans 430 to 456 and the notice 448 to 468; nothing here moves them
    // if the height changes later.
    const double height = view()->frame().size.height;
    auto rights = ui::Button::buttonWithType(ui::ButtonType::Custom);
    rights->setFrame({126, height - 50, 67, 26});
    rights->setBackgroundImage(ui::Image::imageNamed("BanQuanShengMing_67_26.png"),
                               ui::controlState::kNormal);
    rights->titleLabel().setFont(ui::Font::systemFontOfSize(12));
    rights->setTitleColor(ui::Color::grayColor(), ui::controlState::kNormal);
    rights->addTarget(weak_from_this(), "BanQuanShengMingAction",
                      actionOf(&AboutAppViewController::BanQuanShengMingAction),
                      ui::controlEvent::kTouchUpInside);
    view()->addSubview(rights);

    auto notice = std::make_shared<ui::Label>(ui::Rect{0, height - 32, 320, 20});
    notice->setText(core::Settings::string(kRightsNoticeKey, kDefaultRightsNotice));
    notice->setTextAlignment(ui::TextAlignment::Center);
    notice->setFont(ui::Font::systemFontOfSize(8));
    notice->setTextColor(ui::Color::grayColor());
    notice->setAlpha(0.8);
    // Clear because the notice is added after the button and covers its lowest 8 points, from
    // height - 32 to height - 24.
    notice->setBackgroundColor(ui::Color::clearColor());
    view()->addSubview(notice);
}

void AboutAppViewController::BanQuanShengMingAction() {
    // The string has to equal the kClassName that the rights page registers under, as the screen
    // is found by name and not by type.
    push(ScreenFactory::shared().create("AboutAppBanQuanViewController"));
}

// Covers rows 1 to 5. Row 0 does not come here, because the cell method returns early with the
// picture.
std::string AboutAppViewController::rowText(int row) const {
    switch (row) {
    case 1:
        return "客户端版本：v" + SystemObject().getAppVersion();
    case 2:
        return "手机网站：" + InPageLink::mobileWebHost();
    case 3:
        return "云雀知更：" + core::Settings::string(kRobinAccountKey, kDefaultRobinAccount);
    case 4:
        return "雀信公众号：" + core::Settings::string(kFinchAccountKey, kDefaultFinchAccount);
    case 5:
        return "关于Lirvo";
    default:
        return {};
    }
}

int AboutAppViewController::numberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/) {
    return 6;
}

std::optional<double> AboutAppViewController::heightForRowAtIndexPath(ui::TableView& /*tableView*/,
                                                                      const ui::IndexPath& indexPath) {
    return indexPath.row == 0 ? kPictureHeight : kRowHeight;
}

std::shared_ptr<ui::TableViewCell>
AboutAppViewController::cellForRowAtIndexPath(ui::TableView& /*tableView*/, const ui::IndexPath& indexPath) {
    // A new cell is made on each call, so there are no old subviews to clear before adding the
    // picture or the label.
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default,
                                                    "row" + std::to_string(indexPath.row));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    if (indexPath.row == 0) {
        auto picture = std::make_shared<ui::ImageView>(ui::Image::imageNamed("aboutLirvoPeople_640_325.png"));
        picture->setFrame({0, 0, 320, kPictureHeight});
        cell->contentView().addSubview(picture);
        return cell;
    }
    auto label = std::make_shared<ui::Label>(ui::Rect{10, 0, 200, 44});
    label->setText(rowText(indexPath.row));
    label->setBackgroundColor(ui::Color::clearColor());
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setFont(ui::Font::systemFontOfSize(14));
    label->setTextColor(ui::Color::grayColor());
    cell->contentView().addSubview(label);
    return cell;
}

void AboutAppViewController::didSelectRowAtIndexPath(ui::TableView& /*tableView*/,
                                                     const ui::IndexPath& indexPath) {
    // Rows other than 2 and 5 ignore the tap. The opened address gets a closing slash that the
    // text of row 2 does not show.
    if (indexPath.row == 2)
        ui::Application::shared().openURL(InPageLink::mobileWebHost() + "/");
    else if (indexPath.row == 5)
        push(ScreenFactory::shared().create("AboutAppSecondViewController"));
}

} // namespace lirvo
