#pragma once

#include "core/Value.h"
#include "service/ReadVerdict.h"
#include "service/ServiceDelegate.h"
#include "ui/ImageView.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>

namespace lirvo {

class HotelListViewCell;
class MyLirvoService;
class MyNavigationBar;
class PagingFooter;
class ScreenValues;

// The hotels the member has stayed in ("常住酒店"), ten a page in the hotel
// list's rows, the next page asked for as the list nears its end; a tap opens
// the hotel's detail for tonight. The user centre fetches the first page and
// hands it over ("allArray").
class MyChangZhuHotelViewController final : public ui::ViewController,
                                            public ui::TableViewDataSource,
                                            public ui::TableViewDelegate,
                                            public ServiceFailedWithErrorDelegate {
public:
    static constexpr const char* kClassName = "MyChangZhuHotelViewController";
    static constexpr const char* kTitle = "常住酒店";
    static constexpr const char* kEmptyImage = "null_data_640_832_0.png";
    static constexpr double kRowHeight = 74;     // points
    static constexpr double kMoreDistance = 160; // points left below the visible rows
    static constexpr const char* kPageSize = "10";

    static std::shared_ptr<MyChangZhuHotelViewController> create();
    // Registers the screen: the value "allArray" goes to its setter.
    static void registerScreen();

    MyChangZhuHotelViewController();
    ~MyChangZhuHotelViewController() override;

    std::string className() const override { return kClassName; }
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // A copy of the hotels is kept; later pages are appended to it.
    void setAllArray(const core::Value& hotels);
    const core::Value& allArray() const { return m_allArray; }

    // Fills a row from one hotel of the list.
    static void fillCell(HotelListViewCell& cell, const core::Value& hotel);

    // ---- actions ----
    void back();

    // ---- table ----
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // ---- service ----
    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle, const std::optional<core::Error>& error) override;

    // ---- for tests ----
    int responseIndex() const { return m_responseIndex; }
    bool getMoreBool() const { return m_getMoreBool; }
    const std::shared_ptr<MyLirvoService>& myLirvoService() const { return m_myLirvoService; }
    const std::shared_ptr<ui::TableView>& table_view() const { return m_tableView; }
    const std::shared_ptr<ui::ImageView>& background_null() const { return m_backgroundNull; }
    bool footerShown() const;

private:
    // A page that did not arrive: given back and told, unless the service told it.
    void pageFailed(const ReadVerdict& verdict, bool told);
    std::shared_ptr<MyChangZhuHotelViewController> self();
    // Undoes what serviceStarted showed for the page asked.
    void endLoading();

    core::Value m_allArray;
    int m_responseIndex{1};
    bool m_getMoreBool{false};
    std::shared_ptr<MyLirvoService> m_myLirvoService; // owned; its delegate is this screen (weak)
    std::shared_ptr<MyNavigationBar> m_navigationBar;
    std::shared_ptr<ui::TableView> m_tableView;
    std::unique_ptr<PagingFooter> m_footer;
    std::shared_ptr<ui::ImageView> m_backgroundNull;
};

} // namespace lirvo
