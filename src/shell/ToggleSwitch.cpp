/*
 * Implements an on/off switch made of a track view with a thumb view above it, worked by tap, drag
 * or code. Taps and drags reach toggleState and through it setOn, which moves the thumb, updates
 * the track, stores m_on and then tells the handler and the value-changed targets. createWithCoder
 * writes m_on directly instead, so restoring a state notifies no one. Switches are made through
 * the create functions: the constructor only sizes the view, and configureSwitch adds the
 * recognizers and subviews.
 */
#include "shell/ToggleSwitch.h"

#include "ui/ImageView.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/ViewAnimation.h"

namespace lirvo {

namespace {

// The system's flat switch colours.
const ui::Color kOnGreen = ui::Color::colorWithRGB255(83, 214, 105);
const ui::Color kRimGrey = ui::Color::colorWithWhite(0.9, 1);

} // namespace

ToggleSwitch::ToggleSwitch(const ui::Rect& frame)
    : ui::Control(frame) {
    // The base view took the frame as given; the switch keeps its proportions
    // from the start.
    setFrame(frame);
}

std::shared_ptr<ToggleSwitch> ToggleSwitch::create(const ui::Rect& frame) {
    // configureSwitch uses sharedView() to make the switch its recognizers' delegate, so it runs
    // once make_shared has finished and not in the constructor.
    auto toggle = std::make_shared<ToggleSwitch>(frame);
    toggle->configureSwitch();
    return toggle;
}

std::shared_ptr<ToggleSwitch> ToggleSwitch::create(const ui::Rect& frame, DidChangeHandler handler) {
    auto toggle = create(frame);
    toggle->setDidChangeHandler(std::move(handler));
    return toggle;
}

std::shared_ptr<ToggleSwitch> ToggleSwitch::create(const ui::Rect& frame, std::weak_ptr<const void> owner,
                                                   DidChangeHandler handler) {
    auto toggle = create(frame);
    toggle->setDidChangeHandler(std::move(owner), std::move(handler));
    return toggle;
}

std::shared_ptr<ToggleSwitch> ToggleSwitch::createWithCoder(const ValueCoder& coder) {
    auto toggle = std::make_shared<ToggleSwitch>(coder.decodeRectForKey(kFrameKey).value_or(ui::Rect{}));
    // The state and the images are read before configureSwitch because the track is built from
    // m_on there; initializeDefaults leaves these three fields alone.
    toggle->m_on = coder.decodeBoolForKey(kOnKey);
    toggle->m_onImage = coder.decodeImageForKey(kOnImageKey);
    toggle->m_offImage = coder.decodeImageForKey(kOffImageKey);
    toggle->configureSwitch();
    // The thumb is made at the left end; a switch that comes back on needs it
    // at the right end, where the track's on fill expects it.
    toggle->setThumbOn(toggle->m_on, false);
    return toggle;
}

void ToggleSwitch::encodeWithCoder(ValueCoder& coder) const {
    coder.encodeRect(frame(), kFrameKey);
    coder.encodeBool(m_on, kOnKey);
    coder.encodeColor(m_onTintColor, kOnColorKey);
    coder.encodeColor(m_tintColor, kTintColorKey);
    coder.encodeColor(m_thumbTintColor, kThumbTintColorKey);
    coder.encodeImage(m_onImage, kOnImageKey);
    coder.encodeImage(m_offImage, kOffImageKey);
    coder.encodeBool(m_shouldConstrainFrame, kConstrainFrameKey);
}

void ToggleSwitch::initializeDefaults() {
    m_onTintColor = kOnGreen;
    m_tintColor = kRimGrey;
    m_thumbTintColor = ui::Color::whiteColor();
    m_contrastColor = ui::Color::whiteColor();
    m_thumbBorderColor = kRimGrey;
    m_shouldConstrainFrame = true;
    m_locked = false;
    m_panActivationThreshold = 0.7f;
}

void ToggleSwitch::configureSwitch() {
    initializeDefaults();
    setBackgroundColor(ui::Color::clearColor());

    // The switch owns both recognizers, so their actions may hold it plainly.
    m_tapGesture = std::make_shared<ui::TapGestureRecognizer>();
    m_tapGesture->addAction(
        "didTap:", [this](ui::GestureRecognizer& r) { didTap(static_cast<ui::TapGestureRecognizer&>(r)); });
    m_tapGesture->setDelegate(std::static_pointer_cast<ToggleSwitch>(sharedView()));
    addGestureRecognizer(m_tapGesture);
    m_panGesture = std::make_shared<ui::PanGestureRecognizer>();
    m_panGesture->addAction(
        "didDrag:", [this](ui::GestureRecognizer& r) { didDrag(static_cast<ui::PanGestureRecognizer&>(r)); });
    m_panGesture->setDelegate(std::static_pointer_cast<ToggleSwitch>(sharedView()));
    addGestureRecognizer(m_panGesture);

    const double w = bounds().width();
    const double h = bounds().height();
    if (!m_track) {
        m_track = std::make_shared<ToggleSwitchTrack>(ui::Rect{0, 0, w, h}, m_onTintColor, m_tintColor,
                                                      m_contrastColor);
        m_track->setOn(m_on, false);
        addSubview(m_track);
    }
    if (!m_thumb) {
        // The thumb is a square two points shorter than the switch, with 1 point left around it: a
        // height of 31 gives 29 x 29 at (1, 1). It is added after the track so that it lies above
        // it.
        m_thumb = std::make_shared<ToggleSwitchThumb>(ui::Rect{1, 1, h - 2, h - 2});
        addSubview(m_thumb);
    }
}

void ToggleSwitch::setFrame(const ui::Rect& frame) {
    ui::Rect constrained = frame;
    if (m_shouldConstrainFrame) {
        // Only the height of the given frame counts here; the width follows from the ratio, so a
        // caller's width is ignored while constraining is on.
        constrained.size.width = frame.height() * kRatioWidth / kRatioHeight;
    }
    ui::Control::setFrame(constrained);
}

void ToggleSwitch::setOn(bool on) {
    setOn(on, false);
}

void ToggleSwitch::setOn(bool on, bool animated) {
    // No change means no handler call and no event, which also ends the recursion when a handler
    // sets the same state again.
    if (on == m_on) {
        return;
    }
    auto keep = weak_from_this().lock(); // the handler or a target may let the switch go
    setThumbOn(on, animated);
    if (m_track) {
        m_track->setOn(on, animated);
    }
    // Stored before the callbacks, so they read the new state, and a setOn call made from inside
    // them is compared against it.
    m_on = on;
    callDidChangeHandler(on);
    sendActionsForControlEvents(ui::controlEvent::kValueChanged);
}

void ToggleSwitch::toggleState() {
    setOn(!m_on, true);
}

void ToggleSwitch::setLocked(bool locked) {
    if (locked == m_locked) {
        return;
    }
    m_locked = locked;
    if (!m_track) {
        return;
    }
    if (locked) {
        auto lock = std::make_shared<ui::ImageView>(ui::Image::imageNamed(kLockImageName));
        lock->setFrame({7, 8, lock->frame().width(), lock->frame().height()});
        // The tag is how unlocking finds this picture again, as no pointer to it is kept.
        lock->setTag(kLockTag);
        m_track->addSubview(lock);
        m_track->bringSubviewToFront(lock.get());
    } else if (auto lock = m_track->viewWithTag(kLockTag); lock && lock.get() != m_track.get()) {
        // viewWithTag can also return the view it is called on, so the condition rules the track
        // out; otherwise the whole track could be removed.
        lock->removeFromSuperview();
    }
}

void ToggleSwitch::setOnTintColor(ui::Color color) {
    m_onTintColor = color;
    if (m_track) {
        m_track->setOnTintColor(color);
    }
}

void ToggleSwitch::setTintColor(ui::Color color) {
    m_tintColor = color;
    if (m_track) {
        m_track->setTintColor(color);
    }
}

void ToggleSwitch::setContrastColor(ui::Color color) {
    m_contrastColor = color;
    if (m_track) {
        m_track->setContrastColor(color);
    }
}

void ToggleSwitch::setThumbBorderColor(ui::Color color) {
    // Kept in the field as well as on the layer, because drawRect sets the border colour from the
    // field each time it runs.
    m_thumbBorderColor = color;
    if (m_thumb) {
        m_thumb->layer().setBorderColor(color);
    }
}

void ToggleSwitch::setDidChangeHandler(DidChangeHandler handler) {
    m_didChangeHandler = std::move(handler);
    m_handlerOwner.reset();
    // The flag tells "no owner was given" from "the owner is gone": an empty weak_ptr and an
    // expired one both lock to null, but only the second must silence the handler.
    m_handlerHasOwner = false;
}

void ToggleSwitch::setDidChangeHandler(std::weak_ptr<const void> owner, DidChangeHandler handler) {
    m_didChangeHandler = std::move(handler);
    m_handlerOwner = std::move(owner);
    m_handlerHasOwner = true;
}

void ToggleSwitch::callDidChangeHandler(bool on) {
    if (!m_didChangeHandler) {
        return;
    }
    std::shared_ptr<const void> owner;
    if (m_handlerHasOwner) {
        // The locked owner is held until the handler returns, so it cannot be destroyed in the
        // middle of the call.
        owner = m_handlerOwner.lock();
        if (!owner) {
            return; // the screen that set it is gone
        }
    }
    DidChangeHandler handler = m_didChangeHandler; // the handler may replace itself
    handler(on);
}

void ToggleSwitch::didTap(ui::TapGestureRecognizer& recognizer) {
    if (recognizer.state() == ui::GestureRecognizerState::Ended) {
        toggleState();
    }
}

void ToggleSwitch::didDrag(ui::PanGestureRecognizer& recognizer) {
    switch (recognizer.state()) {
    case ui::GestureRecognizerState::Began:
        setThumbIsTracking(true, true);
        break;
    case ui::GestureRecognizerState::Changed: {
        // A handler or target run by toggleState may drop the last outside reference, and the
        // switch is still used below, so it is held until this step is done.
        auto keep = weak_from_this().lock();
        // Past the thumb's far edge, the finger takes the switch over.
        const ui::Point inThumb = recognizer.locationInView(m_thumb.get());
        // Positions are in the thumb's own coordinates, so they shift when it moves. Leaving its
        // growth aside, in a 51 x 31 switch the off thumb spans 1 to 30 and a finger at 30 turns
        // it on; the thumb then spans 21 to 50, and the finger must go back to 21 to turn it off.
        // That gap keeps a resting finger from flipping the switch back and forth.
        if (m_on && inThumb.x <= 0) {
            toggleState();
        } else if (!m_on && inThumb.x >= m_thumb->bounds().width()) {
            toggleState();
        }
        const ui::Point inSwitch = recognizer.locationInView(this);
        sendActionsForControlEvents(bounds().contains(inSwitch) ? ui::controlEvent::kTouchDragInside
                                                                : ui::controlEvent::kTouchDragOutside);
        break;
    }
    case ui::GestureRecognizerState::Ended:
        setThumbIsTracking(false, true);
        break;
    default:
        break;
    }
}

// The kit's control handling already sends touch-down, touch-up (inside, or
// outside beyond the slop) and touch-cancel; sending them again here would
// call their targets twice.
void ToggleSwitch::touchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
    ui::Control::touchesBegan(touches, event);
}

