#pragma once

#include "core/Value.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "user/MenuPageViewController.h"

#include <memory>
#include <string>

namespace ui {
class TableView;
}

namespace lirvo {

// "应用推荐": the apps the service recommends, as the side menu fetched them
// (`cellArray`, dictionaries with "app_name", "app_icon", "app_desc",
// "app_downurl"), each with its icon, name, description and a download
// button that opens its "app_downurl". The screen asks nothing itself.
class AppRecommendViewController final : public MenuPageViewController,
                                         public ui::TableViewDataSource,
                                         public ui::TableViewDelegate {
public:
    static constexpr const char* kClassName = "AppRecommendViewController";
    static constexpr int kDownloadTagBase = 1000;
    static constexpr double kRowHeight = 64; // points

    static std::shared_ptr<AppRecommendViewController> create();
    static void registerScreen();

    AppRecommendViewController() = default;

    std::string className() const override { return kClassName; }
    void viewDidLoad() override;

    // Null (an empty list) until set.
    const core::Value& cellArray() const { return m_cellArray; }
    // Keeps the dictionaries of `apps`, in order; anything else is no app.
    void setCellArray(const core::Value& apps);
    const std::shared_ptr<ui::TableView>& tableView() const { return m_tableView; }

    // A download button: opens the app's address.
    void dowload(ui::Control& sender);

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;

private:
    core::Value m_cellArray;
    std::shared_ptr<ui::TableView> m_tableView;
};

} // namespace lirvo
