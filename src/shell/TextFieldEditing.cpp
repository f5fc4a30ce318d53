/*
 * Applies the vertical centring that form text fields share.
 */
#include "shell/TextFieldEditing.h"

namespace lirvo::textFieldEditing {

void initBackground(ui::TextField& field) {
    field.setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
}

} // namespace lirvo::textFieldEditing
