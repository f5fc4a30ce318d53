#pragma once

#include "ui/ViewController.h"

#include <memory>

namespace lirvo::stackMoves {

// Pushes `screen` on the stack of `from`: with the app's slide on the app's
// own stack, animated on a plain one; logged and dropped when `from` is in
// no stack.
void push(ui::ViewController& from, const std::shared_ptr<ui::ViewController>& screen);

// Pops `screen` when it is the top of its stack (the app's slide on the
// app's own stack); nothing otherwise.
void pop(ui::ViewController& screen);

// Pops whatever is on top of the stack `from` is in (the app's slide on the
// app's own stack); nothing when `from` is in no stack.
void popTop(ui::ViewController& from);

} // namespace lirvo::stackMoves
