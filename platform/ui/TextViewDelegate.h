#pragma once

#include "ui/ScrollViewDelegate.h"
#include "ui/TextInputTraits.h"

#include <string>

namespace ui {

class TextView;

// What a multi-line text view asks and tells its delegate, beside the scroll
// operations. The questions answer yes unless overridden; the rest only inform.
class TextViewDelegate : public virtual ScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(TextView& /*textView*/) { return true; }
    virtual bool textViewShouldEndEditing(TextView& /*textView*/) { return true; }
    virtual void textViewDidBeginEditing(TextView& /*textView*/) {}
    virtual void textViewDidEndEditing(TextView& /*textView*/) {}
    // Asked before every change a user makes: `range` of the current text
    // (UTF-16 units) is to be replaced by `text` (the return key asks with
    // "\n"). No: the text stays.
    virtual bool shouldChangeTextInRange(TextView& /*textView*/, TextRange /*range*/,
                                         const std::string& /*text*/) {
        return true;
    }
    // After a user's change was applied (never for setText).
    virtual void textViewDidChange(TextView& /*textView*/) {}
};

} // namespace ui
