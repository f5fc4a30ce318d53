/*
 * Moves the application between its inactive, active and background states, and works beside
 * process-wide storage for the window list, the key window and the URL hooks. A state change is
 * stored first, then told to the delegate, then posted as a notification, so listeners already
 * read the new state. Windows sit in a registry outside the application object, which is why
 * replacing that object loses neither the list nor the key window. A URL request is judged by its
 * scheme, passed to the installed system if there is one, and recorded with its outcome.
 */
#include "ui/Application.h"

#include "core/Log.h"
#include "core/NotificationCenter.h"
#include "core/Text.h"
#include "ui/Screen.h"
#include "ui/Window.h"

#include <algorithm>

namespace ui {

namespace {

// Both live until the process ends and are never destroyed: windows held by
// the app delegate (which the application holds) unregister themselves while
// statics are being torn down at exit.
std::shared_ptr<Application>& sharedSlot() {
    static auto* app = new std::shared_ptr<Application>();
    return *app;
}

// Every window that exists, oldest first, and the key window. Windows add and
// remove themselves, so the pointers are always live.
struct WindowRegistry {
    std::vector<Window*> windows;
    Window* key{nullptr};
};

WindowRegistry& registry() {
    static auto* r = new WindowRegistry();
    return *r;
}

std::string schemeOf(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) {
        return {};
    }
    return core::text::toLowerAscii(url.substr(0, colon));
}

const std::map<std::string, bool>& defaultOpenableSchemes() {
    static const std::map<std::string, bool> schemes = {
        {"http", true},   {"https", true}, {"tel", true},       {"telprompt", true}, {"sms", true},
        {"mailto", true}, {"itms", true},  {"itms-apps", true}, {"maps", true},
    };
    return schemes;
}

// Lives for the process, whatever application object is current.
Application::URLOpeningSystem& urlOpeningSystem() {
    static auto* system = new Application::URLOpeningSystem();
    return *system;
}

void postFrom(const Application& app, const char* name) {
    core::NotificationCenter::defaultCenter().post(name, &app);
}

} // namespace

Application& Application::shared() {
    auto& slot = sharedSlot();
    if (!slot) {
        slot = std::make_shared<Application>();
    }
    return *slot;
}

// Since shared() hands out a plain reference, one obtained before this call must not be used after
// it. The window registry and the URL-opening system are not members and carry over.
void Application::resetForTesting() {
    sharedSlot() = std::make_shared<Application>();
}

bool Application::launch(std::shared_ptr<ApplicationDelegate> delegate, const core::Value& launchOptions) {
    m_delegate = std::move(delegate);
    // becomeActive returns at once when the state is already Active, so this reset is what lets a
    // second launch announce activation again.
    m_state = ApplicationState::Inactive;
    bool result = true;
    if (m_delegate) {
        result = m_delegate->didFinishLaunchingWithOptions(*this, launchOptions);
    }
    // The delegate's answer does not hold activation back; it is only returned to the caller, and
    // without a delegate it is true.
    becomeActive();
    return result;
}

void Application::resignActive() {
    if (m_state != ApplicationState::Active) {
        return;
    }
    m_state = ApplicationState::Inactive;
    if (m_delegate) {
        m_delegate->applicationWillResignActive(*this);
    }
    postFrom(*this, kWillResignActiveNotification);
}

void Application::becomeActive() {
    if (m_state == ApplicationState::Active) {
        return;
    }
    m_state = ApplicationState::Active;
    if (m_delegate) {
        m_delegate->applicationDidBecomeActive(*this);
    }
    postFrom(*this, kDidBecomeActiveNotification);
}

void Application::enterBackground() {
    if (m_state == ApplicationState::Background) {
        return;
    }
    // From Active this passes through Inactive, so will-resign-active is heard before
    // did-enter-background. From Inactive it does nothing.
    resignActive();
    m_state = ApplicationState::Background;
    if (m_delegate) {
        m_delegate->applicationDidEnterBackground(*this);
    }
    postFrom(*this, kDidEnterBackgroundNotification);
}

