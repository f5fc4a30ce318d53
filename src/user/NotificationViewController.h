#pragma once

#include "service/AppListActivityItem.h"
#include "service/ItemList.h"
#include "service/ServiceDelegate.h"
#include "ui/TableViewCommitEditing.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "user/MenuPageViewController.h"
#include "user/NotificationsItem.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class TableView;
} // namespace ui

namespace lirvo {

class HotelMessageModel;
class OtherService;

// The message centre: two tabs in the top bar, "消息" (the push messages
// stored when they arrived, newest timer first, at most 100) and "活动" (the
// service's activities, asked for once, on the first visit of the tab). A
// message opens its order, an activity its page. Messages can be deleted
// one by one, swiped or in edit mode.
//
// A deletion removes the one stored message of its row (by row id); other
// messages with the same timer stay. The activities request reaches the
// screen weakly: once the screen is gone its reply calls nobody.
class NotificationViewController final : public MenuPageViewController,
                                         public ui::TableViewDataSource,
                                         public ui::TableViewDelegate,
                                         public ui::TableViewCommitEditing,
                                         public ServiceFailedWithErrorDelegate {
public:
    static constexpr const char* kClassName = "NotificationViewController";
    static constexpr const char* kEditImage = "bianji_88_88.png";
    static constexpr int kMessagesTag = 1000;
    static constexpr int kActivitiesTag = 1001;
    static constexpr int kTitleTag = 1000;
    static constexpr int kSubtitleTag = 1001;
    static constexpr int kMaxMessages = 100;
    static constexpr double kRowHeight = 60; // points

    static std::shared_ptr<NotificationViewController> create();
    static void registerScreen();

    // Reads the stored messages at once.
    NotificationViewController();
    ~NotificationViewController() override;

    std::string className() const override { return kClassName; }
    void viewDidLoad() override;

    const std::vector<NotificationsItem>& AppListMessage() const { return m_AppListMessage; }
    // Null until fetched.
    const SharedItemList<AppListActivityItem>& AppListActivity() const { return m_AppListActivity; }
    int operationLevel() const { return m_operationLevel; }
    const std::shared_ptr<ui::TableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<ui::Button>& segmentBut1() const { return m_segmentBut1; }
    const std::shared_ptr<ui::Button>& segmentBut2() const { return m_segmentBut2; }
    const std::shared_ptr<OtherService>& otherService() const { return m_otherService; }

    // ---- actions ----
    void segmentedSEL(ui::Control& sender);
    // The edit item.
    void modef();

    // The subtitle of a message: a timer of 12 characters or more that splits
    // at "T" into exactly two parts shows them with a blank between; any other
    // timer as stored.
    static std::string timerText(const std::string& timer);

    // ---- table ----
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    bool canEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<std::string>
    titleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView& tableView,
                                                      const ui::IndexPath& indexPath) override;
    void commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                            const ui::IndexPath& indexPath) override;

    // ---- service ----
    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle, const std::optional<core::Error>& error) override;

private:
    void readMessages();
    void putEditItem();
    void layoutTable();

    std::vector<NotificationsItem> m_AppListMessage;
    std::vector<std::shared_ptr<HotelMessageModel>> m_messageRecords; // beside each item, for its deletion
    SharedItemList<AppListActivityItem> m_AppListActivity;            // null until fetched
    int m_operationLevel{0};
    std::shared_ptr<ui::Button> m_segmentBut1;
    std::shared_ptr<ui::Button> m_segmentBut2;
    std::shared_ptr<ui::TableView> m_tableView;
    std::shared_ptr<OtherService> m_otherService; // owned; its delegate is this screen (weak)
};

} // namespace lirvo
