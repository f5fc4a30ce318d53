#pragma once

#include "core/DateFormat.h"
#include "support/ManualClock.h"
#include "ui/Window.h"
#include "uitest/Environment.h"

#include <gtest/gtest.h>

#include <memory>

namespace lirvo::testing {

// Each test: a fresh 320 x 480 phone on system 7.0, the manual clock in
// Asia/Shanghai and one key window; time moves only by ui::test::advance.
class SearchWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::resetKit();
        ui::test::useShortScreen();
        ui::test::useSystemVersion("7.0");
        core::dates::setTimeZone("Asia/Shanghai");
        window = std::make_shared<ui::Window>();
        window->makeKeyAndVisible();
        ui::test::settle();
    }

    void TearDown() override {
        window.reset();
        ui::test::resetKit();
    }

    support::ManualClock clock;
    std::shared_ptr<ui::Window> window;
};

} // namespace lirvo::testing