void Application::enterForeground() {
    if (m_state != ApplicationState::Background) {
        return;
    }
    leaveBackground();
    becomeActive();
}

// Does not check the state itself: enterForeground and deliverRemoteNotification call it only when
// the state is Background.
void Application::leaveBackground() {
    m_state = ApplicationState::Inactive;
    if (m_delegate) {
        m_delegate->applicationWillEnterForeground(*this);
    }
    postFrom(*this, kWillEnterForegroundNotification);
}

void Application::terminate() {
    if (m_delegate) {
        m_delegate->applicationWillTerminate(*this);
    }
    postFrom(*this, kWillTerminateNotification);
}

void Application::receiveRemoteNotification(const core::Value& userInfo) {
    if (m_delegate) {
        m_delegate->didReceiveRemoteNotification(*this, userInfo);
    }
}

void Application::deliverRemoteNotification(const core::Value& userInfo,
                                            const std::function<void()>& whileInactive) {
    if (m_state == ApplicationState::Active) {
        receiveRemoteNotification(userInfo);
        return;
    }
    if (m_state == ApplicationState::Background) {
        leaveBackground();
    }
    receiveRemoteNotification(userInfo);
    if (whileInactive)
        whileInactive();
    // Does nothing if the delegate or whileInactive has already made the application active.
    becomeActive();
}

void Application::registerDeviceToken(const core::Bytes& token) {
    if (m_delegate) {
        m_delegate->didRegisterForRemoteNotificationsWithDeviceToken(*this, token);
    }
}

void Application::failToRegisterForRemoteNotifications(const core::Error& error) {
    if (m_delegate) {
        m_delegate->didFailToRegisterForRemoteNotificationsWithError(*this, error);
    }
}

bool Application::openURLFromApplication(const std::string& url, const std::string& sourceApplication,
                                         const core::Value& annotation) {
    // Remembered up front because the state changes below. An application that was merely inactive
    // gets the URL but is not made active here.
    const bool returning = m_state == ApplicationState::Background;
    if (returning) {
        m_state = ApplicationState::Inactive;
        if (m_delegate) {
            m_delegate->applicationWillEnterForeground(*this);
        }
        postFrom(*this, kWillEnterForegroundNotification);
    }
    // The delegate is held for the call: the URL entry may replace it.
    std::shared_ptr<ApplicationDelegate> delegate = m_delegate;
    const bool handled = delegate && delegate->openURL(*this, url, sourceApplication, annotation);
    if (returning) {
        becomeActive();
    }
    return handled;
}

void Application::setStatusBarHidden(bool hidden, bool) {
    m_statusBarHidden = hidden;
}

Rect Application::statusBarFrame() const {
    if (m_statusBarHidden) {
        return {};
    }
    return {0, 0, Screen::mainScreen().bounds().width(), Screen::kStatusBarHeight};
}

void Application::registerForRemoteNotificationTypes(unsigned types) {
    m_requestedTypes = types;
    ++m_registrations;
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
    std::vector<std::shared_ptr<Window>> out;
    for (Window* w : registry().windows) {
        // The lock fails for a window that no shared_ptr owns, such as one still under
        // construction or already being destroyed; such windows are left out.
        if (auto shared = w->weak_from_this().lock()) {
            out.push_back(std::static_pointer_cast<Window>(shared));
        }
    }
    return out;
}

std::vector<std::shared_ptr<Window>> Application::windowsBackToFront() const {
    auto out = windows();
    // The level decides first and orderSequence only breaks ties: windows as (level, sequence) of
    // (0,5), (1,1), (0,2) come out as (0,2), (0,5), (1,1).
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        if (a->windowLevel() != b->windowLevel()) {
            return a->windowLevel() < b->windowLevel();
        }
        return a->orderSequence() < b->orderSequence();
    });
    return out;
}

