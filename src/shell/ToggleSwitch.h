#pragma once

#include "shell/ToggleSwitchThumb.h"
#include "shell/ToggleSwitchTrack.h"
#include "shell/ValueCoder.h"
#include "ui/Control.h"
#include "ui/GestureRecognizerDelegate.h"
#include "ui/Image.h"

#include <functional>
#include <memory>
#include <optional>

namespace ui {
class PanGestureRecognizer;
class TapGestureRecognizer;
} // namespace ui

namespace lirvo {

// The flat on/off switch of the settings, login, filter and guarantee forms:
// a rounded track with a round white thumb that slides from the left (off)
// to the right (on). A tap toggles it; dragging the thumb past its own edge
// toggles it during the drag. Every change of state, by the user or by code,
// calls the change handler and sends value-changed; setting the state it
// already has does neither. A locked switch shows a small lock on its track
// and still changes when touched.
//
// Make it with create(): the switch wires its recognizers to itself.
// Main thread only.
class ToggleSwitch final : public ui::Control, public ui::GestureRecognizerDelegate {
public:
    using DidChangeHandler = std::function<void(bool on)>;

    // The width-to-height ratio the switch keeps.
    static constexpr double kRatioWidth = 51;
    static constexpr double kRatioHeight = 31;
    static constexpr double kThumbSlideSeconds = 0.3;
    static constexpr double kThumbTrackingSeconds = 0.15;
    static constexpr double kThumbTrackingDelaySeconds = 0.1;
    // The lock image on the track.
    static constexpr int kLockTag = 100;
    static constexpr const char* kLockImageName = "lock-icon.png";

    // Archive keys.
    static constexpr const char* kOnKey = "on";
    static constexpr const char* kOnColorKey = "onColor";
    static constexpr const char* kTintColorKey = "tintColor";
    static constexpr const char* kThumbTintColorKey = "thumbTintColor";
    static constexpr const char* kOnImageKey = "onImage";
    static constexpr const char* kOffImageKey = "offImage";
    static constexpr const char* kConstrainFrameKey = "constrainFrame";
    // The view's own frame, written before the switch's fields.
    static constexpr const char* kFrameKey = "frame";

    static std::shared_ptr<ToggleSwitch> create(const ui::Rect& frame);
    // The handler is owned with the switch.
    static std::shared_ptr<ToggleSwitch> create(const ui::Rect& frame, DidChangeHandler handler);
    // The handler runs only while `owner` lives.
    static std::shared_ptr<ToggleSwitch> create(const ui::Rect& frame, std::weak_ptr<const void> owner,
                                                DidChangeHandler handler);
    // A switch read back from an archive: its frame and state and the two
    // images; the colours, the frame constraint and the lock start from
    // their defaults.
    static std::shared_ptr<ToggleSwitch> createWithCoder(const ValueCoder& coder);

    explicit ToggleSwitch(const ui::Rect& frame);

    void encodeWithCoder(ValueCoder& coder) const;

    // With the constraint on, the width follows the height (51:31).
    void setFrame(const ui::Rect& frame) override;

    // ---- state ----
    bool isOn() const { return m_on; }
    void setOn(bool on);
    void setOn(bool on, bool animated);
    // The other state, animated.
    void toggleState();
    bool isLocked() const { return m_locked; }
    void setLocked(bool locked);

    // ---- look ----
    bool shouldConstrainFrame() const { return m_shouldConstrainFrame; }
    void setShouldConstrainFrame(bool constrain) { m_shouldConstrainFrame = constrain; }
    const ui::ImagePtr& onImage() const { return m_onImage; }
    void setOnImage(ui::ImagePtr image) { m_onImage = std::move(image); }
    const ui::ImagePtr& offImage() const { return m_offImage; }
    void setOffImage(ui::ImagePtr image) { m_offImage = std::move(image); }
    const ui::Color& onTintColor() const { return m_onTintColor; }
    void setOnTintColor(ui::Color color);
    const ui::Color& tintColor() const { return m_tintColor; }
    void setTintColor(ui::Color color);
    // Kept and archived; the thumb is always white.
    const ui::Color& thumbTintColor() const { return m_thumbTintColor; }
    void setThumbTintColor(ui::Color color) { m_thumbTintColor = color; }
    const ui::Color& contrastColor() const { return m_contrastColor; }
    void setContrastColor(ui::Color color);
    const ui::Color& thumbBorderColor() const { return m_thumbBorderColor; }
    void setThumbBorderColor(ui::Color color);
    float panActivationThreshold() const { return m_panActivationThreshold; }
    void setPanActivationThreshold(float threshold) { m_panActivationThreshold = threshold; }

    // ---- change handler ----
    // Owned with the switch.
    void setDidChangeHandler(DidChangeHandler handler);
    // Called only while `owner` lives.
    void setDidChangeHandler(std::weak_ptr<const void> owner, DidChangeHandler handler);
    bool hasDidChangeHandler() const { return static_cast<bool>(m_didChangeHandler); }

    // ---- parts ----
    ToggleSwitchTrack& track() { return *m_track; }
    ToggleSwitchThumb& thumb() { return *m_thumb; }
    ui::PanGestureRecognizer& panGesture() { return *m_panGesture; }
    ui::TapGestureRecognizer& tapGesture() { return *m_tapGesture; }

    // ---- gesture and touch entries ----
    void didTap(ui::TapGestureRecognizer& recognizer);
    void didDrag(ui::PanGestureRecognizer& recognizer);
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) override;

    // The thumb's look, applied each time the switch draws.
    void drawRect(const ui::Rect& rect) override;
    std::vector<std::string> dumpFields() const override;

private:
    void initializeDefaults();
    void configureSwitch();
    void setThumbIsTracking(bool tracking);
    void setThumbIsTracking(bool tracking, bool animated);
    void setThumbOn(bool on, bool animated);
    void callDidChangeHandler(bool on);

    bool m_on{false};
    bool m_locked{false};
    bool m_shouldConstrainFrame{true};
    ui::ImagePtr m_onImage;
    ui::ImagePtr m_offImage;
    ui::Color m_onTintColor;
    ui::Color m_tintColor;
    ui::Color m_thumbTintColor;
    ui::Color m_contrastColor;
    ui::Color m_thumbBorderColor;
    float m_panActivationThreshold{0.7f};
    DidChangeHandler m_didChangeHandler;
    std::weak_ptr<const void> m_handlerOwner;
    bool m_handlerHasOwner{false};
    std::shared_ptr<ToggleSwitchTrack> m_track;
    std::shared_ptr<ToggleSwitchThumb> m_thumb;
    std::shared_ptr<ui::PanGestureRecognizer> m_panGesture;
    std::shared_ptr<ui::TapGestureRecognizer> m_tapGesture;
};

} // namespace lirvo
