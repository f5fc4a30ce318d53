#pragma once

#include "core/Value.h"
#include "ui/Button.h"
#include "ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace lirvo {

// The star page of the price and star pop-up: one toggle per class label,
// the last being "any" ("不限"). Exactly "不限" alone, or one to three
// classes, is chosen at any time. The result list is the caller's list when
// one was handed in (`setResultArray`), rewritten in place after every tap.
class MyStarView final : public ui::View {
public:
    static constexpr double kColumnWidth = 62.5; // points

    MyStarView(const ui::Rect& frame, std::vector<std::string> dataItems);
    explicit MyStarView(const ui::Rect& frame);

    const std::vector<std::string>& dataArray() const { return m_dataArray; }
    // Lays the toggles out again only when the list differs.
    void setDataArray(std::vector<std::string> labels);
    const core::Value& resultArray() const { return m_resultArray; }
    // Keeps the list itself and selects the toggles it names.
    void setResultArray(core::Value labels);

    // buttonClicked: — a tap on the toggle at this position.
    void buttonClicked(std::size_t index);
    const std::vector<std::shared_ptr<ui::Button>>& buttonArray() const { return m_buttonArray; }

private:
    void refillResult();

    std::vector<std::shared_ptr<ui::Button>> m_buttonArray;
    std::vector<std::shared_ptr<ui::View>> m_captions;
    std::vector<std::string> m_dataArray;
    core::Value m_resultArray{core::Value::array()};
};

} // namespace lirvo
