#pragma once

namespace lirvo {

class AppTabBar;

// What the tab bar tells its controller; both are required.
class AppTabBarDelegate {
public:
    virtual ~AppTabBarDelegate() = default;

    // tabBar:didSelectTabAtIndex: a tab button was touched.
    virtual void tabBarDidSelectTabAtIndex(AppTabBar& tabBar, int index) = 0;
    // The camera button was touched.
    virtual void selCameraButton() = 0;
};

} // namespace lirvo
