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

class MyPageControl;

// The first-run guide: full-screen pages the user swipes through; a tap on
// the last page closes the guide and builds the tabs (the application
// delegate's removeGuideView). The status bar is hidden while it shows.
// Dots below the pages show which page is up.
class GuideView final : public ui::View, public ui::ScrollViewDelegate {
public:
    static constexpr int kContainerTag = 888;
    static constexpr const char* kAppVersionKey = "appVersion";
    static constexpr const char* kDotImage = "whitePoint.png";
    static constexpr const char* kCurrentDotImage = "bluePoint.png";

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
    const std::shared_ptr<MyPageControl>& pageControl() const { return m_pageControl; }
    // The page the dots show.
    int currentPage() const;

    // The page pictures and background of this phone's screen.
    static std::vector<std::string> pageImageNames();
    static std::string backgroundImageName();

private:
    std::shared_ptr<ui::View> m_container;
    std::shared_ptr<ui::ScrollView> m_guideScrollView;
    std::shared_ptr<MyPageControl> m_pageControl;
    std::vector<std::string> m_guideImageArray;
};

} // namespace lirvo
