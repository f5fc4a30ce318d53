#pragma once

#include "hotel/IntroductView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

#include <memory>
#include <string>

namespace lirvo {

// The row of a hotel's introduction: a traffic line (`introductView`) or the
// description text (`detailTextView`), both laid on the cell itself; the
// facilities row hides both and lays its own labels in the content view.
class IntroductViewCell final : public ui::TableViewCell {
public:
    IntroductViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

    IntroductView& introductView() { return *m_introductView; }
    ui::Label& detailTextView() { return *m_detailTextView; }

    // Fits the open part of a traffic line to its text: the detail text as
    // high as its content, the band as high, the line 43 points more.
    void resetFrame();

    std::string className() const override { return "IntroductViewCell"; }

private:
    std::shared_ptr<IntroductView> m_introductView;
    std::shared_ptr<ui::Label> m_detailTextView;
};

} // namespace lirvo
