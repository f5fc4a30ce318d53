#pragma once

#include <memory>

namespace ui {
class ActivityIndicatorView;
class View;
} // namespace ui

namespace lirvo {

// The small loading overlay: a spinner in a dark 50-point square with
// rounded corners, which `loadingAnimation::startLoadingAnimation2` puts in
// the middle of a view while that view takes no touches.
//
// One instance for the process, made on first use and kept; main thread only.
class SmailActivity final {
public:
    static constexpr double kSquareSize = 50;   // points
    static constexpr double kSquareAlpha = 0.7; // of the black square
    static constexpr double kCornerRadius = 4;  // points

    static std::shared_ptr<SmailActivity> sharedSmailActivity();
    // The instance when it was made already, else nullptr (makes nothing).
    static std::shared_ptr<SmailActivity> existingInstance();
    // Forgets the instance (tests and the launcher's process end).
    static void resetSharedForTesting();

    SmailActivity(const SmailActivity&) = delete;
    SmailActivity& operator=(const SmailActivity&) = delete;

    const std::shared_ptr<ui::View>& activity_bgView() const { return m_activityBgView; }
    const std::shared_ptr<ui::ActivityIndicatorView>& activityView() const { return m_activityView; }

private:
    SmailActivity();

    std::shared_ptr<ui::View> m_activityBgView;
    std::shared_ptr<ui::ActivityIndicatorView> m_activityView; // inside the square
};

} // namespace lirvo
