#pragma once

#include "shell/AppTab.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/View.h"

#include <memory>
#include <vector>

namespace lirvo {

class AppTabBarDelegate;

// The bar at the bottom of the tabs: four tab buttons at x 0, 64, 192 and
// 256 and, between them, the camera button at x 128, over the bar's picture
// "menu_bg.png". A touch on a tab tells the delegate the tab's position; a
// touch on the camera button tells it too. Made with std::make_shared
// (`initWithFrame`): the buttons reach it weakly.
class AppTabBar final : public ui::View {
public:
    static constexpr const char* kBackgroundImage = "menu_bg.png";
    static constexpr const char* kCameraImage = "menu_camera.png";
    static constexpr const char* kCameraSelectedImage = "menu_camera_selected.png";
    static constexpr double kCameraX = 128;   // points
    static constexpr double kCameraSize = 64; // points
    // Where tabs 0 to 3 go; a fifth or later tab takes the place of the one before.
    static constexpr double kTabX[] = {0, 64, 192, 256};

    explicit AppTabBar(const ui::Rect& frame);
    static std::shared_ptr<AppTabBar> initWithFrame(const ui::Rect& frame);

    const std::vector<std::shared_ptr<AppTab>>& tabs() const { return m_tabs; }
    // Takes the old tabs off the bar and puts these on, each sending its
    // touch-down to tabSelected.
    void setTabs(std::vector<std::shared_ptr<AppTab>> tabs);
    const std::shared_ptr<AppTab>& selectedTab() const { return m_selectedTab; }
    // Marks the tab selected and every other one not; nothing when it is
    // selected already.
    void setSelectedTab(const std::shared_ptr<AppTab>& tab, bool animated);
    void setSelectedTab(const std::shared_ptr<AppTab>& tab) { setSelectedTab(tab, false); }

    const ui::ImagePtr& backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(ui::ImagePtr image);
    std::shared_ptr<AppTabBarDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<AppTabBarDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<ui::Button>& cameraBut() const { return m_cameraBut; }

    // The tab's position goes to the delegate.
    void tabSelected(AppTab& tab);
    void selCameraBut();

    void setFrame(const ui::Rect& frame) override;
    void layoutSubviews() override;
    void drawRect(const ui::Rect& rect) override;

private:
    void addCameraButton();

    std::vector<std::shared_ptr<AppTab>> m_tabs;
    std::shared_ptr<AppTab> m_selectedTab;
    ui::ImagePtr m_backgroundImage;
    std::weak_ptr<AppTabBarDelegate> m_delegate; // the tab bar controller
    std::shared_ptr<ui::Button> m_cameraBut;
};

} // namespace lirvo
