#pragma once

#include <string>

namespace ui {

// The keyboards a text input asks for, with the platform's values.
enum class KeyboardType {
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
    DecimalPad = 8
};

enum class ReturnKeyType {
    Default = 0,
    Go,
    WebSearch, // a search engine's key; the numbers of the keys follow the platform's
    Join,
    Next,
    Route,
    Search,
    Send,
    DirectorySearch, // a web directory's key
    Done,
    EmergencyCall
};
enum class AutocapitalizationType { None = 0, Words, Sentences, AllCharacters };
enum class AutocorrectionType { Default = 0, No, Yes };

// When a text field shows its side views and its clear button.
enum class TextFieldViewMode { Never = 0, WhileEditing, UnlessEditing, Always };
enum class TextBorderStyle { None = 0, Line, Bezel, RoundedRect };

// A stretch of text in UTF-16 units, as the change callbacks count.
struct TextRange {
    int location{0};
    int length{0};
    bool operator==(const TextRange&) const = default;
};

// "numberPad" and so on, for dumps and logs.
std::string keyboardTypeName(KeyboardType type);

} // namespace ui
