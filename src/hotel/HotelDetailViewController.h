#pragma once

#include "hotel/RoomDetailViewControllerDelegate.h"
#include "hotel/RoomPlanItem.h"
#include "service/HotelItem.h"
#include "service/RoomItem.h"
#include "service/ServiceDelegate.h"
#include "shell/CalendarViewControllerDelegate.h"
#include "shell/ReadFailure.h"
#include "social/ShareViewDelegate.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

namespace lirvo {

class DetailBottomView;
class HotelDetailService;
class MyHomeButton;
class MyNavigationBar;
class MyPercentView;
class MyStatusView;
class RoomDetailViewController;
class ScreenValues;
class ShareView;
class UrlImageButton;

// One hotel for one stay: the header over the hotel's photo (score ring,
// name, decoration, stars, facilities, address), the date bar, and the rate
// plans of the stay, each with its room, price per night, bonus and book
// button. From here the traveller changes the dates, opens the photos,
// comments, introduction, map or a room's overlay, keeps the hotel as a
// favourite, shares it, calls the hotline, and books (the login screen when
// signed out, the booking form when signed in).
//
// Made with `create`, then `setHotelItem`, `setStartTime`, `setEndTime`
// ("yyyy-MM-dd") before its view loads. Services, buttons, timers and the
// favourites store reach it weakly; leaving detaches it from them all.
class HotelDetailViewController final : public ui::ViewController,
                                        public ServiceFailedWithErrorDelegate,
                                        public CalendarViewControllerDelegate,
                                        public RoomDetailViewControllerDelegate,
                                        public ShareViewDelegate,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate,
                                        public ui::AlertViewDelegate,
                                        public ui::ActionSheetDelegate {
public:
    static constexpr const char* kClassName = "HotelDetailViewController";
    static constexpr const char* kTitle = "酒店详情";
    static constexpr int kReloadAlertTag = 78;
    static constexpr const char* kReloadMessage = ReadFailure::kReloadMessage;
    static constexpr const char* kReloadButtonTitle = "重新加载";
    static constexpr const char* kLimitMessage = "您的收藏数量已达上限，请尝试删除后再收藏！";
    static constexpr const char* kNoRoomFormat = "抱歉 %@到%@,没有可预订的房型";
    static constexpr std::size_t kFavouriteLimit = 20;
    static constexpr double kSlideSeconds = 0.2;
    static constexpr double kTopRowHeight = 207;   // points
    static constexpr double kDateBarHeight = 52;   // points
    static constexpr double kPlanRowHeight = 85;   // points
    static constexpr double kBottomBarHeight = 45; // points
    static constexpr const char* kAgentId = "182";
    static constexpr const char* kShareImageName = "share";

    static std::shared_ptr<HotelDetailViewController> create();
    // Registers the screen with the screen factory: "hotelItem" (a
    // std::shared_ptr<HotelItem> object), "startTime", "endTime".
    static void registerScreen();

    HotelDetailViewController();
    ~HotelDetailViewController() override;

    std::string className() const override { return kClassName; }

    // ---- set by the caller before the view loads ----
    const std::shared_ptr<HotelItem>& hotelItem() const { return m_hotelItem; }
    void setHotelItem(std::shared_ptr<HotelItem> item) { m_hotelItem = std::move(item); }
    const std::string& startTime() const { return m_startTime; }
    void setStartTime(std::string date) { m_startTime = std::move(date); }
    const std::string& endTime() const { return m_endTime; }
    void setEndTime(std::string date) { m_endTime = std::move(date); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Asks again for the plans of the hotel and the dates shown.
    void reloadViewRoom();

    // ---- actions ----
    void navLeftItemClicked();
    void navRightItemClicked();
    void shareButtonClicked();
    void collectButtonClicked();
    void loadDateViewControllerHandler();
    void commentButtonClicked();
    void detailButtonClicked();
    void areaButtonClicked();
    void detailImageButtonClicked();
    void orderbuttonClicked(int row);
    void closeMaskView();

    // ---- delegates ----
    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle, const std::optional<core::Error>& error) override;
    void controller(ui::ViewController& calendar, const core::dates::Components& checkin,
                    const core::dates::Components& checkout) override;
    void closeViewController() override;
    void viewController(RoomDetailViewController& panel) override;
    void selImageView() override;
    void closePicker(ShareView& panel) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, int buttonIndex) override;

