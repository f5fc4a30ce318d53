#pragma once

#include "core/Value.h"
#include "hotel/ArrivalTimeViewDelegate.h"
#include "hotel/OrderPopPanel.h"

#include <memory>
#include <string>

namespace lirvo {

// The booking form's arrival-time panel: one row per latest-arrival option
// of the plan, with the guarantee the option needs. The form sets the fields
// before each showing; an empty option list shows no rows.
class ArrivalTimeView final : public OrderPopPanel {
public:
    static std::shared_ptr<ArrivalTimeView> create(const ui::Rect& frame);
    explicit ArrivalTimeView(const ui::Rect& frame);

    // The text of an option's row: its "key", or "%@需担保¥%d" (the code
    // before the amount for another currency) when it asks for a guarantee
    // and its money rule is "1" or "2"; empty for another money rule.
    static std::string rowText(const core::Value& option, int rooms, const std::string& totlePrice,
                               const std::string& fristDayPrice, const std::string& priceCode);

    const core::Value& garanteeArray() const { return m_garanteeArray; }
    void setGaranteeArray(core::Value options) { m_garanteeArray = std::move(options); }
    int indexGarantee() const { return m_indexGarantee; }
    void setIndexGarantee(int index) { m_indexGarantee = index; }
    int rooms() const { return m_rooms; }
    void setRooms(int rooms) { m_rooms = rooms; }
    void setTotlePrice(std::string price) { m_totlePrice = std::move(price); }
    void setFristDayPrice(std::string price) { m_fristDayPrice = std::move(price); }
    void setPriceCode(std::string code) { m_priceCode = std::move(code); }
    void setDelegate(std::weak_ptr<ArrivalTimeViewDelegate> delegate) { m_delegate = std::move(delegate); }

    void cancelClicked() override;
    void doneClicked() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    core::Value m_garanteeArray;
    int m_indexGarantee{0};
    int m_rooms{0};
    std::string m_totlePrice;
    std::string m_fristDayPrice;
    std::string m_priceCode;
    std::weak_ptr<ArrivalTimeViewDelegate> m_delegate;
};

} // namespace lirvo
