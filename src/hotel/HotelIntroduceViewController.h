#pragma once

#include "service/HotelIntroduce.h"
#include "service/HotelTraffic.h"
#include "service/ItemList.h"
#include "service/ReadVerdict.h"
#include "service/ServiceDelegate.h"
#include "ui/AlertView.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace lirvo {

class HotelDetailService;
class MyNavigationBar;
class ScreenValues;

// "酒店介绍": a hotel's facilities in a grid of three columns, its traffic
// lines (one of them open at a time, with the taxi time and fare), and its
// description, loaded by hotel id.
//
// Made with `create`; the caller sets "hotelId" and pushes it. The service
// and the table reach it weakly.
class HotelIntroduceViewController final : public ui::ViewController,
                                           public ServiceFailedWithErrorDelegate,
                                           public ui::TableViewDataSource,
                                           public ui::TableViewDelegate,
                                           public ui::AlertViewDelegate {
public:
    static constexpr const char* kClassName = "HotelIntroduceViewController";
    static constexpr const char* kTitle = "酒店介绍";
    // The taxi line's two clauses, each shown only with its figure.
    static constexpr const char* kTaxiTimeFormat = "搭乘出租车约%@分钟可到达";
    static constexpr const char* kTaxiFareFormat = "费用约%@元";
    static constexpr const char* kDistanceFormat = "%@公里";
    static constexpr int kReloadAlertTag = 81;
    static constexpr int kNoRow = 100;
    static constexpr double kHeaderHeight = 25;      // points
    static constexpr double kTrafficRowHeight = 43;  // points
    static constexpr double kFacilityPitch = 25;     // points between grid lines
    static constexpr double kFacilityWidth = 105;    // points per column
    static constexpr double kDescriptionWidth = 300; // points

    static std::shared_ptr<HotelIntroduceViewController> create();
    static void registerScreen();

    HotelIntroduceViewController() = default;
    ~HotelIntroduceViewController() override;

    std::string className() const override { return kClassName; }

    const std::string& hotelId() const { return m_hotelId; }
    void setHotelId(std::string hotelId) { m_hotelId = std::move(hotelId); }

    void viewDidLoad() override;
    void reloadView();
    void navLeftItemClicked();

    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle, const std::optional<core::Error>& error) override;
    // The reload alert of a read that failed: 重新加载 asks again.
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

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
    const std::shared_ptr<ui::TableView>& introductTableView() const { return m_introductTableView; }
    const std::vector<std::shared_ptr<HotelTraffic>>& hotelTraffic() const { return m_hotelTraffic; }
    const std::vector<std::string>& hotelServices() const { return m_hotelServices; }
    double section0Height() const { return m_section0Height; }
    int currentRow() const { return m_currentRow; }
    double currentHeight() const { return m_currentHeight; }

    // The taxi line of a traffic record: the minutes' clause and the fare's,
    // each only with a figure that reads as one (empty when neither does).
    static std::string taxiText(const HotelTraffic& traffic);
    // The distance with its unit, or nothing when it reads as no distance.
    static std::string distanceText(const HotelTraffic& traffic);

private:
    // Tells a read that failed: the service's reason, or the reload alert.
    void readFailed(const ReadVerdict& verdict);
    bool sectionIsEmpty(int section) const;
    double descriptionHeight() const;
    std::string descriptionText() const;

    std::string m_hotelId;
    std::shared_ptr<HotelDetailService> m_hotelDetailService;
    std::vector<std::shared_ptr<HotelIntroduce>> m_hotelIntroduceArray;
    std::vector<std::shared_ptr<HotelTraffic>> m_hotelTraffic;
    std::vector<std::string> m_hotelServices;
    std::shared_ptr<MyNavigationBar> m_navigationBar;
    std::shared_ptr<ui::TableView> m_introductTableView;
    double m_section0Height{0};
    int m_currentRow{kNoRow};
    double m_currentHeight{kTrafficRowHeight};
};

} // namespace lirvo
