#pragma once

#include "service/MyPhotoHotelItem.h"
#include "service/ReadVerdict.h"
#include "service/ServiceDelegate.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "user/MenuPageViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class ImageView;
class TableView;
} // namespace ui

namespace lirvo {

class MyLirvoObject;
class MyPhotoService;

// "酒店相册": the hotels the signed-in member has uploaded stay photos to,
// 20 a page, the next page asked for as the end comes within 160 points. A
// row opens that hotel's photo wall.
class MyPhotoHotelListViewController final : public MenuPageViewController,
                                             public ServiceFailedWithErrorDelegate,
                                             public ui::TableViewDataSource,
                                             public ui::TableViewDelegate {
public:
    static constexpr const char* kClassName = "MyPhotoHotelListViewController";
    static constexpr const char* kWallScreen = "MyPhotoWallViewController";
    static constexpr const char* kPageSize = "20";
    static constexpr double kPagingDistance = 160; // points left below the visible rows
    static constexpr double kRowHeight = 88.5;     // points

    static std::shared_ptr<MyPhotoHotelListViewController> create();
    static void registerScreen();
    ~MyPhotoHotelListViewController() override;

    std::string className() const override { return kClassName; }
    void viewDidLoad() override;

    void navLeftItemClicked();
    void reloadView();

    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle, const std::optional<core::Error>& error) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // ---- state, for tests and the launcher ----
    const std::shared_ptr<ui::TableView>& listTableView() const { return m_listTableView; }
    ui::ImageView& backgroundNullView() { return *m_backgroundNullView; }
    const std::vector<MyPhotoHotelItem>& myPhotoHotelArray() const { return m_myPhotoHotelArray; }
    int page() const { return m_page; }
    bool getMoreBool() const { return m_getMoreBool; }

private:
    // A page that did not arrive: given back and told, unless the service told it.
    void pageFailed(const ReadVerdict& verdict, bool told);
    std::shared_ptr<ui::TableView> m_listTableView;
    std::shared_ptr<ui::ImageView> m_backgroundNullView;
    std::shared_ptr<MyPhotoService> m_myPhotoService;
    std::shared_ptr<MyLirvoObject> m_SO;
    std::vector<MyPhotoHotelItem> m_myPhotoHotelArray;
    int m_page{1};
    bool m_getMoreBool{false};
};

} // namespace lirvo
