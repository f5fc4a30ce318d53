#pragma once

#include "core/Timer.h"
#include "core/Value.h"
#include "service/ServiceDelegate.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "user/MenuPageViewController.h"

#include <memory>
#include <string>

namespace ui {
class ActivityIndicatorView;
class ImageView;
class TableView;
class View;
} // namespace ui

namespace lirvo {

class MyLirvoService;

// "选择酒店": the first screen of the camera tab's flow, root of its modal
// stack. It lists, page by page, the member's stays that may still take
// photos (page 1 again each time it appears) and opens the upload screen for
// the tapped one. A next page is asked only while every page came back full.
class CameraHotelListViewController final : public MenuPageViewController,
                                            public ui::TableViewDataSource,
                                            public ui::TableViewDelegate,
                                            public ServiceFailedWithErrorDelegate {
public:
    static constexpr const char* kClassName = "CameraHotelListViewController";
    static constexpr const char* kUploadScreen = "PUFirstViewController";
    static constexpr int kPageSize = 10;
    static constexpr double kRowHeight = 64;         // points
    static constexpr double kNextPageDistance = 160; // points of content left below the visible area
    static constexpr double kBusySeconds = 0.2;      // no next page this soon after an answer

    static std::shared_ptr<CameraHotelListViewController> create();
    static void registerScreen();

    CameraHotelListViewController();

    std::string className() const override { return kClassName; }
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    const core::Value& interArrayOn() const { return m_interArrayOn; }
    int responseIndex() const { return m_responseIndex; }
    bool getMoreBool() const { return m_getMoreBool; }
    const std::shared_ptr<ui::TableView>& tableView() const { return m_tableView; }
    ui::ImageView& backgroundNull() { return *m_backgroundNull; }
    ui::View& footer() { return *m_footer; }

    // Posts "showTabBar" and closes the flow.
    void back() override;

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

private:
    void askPage(int page);
    void simulateBusy();
    // A page that did not arrive: the next scroll past the end asks it again.
    void givePageBack();
    void showFooter(bool shown);
    void updateEmptyPicture();

    std::shared_ptr<MyLirvoService> m_myLirvoService;
    core::Value m_interArrayOn{core::Value::array()};
    int m_responseIndex{1};
    bool m_getMoreBool{false};
    std::shared_ptr<core::Timer> m_busyTimer;
    std::shared_ptr<ui::TableView> m_tableView;
    std::shared_ptr<ui::View> m_footer;
    std::shared_ptr<ui::ActivityIndicatorView> m_activityView;
    std::shared_ptr<ui::ImageView> m_backgroundNull;
};

} // namespace lirvo
