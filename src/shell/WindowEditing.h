#pragma once

#include "ui/View.h"
#include "ui/Window.h"

#include <memory>

// Finding the input being edited, so a form can scroll it above the keyboard.
namespace lirvo::windowEditing {

// The first responder among the window and everything in it, or nullptr.
std::shared_ptr<ui::View> findFirstResponder(ui::Window& window);
// The view itself when it is the first responder, else the first match depth
// first through its subviews in order; nullptr when nothing there edits.
std::shared_ptr<ui::View> findFirstResponderInView(ui::View& view);

} // namespace lirvo::windowEditing
