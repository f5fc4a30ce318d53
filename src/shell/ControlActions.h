#pragma once

#include "core/BoundTo.h"
#include "ui/Control.h"

namespace lirvo::controlActions {

// The screens bind their control actions weakly with core::boundTo (core/BoundTo.h), by this
// name too:
//     auto action = controlActions::boundTo(weak);
//     button->addTarget(weak, "back:", action(&Screen::back), ...);
using core::boundTo;

} // namespace lirvo::controlActions
