#pragma once

#include "core/Value.h"
#include "search/JiuDianPinPaiViewControllerDelegate.h"
#include "service/ServiceDelegate.h"
#include "ui/Button.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <string>

namespace lirvo {

class CityObject;
class MyNavigationBar;
class SiftObject;
class SiftService;

// The "酒店品牌" picker of the filter screen: the city's brand categories
// (handed in) as buttons down the left, the brands of the shown category
// with check marks on the right. The brands of the first two categories are
// fetched one after the other when the view loads; several brands of both
// may be chosen. The marks and the shown category live in the shared filter
// state (`selectArray0`, `selectArray1`, `JiuDianPinPai`), so the picker
// reopens with them. Confirm hands the chosen brands grouped by category to
// the delegate; "不限" hands an empty list; back hands nothing.
//
// The mark lists are sized to their category's list on every reply: new rows
// start unmarked, marks of existing rows stay, and no row is read or marked
// past the end. With one category only, its reply shows the list (the second
// reply, which shows it otherwise, never comes). Made with `create`.
class JiuDianPinPaiViewController final : public ui::ViewController,
                                          public ui::TableViewDataSource,
                                          public ui::TableViewDelegate,
                                          public ServiceFailedWithErrorDelegate {
public:
    static constexpr const char* kClassName = "JiuDianPinPaiViewController";
    static constexpr const char* kTitle = "酒店品牌";
    static constexpr int kFirstCategoryTag = 20001;
    static constexpr int kLabelTag = 1000;
    static constexpr int kCheckTag = 1001;

    static std::shared_ptr<JiuDianPinPaiViewController> create();
    // Registers with the screen factory: "keyArray" (the categories) and
    // "delegate" (a std::weak_ptr<JiuDianPinPaiViewControllerDelegate>).
    static void registerScreen();

    JiuDianPinPaiViewController();
    ~JiuDianPinPaiViewController() override;

    std::string className() const override { return kClassName; }
    void viewDidLoad() override;

    // The categories: {"key", "name"} each; null or empty for none.
    const core::Value& keyArray() const { return m_keyArray; }
    void setKeyArray(core::Value categories) { m_keyArray = std::move(categories); }
    void setDelegate(std::weak_ptr<JiuDianPinPaiViewControllerDelegate> delegate) {
        m_delegate = std::move(delegate);
    }
    // The brands of the first and second category; null until their reply.
    const core::Value& tableArray0() const { return m_tableArray0; }
    const core::Value& tableArray1() const { return m_tableArray1; }
    std::int32_t responseInt() const { return m_responseInt; }

    // ---- actions ----
    void leftButtonSEL(ui::Button& button);
    void sure();
    void navigationAction();
    void back();

    // ---- table ----
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // ---- service ----
    void serviceFinished(int handle) override;
    void serviceFailed(int handle, const std::optional<core::Error>& error) override;

    // ---- for tests ----
    const std::shared_ptr<ui::TableView>& table_view() const { return m_table_view; }
    const std::shared_ptr<ui::View>& leftView0() const { return m_leftView0; }
    const std::shared_ptr<SiftService>& siftService() const { return m_siftService; }
    const std::shared_ptr<ui::Button>& sureButton() const { return m_sureButton; }
    // The button of category `index`, or null.
    std::shared_ptr<ui::Button> categoryButton(std::size_t index) const;

private:
    std::shared_ptr<JiuDianPinPaiViewController> self();
    void requestBrands(std::size_t category);
    // The category `index` as if its button were tapped.
    void chooseCategory(std::int32_t index);
    // The brands of the shown category (null for none) and its marks.
    const core::Value& shownList() const;
    std::optional<std::vector<std::uint8_t>>* shownMarks();
    void createLeftView(double top);
    void leave();

    core::Value m_keyArray;
    std::weak_ptr<JiuDianPinPaiViewControllerDelegate> m_delegate;
    core::Value m_tableArray0;
    core::Value m_tableArray1;
    std::int32_t m_responseInt{0};
    std::shared_ptr<SiftObject> m_SO;
    std::shared_ptr<CityObject> m_CO;
    std::shared_ptr<SiftService> m_siftService;
    std::shared_ptr<MyNavigationBar> m_navigationBar;
    std::shared_ptr<ui::TableView> m_table_view;
    std::shared_ptr<ui::View> m_leftView0;
    std::shared_ptr<ui::Button> m_sureButton;
};

} // namespace lirvo
