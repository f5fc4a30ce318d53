#pragma once

#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/ViewController.h"

#include <array>
#include <memory>
#include <string>

namespace ui {
class TableView;
}

namespace lirvo {

class MyNavigationBar;

// The card safety screen the new-card form opens from its rule row: five
// points, an icon and a short text each, and a back button. Rows do not
// react to taps. Main thread only; made with `create`.
class SafetyViewController final : public ui::ViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate {
public:
    static constexpr const char* kClassName = "SafetyViewController";
    static constexpr const char* kTitle = "信用卡安全说明";
    static constexpr double kRowHeight = 57;
    static const std::array<const char*, 5> kPoints;

    static std::shared_ptr<SafetyViewController> create();
    static void registerScreen();

    SafetyViewController();
    ~SafetyViewController() override;

    std::string className() const override { return kClassName; }

    void viewDidLoad() override;
    void navLeftItemClicked();

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;

    ui::TableView& tableView() { return *m_tableView; }

private:
    std::shared_ptr<ui::TableView> m_tableView;
    std::shared_ptr<MyNavigationBar> m_navigationBar;
};

} // namespace lirvo
