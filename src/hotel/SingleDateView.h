#pragma once

#include "hotel/MonthGridView.h"
#include "hotel/SingleDateViewDelegate.h"

#include <memory>

namespace lirvo {

// The single-date picker's grid: the months from the given date's to the one
// in which the 60 days counted from that date end, no limit on the stay.
// A date that names no calendar day (an unreadable preset) builds the grid
// from today's month instead. Made with `create`.
class SingleDateView final : public MonthGridView {
public:
    static constexpr double kScrollSeconds = 0.2;

    // From today, style 1.
    static std::shared_ptr<SingleDateView> create(const ui::Rect& frame);
    static std::shared_ptr<SingleDateView> create(const ui::Rect& frame, const MyDateComponents& date,
                                                  std::int32_t style = kChoosingCheckout);

    SingleDateView(const ui::Rect& frame, std::int32_t style);

    std::shared_ptr<SingleDateViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<SingleDateViewDelegate> delegate) { m_delegate = std::move(delegate); }

private:
    void didPickCheckin(MyDayButton& checkin, MyDayButton* checkout) override;
    void didPickCheckout(MyDayButton* checkin, MyDayButton& checkout) override;

    std::weak_ptr<SingleDateViewDelegate> m_delegate;
};

} // namespace lirvo
