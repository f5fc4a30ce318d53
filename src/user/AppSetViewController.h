#pragma once

#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "user/MenuPageViewController.h"

#include <memory>
#include <string>

namespace ui {
class TableView;
}

namespace lirvo {

class ToggleSwitch;

// "软件设置": two switches kept in the user defaults ("yes" or "no") and
// the clearing of the remote-image disk cache. A switch shows on unless its
// stored value is exactly "no".
class AppSetViewController final : public MenuPageViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate {
public:
    static constexpr const char* kClassName = "AppSetViewController";
    static constexpr const char* kNotificationKey = "NotificationBool"; // push messages handled
    static constexpr const char* kDataSavingKey = "LiuLiangBool";       // data-saving mode
    static constexpr const char* kClearedMessage = "清除缓存成功！";

    static std::shared_ptr<AppSetViewController> create();
    static void registerScreen();

    AppSetViewController() = default;

    std::string className() const override { return kClassName; }
    void viewDidLoad() override;

    const std::shared_ptr<ui::TableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<ToggleSwitch>& mySwitch0() const { return m_mySwitch0; }
    const std::shared_ptr<ToggleSwitch>& mySwitch1() const { return m_mySwitch1; }

    // Stores the sender's new state under its key and synchronises.
    void switchChanged0(ui::Control& sender);
    // Empties the image cache's folder and says so.
    void clearCache();

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<ToggleSwitch> makeSwitch(const char* key);

    std::shared_ptr<ui::TableView> m_tableView;
    std::shared_ptr<ToggleSwitch> m_mySwitch0; // push messages
    std::shared_ptr<ToggleSwitch> m_mySwitch1; // data saving
};

} // namespace lirvo
