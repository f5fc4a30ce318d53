#pragma once

#include "ui/SearchBar.h"
#include "ui/TextField.h"
#include "ui/TextView.h"

#include <cstddef>
#include <string>

namespace ui::test {

// A finger in a field or a search bar: only where it can be tapped (see
// tap); editing starts when the delegate agrees. True when it is editing then.
bool tapInto(TextField& field);
bool tapInto(SearchBar& bar);
// Types text into the field being edited, one character at a time at the
// cursor: each one goes through should-change and, accepted, gives one
// change callback. Returns how many characters were accepted (0 when not
// editing).
std::size_t typeText(TextField& field, const std::string& text);
std::size_t typeText(SearchBar& bar, const std::string& text);
// The same into the current first responder (the field or text view the
// keyboard types into); 0 when nothing is editing.
std::size_t typeText(const std::string& text);
// A paste: the whole text at the cursor as one change (one should-change).
bool paste(TextField& field, const std::string& text);
bool paste(const std::string& text);
// Puts the cursor of the field being edited at a UTF-16 position (a
// selection when `length` is not 0), as a finger on the text does.
bool placeCursor(TextField& field, int position, int length = 0);
// The delete key: the selection, else the character before the cursor,
// through should-change.
bool pressDelete(TextField& field);
bool pressDelete();
// The text field that is first responder, or nullptr.
TextField* editingField();

// The same for a multi-line text view: a tap starts editing (when it is
// editable and the delegate agrees); typing goes one character at a time
// through should-change, "\n" included; the return key types "\n" (true
// when the view was editing, whether or not its delegate took the line break).
bool tapInto(TextView& textView);
std::size_t typeText(TextView& textView, const std::string& text);
// A paste into the text view: the whole text at the cursor as one change.
bool paste(TextView& textView, const std::string& text);
bool pressReturn(TextView& textView);
bool pressDelete(TextView& textView);
// The text view that is first responder and editing, or nullptr.
TextView* editingTextView();
// The clear button, when the field shows it (a search bar's while editing).
bool clearText(TextField& field);
bool clearText(SearchBar& bar);
// The keyboard's return key (a search bar's search key).
bool pressReturn(TextField& field);
bool pressSearch(SearchBar& bar);
// The search bar's cancel button, when it shows and can be tapped.
bool pressCancel(SearchBar& bar);

} // namespace ui::test
