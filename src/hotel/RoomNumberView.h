#pragma once

#include "hotel/OrderPopPanel.h"
#include "hotel/RoomNumberViewDelegate.h"

#include <cstdint>
#include <memory>
#include <string>

namespace lirvo {

// The booking form's room-count panel: rows for 1 to 6 rooms, each with the
// guarantee amount that count would need once it reaches the plan's
// guarantee count, and a last line that sends larger bookings to the
// telephone. The form sets the fields before each showing.
class RoomNumberView final : public OrderPopPanel {
public:
    static constexpr int kMaxRooms = 6;
    static constexpr const char* kTelephoneLine = "超过6间请电话预订";
    static constexpr const char* kIntroduceIdentifier = "NumberCellIntroduce";

    static std::shared_ptr<RoomNumberView> create(const ui::Rect& frame);
    explicit RoomNumberView(const ui::Rect& frame);

    // The text of the row for `count` rooms: "%d间", with the amount
    // "%@需要担保:¥%d" (or the code before it for another currency) once
    // 1 ≤ `romms` ≤ count.
    static std::string rowText(int count, int romms, std::int64_t price, const std::string& priceCode);

    int rooms() const { return m_rooms; }
    void setRooms(int rooms) { m_rooms = rooms; }
    int romms() const { return m_romms; }
    void setRomms(int romms) { m_romms = romms; }
    std::int64_t price() const { return m_price; }
    void setPrice(std::int64_t price) { m_price = price; }
    const std::string& priceCode() const { return m_priceCode; }
    void setPriceCode(std::string code) { m_priceCode = std::move(code); }
    void setDelegate(std::weak_ptr<RoomNumberViewDelegate> delegate) { m_delegate = std::move(delegate); }

    void cancelClicked() override;
    void doneClicked() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    int m_rooms{0};
    int m_romms{0};
    std::int64_t m_price{0};
    std::string m_priceCode;
    std::weak_ptr<RoomNumberViewDelegate> m_delegate;
};

} // namespace lirvo
