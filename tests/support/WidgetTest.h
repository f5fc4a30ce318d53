#pragma once

#include "core/DateFormat.h"
#include "support/ManualClock.h"
#include "ui/Window.h"
#include "uitest/Environment.h"

#include <gtest/gtest.h>

#include <memory>

namespace support {

// Each widget test: a fresh 320 x 480 phone on system 7.0, the manual clock
// at 2014-03-09 10:20:30 in Asia/Shanghai and one key window on the screen.
// Time moves only through ui::test::advance; nothing sleeps. For the tests of
// the shell's widgets, the launcher's widget forms and the explorer's moves;
// a test links the screen driver (platform/uitest) to use it.
class WidgetTest : public ::testing::Test {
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

    static core::Date startTime() {
        return *core::dates::parse("2014-03-09 10:20:30", "yyyy-MM-dd HH:mm:ss");
    }

    support::ManualClock clock{startTime()};
    std::shared_ptr<ui::Window> window;
};

} // namespace support
