#pragma once

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/TextField.h"
#include "ui/TextFieldDelegate.h"

#include <memory>

namespace lirvo {

// The keyword box of the hotel list: a "位置" button that opens the
// two-choice drop-down, and a field whose search key puts the keyboard away.
// The icon and the button are placed from the view's own origin, so they
// land at the same place in the parent wherever the box is put.
//
// Make it with create(): it is its field's delegate.
class MySearchView final : public ui::ImageView, public ui::TextFieldDelegate {
public:
    static std::shared_ptr<MySearchView> create(const ui::Rect& frame);
    explicit MySearchView(const ui::Rect& frame);

    const std::shared_ptr<ui::Button>& listButton() const { return m_listButton; }
    const std::shared_ptr<ui::TextField>& searchTextField() const { return m_searchTextField; }
    const std::shared_ptr<ui::ImageView>& iconView() const { return m_iconView; }

    bool textFieldShouldBeginEditing(ui::TextField& textField) override;
    void textFieldDidBeginEditing(ui::TextField& textField) override;
    bool textFieldShouldEndEditing(ui::TextField& textField) override;
    bool shouldChangeCharactersInRange(ui::TextField& textField, ui::TextRange range,
                                       const std::string& replacement) override;
    bool textFieldShouldClear(ui::TextField& textField) override;
    // Puts the keyboard away.
    bool textFieldShouldReturn(ui::TextField& textField) override;

private:
    std::shared_ptr<ui::ImageView> m_iconView;
    std::shared_ptr<ui::Button> m_listButton;
    std::shared_ptr<ui::TextField> m_searchTextField;
};

} // namespace lirvo
