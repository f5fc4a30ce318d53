#pragma once

#include "ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// Control events, with the platform's bit values.
namespace controlEvent {
constexpr std::uint32_t kTouchDown = 1u << 0;
constexpr std::uint32_t kTouchDownRepeat = 1u << 1;
constexpr std::uint32_t kTouchDragInside = 1u << 2;
constexpr std::uint32_t kTouchDragOutside = 1u << 3;
constexpr std::uint32_t kTouchDragEnter = 1u << 4;
constexpr std::uint32_t kTouchDragExit = 1u << 5;
constexpr std::uint32_t kTouchUpInside = 1u << 6;
constexpr std::uint32_t kTouchUpOutside = 1u << 7;
constexpr std::uint32_t kTouchCancel = 1u << 8;
constexpr std::uint32_t kValueChanged = 1u << 12;
constexpr std::uint32_t kEditingDidBegin = 1u << 16;
constexpr std::uint32_t kEditingChanged = 1u << 17;
constexpr std::uint32_t kEditingDidEnd = 1u << 18;
constexpr std::uint32_t kEditingDidEndOnExit = 1u << 19;
constexpr std::uint32_t kAllTouchEvents = 0x00000FFFu;
constexpr std::uint32_t kAllEditingEvents = 0x000F0000u;
constexpr std::uint32_t kAllEvents = 0xFFFFFFFFu;
// "touchUpInside" and so on; several bits joined with "|".
std::string names(std::uint32_t events);
} // namespace controlEvent

// Control states, with the platform's bit values; normal is 0.
namespace controlState {
constexpr std::uint32_t kNormal = 0;
constexpr std::uint32_t kHighlighted = 1u << 0;
constexpr std::uint32_t kDisabled = 1u << 1;
constexpr std::uint32_t kSelected = 1u << 2;
} // namespace controlState

enum class ContentHorizontalAlignment { Center = 0, Left = 1, Right = 2, Fill = 3 };
enum class ContentVerticalAlignment { Center = 0, Top = 1, Bottom = 2, Fill = 3 };

// A view that turns touches into events and sends them, as actions, to its
// targets. Each action keeps its name ("selSearchButton:") for dumps.
// Touches: touch down on touch-began; drag inside or outside (with enter and
// exit) as the finger moves; up inside or outside when it lifts; cancel when
// the touch is cancelled. A disabled control ignores touches (but is still
// hit, so it keeps them from what lies beneath).
class Control : public View {
public:
    using Action = std::function<void(Control& sender, const Event* event)>;

    Control() = default;
    explicit Control(const Rect& frame)
        : View(frame) {}

    // ---- targets ----
    // The action runs only while `target` lives.
    void addTarget(std::weak_ptr<const void> target, std::string actionName, Action action,
                   std::uint32_t events);
    template <class T, class S>
    void addTarget(const std::shared_ptr<T>& target, void (T::*method)(S&), std::string actionName,
                   std::uint32_t events);
    template <class T>
    void addTarget(const std::shared_ptr<T>& target, void (T::*method)(), std::string actionName,
                   std::uint32_t events);
    // An action owned with the control: for an owner that outlives it (the
    // control itself, or a view that owns the control).
    void addAction(std::string actionName, Action action, std::uint32_t events);
    // Removes a target's actions for the events (a null target: every target;
    // an empty name: every action).
    void removeTarget(const void* target, std::string_view actionName, std::uint32_t events);
    // The names of the actions sent for an event, in the order they were added.
    std::vector<std::string> actionsForControlEvent(std::uint32_t event) const;
    std::uint32_t allControlEvents() const;
    void sendActionsForControlEvents(std::uint32_t events, const Event* event = nullptr);

    // ---- state ----
    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    std::uint32_t state() const;
    bool isTracking() const { return m_tracking; }
    bool isTouchInside() const { return m_touchInside; }
    ContentHorizontalAlignment contentHorizontalAlignment() const { return m_horizontalAlignment; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment a) { m_horizontalAlignment = a; }
    ContentVerticalAlignment contentVerticalAlignment() const { return m_verticalAlignment; }
    void setContentVerticalAlignment(ContentVerticalAlignment a) { m_verticalAlignment = a; }

    // ---- tracking hooks ----
    virtual bool beginTrackingWithTouch(const Touch& /*touch*/, const Event& /*event*/) { return true; }
    virtual bool continueTrackingWithTouch(const Touch& /*touch*/, const Event& /*event*/) { return true; }
    virtual void endTrackingWithTouch(const Touch& /*touch*/, const Event& /*event*/) {}
    virtual void cancelTrackingWithEvent(const Event* /*event*/) {}

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

    std::vector<std::string> dumpFields() const override;

protected:
    // State flags for the dump ("disabled", "selected", "highlighted").
    std::vector<std::string> stateFields() const;

private:
    struct TargetAction {
        std::weak_ptr<const void> target;
        bool weakTarget{false};
        const void* targetAddress{nullptr};
        std::string name;
        Action action;
        std::uint32_t events{0};
    };

    bool inside(const Touch& touch) const;

    std::vector<TargetAction> m_actions;
    bool m_enabled{true};
    bool m_selected{false};
    bool m_highlighted{false};
    bool m_tracking{false};
    bool m_touchInside{false};
    ContentHorizontalAlignment m_horizontalAlignment{ContentHorizontalAlignment::Center};
    ContentVerticalAlignment m_verticalAlignment{ContentVerticalAlignment::Center};
};

template <class T, class S>
void Control::addTarget(const std::shared_ptr<T>& target, void (T::*method)(S&), std::string actionName,
                        std::uint32_t events) {
    std::weak_ptr<T> weak = target;
    addTarget(
        std::weak_ptr<const void>(target), std::move(actionName),
        [weak, method](Control& sender, const Event*) {
            if (auto t = weak.lock()) {
                if (auto* typed = dynamic_cast<S*>(&sender)) {
                    ((*t).*method)(*typed);
                }
            }
        },
        events);
}

template <class T>
void Control::addTarget(const std::shared_ptr<T>& target, void (T::*method)(), std::string actionName,
                        std::uint32_t events) {
    std::weak_ptr<T> weak = target;
    addTarget(
        std::weak_ptr<const void>(target), std::move(actionName),
        [weak, method](Control&, const Event*) {
            if (auto t = weak.lock()) {
                ((*t).*method)();
            }
        },
        events);
}

} // namespace ui