void ToggleSwitch::touchesEnded(const ui::TouchSet& touches, const ui::Event& event) {
    ui::Control::touchesEnded(touches, event);
}

void ToggleSwitch::touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) {
    ui::Control::touchesCancelled(touches, event);
}

void ToggleSwitch::setThumbIsTracking(bool tracking) {
    // The side follows m_on at the moment of the call. A drag may have toggled the switch since
    // the thumb grew, so it can shrink towards the other end from the one it grew at.
    const int justification = m_on ? ToggleSwitchThumb::kJustifyRight : ToggleSwitchThumb::kJustifyLeft;
    if (tracking) {
        m_thumb->growThumbWithJustification(justification);
    } else {
        m_thumb->shrinkThumbWithJustification(justification);
    }
    m_thumb->setIsTracking(tracking);
}

void ToggleSwitch::setThumbIsTracking(bool tracking, bool animated) {
    if (!m_thumb) {
        return;
    }
    if (!animated) {
        setThumbIsTracking(tracking);
        return;
    }
    // The block captures by reference, including the tracking parameter, so it relies on animate
    // running it before returning.
    ui::ViewAnimation::animate(kThumbTrackingSeconds, kThumbTrackingDelaySeconds,
                               ui::animationOptions::kCurveEaseOut, [&] { setThumbIsTracking(tracking); });
}

