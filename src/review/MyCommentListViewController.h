#pragma once

#include "service/MyCommentItem.h"
#include "service/ReadVerdict.h"
#include "service/ServiceDelegate.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class ImageView;
} // namespace ui

namespace lirvo {

class MyCommentService;
class MyLirvoObject;

// "My comments": the signed-in member's stays under two tabs, those waiting
// for a review ("待点评酒店", with the bonus a review earns) and those
// reviewed ("已点评酒店", with the review's state), 20 a page, the next page
// asked for as the end comes within 60 points. A row opens the comment form:
// to write the review of a waiting stay, to read the review of a reviewed one.
// The waiting list reloads from its first page every time the screen
// appears on that tab (so a review just published leaves it).
//
// Made with `create` and pushed; the service and the table reach it weakly.
class MyCommentListViewController final : public ui::ViewController,
                                          public ServiceFailedWithErrorDelegate,
                                          public ui::TableViewDataSource,
                                          public ui::TableViewDelegate {
public:
    static constexpr const char* kClassName = "MyCommentListViewController";
    static constexpr const char* kWaitingTitle = "待点评酒店";
    static constexpr const char* kReviewedTitle = "已点评酒店";
    static constexpr const char* kPageSize = "20";
    static constexpr double kPagingDistance = 60;      // points left below the visible rows
    static constexpr double kWaitingRowHeight = 118.5; // points
    static constexpr double kNoteWidth = 271;          // points
    static constexpr const char* kPendingNote = "点评将在您离店后审核，请耐心等待！";

    static std::shared_ptr<MyCommentListViewController> create();
    static void registerScreen();

    MyCommentListViewController() = default;
    ~MyCommentListViewController() override;

    std::string className() const override { return kClassName; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void back();
    void tabBtnClicked();
    void reloadView();

    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle, const std::optional<core::Error>& error) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // ---- state, for tests and the launcher ----
    ui::Button& tabBtn0() { return *m_tabBtn0; }
    ui::Button& tabBtn1() { return *m_tabBtn1; }
    const std::shared_ptr<ui::TableView>& listTableView() const { return m_listTableView; }
    ui::ImageView& backgroundNullView() { return *m_backgroundNullView; }
    const std::vector<MyCommentItem>& myCommentArray() const { return m_myCommentArray; }
    int page() const { return m_page; }
    bool getMoreBool() const { return m_getMoreBool; }

    // The note of a reviewed stay: the bonus paid, the reason of a refusal, or the wait.
    static std::string noteText(const MyCommentItem& item);

private:
    // A page that did not arrive: it is given back (the next scroll near the
    // end asks for it again), no empty picture says "none", and the user
    // hears of it unless the service told it already.
    void pageFailed(const ReadVerdict& verdict, bool told);
    // The next page at once while pages remain and the rows kept do not fill
    // the table: no scroll could ask for it.
    void askNextPageIfRowsDoNotFill();
    bool waitingTab() const;
    void clearRows();

    std::shared_ptr<ui::Button> m_backButton;
    std::shared_ptr<ui::Button> m_tabBtn0;
    std::shared_ptr<ui::Button> m_tabBtn1;
    std::shared_ptr<ui::TableView> m_listTableView;
    std::shared_ptr<ui::ImageView> m_backgroundNullView;
    std::shared_ptr<MyCommentService> m_myCommentService;
    std::shared_ptr<MyLirvoObject> m_SO;
    std::vector<MyCommentItem> m_myCommentArray;
    int m_page{1};
    bool m_getMoreBool{false};
};

} // namespace lirvo
