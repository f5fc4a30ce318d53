#include "shell/ScreenFactory.h"

#include "core/Log.h"

#include <algorithm>

namespace lirvo {

namespace {

struct KnownScreen {
    const char* name;
    PlaceholderScreen::Traits traits;
};

// The screens opened by the shell, its tab roots, its tab bar and its
// navigation stacks, and the other screens of the user centre and the app's
// extras that the side menu and the push dispatch open.
const std::vector<KnownScreen>& knownScreens() {
    using Role = PlaceholderScreen::Role;
    static const std::vector<KnownScreen> screens = {
        // The four tab roots and their icons.
        {"RootViewController", {"menu_search.png", 0, Role::TabRoot}},
        {"GuideViewController", {"menu_guide.png", 0, Role::TabRoot}},
        {"MyStoreViewController", {"menu_store.png", 0, Role::TabRoot}},
        {"UserInfoViewController", {"menu_user.png", 5, Role::TabRoot}},
        // The user centre and the app's extras.
        {"LoginViewController", {"", 0, Role::Login}},
        {"NotificationViewController", {}},
        {"AppSetViewController", {}},
        {"HelpCenterViewController", {}},
        {"FeedBackViewController", {}},
        {"AppRecommendViewController", {}},
        {"AboutAppViewController", {}},
        {"AppListActivityViewController", {}},
        // The hotel detail and booking road; the navigation stack knows the
        // booking steps by class as they leave it.
        {"HotelDetailViewController", {}},
        {"CalendarViewController", {"", 0, Role::Calendar}},
        {"OrderFormViewController", {}},
        {"AssureForm1ViewController", {}},
        {"AssureForm2ViewController", {}},
        {"OrderViewController", {}},
        // The booking form's guest and contact pickers.
        {"CustomerViewController", {}},
        {"AddressBookViewController", {}},
        {"OrderDetailsViewController", {}},
        // The location and hotel-name search, told "touchBack" by a drag.
        {"LactionAndHotelNameViewController", {}},
        // The root of the camera button's photo stack.
        {"CameraHotelListViewController", {}},
        // The Kite layer's head-picture screen, in the layer's own window.
        {"SetHeadImageViewController", {}},
    };
    return screens;
}

ScreenFactory*& instance() {
    static ScreenFactory* factory = new ScreenFactory; // never destroyed: screens may be made at exit
    return factory;
}

} // namespace

ScreenFactory& ScreenFactory::shared() {
    return *instance();
}

void ScreenFactory::resetForTesting() {
    std::lock_guard guard(shared().m_lock);
    shared().m_makers.clear();
}

void ScreenFactory::registerScreen(const std::string& className, Maker maker) {
    std::lock_guard guard(m_lock);
    m_makers[className] = std::move(maker);
}

bool ScreenFactory::isRegistered(const std::string& className) const {
    std::lock_guard guard(m_lock);
    return m_makers.contains(className);
}

std::vector<std::string> ScreenFactory::registeredNames() const {
    std::lock_guard guard(m_lock);
    std::vector<std::string> names;
    for (const auto& [name, maker] : m_makers)
        names.push_back(name);
    return names;
}

std::shared_ptr<ui::ViewController> ScreenFactory::create(const std::string& className,
                                                          const ScreenValues& values) const {
    Maker maker;
    {
        std::lock_guard guard(m_lock);
        auto it = m_makers.find(className);
        if (it != m_makers.end())
            maker = it->second;
    }
    if (maker) {
        if (auto screen = maker(values))
            return screen;
        core::Log::line("the maker of " + className + " made no screen; a placeholder stands in");
    }
    const std::vector<std::string> known = knownScreenNames();
    if (std::find(known.begin(), known.end(), className) == known.end())
        core::Log::line("no screen class named " + className + " is known; a placeholder stands in");
    return std::make_shared<PlaceholderScreen>(className, values, placeholderTraits(className));
}

std::vector<std::string> ScreenFactory::knownScreenNames() {
    std::vector<std::string> names;
    for (const KnownScreen& screen : knownScreens())
        names.emplace_back(screen.name);
    return names;
}

PlaceholderScreen::Traits ScreenFactory::placeholderTraits(const std::string& className) {
    for (const KnownScreen& screen : knownScreens()) {
        if (className == screen.name)
            return screen.traits;
    }
    return {};
}

} // namespace lirvo
