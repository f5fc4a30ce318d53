#pragma once

#include "ui/Font.h"
#include "ui/ScrollView.h"
#include "ui/TextInputTraits.h"
#include "ui/TextMetrics.h"
#include "ui/TextViewDelegate.h"

#include <memory>
#include <string>

namespace ui {

// A multi-line text that scrolls. Editable by default: tapping it
// (becomeFirstResponder) starts editing when the delegate agrees, and the
// keyboard shows; every change a user makes (characters typed or pasted, the
// return key's "\n", a delete) is first asked of the delegate, and a refused
// one keeps the text. setText from the program asks nothing and tells nothing.
//
// The text is laid out by the kit's text metrics (TextMetrics), word
// wrapped, inside an inset of 8 points above and below and a padding of 5
// points left and right; the content height is those lines plus the inset
// (an empty text still takes one line).
class TextView : public ScrollView {
public:
    static constexpr const char* kTextDidBeginEditingNotification =
        "UITextViewTextDidBeginEditingNotification";
    static constexpr const char* kTextDidChangeNotification = "UITextViewTextDidChangeNotification";
    static constexpr const char* kTextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";
    static constexpr double kDefaultFontSize = 12; // points
    static constexpr double kVerticalInset = 8;    // points, above and below the text
    static constexpr double kLinePadding = 5;      // points, left and right of the text

    TextView();
    explicit TextView(const Rect& frame);

    // ---- text ----
    const std::string& text() const { return m_text; }
    void setText(std::string text);
    const Font& font() const { return m_font; }
    void setFont(Font font);
    const Color& textColor() const { return m_textColor; }
    void setTextColor(Color color) { m_textColor = color; }
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment) { m_alignment = alignment; }
    bool isEditable() const { return m_editable; }
    // A view made not editable while editing stops editing.
    void setEditable(bool editable);

    // ---- keyboard ----
    KeyboardType keyboardType() const { return m_keyboardType; }
    void setKeyboardType(KeyboardType type) { m_keyboardType = type; }
    ReturnKeyType returnKeyType() const { return m_returnKeyType; }
    void setReturnKeyType(ReturnKeyType type) { m_returnKeyType = type; }

    // ---- delegate (weak) ----
    std::shared_ptr<TextViewDelegate> textViewDelegate() const { return m_delegate.lock(); }
    // Also the scroll delegate, as the platform's text view has one delegate.
    void setTextViewDelegate(const std::weak_ptr<TextViewDelegate>& delegate);

    // ---- layout ----
    // The lines the text takes at the view's width.
    std::vector<std::string> textLines() const;
    // The height the whole text takes with its inset (the content height).
    double contentHeight() const;

    // ---- editing ----
    bool isEditing() const { return m_editing; }
    bool canBecomeFirstResponder() const override { return m_editable; }
    bool becomeFirstResponder() override;
    // Asks the delegate (should end) unless editing is ended by force.
    bool resignFirstResponder() override;
    // The selection in UTF-16 units; it stands at the end of the text unless moved.
    TextRange selectedRange() const { return m_selection; }
    void setSelectedRange(TextRange range);

    // ---- what the keyboard does (the test driver) ----
    // Text typed or pasted at the cursor, replacing the selection: one
    // should-change for the whole text, then the cursor stands after it.
    bool insertText(const std::string& text);
    // The selection, else the character before the cursor, through should-change.
    bool deleteBackward();
    // The return key types a line break. False while not editing.
    bool userPressedReturn() { return insertText("\n"); }

    void setFrame(const Rect& frame) override;
    void drawRect(const Rect& rect) override;
    std::vector<std::string> shownTexts() const override;
    std::vector<std::string> dumpFields() const override;
    void willMoveToWindow(Window* newWindow) override;
    // A finger lifted on an editable view starts editing.
    void touchesEnded(const TouchSet& touches, const Event& event) override;

protected:
    void didResignFirstResponder() override;

private:
    void updateContentSize();
    void userChangedText();
    void replace(TextRange range, const std::string& text);

    std::string m_text;
    Font m_font{Font::systemFontOfSize(kDefaultFontSize)};
    Color m_textColor{Color::blackColor()};
    TextAlignment m_alignment{TextAlignment::Left};
    bool m_editable{true};
    bool m_editing{false};
    KeyboardType m_keyboardType{KeyboardType::Default};
    ReturnKeyType m_returnKeyType{ReturnKeyType::Default};
    TextRange m_selection; // UTF-16 units
    std::weak_ptr<TextViewDelegate> m_delegate;
};

} // namespace ui
