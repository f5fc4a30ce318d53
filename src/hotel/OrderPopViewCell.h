#pragma once

#include "ui/Label.h"
#include "ui/TableViewCell.h"

#include <memory>
#include <string>

namespace lirvo {

// A row of the booking form's room-count and arrival-time lists: one centred
// text over the whole row, white while the row is selected (over the
// selected-row picture), dark grey otherwise.
class OrderPopViewCell final : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "NumberCell";

    explicit OrderPopViewCell(std::string reuseIdentifier = kReuseIdentifier);

    ui::Label& depositLabel() { return *m_depositLabel; }

    void setSelected(bool selected, bool animated) override;

private:
    std::shared_ptr<ui::Label> m_depositLabel;
};

} // namespace lirvo
