/*
 * Shows one album as a grid and collects the user's selection for the upload screen. viewDidLoad
 * starts a background read whose result comes back on the main thread in showAssets, which fills
 * m_libraryAssets and reloads the table; rows are then cut from that vector by index. Selection
 * changes arrive through shouldSelectAsset, which keeps m_arr in the order of selection and within
 * the allowance. over() turns m_arr into records in the shared m_PUArr and pops back, so the
 * upload screen must have passed in its own list to receive them.
 */
#include "review/PhotoSecondViewController.h"

#include "core/GlobalQueue.h"
#include "core/RunLoop.h"
#include "review/LibraryAssetCell.h"
#include "shell/MyNavigationBar.h"
#include "shell/ScreenFactory.h"
#include "ui/AlertView.h"
#include "ui/Color.h"
#include "ui/NavigationController.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/SystemLook.h"
#include "ui/TableView.h"

#include <algorithm>

namespace lirvo {

std::shared_ptr<PhotoSecondViewController> PhotoSecondViewController::create() {
    return std::make_shared<PhotoSecondViewController>();
}

void PhotoSecondViewController::registerScreen() {
    // Each value is optional. The pointer form of any_cast yields null on a type mismatch instead
    // of throwing, so a missing or wrongly typed value leaves the member at its default.
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto screen = create();
        if (const auto* group = values.find("assetGroup")) {
            if (auto shared = std::any_cast<photos::AssetsGroupPtr>(&group->object))
                screen->setAssetGroup(*shared);
        }
        if (const auto* list = values.find("PUArr")) {
            if (auto shared = std::any_cast<std::shared_ptr<PhotoList>>(&list->object))
                screen->setPUArr(*shared);
        }
        if (values.value("Ke_").isNumber())
            screen->setKe_(values.value("Ke_").intValue());
        return std::static_pointer_cast<ui::ViewController>(screen);
    });
}

void PhotoSecondViewController::viewDidLoad() {
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    pan->addTarget(weak_from_this(), "handelPan:", [](ui::GestureRecognizer&) {});
    view()->addGestureRecognizer(pan);
    buildPage("我的照片流", true);
    view()->setBackgroundColor(ui::Color::whiteColor());
    navigationBar()->addRightItemWithTitle(kDoneTitle, weak_from_this(), "over",
                                           actionOf(&PhotoSecondViewController::over));

    const double add = ui::SystemLook::statusBarInset();
    const ui::Size size = view()->frame().size;
    m_tableView = std::make_shared<ui::TableView>(ui::Rect{0, add + 44, size.width, size.height - 88 + add});
    m_tableView->setBackgroundColor(ui::Color::whiteColor());
    m_tableView->setAllowsSelection(false);
    m_tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    auto me = std::static_pointer_cast<PhotoSecondViewController>(shared_from_this());
    m_tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    m_tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    view()->addSubview(m_tableView);
    // The table was added after the bar and would otherwise lie above it where they overlap.
    view()->bringSubviewToFront(navigationBar().get());

    // The background work holds the screen weakly: a screen that has gone
    // before the album is read hears nothing, and nothing here ever waits
    // for that thread.
    std::weak_ptr<PhotoSecondViewController> weak = me;
    // The worker gets its own copy of the group pointer, so it reads no member of a screen that
    // may be gone by then.
    photos::AssetsGroupPtr group = m_assetGroup;
    core::GlobalQueue::get(core::GlobalQueue::Priority::Default).async([weak, group] {
        std::vector<std::shared_ptr<LibraryAsset>> assets;
        if (group) {
            group->enumerateAssets([&](const photos::AssetPtr& asset, int, bool&) {
                // Null entries are dropped, so every LibraryAsset is built from a real asset.
                if (asset)
                    assets.push_back(LibraryAsset::initWithAsset(asset));
            });
        }
        // Handed over without waiting: the read has nothing left to do, and a
        // main thread that waits for the background queues must not wait on it.
        core::RunLoop::performOnMain([weak, assets = std::move(assets)]() mutable {
            // The lock is taken on the main thread and held through the call, so the screen cannot
            // be destroyed halfway through showAssets.
            if (auto alive = weak.lock())
                alive->showAssets(std::move(assets));
        });
    });
}

// Does the same read as viewDidLoad but entirely on the calling thread, including the table reload
// in showAssets. The assets are appended, so calling it on top of the read in viewDidLoad lists
// the album twice.
void PhotoSecondViewController::preparePhotos() {
    std::vector<std::shared_ptr<LibraryAsset>> assets;
    if (m_assetGroup) {
        m_assetGroup->enumerateAssets([&](const photos::AssetPtr& asset, int, bool&) {
            if (asset)
                assets.push_back(LibraryAsset::initWithAsset(asset));
        });
    }
    showAssets(std::move(assets));
}

