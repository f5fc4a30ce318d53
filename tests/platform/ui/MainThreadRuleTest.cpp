/*
 * Checks that kit calls made on a second thread end the process with a message naming the call,
 * and that the same calls work on the main thread. The death test walks a table of named lambdas
 * and runs each on a thread of its own against a fresh view. The second test is the contrast: a
 * check that fired on the main thread as well would fail there.
 */
#include "core/ThreadCheck.h"
#include "ui/Event.h"
#include "ui/Responder.h"
#include "ui/View.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

using core::ThreadCheck;

namespace {

// The kit is main-thread only: touching a view or the responder chain from
// another thread ends the process in builds that check, naming the call.
struct OffMainCall {
    const char* name;
    std::function<void(ui::View& view, std::shared_ptr<ui::View> child)> call;
};

TEST(MainThreadRuleDeathTest, KitCallsFromAnotherThreadAbort) {
    if (!ThreadCheck::kEnabled)
        GTEST_SKIP() << "thread checks are off in this build";
    // This style runs the test program anew for the death statement instead of carrying on from a
    // bare fork, which suits a statement that starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const OffMainCall calls[] = {
        {"addSubview",
         [](ui::View& view, std::shared_ptr<ui::View> child) { view.addSubview(std::move(child)); }},
        {"setFrame",
         [](ui::View& view, std::shared_ptr<ui::View>) {
             view.setFrame({{0, 0}, {10, 10}});
         }},
        {"setNeedsLayout", [](ui::View& view, std::shared_ptr<ui::View>) { view.setNeedsLayout(); }},
        {"hitTest",
         [](ui::View& view, std::shared_ptr<ui::View>) {
             view.hitTest({1, 1}, nullptr);
         }},
        {"becomeFirstResponder",
         [](ui::View& view, std::shared_ptr<ui::View>) { view.becomeFirstResponder(); }},
        {"currentFirstResponder",
         [](ui::View&, std::shared_ptr<ui::View>) { ui::Responder::currentFirstResponder(); }},
    };
    for (const OffMainCall& entry : calls) {
        SCOPED_TRACE(entry.name);
        std::shared_ptr<ui::View> view = ui::View::create({{0, 0}, {100, 100}});
        std::shared_ptr<ui::View> child = ui::View::create();
        // The join keeps view and child alive while the thread uses them by reference. A call that
        // merely returned would let the statement finish, and the expectation would fail.
        EXPECT_DEATH(std::thread([&] { entry.call(*view, child); }).join(),
                     std::string("Thread check failed: .*") + entry.name + ".*must run on the main thread");
    }
}

TEST(MainThreadRuleTest, TheSameCallsOnTheMainThreadPass) {
    std::shared_ptr<ui::View> view = ui::View::create({{0, 0}, {100, 100}});
    view->addSubview(ui::View::create());
    view->setFrame({{0, 0}, {10, 10}});
    view->setNeedsLayout();
    EXPECT_EQ(view->hitTest({1, 1}, nullptr), view);
    // A plain view declines the role, so the chain still has no first responder on the next line.
    EXPECT_FALSE(view->becomeFirstResponder());
    EXPECT_EQ(ui::Responder::currentFirstResponder(), nullptr);
}

} // namespace
