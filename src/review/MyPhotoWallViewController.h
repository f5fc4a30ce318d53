/*
 * Declares a screen that is its own table data source, table delegate and service delegate, so
 * requests, answers and rows all meet in one object. The hotel is set first, then viewDidLoad
 * builds the table and sends the request, and the answer fills the array the table reads. The
 * object must be owned by a shared_ptr, as create() arranges, because it hands out pointers to
 * itself.
 */
#pragma once

#include "service/MyPhotoWallItem.h"
#include "service/ServiceDelegate.h"
#include "ui/Control.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "user/MenuPageViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class TableView;
}

namespace lirvo {

class MyLirvoObject;
class MyPhotoService;

// One hotel's photo wall: the member's stays there as a timeline, each with
// its photos three to a line and each photo's review badge; a photo opens
// the stay's photos in the viewer.
class MyPhotoWallViewController final : public MenuPageViewController,
                                        public ServiceFailedWithErrorDelegate,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate {
public:
    static constexpr const char* kClassName = "MyPhotoWallViewController";
    // Has to equal the name MyPhotoViewController registers under, or the factory will not find
    // the viewer.
    static constexpr const char* kViewerScreen = "MyPhotoViewController";
    // Added to a photo's index for its badge's tag, so photo 3 has button tag 3 and badge tag
    // 5003.
    static constexpr int kBadgeTagBase = 5000;

    static std::shared_ptr<MyPhotoWallViewController> create();
    static void registerScreen();
    ~MyPhotoWallViewController() override;

    std::string className() const override { return kClassName; }
    void viewDidLoad() override;

    // Read anew on each reloadView, while the name below is read once, when the view loads.
    void setHotelId(std::string id) { m_hotelId = std::move(id); }
    void setHotelName(std::string name) { m_hotelName = std::move(name); }
    void navLeftItemClicked();
    void reloadView();
    void imageButtonClicked(ui::Control& sender);
    // The badge image of a review state.
    static std::string badgeImageName(int shenhe);
    static double rowHeightFor(std::size_t photos, bool last);

    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle, const std::optional<core::Error>& error) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;

    const std::shared_ptr<ui::TableView>& photoWallTableView() const { return m_photoWallTableView; }
    // Holds no null pointers, though a stay's own photo list may be null.
    const std::vector<std::shared_ptr<MyPhotoWallItem>>& myPhotoWallArray() const {
        return m_myPhotoWallArray;
    }

private:
    std::size_t photoCount(std::size_t row) const;

    std::string m_hotelId;
    std::string m_hotelName;
    // Null until viewDidLoad fetches the shared object.
    std::shared_ptr<MyLirvoObject> m_SO;
    // Made by the first reloadView and used again by later ones.
    std::shared_ptr<MyPhotoService> m_myPhotoService;
    int m_page{0};
    std::vector<std::shared_ptr<MyPhotoWallItem>> m_myPhotoWallArray;
    std::shared_ptr<ui::TableView> m_photoWallTableView;
};

} // namespace lirvo
