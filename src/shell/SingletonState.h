#pragma once

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
class PanGestureRecognizer;
class View;
} // namespace ui

namespace lirvo {

// The app's one loading overlay and the last reachability answer. The
// overlay is a single set of views that `loadingAnimation` moves into
// whichever view is waiting for the service: a dimmed layer over the screen
// with a plate, a frame-by-frame animation and a text ("加载中") in the
// middle. Dragging a finger across the dimmed layer cancels every request of
// the app ("CancelRequestAll", at each step of the drag); the screens' failure
// callbacks then take the overlay away.
//
// One instance for the process, made on first use and kept; main thread only.
class SingletonState final : public std::enable_shared_from_this<SingletonState> {
public:
    static constexpr const char* kLoadingText = "加载中";
    static constexpr const char* kCancelRequestAllNotification = "CancelRequestAll";
    static constexpr const char* kPlateImage = "act_Bg2.png";
    static constexpr double kAnimationCycleSeconds = 0.6;
    static constexpr double kDimAlpha = 0.5;

    static std::shared_ptr<SingletonState> sharedStateInstance();
    // The instance when it was made already, else nullptr (makes nothing).
    static std::shared_ptr<SingletonState> existingInstance();
    // Forgets the instance (tests and the launcher's process end).
    static void resetSharedForTesting();

    SingletonState(const SingletonState&) = delete;
    SingletonState& operator=(const SingletonState&) = delete;

    // ---- the overlay ----
    // Its root view: the one moved into a screen. In no view or in exactly one.
    const std::shared_ptr<ui::View>& activityView() const { return m_activityView; }
    const std::shared_ptr<ui::ImageView>& activityImageView() const { return m_activityImageView; }
    const std::shared_ptr<ui::Label>& activityLabel() const { return m_activityLabel; }
    // The dimmed layer and its drag.
    const std::shared_ptr<ui::View>& dimView() const { return m_dimView; }
    const std::shared_ptr<ui::PanGestureRecognizer>& dimPan() const { return m_dimPan; }

    // The dimmed layer's drag: every step cancels all requests.
    void handelPan7(ui::PanGestureRecognizer& recognizer);
    // Cancels all requests. The overlay has no button that calls it.
    void stopButtonSel();

    // ---- reachability ----
    bool Internet_bool() const { return m_internetBool; }
    void setInternet_bool(bool reachable) { m_internetBool = reachable; }
    // Asks the internet connection's reachability now: not reachable sets
    // Internet_bool NO, cellular or Wi-Fi YES.
    void connectionInternet();

private:
    SingletonState() = default;
    void buildOverlay();

    bool m_internetBool{false};
    std::shared_ptr<ui::View> m_activityView;
    std::shared_ptr<ui::View> m_dimView;
    std::shared_ptr<ui::PanGestureRecognizer> m_dimPan; // also the dim view's
    std::shared_ptr<ui::ImageView> m_activityImageView;
    std::shared_ptr<ui::Label> m_activityLabel;
};

} // namespace lirvo
