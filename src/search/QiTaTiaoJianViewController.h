#pragma once

#include "search/QiTaTiaoJianViewControllerDelegate.h"
#include "ui/Button.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <array>
#include <memory>
#include <string>

namespace lirvo {

class MyNavigationBar;
class SiftObject;

// The "其他条件" picker of the filter screen: five rows (no restriction,
// Wi-Fi, parking, breakfast, opened or renovated lately) ticked on and off.
// The ticks live in the shared filter state's `boolArray` (0 ticked, 1 not),
// so the picker reopens with them; the confirm button hands the ticked
// labels to the delegate, back hands nothing. Made with `create`.
class QiTaTiaoJianViewController final : public ui::ViewController,
                                         public ui::TableViewDataSource,
                                         public ui::TableViewDelegate {
public:
    static constexpr const char* kClassName = "QiTaTiaoJianViewController";
    static constexpr const char* kTitle = "其他条件";
    static constexpr std::array<const char*, 5> kLabels{"不限", "可无线上网（Wi-Fi）", "有停车场", "含早餐",
                                                        "近两年开业装修"};
    static constexpr int kLabelTag = 1000;
    static constexpr int kCheckTag = 1001;

    static std::shared_ptr<QiTaTiaoJianViewController> create();
    // Registers with the screen factory: "delegate" (a
    // std::weak_ptr<QiTaTiaoJianViewControllerDelegate>).
    static void registerScreen();

    QiTaTiaoJianViewController();
    ~QiTaTiaoJianViewController() override;

    std::string className() const override { return kClassName; }
    void viewDidLoad() override;

    void setDelegate(std::weak_ptr<QiTaTiaoJianViewControllerDelegate> delegate) {
        m_delegate = std::move(delegate);
    }

    // ---- actions ----
    void sure();
    void back();

    // ---- table ----
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // ---- for tests ----
    const std::shared_ptr<ui::TableView>& table_view() const { return m_table_view; }
    const std::shared_ptr<ui::Button>& sureButton() const { return m_sureButton; }

private:
    std::shared_ptr<QiTaTiaoJianViewController> self();
    bool ticked(std::size_t row) const;
    void leave();

    std::weak_ptr<QiTaTiaoJianViewControllerDelegate> m_delegate;
    std::shared_ptr<SiftObject> m_SO;
    std::shared_ptr<MyNavigationBar> m_navigationBar;
    std::shared_ptr<ui::TableView> m_table_view;
    std::shared_ptr<ui::Button> m_sureButton;
};

} // namespace lirvo
