/*
 * Maps each keyboard type to a fixed name through a single switch that keeps no state.
 */
#include "ui/TextInputTraits.h"

namespace ui {

std::string keyboardTypeName(KeyboardType type) {
    switch (type) {
    case KeyboardType::Default:
        return "default";
    case KeyboardType::ASCIICapable:
        return "asciiCapable";
    case KeyboardType::NumbersAndPunctuation:
        return "numbersAndPunctuation";
    case KeyboardType::URL:
        return "url";
    case KeyboardType::NumberPad:
        return "numberPad";
    case KeyboardType::PhonePad:
        return "phonePad";
    case KeyboardType::NamePhonePad:
        return "namePhonePad";
    case KeyboardType::EmailAddress:
        return "emailAddress";
    case KeyboardType::DecimalPad:
        return "decimalPad";
    }
    // Reached only by a value cast from a number outside the enumerators; it reads as the default
    // keyboard instead of failing.
    return "default";
}

} // namespace ui
