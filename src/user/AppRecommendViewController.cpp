/*
 * Lists recommended apps in a table and opens an app's download address when its button is tapped.
 * The registered factory hands over the "cellArray" value, setCellArray filters it, and the table
 * callbacks read the result row by row. A row number is also the index into m_cellArray, and each
 * download button carries that index in its tag, which is how dowload finds the app again.
 */
#include "user/AppRecommendViewController.h"

#include "core/ValueText.h"
#include "shell/ScreenFactory.h"
#include "shell/UrlImageView.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

namespace lirvo {

std::shared_ptr<AppRecommendViewController> AppRecommendViewController::create() {
    return std::make_shared<AppRecommendViewController>();
}

void AppRecommendViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto screen = create();
        screen->setCellArray(values.value("cellArray"));
        return std::static_pointer_cast<ui::ViewController>(screen);
    });
}

void AppRecommendViewController::setCellArray(const core::Value& apps) {
    // A value that is not an array is kept as it came; numberOfRowsInSection then counts zero rows
    // for it.
    if (!apps.isArray()) {
        m_cellArray = apps;
        return;
    }
    // Dropping the other items here keeps rows and indexes in step: a dictionary, a string and a
    // dictionary give two rows, the second dictionary being row 1. The table is not reloaded from
    // here, so the apps must be set before viewDidLoad to show at once.
    m_cellArray = core::Value::array();
    for (const core::Value& app : apps.items())
        if (app.isDictionary())
            m_cellArray.append(app);
}

void AppRecommendViewController::viewDidLoad() {
    buildPage("应用推荐", true);
    m_tableView = addTable(contentFrame(), ui::Color::colorWithRGB255(242, 242, 242), true);
    m_tableView->reloadData();
}

int AppRecommendViewController::numberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/) {
    return m_cellArray.isArray() ? static_cast<int>(m_cellArray.size()) : 0;
}

std::optional<double>
AppRecommendViewController::heightForRowAtIndexPath(ui::TableView& /*tableView*/,
                                                    const ui::IndexPath& /*indexPath*/) {
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell>
AppRecommendViewController::cellForRowAtIndexPath(ui::TableView& /*tableView*/,
                                                  const ui::IndexPath& indexPath) {
    // A new cell is built on each call rather than reused, so the subviews added below cannot pile
    // up on an old one.
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default,
                                                    "app" + std::to_string(indexPath.row));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // The table needs a cell whatever the row, so a row outside the array gets a blank one. The
    // negative test comes before the cast, which would turn -1 into a huge index.
    if (!m_cellArray.isArray() || indexPath.row < 0 ||
        static_cast<std::size_t>(indexPath.row) >= m_cellArray.size())
        return cell;
    const core::Value app = m_cellArray.at(static_cast<std::size_t>(indexPath.row));

    auto icon = std::make_shared<UrlImageView>(ui::Rect{10, 12, 40, 40});
    icon->setImageFromUrl(true, core::textOrEmpty(app["app_icon"]));
    cell->contentView().addSubview(icon);

    auto name = std::make_shared<ui::Label>(ui::Rect{60, 10, 200, 22});
    name->setText(core::textOrEmpty(app["app_name"]));
    name->setFont(ui::Font::systemFontOfSize(14));
    name->setTextColor(ui::Color::grayColor());
    name->setBackgroundColor(ui::Color::clearColor());
    name->setTextAlignment(ui::TextAlignment::Left);
    cell->contentView().addSubview(name);

    auto description = std::make_shared<ui::Label>(ui::Rect{60, 32, 200, 20});
    description->setText(core::textOrEmpty(app["app_desc"]));
    description->setFont(ui::Font::systemFontOfSize(12));
    description->setTextColor(ui::Color::colorWithWhite(0.5, 0.5));
    description->setBackgroundColor(ui::Color::clearColor());
    description->setTextAlignment(ui::TextAlignment::Left);
    cell->contentView().addSubview(description);

    auto download = ui::Button::buttonWithType(ui::ButtonType::Custom);
    download->setFrame({266, 10, 44, 44});
    download->setBackgroundImage(ui::Image::imageNamed("dowload_44_44.png"), ui::controlState::kNormal);
    // Row 3 gets tag 1003, from which dowload takes 1000 to reach index 3 again. Both sides must
    // use the same base.
    download->setTag(kDownloadTagBase + indexPath.row);
    download->addTarget(weak_from_this(), "dowload:", senderActionOf(&AppRecommendViewController::dowload),
                        ui::controlEvent::kTouchUpInside);
    cell->contentView().addSubview(download);
    return cell;
}

void AppRecommendViewController::dowload(ui::Control& sender) {
    const int index = sender.tag() - kDownloadTagBase;
    // A tag below the base gives a negative index and is ignored, as is one past the end of the
    // array.
    if (!m_cellArray.isArray() || index < 0 || static_cast<std::size_t>(index) >= m_cellArray.size())
        return;
    ui::Application::shared().openURL(
        core::textOrEmpty(m_cellArray.at(static_cast<std::size_t>(index))["app_downurl"]));
}

} // namespace lirvo
