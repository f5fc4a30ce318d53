#pragma once

#include "ui/ScrollViewDelegate.h"
#include "ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class ScrollView;
}

namespace lirvo {

// The first-run guide: full-screen pages the user swipes through; a tap on
// the last page closes the guide and builds the tabs (the application
// delegate's removeGuideView). The status bar is hidden while it shows.
//
// The pages, their pictures and the start button are here; the page dots
// come with the guide's own work.
class GuideView final : public ui::View, public ui::ScrollViewDelegate {
public:
    static constexpr int kContainerTag = 888;
    static constexpr const char* kAppVersionKey = "appVersion";

    explicit GuideView(const ui::Rect& frame);
    // Made with std::make_shared; the scroll view takes it as delegate.
    static std::shared_ptr<GuideView> initWithFrame(const ui::Rect& frame);

    // Fills the pages, hides the status bar, records the version shown.
    void startGuideView();
    void assignScrollView();
    void onStartButton();

    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

    const std::shared_ptr<ui::ScrollView>& guideScrollView() const { return m_guideScrollView; }
    const std::vector<std::string>& guideImageArray() const { return m_guideImageArray; }
    int currentPage() const { return m_currentPage; }

    // The page pictures and background of this phone's screen.
    static std::vector<std::string> pageImageNames();
    static std::string backgroundImageName();

private:
    std::shared_ptr<ui::View> m_container;
    std::shared_ptr<ui::ScrollView> m_guideScrollView;
    std::vector<std::string> m_guideImageArray;
    int m_currentPage{0};
};

} // namespace lirvo
