#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ui {

class View;

enum class AnimationCurve { EaseInOut = 0, EaseIn = 1, EaseOut = 2, Linear = 3 };

enum class AnimationTransition { None = 0, FlipFromLeft = 1, FlipFromRight = 2, CurlUp = 3, CurlDown = 4 };

// Option bits of the block form, with the platform's values.
namespace animationOptions {
constexpr std::uint32_t kNone = 0;
constexpr std::uint32_t kLayoutSubviews = 1u << 0;
constexpr std::uint32_t kAllowUserInteraction = 1u << 1;
constexpr std::uint32_t kBeginFromCurrentState = 1u << 2;
constexpr std::uint32_t kRepeat = 1u << 3;
constexpr std::uint32_t kAutoreverse = 1u << 4;
constexpr std::uint32_t kCurveEaseInOut = 0u << 16;
constexpr std::uint32_t kCurveEaseIn = 1u << 16;
constexpr std::uint32_t kCurveEaseOut = 2u << 16;
constexpr std::uint32_t kCurveLinear = 3u << 16;
constexpr std::uint32_t kTransitionNone = 0u << 20;
constexpr std::uint32_t kTransitionFlipFromLeft = 1u << 20;
constexpr std::uint32_t kTransitionFlipFromRight = 2u << 20;
constexpr std::uint32_t kTransitionCurlUp = 3u << 20;
constexpr std::uint32_t kTransitionCurlDown = 4u << 20;
constexpr std::uint32_t kTransitionCrossDissolve = 5u << 20;
} // namespace animationOptions

// What one committed animation was: tests read these from the log.
struct AnimationRecord {
    std::uint64_t id{0};
    std::string name;   // the begin/commit name; empty for the block form
    double duration{0}; // seconds
    double delay{0};    // seconds
    AnimationCurve curve{AnimationCurve::EaseInOut};
    AnimationTransition transition{AnimationTransition::None};
    std::uint32_t options{0};
    std::weak_ptr<View> transitionView; // the view a transition runs on
    bool transitionCache{false};
    // The views changed inside the animation and what changed ("frame",
    // "center", "bounds", "transform", "alpha", "backgroundColor").
    std::vector<std::pair<std::weak_ptr<View>, std::string>> changes;
    double startTime{0}; // seconds since 1970 by the clock, at commit
    bool completed{false};
    bool interrupted{false}; // ended early: its completion heard finished = false

    double endTime() const { return startTime + delay + duration; }
    // True when `view` changed `property` (any property when empty) in it.
    bool changed(const View* view, std::string_view property = {}) const;
    // "moveBarsOutOfScreen 0.5s delay 0 easeInOut none: UIView.frame, AppTabBar.frame"
    std::string description() const;
};

// View animations. Changes made inside an animation apply at once (the kit
// has no frames to show in between), a record goes to the log, and the
// completion (or the did-stop callback) runs through the main run loop at
// clock now + delay + duration, so a test sees the final state at once and
// the completion only after advancing the manual clock past the end.
class ViewAnimation final {
public:
    using Animations = std::function<void()>;
    using Completion = std::function<void(bool finished)>;
    using DidStop = std::function<void(const std::string& animationName, bool finished)>;

    // ---- block form ----
    static void animate(double duration, const Animations& animations, Completion completion = {});
    static void animate(double duration, double delay, std::uint32_t options, const Animations& animations,
                        Completion completion = {});
    // A transition (flip, curl) on a view while the changes are made.
    static void transition(View& view, double duration, std::uint32_t options, const Animations& animations,
                           Completion completion = {});

    // ---- begin/commit form ----
    static void beginAnimations(std::string name);
    static void setAnimationDuration(double seconds);
    static void setAnimationDelay(double seconds);
    static void setAnimationCurve(AnimationCurve curve);
    static void setAnimationTransition(AnimationTransition transition, View& view, bool cache);
    static void setAnimationRepeatCount(double count);
    static void setAnimationRepeatAutoreverses(bool autoreverses);
    static void setAnimationBeginsFromCurrentState(bool fromCurrentState);
    // The did-stop callback runs only while `delegate` lives (a weak
    // delegate); its owner is the caller.
    static void setAnimationDidStop(std::weak_ptr<const void> delegate, DidStop didStop);
    static void commitAnimations();

    // Off: changes still apply and completions still run (on the next turn);
    // the record says 0 s.
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();

    // Ends early the running animations that changed `view` (what removing
    // its layer's animations does, as when the application leaves the
    // screen): their completions hear finished = false on the loop's next
    // turn instead of true at their end. Answers how many.
    static std::size_t interruptAnimations(const View& view);

    // Called by the views' animatable setters.
    static void noteChange(View& view, std::string_view property);
    static bool isInsideAnimation();

    static const std::vector<AnimationRecord>& log();
    static void clearLog();
    // Committed animations whose completion has not run yet.
    static std::size_t pendingCount();
    // A fresh phone: no open or pending animation, an empty log, animations
    // on. (The main loop's reset drops the pending completions themselves.)
    static void resetForTesting();
};

} // namespace ui
