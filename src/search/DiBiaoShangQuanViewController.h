#pragma once

#include "core/Value.h"
#include "search/DiBiaoShangQuanViewControllerDelegate.h"
#include "service/ServiceDelegate.h"
#include "ui/Button.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lirvo {

class CityObject;
class MyNavigationBar;
class SiftObject;
class SiftService;

// The "商圈地标" picker of the filter screen: the city's area kinds (handed
// in) as buttons down the left, the areas of the shown kind on the right,
// fetched the first time a kind is shown and kept while the screen lives.
// Tapping an area hands {"key": its kind's key, "id", "name"} to the
// delegate and leaves; "不限" hands an empty dictionary; back hands nothing.
// The shown kind and the chosen row live in the shared filter state
// (`ShangQuanDiBiao`, `ShangQuanDiBiao1`), so the picker reopens on them.
//
// One kind is fetched at a time: each reply is filed under the kind it was
// asked for (a refused one as an empty list) and redrawn only while that
// kind still shows; a kind chosen meanwhile is fetched after it. A kind kept
// from an earlier visit beyond the kinds handed in falls back to the first;
// with no kinds nothing is fetched. Made with `create`.
class DiBiaoShangQuanViewController final : public ui::ViewController,
                                            public ui::TableViewDataSource,
                                            public ui::TableViewDelegate,
                                            public ServiceFailedWithErrorDelegate {
public:
    static constexpr const char* kClassName = "DiBiaoShangQuanViewController";
    static constexpr const char* kTitle = "商圈地标";
    static constexpr int kFirstKindTag = 20001;
    static constexpr int kLabelTag = 1000;
    static constexpr int kCheckTag = 1001;

    static std::shared_ptr<DiBiaoShangQuanViewController> create();
    // Registers with the screen factory: "keyArray" (the kinds) and
    // "delegate" (a std::weak_ptr<DiBiaoShangQuanViewControllerDelegate>).
    static void registerScreen();

    DiBiaoShangQuanViewController();
    ~DiBiaoShangQuanViewController() override;

    std::string className() const override { return kClassName; }
    void viewDidLoad() override;

    // The kinds: {"key", "name"} each; null or empty for none.
    const core::Value& keyArray() const { return m_keyArray; }
    void setKeyArray(core::Value kinds) { m_keyArray = std::move(kinds); }
    // One list of areas per kind, in the order of the kinds.
    const core::Value& allArray() const { return m_allArray; }
    void setDelegate(std::weak_ptr<DiBiaoShangQuanViewControllerDelegate> delegate) {
        m_delegate = std::move(delegate);
    }

    // ---- actions ----
    void leftButtonSEL(ui::Button& button);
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
    const std::shared_ptr<SiftService>& siftService() const { return m_siftService; }
    std::shared_ptr<ui::Button> kindButton(std::size_t index) const;

private:
    std::shared_ptr<DiBiaoShangQuanViewController> self();
    void chooseKind(std::int32_t index);
    void requestKind(std::size_t kind);
    // The areas of the shown kind (null for none).
    const core::Value& shownList() const;
    void createLeftView(double top);
    void leave();

    core::Value m_keyArray;
    core::Value m_allArray{core::Value::array()};
    std::weak_ptr<DiBiaoShangQuanViewControllerDelegate> m_delegate;
    std::shared_ptr<SiftObject> m_SO;
    std::shared_ptr<CityObject> m_CO;
    std::shared_ptr<SiftService> m_siftService;
    std::optional<std::size_t> m_kindAsked; // the kind whose areas are on their way
    std::shared_ptr<MyNavigationBar> m_navigationBar;
    std::shared_ptr<ui::TableView> m_table_view;
    std::shared_ptr<ui::View> m_leftView0;
};

} // namespace lirvo
