/*
 * Declares a menu page that acts as both data source and delegate of a table and keeps a vector of
 * albums. The upload list and the allowance come in through setters, with the same types and
 * defaults as in PhotoSecondViewController, the screen named by kGridScreen. Because the list is
 * held by shared pointer, a photo appended through one holder is seen by the others.
 */
#pragma once

#include "photos/AssetsLibrary.h"
#include "review/PhotoRecord.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "user/MenuPageViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class TableView;
}

namespace lirvo {

// "我的照片": the albums of the phone's library, the saved photos
// ("camera roll") first; a tap opens the album's grid. The upload screen
// passes its photo list and the number of photos it may still take.
class PhotoFirstViewController final : public MenuPageViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate {
public:
    static constexpr const char* kClassName = "PhotoFirstViewController";
    // Must equal PhotoSecondViewController::kClassName, the name under which that screen registers
    // with ScreenFactory.
    static constexpr const char* kGridScreen = "PhotoSecondViewController";
    static constexpr int kNameLabelTag = 1000;
    static constexpr double kRowHeight = 57; // points

    static std::shared_ptr<PhotoFirstViewController> create();
    static void registerScreen();

    std::string className() const override { return kClassName; }
    void viewDidLoad() override;

    // Swaps the pointer and copies no photos, so the caller and this screen then work on one and
    // the same list.
    void setPUArr(std::shared_ptr<PhotoList> list) { m_PUArr = std::move(list); }
    void setKe_(int allowance) { m_Ke_ = allowance; }
    int Ke_() const { return m_Ke_; }
    const std::vector<photos::AssetsGroupPtr>& assetGroups() const { return m_assetGroups; }
    const std::shared_ptr<ui::TableView>& tableView() const { return m_tableView; }

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void addGroup(const photos::AssetsGroupPtr& group);

    std::vector<photos::AssetsGroupPtr> m_assetGroups;
    std::shared_ptr<photos::AssetsLibrary> m_library;
    // Starts as an empty list and not as null, so it can be read before setPUArr is called.
    std::shared_ptr<PhotoList> m_PUArr{std::make_shared<PhotoList>()};
    int m_Ke_{9};
    std::shared_ptr<ui::TableView> m_tableView;
};

} // namespace lirvo