void ToggleSwitch::setThumbOn(bool on, bool animated) {
    if (!m_thumb) {
        return;
    }
    auto move = [this, on] {
        const ui::Rect b = bounds();
        ui::Rect f = m_thumb->frame();
        if (on) {
            // On rests 1 point short of the right edge: in a 51 x 31 switch with a 29-point thumb,
            // x = 51 - 29 - 1 = 21 and y = 31 - 29 - 1 = 1. The thumb's current width is used, so
            // a thumb grown by tracking keeps the same gap.
            f.origin.x = b.width() - f.width() - 1;
            f.origin.y = b.height() - f.height() - 1;
        } else {
            f.origin.x = 1;
        }
        m_thumb->setFrame(f);
    };
    if (animated) {
        ui::ViewAnimation::animate(kThumbSlideSeconds, move);
    } else {
        move();
    }
}

void ToggleSwitch::drawRect(const ui::Rect& /*rect*/) {
    if (!m_thumb) {
        return;
    }
    // Nothing is painted here; the pass only styles the thumb's layer. Half the height as corner
    // radius turns the square thumb into a circle, 14.5 for a 29-point one, and is worked out anew
    // from the current frame on each pass.
    m_thumb->setBackgroundColor(ui::Color::whiteColor());
    ui::Layer& look = m_thumb->layer();
    look.setBorderWidth(0.5);
    look.setBorderColor(m_thumbBorderColor);
    look.setCornerRadius(m_thumb->frame().height() / 2);
    look.setShadowColor(ui::Color::grayColor());
    look.setShadowOffset({0, 3});
    look.setShadowOpacity(0.4);
    look.setShadowRadius(0.8);
}

std::vector<std::string> ToggleSwitch::dumpFields() const {
    auto fields = ui::Control::dumpFields();
    fields.push_back(m_on ? "on" : "off");
    if (m_locked) {
        fields.push_back("locked");
    }
    return fields;
}

} // namespace lirvo