    // ---- table ----
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // ---- state, for tests and the launcher ----
    const std::shared_ptr<ui::TableView>& tableView() const { return m_tableView; }
    const std::vector<std::shared_ptr<RoomItem>>& roomArray() const { return m_roomArray; }
    const std::vector<RoomPlanItem>& roomplansArray() const { return m_roomplansArray; }
    std::int32_t days() const { return m_days; }
    int roomNumber() const { return m_roomNumber; }
    const core::Value& roomDic() const { return m_roomDic; }
    const std::shared_ptr<HotelDetailService>& hotelDetailService() const { return m_hotelDetailService; }
    const std::shared_ptr<RoomDetailViewController>& roomDetailViewController() const {
        return m_roomDetailViewController;
    }
    const std::shared_ptr<ui::Button>& maskView() const { return m_maskView; }
    const std::shared_ptr<ShareView>& shareView() const { return m_shareView; }
    DetailBottomView& bottomView() { return *m_bottomView; }
    MyHomeButton& dateButton() { return *m_dateButton; }
    MyPercentView& percentView() { return *m_percentView; }
    MyStatusView& statusView() { return *m_statusView; }
    ui::Label& nameLabel() { return *m_nameLabel; }
    ui::Label& zxLabel() { return *m_zxLabel; }
    ui::Label& starLabel() { return *m_starLabel; }
    ui::Label& addressLabel() { return *m_addressLabel; }
    ui::Label& commentLabel() { return *m_commentLabel; }
    UrlImageButton& photoButton() { return *m_photoButton; }

    // The "tel:" address of the booking hotline.
    static std::string hotlineAddress();
    // The share link of a hotel: the mobile web host and "/hotel-<id>.html?agent=182".
    static std::string shareLink(const std::string& hotelId);

private:
    // The reload alert of a room read that failed: its 重新加载 asks for the dates shown again.
    void offerReload();
    std::shared_ptr<HotelDetailViewController> self();
    void buildHeader(double width);
    void requestRooms(const core::Value& dic);
    void push(const std::shared_ptr<ui::ViewController>& screen);
    void pushScreen(const std::string& className, const ScreenValues& values);
    void makeMaskIfNeeded(double opacity);
    bool isPlanRow(const ui::IndexPath& indexPath) const;
    std::string hotelText(const core::Value HotelItem::*field) const;

    std::shared_ptr<HotelItem> m_hotelItem;
    std::string m_startTime;
    std::string m_endTime;

    std::shared_ptr<HotelDetailService> m_hotelDetailService;
    core::Value m_roomDic;
    std::vector<std::shared_ptr<RoomItem>> m_roomArray;
    std::vector<RoomPlanItem> m_roomplansArray;
    std::int32_t m_days{0};
    int m_roomNumber{0};

    std::shared_ptr<MyNavigationBar> m_navigationBar;
    std::shared_ptr<UrlImageButton> m_photoButton;
    std::shared_ptr<ui::TableView> m_tableView;
    std::shared_ptr<DetailBottomView> m_bottomView;
    std::shared_ptr<ui::ImageView> m_dateBar;
    std::shared_ptr<MyHomeButton> m_dateButton;
    std::shared_ptr<ui::ImageView> m_headerView;
    std::shared_ptr<ui::Button> m_photoCover;
    std::shared_ptr<MyPercentView> m_percentView;
    std::shared_ptr<ui::Label> m_commentLabel;
    std::shared_ptr<ui::Label> m_nameLabel;
    std::shared_ptr<ui::Label> m_zxLabel;
    std::shared_ptr<ui::Label> m_starLabel;
    std::shared_ptr<MyStatusView> m_statusView;
    std::shared_ptr<ui::Label> m_addressLabel;

    std::shared_ptr<RoomDetailViewController> m_roomDetailViewController; // made on the first plan tap, kept
    std::shared_ptr<ui::Button> m_maskView;                               // made on first use, kept
    std::shared_ptr<ShareView> m_shareView; // the application's panel, while shared
};

} // namespace lirvo
