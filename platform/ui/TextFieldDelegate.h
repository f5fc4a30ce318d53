#pragma once

#include "ui/TextInputTraits.h"

#include <string>

namespace ui {

class TextField;

// What a text field asks and tells its delegate. The questions answer yes
// unless overridden; the rest only inform.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;

    virtual bool textFieldShouldBeginEditing(TextField& /*textField*/) { return true; }
    virtual void textFieldDidBeginEditing(TextField& /*textField*/) {}
    virtual bool textFieldShouldEndEditing(TextField& /*textField*/) { return true; }
    virtual void textFieldDidEndEditing(TextField& /*textField*/) {}
    // Asked before every change a user makes: `range` of the current text
    // (UTF-16 units) is to be replaced by `replacement`. No: the text stays.
    virtual bool shouldChangeCharactersInRange(TextField& /*textField*/, TextRange /*range*/,
                                               const std::string& /*replacement*/) {
        return true;
    }
    virtual bool textFieldShouldClear(TextField& /*textField*/) { return true; }
    virtual bool textFieldShouldReturn(TextField& /*textField*/) { return true; }
};

} // namespace ui
