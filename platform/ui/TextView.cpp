#include "ui/TextView.h"

namespace ui {

void TextView::tellDidBeginEditing() {
    if (auto d = m_textViewDelegate.lock())
        d->textViewDidBeginEditing(*this);
}

void TextView::tellDidEndEditing() {
    if (auto d = m_textViewDelegate.lock())
        d->textViewDidEndEditing(*this);
}

bool TextView::askShouldChangeCharacters(TextRange range, const std::string& replacement) {
    auto d = m_textViewDelegate.lock();
    return !d || d->shouldChangeTextInRange(*this, range, replacement);
}

bool TextView::askShouldReturn() {
    insertText("\n");
    return false; // a text view's return key never ends editing by itself
}

void TextView::tellTextChanged() {
    if (auto d = m_textViewDelegate.lock())
        d->textViewDidChange(*this);
}

} // namespace ui
