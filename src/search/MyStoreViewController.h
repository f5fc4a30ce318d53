#pragma once

#include "shell/TabIconSource.h"
#include "ui/ImageView.h"
#include "ui/TableView.h"
#include "ui/TableViewCommitEditing.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class PanGestureRecognizer;
} // namespace ui

namespace lirvo {

class HotelDetailModel;
struct HotelItem;
class MyNavigationBar;

// The favourites, root of the third tab: the newest 100 favourite hotels of
// the local database, read again on every appearance and after a deletion;
// an edit mode deletes them, a touch opens a hotel's detail for today and
// tomorrow. A drag of the screen goes to its stack as "AppNav3".
class MyStoreViewController final : public ui::ViewController,
                                    public TabIconSource,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public ui::TableViewCommitEditing {
public:
    static constexpr const char* kClassName = "MyStoreViewController";
    static constexpr const char* kEditImage = "bianji_88_88.png";
    static constexpr const char* kEmptyImage = "null_data_640_832_1.png";
    static constexpr const char* kDoneTitle = "完成";
    static constexpr int kMostShown = 100;
    static constexpr double kRowHeight = 74; // points

    static std::shared_ptr<MyStoreViewController> create();
    static void registerScreen();

    MyStoreViewController();
    ~MyStoreViewController() override;

    std::string className() const override { return kClassName; }
    std::string iconImageName() const override { return "menu_store.png"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void createTableView();

    // ---- actions ----
    void menuItemClicked();
    void bianJi();
    void handelPan4(ui::PanGestureRecognizer& recognizer);

    // ---- table ----
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool canEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                            const ui::IndexPath& indexPath) override;

    // ---- for tests ----
    const std::vector<std::shared_ptr<HotelDetailModel>>& sqliteArray() const { return m_sqliteArray; }
    const std::shared_ptr<ui::TableView>& table_view() const { return m_tableView; }
    const std::shared_ptr<ui::ImageView>& background_null() const { return m_backgroundNull; }
    const std::shared_ptr<MyNavigationBar>& navigationBar() const { return m_navigationBar; }

    // The hotel of a favourite, as the detail screen takes it.
    static std::shared_ptr<HotelItem> hotelItemOf(const HotelDetailModel& record);

private:
    std::shared_ptr<MyStoreViewController> self();
    void readFavourites();
    void putEditImage();
    void sizeTable();

    std::vector<std::shared_ptr<HotelDetailModel>> m_sqliteArray;
    std::shared_ptr<ui::TableView> m_tableView;
    std::shared_ptr<ui::ImageView> m_backgroundNull;
    std::shared_ptr<MyNavigationBar> m_navigationBar;
};

} // namespace lirvo
