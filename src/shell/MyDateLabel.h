#pragma once

#include "ui/ImageView.h"
#include "ui/Label.h"

#include <memory>
#include <string>

namespace lirvo {

// The check-in and check-out pair of the home search form's date row: per
// date the day in large figures, the week day and the month beside it, a dash
// between the two dates. The label's own text is not used.
class MyDateLabel final : public ui::Label {
public:
    explicit MyDateLabel(const ui::Rect& frame);

    const std::string& dateText() const { return m_dateText; }
    // Reads "yyyy-MM-dd", one separating character and "yyyy-MM-dd" (the
    // search form joins the two with a blank). Text of any other shape
    // (lengths, a letter where a digit belongs) leaves every date label empty.
    void setDateText(const std::string& text);

    ui::Label& dayLabel1() { return *m_dayLabel1; }
    ui::Label& weekLabel1() { return *m_weekLabel1; }
    ui::Label& monthLabel1() { return *m_monthLabel1; }
    ui::ImageView& midelView() { return *m_midelView; }
    ui::Label& dayLabel2() { return *m_dayLabel2; }
    ui::Label& weekLabel2() { return *m_weekLabel2; }
    ui::Label& monthLabel2() { return *m_monthLabel2; }

private:
    std::shared_ptr<ui::Label> addLabel(const ui::Rect& frame, double fontSize);

    std::shared_ptr<ui::Label> m_dayLabel1;
    std::shared_ptr<ui::Label> m_weekLabel1;
    std::shared_ptr<ui::Label> m_monthLabel1;
    std::shared_ptr<ui::ImageView> m_midelView; // the dash between the dates
    std::shared_ptr<ui::Label> m_dayLabel2;
    std::shared_ptr<ui::Label> m_weekLabel2;
    std::shared_ptr<ui::Label> m_monthLabel2;
    std::string m_dateText;
    bool m_hasDateText{false};
};

} // namespace lirvo