std::shared_ptr<Window> Application::keyWindow() const {
    Window* key = registry().key;
    if (!key) {
        return nullptr;
    }
    // A registered key window without a living owner also yields null, just as when no window is
    // key.
    return std::static_pointer_cast<Window>(key->weak_from_this().lock());
}

void Application::registerWindow(Window* window) {
    registry().windows.push_back(window);
}

void Application::unregisterWindow(Window* window) {
    auto& r = registry();
    std::erase(r.windows, window);
    // A departing key window is cleared without a resignKeyWindow call, and no other window is
    // made key in its place.
    if (r.key == window) {
        r.key = nullptr;
    }
}

void Application::setKeyWindow(Window* window) {
    auto& r = registry();
    if (r.key == window) {
        return;
    }
    Window* previous = r.key;
    // Stored before either window is told, so keyWindow() called from resignKeyWindow or
    // becomeKeyWindow already gives the new one.
    r.key = window;
    if (previous) {
        previous->resignKeyWindow();
    }
    if (window) {
        window->becomeKeyWindow();
    }
}

// The first source with an answer wins: the setCanOpenScheme entry, then the installed system,
// then the built-in list. With "tel" set to false, "TEL:123" is refused even if the system would
// accept it.
bool Application::canOpenURL(const std::string& url) const {
    std::string scheme = schemeOf(url);
    if (scheme.empty()) {
        return false;
    }
    if (auto it = m_openableSchemes.find(scheme); it != m_openableSchemes.end()) {
        return it->second;
    }
    if (const URLOpeningSystem& system = urlOpeningSystem(); system.canOpenURL) {
        return system.canOpenURL(url);
    }
    auto it = defaultOpenableSchemes().find(scheme);
    return it != defaultOpenableSchemes().end() && it->second;
}

bool Application::openURL(const std::string& url) {
    bool opened = canOpenURL(url);
    const URLOpeningSystem& system = urlOpeningSystem();
    if (opened && system.openURL) {
        // A test's word that the scheme opens stands even when no
        // application of the phone takes it.
        const bool taken = system.openURL(url);
        // Presence in the map is enough here: an entry holding false would have made canOpenURL
        // answer false, and this branch would not have been entered.
        opened = taken || m_openableSchemes.count(schemeOf(url)) != 0;
    }
    m_openedURLs.push_back({url, opened});
    if (!opened) {
        core::Log::line("no application opens the URL " + url);
    }
    return opened;
}

void Application::setURLOpeningSystem(URLOpeningSystem system) {
    urlOpeningSystem() = std::move(system);
}

void Application::setCanOpenScheme(const std::string& scheme, bool canOpen) {
    // Lower case to match what schemeOf produces; the key is the bare scheme without its colon.
    m_openableSchemes[core::text::toLowerAscii(scheme)] = canOpen;
}

void Application::playSystemSound(unsigned soundId) {
    m_sounds.push_back(soundId);
    if (soundId == kVibrateSoundId) {
        ++m_vibrations;
    }
}

void Application::sendMotionEvent(const Event& event, bool began) {
    auto key = keyWindow();
    Responder* target = key.get();
    if (auto* first = Responder::currentFirstResponder()) {
        auto* view = dynamic_cast<View*>(first);
        // A first responder that is not a view is accepted without a window check. A view counts
        // only inside the key window; otherwise the event stays with the key window.
        if (!view || (key && view->window() == key.get())) {
            target = first;
        }
    }
    if (!target) {
        return; // no window is key: nobody is told
    }
    if (began) {
        target->motionBegan(event.subtype(), event);
    } else {
        target->motionEnded(event.subtype(), event);
    }
}

Responder* Application::nextResponder() const {
    // The delegate type is unrelated to Responder, so the cast has to be checked at run time; it
    // gives null, ending the chain, for no delegate or one that is not a Responder.
    return dynamic_cast<Responder*>(m_delegate.get());
}

} // namespace ui
