/*
 * Lists the device's photo albums in a table and opens the grid screen for the one tapped. Loading
 * starts an asynchronous enumeration; each album that arrives passes through addGroup, which
 * places it in m_assetGroups and reloads the table. The table's row number is the index into that
 * vector. The photo list and the limit given by the opening screen are not used here but handed on
 * to the grid, so what is picked there reaches the opener's list.
 */
#include "review/PhotoFirstViewController.h"

#include "shell/MyNavigationBar.h"
#include "shell/ScreenFactory.h"
#include "ui/AlertView.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/SystemLook.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

#include <algorithm>
#include <cctype>

namespace lirvo {

namespace {

// Characters go through unsigned char because std::tolower is undefined for negative values, which
// the bytes of non-ASCII album names can be.
std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

std::shared_ptr<PhotoFirstViewController> PhotoFirstViewController::create() {
    return std::make_shared<PhotoFirstViewController>();
}

void PhotoFirstViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto screen = create();
        if (const auto* list = values.find("PUArr")) {
            // The pointer form of any_cast yields null instead of throwing when the entry holds
            // another type; setPUArr is then not called.
            if (auto shared = std::any_cast<std::shared_ptr<PhotoList>>(&list->object))
                screen->setPUArr(*shared);
        }
        if (values.value("Ke_").isNumber())
            screen->setKe_(values.value("Ke_").intValue());
        return std::static_pointer_cast<ui::ViewController>(screen);
    });
}

void PhotoFirstViewController::viewDidLoad() {
    buildPage("我的照片", true);
    view()->setBackgroundColor(ui::Color::whiteColor());
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    pan->addTarget(weak_from_this(), "handelPan:", [](ui::GestureRecognizer&) {});
    view()->addGestureRecognizer(pan);

    const double add = ui::SystemLook::statusBarInset();
    const ui::Size size = view()->frame().size;
    m_tableView = std::make_shared<ui::TableView>(ui::Rect{0, add + 44, size.width, size.height - 44});
    m_tableView->setBackgroundColor(ui::Color::whiteColor());
    // shared_from_this needs the screen to be owned by a shared_ptr already, which create()
    // provides.
    auto me = std::static_pointer_cast<PhotoFirstViewController>(shared_from_this());
    m_tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    m_tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    view()->addSubview(m_tableView);
    // The table was added after the bar, so the bar is brought forward again to stay on top.
    view()->bringSubviewToFront(navigationBar().get());

    m_library = photos::AssetsLibrary::create();
    std::weak_ptr<PhotoFirstViewController> weak = me;
    // The library answers on later turns of the main loop; a screen that has
    // gone by then hears nothing.
    m_library->enumerateGroupsWithTypes(
        photos::AssetsGroup::kTypeAll,
        [weak](const photos::AssetsGroupPtr& group) {
            // Besides a screen that is gone, this skips a null group, which carries no album.
            auto alive = weak.lock();
            if (!alive || !group)
                return;
            alive->addGroup(group);
        },
        [weak](const photos::AssetsLibrary::Failure& failure) {
            if (!weak.lock())
                return;
            ui::AlertView::create(std::string("Error"),
                                  "Album Error: " + failure.localizedDescription + " - " +
                                      failure.localizedRecoverySuggestion,
                                  {}, std::string("Ok"))
                ->show();
        });
}

void PhotoFirstViewController::addGroup(const photos::AssetsGroupPtr& group) {
    // Puts the saved-photos album first, whenever it arrives, and keeps the others in order of
    // arrival. Name and type must both match, so an ordinary album called "Camera Roll" is not
    // moved up.
    if (lowercase(group->name()) == "camera roll" && group->type() == photos::AssetsGroup::kTypeSavedPhotos)
        m_assetGroups.insert(m_assetGroups.begin(), group);
    else
        m_assetGroups.push_back(group);
    // Albums come in one at a time, so each one refreshes the table instead of waiting for the
    // last.
    if (m_tableView)
        m_tableView->reloadData();
}

int PhotoFirstViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(m_assetGroups.size());
}

std::optional<double> PhotoFirstViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                        const ui::IndexPath&) {
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell>
PhotoFirstViewController::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier("Cell");
    // The label is created once per cell; a reused cell already has it and is found again by its
    // tag, so labels do not pile up while scrolling.
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Cell");
        auto label = std::make_shared<ui::Label>(ui::Rect{70, 0, 320, kRowHeight});
        label->setTag(kNameLabelTag);
        label->setFont(ui::Font::boldSystemFontOfSize(18));
        label->setTextColor(ui::Color::blackColor());
        label->setBackgroundColor(ui::Color::clearColor());
        cell->contentView().addSubview(label);
    }
    const auto& group = m_assetGroups.at(static_cast<std::size_t>(indexPath.row));
    // The filter is set before the count is read, so the number in brackets covers photos and not
    // videos.
    group->setAssetsFilter(photos::AssetsGroup::Filter::AllPhotos);
    if (auto* label = dynamic_cast<ui::Label*>(cell->contentView().viewWithTag(kNameLabelTag).get()))
        label->setText(group->name() + " (" + std::to_string(group->numberOfAssets()) + ")");
    cell->imageView().setImage(group->posterImage());
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

void PhotoFirstViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // A row outside the current albums is ignored, so the indexing below stays within the vector.
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= m_assetGroups.size())
        return;
    auto group = m_assetGroups[static_cast<std::size_t>(indexPath.row)];
    group->setAssetsFilter(photos::AssetsGroup::Filter::AllPhotos);
    // The list goes on as the same shared pointer, not a copy; the text beside it merely describes
    // it.
    auto grid = ScreenFactory::shared().create(
        kGridScreen, ScreenValues()
                         .setObject("assetGroup", group, group->name())
                         .setObject("PUArr", m_PUArr, std::to_string(m_PUArr->size()) + " photos")
                         .set("Ke_", core::Value(m_Ke_)));
    push(grid);
}

} // namespace lirvo
