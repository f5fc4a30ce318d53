/*
 * Declares a screen without controls of its own, which the screen factory can build by the name in
 * kClassName once registerScreen() has run.
 */
#pragma once

#include "ui/ViewController.h"

#include <memory>
#include <string>

namespace lirvo {

// The menu's preferences: an empty white page.
class PreferencesViewController final : public ui::ViewController {
public:
    static constexpr const char* kClassName = "PreferencesViewController";

    static std::shared_ptr<PreferencesViewController> create();
    static void registerScreen();

    std::string className() const override { return kClassName; }
    void viewDidLoad() override;
};

} // namespace lirvo
