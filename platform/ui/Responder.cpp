/*
 * Tracks the one first responder of the process and passes unhandled events along the responder
 * chain. The first responder sits in a single non-owning pointer, which becoming, resigning and
 * destruction all update. Becoming first responder makes the current holder resign, and either
 * side can refuse. Touch and motion handlers do nothing themselves but call the same handler on
 * the next responder, until one overrides it or the chain ends. The class name printed in
 * descriptions is derived from the C++ runtime type.
 */
#include "ui/Responder.h"

#include "core/ThreadCheck.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

namespace ui {

namespace {

// Returns a reference to the pointer, so callers both read and assign the slot through it.
Responder*& firstResponderSlot() {
    static Responder* responder = nullptr; // cleared by the responder's destructor
    return responder;
}

} // namespace

std::string platformClassName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // The demangler allocates its result with malloc, so it is freed here once copied; freeing the
    // null of a failed call is harmless.
    std::free(demangled);
    constexpr std::string_view kitPrefix = "ui::";
    // Only a name directly in the kit's namespace gets the prefix: "ui::View" becomes "UIView",
    // while a nested "ui::Outer::Inner" falls through and becomes "Inner".
    if (name.rfind(kitPrefix, 0) == 0 && name.find("::", kitPrefix.size()) == std::string::npos) {
        return "UI" + name.substr(kitPrefix.size());
    }
    auto colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

Responder::~Responder() {
    // The slot does not own its responder, so it would dangle. The didResignFirstResponder hook is
    // not called here, as overrides in derived classes are already out of reach in a base
    // destructor.
    if (firstResponderSlot() == this) {
        firstResponderSlot() = nullptr;
    }
}

bool Responder::becomeFirstResponder() {
    core::ThreadCheck::assertMainThread();
    Responder*& slot = firstResponderSlot();
    if (slot == this) {
        return true;
    }
    // Asked before the current holder is made to resign, so a candidate that cannot take over
    // leaves the holder in place.
    if (!canBecomeFirstResponder()) {
        return false;
    }
    if (slot && !slot->resignFirstResponder()) {
        return false;
    }
    slot = this;
    return true;
}

bool Responder::resignFirstResponder() {
    core::ThreadCheck::assertMainThread();
    Responder*& slot = firstResponderSlot();
    // A responder that is not first has nothing to give up, which counts as success.
    if (slot != this) {
        return true;
    }
    if (!canResignFirstResponder()) {
        return false;
    }
    // Cleared before the hook runs, so isFirstResponder() is already false inside it.
    slot = nullptr;
    didResignFirstResponder();
    return true;
}

bool Responder::isFirstResponder() const {
    return firstResponderSlot() == this;
}

Responder* Responder::currentFirstResponder() {
    core::ThreadCheck::assertMainThread();
    return firstResponderSlot();
}

void Responder::resetFirstResponderForTesting() {
    firstResponderSlot() = nullptr;
}

void Responder::touchesBegan(const TouchSet& touches, const Event& event) {
    core::ThreadCheck::assertMainThread();
    // An override that does not call this base version stops the event there; with no next
    // responder the event is dropped.
    if (auto* next = nextResponder()) {
        next->touchesBegan(touches, event);
    }
}

void Responder::touchesMoved(const TouchSet& touches, const Event& event) {
    core::ThreadCheck::assertMainThread();
    if (auto* next = nextResponder()) {
        next->touchesMoved(touches, event);
    }
}

void Responder::touchesEnded(const TouchSet& touches, const Event& event) {
    core::ThreadCheck::assertMainThread();
    if (auto* next = nextResponder()) {
        next->touchesEnded(touches, event);
    }
}

void Responder::touchesCancelled(const TouchSet& touches, const Event& event) {
    core::ThreadCheck::assertMainThread();
    if (auto* next = nextResponder()) {
        next->touchesCancelled(touches, event);
    }
}

void Responder::motionBegan(EventSubtype motion, const Event& event) {
    core::ThreadCheck::assertMainThread();
    if (auto* next = nextResponder()) {
        next->motionBegan(motion, event);
    }
}

void Responder::motionEnded(EventSubtype motion, const Event& event) {
    core::ThreadCheck::assertMainThread();
    if (auto* next = nextResponder()) {
        next->motionEnded(motion, event);
    }
}

void Responder::motionCancelled(EventSubtype motion, const Event& event) {
    core::ThreadCheck::assertMainThread();
    if (auto* next = nextResponder()) {
        next->motionCancelled(motion, event);
    }
}

std::string Responder::className() const {
    // The class is polymorphic, so typeid of the object gives its most derived type, not
    // Responder.
    return platformClassName(typeid(*this));
}

std::string Responder::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return "<" + className() + ": " + address + ">";
}

} // namespace ui
