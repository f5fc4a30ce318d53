#pragma once

#include "service/CommentItem.h"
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
class MyPercentView;
class MyRatingView;
class ScreenValues;

// "酒店评分": the guests' reviews of one hotel, page by page, under a band
// with the hotel's overall score as a gauge and its four sub-scores as bars.
// The next page is asked for as the end of the list comes within 60 points;
// a review's photo tile opens the photo viewer on that review's photos.
//
// Made with `create`; the caller sets "hotelId" and "zongfen" (its own
// overall score, the gauge's fallback) and pushes it. The service and the
// table reach it weakly: a reply that comes after the screen went reaches
// nothing.
class CommentListViewController final : public ui::ViewController,
                                        public ServiceFailedWithErrorDelegate,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate,
                                        public ui::AlertViewDelegate {
public:
    static constexpr const char* kClassName = "CommentListViewController";
    static constexpr const char* kTitle = "酒店评分";
    static constexpr const char* kPhotoCaptionFormat = "%d张客人实拍";
    static constexpr double kPagingDistance = 60; // points left below the visible rows
    static constexpr double kPhotoHeight = 70;    // points a photo tile adds to a row
    static constexpr double kOneLineLimit = 39;   // points: shorter texts get the short row
    static constexpr int kReloadAlertTag = 80;

    static std::shared_ptr<CommentListViewController> create();
    static void registerScreen();

    CommentListViewController() = default;
    ~CommentListViewController() override;

    std::string className() const override { return kClassName; }

    const std::string& hotelId() const { return m_hotelId; }
    void setHotelId(std::string hotelId) { m_hotelId = std::move(hotelId); }
    const std::string& zongfen() const { return m_zongfen; }
    void setZongfen(std::string zongfen) { m_zongfen = std::move(zongfen); }

    void viewDidLoad() override;
    void reloadView();
    void reloadTableView();
    void navLeftItemClicked();
    void imageButtonClicked(int tag);

    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle, const std::optional<core::Error>& error) override;
    // The reload alert of a page that failed: 重新加载 asks for it again.
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // ---- state, for tests and the launcher ----
    const std::shared_ptr<ui::TableView>& commentTableView() const { return m_commentTableView; }
    const std::vector<std::shared_ptr<CommentItem>>& hotelCommentArray() const { return m_hotelCommentArray; }
    int page() const { return m_page; }
    bool getMoreBool() const { return m_getMoreBool; }
    MyPercentView& percentView() { return *m_percentView; }
    MyRatingView& environmentView() { return *m_environmentView; }
    MyRatingView& facilityView() { return *m_facilityView; }
    MyRatingView& serviceView() { return *m_serviceView; }
    MyRatingView& sanitationView() { return *m_sanitationView; }
    const std::shared_ptr<HotelDetailService>& hotelDetailService() const { return m_hotelDetailService; }

private:
    // The review text's measured height.
    static double textHeight(const CommentItem& item);
    static bool hasPhotos(const CommentItem& item);
    // A page that did not arrive: the rows stay, the page is given back (the
    // next scroll or the reload asks for it again), and the user hears of it
    // unless the service told it already.
    void pageFailed(const ReadVerdict& verdict, bool told);
    // The next page at once while pages remain and the rows kept (junk left
    // out) do not fill the table: no scroll could ask for it.
    void askNextPageIfRowsDoNotFill();

    std::string m_hotelId;
    std::string m_zongfen;
    std::shared_ptr<HotelDetailService> m_hotelDetailService;
    std::vector<std::shared_ptr<CommentItem>> m_hotelCommentArray;
    int m_page{1};
    bool m_getMoreBool{false};
    std::shared_ptr<MyNavigationBar> m_navigationBar;
    std::shared_ptr<ui::View> m_headerView;
    std::shared_ptr<MyPercentView> m_percentView;
    std::shared_ptr<MyRatingView> m_environmentView;
    std::shared_ptr<MyRatingView> m_facilityView;
    std::shared_ptr<MyRatingView> m_serviceView;
    std::shared_ptr<MyRatingView> m_sanitationView;
    std::shared_ptr<ui::TableView> m_commentTableView;
};

} // namespace lirvo