void PhotoSecondViewController::showAssets(std::vector<std::shared_ptr<LibraryAsset>> assets) {
    auto me = std::static_pointer_cast<PhotoSecondViewController>(shared_from_this());
    for (auto& asset : assets) {
        // The asset reports to this screen from here on, which is how its selection reaches
        // shouldSelectAsset.
        asset->setParent(std::static_pointer_cast<LibraryAssetDelegate>(me));
        m_libraryAssets.push_back(asset);
    }
    // Before viewDidLoad there is no table; the assets are kept and will be counted once it
    // exists.
    if (!m_tableView)
        return;
    m_tableView->reloadData();
    const int rows = m_tableView->numberOfRowsInSection(0);
    // An empty album has no last row, and rows - 1 would be -1. Scrolling without animation makes
    // the grid appear at its end at once.
    if (rows > 0)
        m_tableView->scrollToRowAtIndexPath(ui::IndexPath::indexPathForRow(rows - 1, 0),
                                            ui::TableViewScrollPosition::Bottom, false);
}

std::vector<std::shared_ptr<LibraryAsset>>
PhotoSecondViewController::assetsForIndexPath(const ui::IndexPath& indexPath) const {
    // With 10 assets, row 2 starts at 8 and ends at min(10, 12) = 10, giving two photos. A
    // negative row counts as row 0, and a row past the end gives an empty vector.
    const std::size_t first = static_cast<std::size_t>(std::max(0, indexPath.row)) * kPerRow;
    if (first >= m_libraryAssets.size())
        return {};
    const std::size_t last = std::min(m_libraryAssets.size(), first + kPerRow);
    return {m_libraryAssets.begin() + static_cast<std::ptrdiff_t>(first),
            m_libraryAssets.begin() + static_cast<std::ptrdiff_t>(last)};
}

bool PhotoSecondViewController::shouldSelectAsset(LibraryAsset& asset) {
    // The asset's flag is read as the state being asked for: set means add to m_arr, clear means
    // remove from it.
    if (asset.selected()) {
        // The photos still allowed: the allowance less the photos already
        // on the upload screen (its list holds no add cell).
        const int stillAllowed = m_Ke_ - static_cast<int>(m_PUArr->size());
        // With an allowance of 9 and 7 photos on the upload screen, 2 remain and the third
        // selection is refused. The comparison is signed on purpose: a list longer than the
        // allowance gives a negative remainder, which still refuses, whereas an unsigned
        // comparison would let it through.
        if (static_cast<int>(m_arr.size()) >= stillAllowed) {
            ui::AlertView::create(std::string("提示"), "最多选取9张照片", {}, std::string("确定"))->show();
            return false;
        }
        // The argument is a plain reference, so the shared pointer that owns it is looked up to
        // let m_arr share ownership.
        auto self = std::find_if(m_libraryAssets.begin(), m_libraryAssets.end(),
                                 [&](const auto& item) { return item.get() == &asset; });
        if (self != m_libraryAssets.end())
            m_arr.push_back(*self);
        return true;
    }
    // The other selected photos keep their relative order; an asset that is not in m_arr changes
    // nothing.
    m_arr.erase(
        std::remove_if(m_arr.begin(), m_arr.end(), [&](const auto& item) { return item.get() == &asset; }),
        m_arr.end());
    return true;
}

void PhotoSecondViewController::over() {
    // Popping can drop the last outside reference to this screen, so it is kept alive until the
    // method returns.
    auto keep = shared_from_this();
    for (const auto& selected : m_arr) {
        if (!selected->asset())
            continue;
        ui::ImagePtr image = selected->asset()->fullScreenImage();
        // Appends to the list shared with the upload screen before any navigation, so the photos
        // are already there when that screen comes back into view.
        m_PUArr->push_back(PhotoRecord::initDic(image, selected->asset()->metadata()));
    }
    auto* stack = navigationController();
    if (!stack)
        return;
    // Back to the upload screen (the second screen of the stack when the
    // flow starts from a tab root).
    const auto& screens = stack->viewControllers();
    for (const auto& screen : screens) {
        if (screen->className() == kUploadScreen) {
            stack->popToViewController(screen.get(), true);
            // Leaves at once, so the loop does not go on over a stack that the pop has changed.
            return;
        }
    }
    // Without an upload screen by that name, index 1 is the target; a stack of one screen stays as
    // it is.
    if (screens.size() > 1)
        stack->popToViewController(screens[1].get(), true);
}

int PhotoSecondViewController::numberOfRowsInSection(ui::TableView&, int) {
    // Rounds up so that a partly filled last row counts: 9 assets give (9 + 3) / 4 = 3 rows, 8
    // give 2 and none give 0.
    return static_cast<int>((m_libraryAssets.size() + kPerRow - 1) / kPerRow);
}

std::optional<double> PhotoSecondViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                         const ui::IndexPath&) {
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell>
PhotoSecondViewController::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell =
        std::dynamic_pointer_cast<LibraryAssetCell>(tableView.dequeueReusableCellWithIdentifier("Cell"));
    // A new cell is created under the same "Cell" identifier that the dequeue asks for; if the two
    // differed, no cell would be found for reuse.
    if (!cell)
        return LibraryAssetCell::initWithAssets(assetsForIndexPath(indexPath), "Cell");
    // A reused cell still holds another row's photos, so they are replaced.
    cell->setAssets(assetsForIndexPath(indexPath));
    return cell;
}

} // namespace lirvo
