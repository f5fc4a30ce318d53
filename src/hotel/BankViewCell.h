#pragma once

#include "ui/TableViewCell.h"

#include <memory>

namespace ui {
class Button;
class Label;
} // namespace ui

namespace lirvo {

// A row of the bank picker: the bank's logo and name, the card kind on the
// right and a check mark. A selected row shows the mark and green text.
class BankViewCell final : public ui::TableViewCell {
public:
    static constexpr const char* kCheckImage = "chark_31_22.png";

    BankViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

    ui::Label& typeLabel() { return *m_typeLabel; }
    ui::Button& button() { return *m_button; }
    // The row is marked as the choice the opener had.
    bool status() const { return m_status; }
    void setStatus(bool status) { m_status = status; }

    void setSelected(bool selected, bool animated) override;
    using ui::TableViewCell::setSelected;

private:
    std::shared_ptr<ui::Label> m_typeLabel;
    std::shared_ptr<ui::Button> m_button;
    bool m_status{false};
};

} // namespace lirvo
