#pragma once

#include "core/Value.h"
#include "search/DiBiaoShangQuanViewControllerDelegate.h"
#include "search/JiuDianPinPaiViewControllerDelegate.h"
#include "search/PriceViewControllerDelegate.h"
#include "search/QiTaTiaoJianViewControllerDelegate.h"
#include "search/SiftViewControllerDelegate.h"
#include "service/ServiceDelegate.h"
#include "ui/Button.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lirvo {

class CityObject;
class MyNavigationBar;
class PriceViewController;
class SiftObject;
class SiftService;
class ToggleSwitch;

// The "筛选" screen the hotel list pushes: one row per filter (price or
// stars, brand, landmark or district, other conditions, and the "显示满房"
// switch), each showing its current choice. The price row opens the price
// and star pop-up over a mask; the brand and area rows fetch the city's
// categories and then push their pickers; the other-conditions row pushes
// its picker. Every choice lives in the shared filter state (`SiftObject`),
// so it is shown again next time; confirm hands the state's own request
// dictionary `ruestDic` to the delegate, back clears every filter but price
// and stars, "清空" clears them all.
//
// `categoryLayout` (set before the view loads) picks the rows: 1 all, 2
// without brands (their filter is emptied), 3 without areas (likewise).
// Made with `create`.
class SiftViewController final : public ui::ViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public PriceViewControllerDelegate,
                                 public ServiceFailedWithErrorDelegate,
                                 public QiTaTiaoJianViewControllerDelegate,
                                 public JiuDianPinPaiViewControllerDelegate,
                                 public DiBiaoShangQuanViewControllerDelegate {
public:
    static constexpr const char* kClassName = "SiftViewController";
    static constexpr const char* kTitle = "筛选";
    static constexpr const char* kAnyText = "不限";
    static constexpr const char* kPriceRow = "价格/星级";
    static constexpr const char* kBrandRow = "酒店品牌";
    static constexpr const char* kAreaRow = "商圈地标";
    static constexpr const char* kOtherRow = "其他条件";
    static constexpr const char* kFullRow = "显示满房";
    static constexpr int kTitleTag = 1000;
    static constexpr int kValueTag = 1001;
    static constexpr int kSwitchTag = 1002;
    static constexpr double kRowHeight = 44; // points
    static constexpr double kPanelSeconds = 0.5;

    static std::shared_ptr<SiftViewController> create();
    // Registers with the screen factory: "delegate" (a
    // std::weak_ptr<SiftViewControllerDelegate>) and "categoryLayout".
    static void registerScreen();

    SiftViewController();
    ~SiftViewController() override;

    std::string className() const override { return kClassName; }
    void viewDidLoad() override;

    std::int32_t categoryLayout() const { return m_categoryLayout; }
    void setCategoryLayout(std::int32_t layout) { m_categoryLayout = layout; }
    void setDelegate(std::weak_ptr<SiftViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // ---- actions ----
    void sure();
    void back();
    void navigationAction();
    void closeMaskView();
    void switchChanged(ToggleSwitch& toggle);

    // ---- price and star pop-up ----
    void controller(PriceViewController& popup, std::int32_t type, const core::Value& result) override;
    void cancelHandler() override;

    // ---- pickers ----
    void selsectSureJ(const core::Value& groups) override;
    void DBSQselsectSure(const core::Value& area) override;
    void selsectCell(const core::Value& labels) override;

    // ---- table ----
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // ---- service ----
    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle, const std::optional<core::Error>& error) override;

    // ---- for tests ----
    const std::vector<std::string>& operationArray() const { return m_operationArray; }
    const std::shared_ptr<ui::TableView>& table_view() const { return m_table_view; }
    const std::shared_ptr<ui::Button>& maskView() const { return m_maskView; }
    const std::shared_ptr<PriceViewController>& piceView() const { return m_piceView; }
    const std::shared_ptr<SiftService>& siftService() const { return m_siftService; }
    const std::shared_ptr<ui::Button>& sureButton() const { return m_sureButton; }

private:
    std::shared_ptr<SiftViewController> self();
    void createTableView();
    void createPiceView();
    void openPanel();
    // What confirming the panel with (type, labels) files under "0".
    void setPriceFilter(std::int32_t type, const core::Value& labels);
    std::string summaryOf(const std::string& row) const;
    void push(const std::shared_ptr<ui::ViewController>& screen);
    void leave();

    std::int32_t m_categoryLayout{0};
    std::weak_ptr<SiftViewControllerDelegate> m_delegate;
    std::shared_ptr<SiftObject> m_SO;
    std::shared_ptr<CityObject> m_CO;
    std::shared_ptr<SiftService> m_siftService;
    std::vector<std::string> m_operationArray;
    std::shared_ptr<MyNavigationBar> m_navigationBar;
    std::shared_ptr<ui::TableView> m_table_view;
    std::shared_ptr<ui::Button> m_sureButton;
    std::shared_ptr<ui::Button> m_maskView;
    std::shared_ptr<PriceViewController> m_piceView;
};

} // namespace lirvo
