#pragma once

#include "ui/TextField.h"

#include <memory>
#include <string>

namespace ui {

class TextView;

// What a text view asks and tells; all optional.
class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;

    virtual void textViewDidBeginEditing(TextView& /*textView*/) {}
    virtual void textViewDidEndEditing(TextView& /*textView*/) {}
    // Whether the change may go in; a line break typed arrives as "\n".
    virtual bool shouldChangeTextInRange(TextView& /*textView*/, TextRange /*range*/,
                                         const std::string& /*replacement*/) {
        return true;
    }
    // After a user's change was applied.
    virtual void textViewDidChange(TextView& /*textView*/) {}
};

// An editable text of several lines. It edits and is driven like a text
// field (the driver's tapInto, typeText, paste and pressDelete work on it),
// but its return key types a line break, asked of the delegate like any
// other change, and its delegate is a TextViewDelegate.
class TextView : public TextField {
public:
    TextView() = default;
    explicit TextView(const Rect& frame)
        : TextField(frame) {}

    std::string className() const override { return "UITextView"; }

    std::shared_ptr<TextViewDelegate> textViewDelegate() const { return m_textViewDelegate.lock(); }
    void setTextViewDelegate(const std::weak_ptr<TextViewDelegate>& delegate) {
        m_textViewDelegate = delegate;
    }

protected:
    void tellDidBeginEditing() override;
    void tellDidEndEditing() override;
    bool askShouldChangeCharacters(TextRange range, const std::string& replacement) override;
    bool askShouldReturn() override;
    void tellTextChanged() override;

private:
    std::weak_ptr<TextViewDelegate> m_textViewDelegate;
};

} // namespace ui
