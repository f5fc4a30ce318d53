/*
 * Enters and edits text in fields, search bars and text views as a user at the keyboard would.
 * Typing and pasting need a control that is already being edited, which tapInto() brings about
 * with a tap; the overloads that name no control look up the first responder and pass it on.
 * Search bar calls go to the bar's inner field. typeText() inserts one character at a time and
 * counts those accepted, while paste() hands over the whole text as one change.
 */
#include "uitest/TextInput.h"

#include "ui/Window.h"
#include "uitest/Reach.h"
#include "uitest/Touches.h"

#include <vector>

namespace ui::test {

namespace {

// The UTF-8 characters of a text, as a keyboard types them.
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        // Without the unsigned cast, bytes from 0x80 up could be negative where char is signed and
        // would pass the one-byte test below.
        auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the first byte give the length: 0xE5 shifted right by 4 is 0xE, so
        // three bytes belong together. A byte that cannot start a character counts as one, so the
        // loop still moves on.
        std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 1;
        // A character cut short at the end of the text takes what is left: a final 0xE5 gives
        // length 1 instead of 3, and i never passes the end.
        length = std::min(length, text.size() - i);
        out.push_back(text.substr(i, length));
        i += length;
    }
    return out;
}

// A finger taps what is on the screen: pending layout comes first.
void layOutWindowOf(View& view) {
    if (auto* window = view.window()) {
        window->layoutIfNeeded();
    }
}

} // namespace

bool tapInto(TextField& field) {
    if (field.isEditing()) {
        return true;
    }
    layOutWindowOf(field);
    // A tap that lands is not enough, as the field may still decline to edit; its state is read
    // again afterwards.
    return tap(field) && field.isEditing();
}

bool tapInto(SearchBar& bar) {
    return tapInto(bar.searchField());
}

std::size_t typeText(TextField& field, const std::string& text) {
    // Returns 0 without recording a refusal, unlike the overload without a field.
    if (!field.isEditing()) {
        return 0;
    }
    // Holds the field while its insertions run, since handlers of a change may release it.
    auto keep = field.sharedView();
    std::size_t accepted = 0;
    for (const auto& character : characters(text)) {
        // Asked again before each character, because an insertion can end the editing; the rest of
        // the text is then dropped.
        if (!field.isEditing()) {
            break;
        }
        // A refused character does not stop the typing: "a1b" in a field that turns digits down
        // returns 2.
        if (field.insertText(character)) {
            ++accepted;
        }
    }
    return accepted;
}

std::size_t typeText(SearchBar& bar, const std::string& text) {
    return typeText(bar.searchField(), text);
}

// The result is nullptr when nothing is first responder, when it is another kind of responder, or
// when the field is not editing. The pointer does not own the field.
TextField* editingField() {
    auto* field = dynamic_cast<TextField*>(Responder::currentFirstResponder());
    return field && field->isEditing() ? field : nullptr;
}

std::size_t typeText(const std::string& text) {
    // There is one first responder, so at most one of the two lookups succeeds and their order
    // does not change the outcome.
    if (auto* textView = editingTextView()) {
        return typeText(*textView, text);
    }
    auto* field = editingField();
    if (!field) {
        refuse("typeText", "no field is being edited");
        return 0;
    }
    return typeText(*field, text);
}

bool paste(TextField& field, const std::string& text) {
    if (!field.isEditing()) {
        return refuse("paste", "the field is not being edited: " + field.description());
    }
    auto keep = field.sharedView();
    // The text goes in as one change, so it is accepted or refused as a whole, unlike in
    // typeText().
    return field.insertText(text) ? done() : refuse("paste", "the field refused the change");
}

bool paste(const std::string& text) {
    auto* field = editingField();
    return field ? paste(*field, text) : refuse("paste", "no field is being edited");
}

bool placeCursor(TextField& field, int position, int length) {
    if (!field.isEditing()) {
        return refuse("placeCursor", "the field is not being edited: " + field.description());
    }
    field.setSelectedRange({position, length});
    return done();
}

bool pressDelete(TextField& field) {
    return field.deleteBackward();
}

bool pressDelete() {
    auto* field = editingField();
    return field ? pressDelete(*field) : refuse("pressDelete", "no field is being edited");
}

bool clearText(TextField& field) {
    // The button is pressed only while it shows; otherwise the answer is false and lastRefusal()
    // stays unchanged.
    return field.isClearButtonShown() && field.userPressedClear();
}

bool clearText(SearchBar& bar) {
    return clearText(bar.searchField());
}

bool pressReturn(TextField& field) {
    return field.userPressedReturn();
}

bool pressSearch(SearchBar& bar) {
    return pressReturn(bar.searchField());
}

bool pressCancel(SearchBar& bar) {
    if (!bar.showsCancelButton()) {
        return false;
    }
    // Layout runs first so that the tap aims at the cancel button's current place.
    layOutWindowOf(bar);
    return tap(bar.cancelButton());
}

bool paste(TextView& textView, const std::string& text) {
    if (!textView.isEditing()) {
        return refuse("paste", "the text view is not being edited: " + textView.description());
    }
    auto keep = textView.sharedView();
    return textView.insertText(text) ? done() : refuse("paste", "the text view refused the change");
}

bool tapInto(TextView& textView) {
    if (textView.isEditing()) {
        return true;
    }
    layOutWindowOf(textView);
    return tap(textView) && textView.isEditing();
}

std::size_t typeText(TextView& textView, const std::string& text) {
    if (!textView.isEditing()) {
        return 0;
    }
    // The same rules as for a field: the view is held during the loop, editing is checked before
    // each character, and refused ones are skipped and not counted.
    auto keep = textView.sharedView();
    std::size_t accepted = 0;
    for (const auto& character : characters(text)) {
        if (!textView.isEditing()) {
            break;
        }
        if (textView.insertText(character)) {
            ++accepted;
        }
    }
    return accepted;
}

bool pressReturn(TextView& textView) {
    if (!textView.isEditing()) {
        return refuse("pressReturn", "the text view is not being edited: " + textView.description());
    }
    // The key is pressed whatever the delegate makes of its line break.
    auto keep = textView.sharedView();
    // The result is not passed on, so true means that the key was pressed, not that a line break
    // was inserted.
    textView.userPressedReturn();
    return done();
}

bool pressDelete(TextView& textView) {
    return textView.deleteBackward();
}

// The text view counterpart of editingField(), with the same cast and editing test; the pointer is
// valid only as long as the view lives.
TextView* editingTextView() {
    auto* textView = dynamic_cast<TextView*>(Responder::currentFirstResponder());
    return textView && textView->isEditing() ? textView : nullptr;
}

} // namespace ui::test
