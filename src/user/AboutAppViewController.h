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

// "关于我们": the app's version, the mobile web site (opened in the browser
// when tapped), the service's Robin and Finch accounts, the way to "关于Lirvo"
// and the rights statement, and the rights notice. It asks nothing of the
// service: the about data the menu hands over (`allDictionary`, nil in this
// app) is kept and not shown.
class AboutAppViewController final : public MenuPageViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate {
public:
    static constexpr const char* kClassName = "AboutAppViewController";
    // Deployment texts (settings), with their shipped values.
    static constexpr const char* kRobinAccountKey = "AboutRobinAccount";
    static constexpr const char* kDefaultRobinAccount = "@Lirvo酒店预订";
    static constexpr const char* kFinchAccountKey = "AboutFinchAccount";
    static constexpr const char* kDefaultFinchAccount = "lirvo_hotel";
    static constexpr const char* kRightsNoticeKey = "AboutRightsNotice";
    static constexpr const char* kDefaultRightsNotice = "Copyright © 2010-2014 Lirvo旅行 版权所有";

    static std::shared_ptr<AboutAppViewController> create();
    static void registerScreen();

    AboutAppViewController() = default;

    std::string className() const override { return kClassName; }
    void viewDidLoad() override;

    const core::Value& allDictionary() const { return m_allDictionary; }
    void setAllDictionary(core::Value value) { m_allDictionary = std::move(value); }
    const std::shared_ptr<ui::TableView>& tableView() const { return m_tableView; }

    // The rights-statement button.
    void BanQuanShengMingAction();

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    std::string rowText(int row) const;

    core::Value m_allDictionary;
    std::shared_ptr<ui::TableView> m_tableView;
};

} // namespace lirvo
