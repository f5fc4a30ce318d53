#pragma once

#include "ui/Button.h"
#include "ui/Control.h"
#include "ui/View.h"

#include <cstdint>
#include <memory>
#include <string>

namespace lirvo {

// A bottom tool bar with up to three icon buttons (left, middle, right),
// each of one of nine kinds (cancel, done, return, back, share, comment,
// write, save, refresh: types 0 to 8).
class MyBottomBar final : public ui::View {
public:
    static constexpr std::int32_t kItemTypeCount = 9;
    static constexpr double kButtonTop = 12;  // points
    static constexpr double kSideMargin = 15; // points

    explicit MyBottomBar(const ui::Rect& frame);

    // The icon button of a type at the icon's own size; nullptr for a type
    // outside 0 to 8.
    static std::shared_ptr<ui::Button> buttonWithType(std::int32_t type);

    // Each records the type and puts a button of it in its place; a type
    // outside 0 to 8 makes no button and leaves the one there. A new button
    // takes the place of the earlier one.
    void setLeftItemType(std::int32_t type);
    void setMidItemType(std::int32_t type);
    void setRightItemType(std::int32_t type);
    std::int32_t leftItemType() const { return m_leftItemType; }
    std::int32_t midItemType() const { return m_midItemType; }
    std::int32_t rightItemType() const { return m_rightItemType; }

    // A touch-up-inside action on that button, when there is one; it runs
    // only while `target` lives.
    void addLeftTarget(std::weak_ptr<const void> target, std::string actionName, ui::Control::Action action);
    void addMidTarget(std::weak_ptr<const void> target, std::string actionName, ui::Control::Action action);
    void addRightTarget(std::weak_ptr<const void> target, std::string actionName, ui::Control::Action action);

    const std::shared_ptr<ui::Button>& leftBtn() const { return m_leftBtn; }
    const std::shared_ptr<ui::Button>& midBtn() const { return m_midBtn; }
    const std::shared_ptr<ui::Button>& rightBtn() const { return m_rightBtn; }

private:
    enum class Place { Left, Middle, Right };
    void setItemType(Place place, std::int32_t type);

    std::shared_ptr<ui::Button> m_leftBtn;
    std::shared_ptr<ui::Button> m_midBtn;
    std::shared_ptr<ui::Button> m_rightBtn;
    std::int32_t m_leftItemType{0};
    std::int32_t m_midItemType{0};
    std::int32_t m_rightItemType{0};
};

} // namespace lirvo
