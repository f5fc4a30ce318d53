#pragma once

#include "ui/TextField.h"

// What every form field shares, on any text field.
namespace lirvo::textFieldEditing {

// Centres the field's text vertically.
void initBackground(ui::TextField& field);

} // namespace lirvo::textFieldEditing
