#pragma once

#include "support/ManualClock.h"
#include "ui/Window.h"
#include "uitest/Environment.h"

#include <gtest/gtest.h>

#include <memory>

// A fresh phone on the manual clock with one key window on the screen.
class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::resetKit();
        window = std::make_shared<ui::Window>();
        window->makeKeyAndVisible();
    }

    support::ManualClock clock;
    std::shared_ptr<ui::Window> window;
};
