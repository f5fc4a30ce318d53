#pragma once

#include "shell/PlaceholderScreen.h"
#include "shell/ScreenValues.h"
#include "ui/ViewController.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lirvo {

// Makes screens by class name, with the values their caller sets, so that a
// screen can be opened before its class is built and each screen lands on
// its own: a class registers a maker here (which applies the values to its
// setters); until then a `PlaceholderScreen` stands in for it, showing its
// name and keeping the values in order.
//
//   auto detail = ScreenFactory::shared().create(
//       "OrderDetailsViewController", ScreenValues().set("gotoType", core::Value(1)).set("orderId", id));
//   navigationController()->pushViewController(detail, true);
//
// The screens the shell and the tab roots open are known by name, with what
// their placeholders must do (tab icons, the user centre's hint, the login's
// ending); any other name makes a plain placeholder and logs a line.
class ScreenFactory final {
public:
    using Maker = std::function<std::shared_ptr<ui::ViewController>(const ScreenValues& values)>;

    static ScreenFactory& shared();
    // A fresh factory: no class registered.
    static void resetForTesting();

    // The class's own maker replaces its placeholder from now on.
    void registerScreen(const std::string& className, Maker maker);
    bool isRegistered(const std::string& className) const;
    // The classes whose makers are registered, by name.
    std::vector<std::string> registeredNames() const;

    // The screen, made by its class's maker or stood in for by a placeholder.
    std::shared_ptr<ui::ViewController> create(const std::string& className,
                                               const ScreenValues& values = {}) const;

    // The names of the screens known before their classes are built.
    static std::vector<std::string> knownScreenNames();
    // What the placeholder of a known screen does; plain for other names.
    static PlaceholderScreen::Traits placeholderTraits(const std::string& className);

private:
    mutable std::mutex m_lock;
    std::map<std::string, Maker> m_makers; // guarded by m_lock
};

} // namespace lirvo
