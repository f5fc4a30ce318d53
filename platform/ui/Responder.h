#pragma once

#include "ui/Event.h"

#include <memory>
#include <string>
#include <typeinfo>

namespace ui {

// Something that takes part in event handling: views, windows, the
// application (and view controllers). Events it does not handle go on to its
// next responder: a view's is its controller or superview, a window's is the
// application, the application's is its delegate when that is a responder.
//
// The responder chain is main-thread only (asserted in debug and sanitizer
// builds), like the rest of the kit.
//
// Responders are owned by std::shared_ptr (make them with std::make_shared):
// whatever wires itself as a target or delegate does so after construction,
// in a create() factory or an init step, because weak_from_this() is empty
// inside a constructor.
class Responder : public std::enable_shared_from_this<Responder> {
public:
    Responder() = default;
    virtual ~Responder();
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    // Not owning: the next responder outlives the call chain it takes part in.
    virtual Responder* nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    // The one first responder of the process, or nullptr.
    static Responder* currentFirstResponder();
    // A fresh phone: nobody is first responder (nobody is told).
    static void resetFirstResponderForTesting();

    // Touches and motions: by default handed on to the next responder.
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);
    virtual void motionBegan(EventSubtype motion, const Event& event);
    virtual void motionEnded(EventSubtype motion, const Event& event);
    virtual void motionCancelled(EventSubtype motion, const Event& event);

    // The platform's name of the class: kit classes answer "UIView",
    // "UIButton" and so on; anything else its own C++ class name without
    // namespaces ("MyWindow").
    virtual std::string className() const;
    // "<UIView: 0x...; frame = ...>"; starts with "<" and the class name.
    virtual std::string description() const;

protected:
    // Called when this responder stops being first responder for whatever reason.
    virtual void didResignFirstResponder() {}
};

// The class name rule shared by responders and anything else that prints one.
std::string platformClassName(const std::type_info& type);

} // namespace ui
