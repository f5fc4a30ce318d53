#pragma once

#include "ui/Button.h"
#include "ui/Label.h"

#include <cstdint>
#include <memory>
#include <string>

namespace lirvo {

// The caption under a star toggle. Style 1 shows a class label on two lines,
// split at its first blank ("经济型" over "二星及以下"); any other style shows
// the value whole on one line.
class MyStarButton final : public ui::Button {
public:
    explicit MyStarButton(const ui::Rect& frame, std::int32_t style = 1);

    std::int32_t style() const { return m_style; }
    const std::string& value() const { return m_value; }
    void setValue(const std::string& value);

    // Style 1 only (nullptr otherwise).
    const std::shared_ptr<ui::Label>& label1() const { return m_label1; }
    const std::shared_ptr<ui::Label>& label2() const { return m_label2; }
    // Other styles only (nullptr in style 1).
    const std::shared_ptr<ui::Label>& label() const { return m_label; }

private:
    std::shared_ptr<ui::Label> makeLabel(const ui::Rect& frame);

    std::int32_t m_style{1};
    std::shared_ptr<ui::Label> m_label1;
    std::shared_ptr<ui::Label> m_label2;
    std::shared_ptr<ui::Label> m_label;
    std::string m_value;
};

} // namespace lirvo
