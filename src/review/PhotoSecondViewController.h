#pragma once

#include "photos/AssetsGroup.h"
#include "review/LibraryAsset.h"
#include "review/LibraryAssetDelegate.h"
#include "review/PhotoRecord.h"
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

// "我的照片流": one album as a grid of thumbnails, four to a row, the newest
// in view. The user selects up to the number of photos the upload screen
// may still take; " 完成 " adds them to its list in the order they were
// selected and returns to it. The album is read on a background thread.
class PhotoSecondViewController final : public MenuPageViewController,
                                        public LibraryAssetDelegate,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate {
public:
    static constexpr const char* kClassName = "PhotoSecondViewController";
    static constexpr const char* kDoneTitle = " 完成 ";
    static constexpr const char* kUploadScreen = "PUFirstViewController";
    static constexpr double kRowHeight = 80; // points
    static constexpr int kPerRow = 4;

    static std::shared_ptr<PhotoSecondViewController> create();
    static void registerScreen();

    std::string className() const override { return kClassName; }
    void viewDidLoad() override;

    void setAssetGroup(photos::AssetsGroupPtr group) { m_assetGroup = std::move(group); }
    void setPUArr(std::shared_ptr<PhotoList> list) { m_PUArr = std::move(list); }
    void setKe_(int allowance) { m_Ke_ = allowance; }
    const std::vector<std::shared_ptr<LibraryAsset>>& libraryAssets() const { return m_libraryAssets; }
    // The selection, in the order it was made.
    const std::vector<std::shared_ptr<LibraryAsset>>& arr() const { return m_arr; }
    const std::shared_ptr<ui::TableView>& tableView() const { return m_tableView; }

    // Row `indexPath.row`'s photos: at most four from row x 4.
    std::vector<std::shared_ptr<LibraryAsset>> assetsForIndexPath(const ui::IndexPath& indexPath) const;
    bool shouldSelectAsset(LibraryAsset& asset) override;
    // " 完成 ".
    void over();
    // Reads the album (a background thread).
    void preparePhotos();

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;

private:
    void showAssets(std::vector<std::shared_ptr<LibraryAsset>> assets);

    photos::AssetsGroupPtr m_assetGroup;
    std::vector<std::shared_ptr<LibraryAsset>> m_libraryAssets;
    std::vector<std::shared_ptr<LibraryAsset>> m_arr;
    std::shared_ptr<PhotoList> m_PUArr{std::make_shared<PhotoList>()};
    int m_Ke_{9};
    std::shared_ptr<ui::TableView> m_tableView;
};

} // namespace lirvo
