#pragma once

#include "ui/Control.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/TextFieldDelegate.h"
#include "ui/TextInputTraits.h"
#include "ui/TextMetrics.h"

#include <memory>
#include <string>

namespace ui {

// A one-line editable text. Tapping it (becomeFirstResponder) starts
// editing, when the delegate agrees: the keyboard of its type shows. Every
// change a user makes (a character typed, a character deleted, the clear
// button) is first asked of the delegate (should change / should clear); a
// refusal keeps the text. Accepted changes send editing-changed and post
// the text-did-change notification; setText from the program does neither.
class TextField : public Control {
public:
    static constexpr const char* kTextDidBeginEditingNotification =
        "UITextFieldTextDidBeginEditingNotification";
    static constexpr const char* kTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
    static constexpr const char* kTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";
    static constexpr double kDefaultFontSize = 12; // points
    static constexpr double kRoundedRectInset = 7; // points, left and right of the text
    static constexpr double kClearButtonSize = 19; // points

    TextField() = default;
    explicit TextField(const Rect& frame)
        : Control(frame) {}

    // ---- text ----
    const std::string& text() const { return m_text; }
    void setText(std::string text);
    const std::string& placeholder() const { return m_placeholder; }
    void setPlaceholder(std::string placeholder);
    const Font& font() const { return m_font; }
    void setFont(Font font);
    const Color& textColor() const { return m_textColor; }
    void setTextColor(Color color) { m_textColor = color; }
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment) { m_alignment = alignment; }
    TextBorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(TextBorderStyle style);
    const ImagePtr& background() const { return m_background; }
    void setBackground(ImagePtr image) { m_background = std::move(image); }
    bool clearsOnBeginEditing() const { return m_clearsOnBeginEditing; }
    void setClearsOnBeginEditing(bool clears) { m_clearsOnBeginEditing = clears; }

    // ---- side views (owned) ----
    const std::shared_ptr<View>& leftView() const { return m_leftView; }
    void setLeftView(std::shared_ptr<View> view);
    TextFieldViewMode leftViewMode() const { return m_leftViewMode; }
    void setLeftViewMode(TextFieldViewMode mode);
    const std::shared_ptr<View>& rightView() const { return m_rightView; }
    void setRightView(std::shared_ptr<View> view);
    TextFieldViewMode rightViewMode() const { return m_rightViewMode; }
    void setRightViewMode(TextFieldViewMode mode);
    TextFieldViewMode clearButtonMode() const { return m_clearButtonMode; }
    void setClearButtonMode(TextFieldViewMode mode) { m_clearButtonMode = mode; }
    bool isClearButtonShown() const;

    // ---- keyboard ----
    KeyboardType keyboardType() const { return m_keyboardType; }
    void setKeyboardType(KeyboardType type) { m_keyboardType = type; }
    ReturnKeyType returnKeyType() const { return m_returnKeyType; }
    void setReturnKeyType(ReturnKeyType type) { m_returnKeyType = type; }
    AutocapitalizationType autocapitalizationType() const { return m_autocapitalization; }
    void setAutocapitalizationType(AutocapitalizationType type) { m_autocapitalization = type; }
    AutocorrectionType autocorrectionType() const { return m_autocorrection; }
    void setAutocorrectionType(AutocorrectionType type) { m_autocorrection = type; }
    bool isSecureTextEntry() const { return m_secure; }
    void setSecureTextEntry(bool secure) { m_secure = secure; }

    // ---- delegate (weak) ----
    std::shared_ptr<TextFieldDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::weak_ptr<TextFieldDelegate>& delegate) { m_delegate = delegate; }

    // ---- editing ----
    bool isEditing() const { return m_editing; }
    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    // Asks the delegate (should end) unless editing is ended by force.
    bool resignFirstResponder() override;

    // ---- the cursor ----
    // The selection in UTF-16 units; an empty one is the cursor. It stands
    // at the end of the text unless moved; setText puts it at the end.
    TextRange selectedRange() const { return m_selection; }
    // Held to the text (a position inside a character pair moves before it).
    void setSelectedRange(TextRange range);

    // ---- what the keyboard and the finger do (the test driver) ----
    // Text typed or pasted at the cursor, replacing the selection: one
    // should-change for the whole text (a paste is one change), then the
    // cursor stands after it.
    bool insertText(const std::string& text);
    // The selection, else the character before the cursor, deleted through
    // should-change.
    bool deleteBackward();
    // The clear button: should-clear, then the text empties.
    bool userPressedClear();
    // The return key: should-return; when yes and someone listens to
    // editing-did-end-on-exit, that is sent and editing ends. False while not
    // editing.
    bool userPressedReturn();

    // ---- geometry (overridable) ----
    virtual Rect borderRectForBounds(const Rect& bounds) const { return bounds; }
    virtual Rect textRectForBounds(const Rect& bounds) const;
    virtual Rect editingRectForBounds(const Rect& bounds) const { return textRectForBounds(bounds); }
    virtual Rect placeholderRectForBounds(const Rect& bounds) const { return textRectForBounds(bounds); }
    virtual Rect clearButtonRectForBounds(const Rect& bounds) const;
    virtual Rect leftViewRectForBounds(const Rect& bounds) const;
    virtual Rect rightViewRectForBounds(const Rect& bounds) const;

    // What the field shows: the text (dots when secure), else the placeholder.
    std::string shownText() const;
    void layoutSubviews() override;
    void drawRect(const Rect& rect) override;
    std::vector<std::string> shownTexts() const override;
    std::vector<std::string> dumpFields() const override;
    void willMoveToWindow(Window* newWindow) override;
    // A finger lifted on the field starts editing.
    void touchesEnded(const TouchSet& touches, const Event& event) override;

protected:
    // The questions and news of editing; the base asks and tells the
    // delegate. A field inside another control (a search bar) routes them.
    virtual bool askShouldBeginEditing();
    virtual void tellDidBeginEditing();
    virtual bool askShouldEndEditing();
    virtual void tellDidEndEditing();
    virtual bool askShouldChangeCharacters(TextRange range, const std::string& replacement);
    virtual bool askShouldClear();
    virtual bool askShouldReturn();
    // After a user's change was applied.
    virtual void tellTextChanged() {}

    void didResignFirstResponder() override;

private:
    bool sideViewShown(TextFieldViewMode mode) const;
    void userChangedText();

    std::string m_text;
    std::string m_placeholder;
    Font m_font{Font::systemFontOfSize(kDefaultFontSize)};
    Color m_textColor{Color::blackColor()};
    TextAlignment m_alignment{TextAlignment::Left};
    TextBorderStyle m_borderStyle{TextBorderStyle::None};
    ImagePtr m_background;
    bool m_clearsOnBeginEditing{false};
    std::shared_ptr<View> m_leftView;
    TextFieldViewMode m_leftViewMode{TextFieldViewMode::Never};
    std::shared_ptr<View> m_rightView;
    TextFieldViewMode m_rightViewMode{TextFieldViewMode::Never};
    TextFieldViewMode m_clearButtonMode{TextFieldViewMode::Never};
    KeyboardType m_keyboardType{KeyboardType::Default};
    ReturnKeyType m_returnKeyType{ReturnKeyType::Default};
    AutocapitalizationType m_autocapitalization{AutocapitalizationType::Sentences};
    AutocorrectionType m_autocorrection{AutocorrectionType::Default};
    bool m_secure{false};
    bool m_editing{false};
    TextRange m_selection; // UTF-16 units
    std::weak_ptr<TextFieldDelegate> m_delegate;
};

} // namespace ui
