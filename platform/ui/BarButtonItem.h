#pragma once

#include "ui/Color.h"
#include "ui/Image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {

class View;

enum class BarButtonItemStyle { Plain = 0, Bordered = 1, Done = 2 };
// The platform's own items, titled by the system; a flexible space takes
// the room a toolbar's other items leave (shared evenly among such spaces).
enum class BarButtonSystemItem { Done = 0, Cancel = 1, FlexibleSpace = 5 };

// An item of a navigation bar: a title, an image or a custom view, and the
// action a tap sends. Screens mostly give it a custom view (a button of
// their own) and animate that view.
class BarButtonItem final {
public:
    using Action = std::function<void(BarButtonItem& sender)>;

    BarButtonItem() = default;
    static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);
    static std::shared_ptr<BarButtonItem> withTitle(std::string title, BarButtonItemStyle style);
    static std::shared_ptr<BarButtonItem> withImage(ImagePtr image, BarButtonItemStyle style);
    // "Done" (done style), "Cancel" (bordered) or an untitled flexible space.
    static std::shared_ptr<BarButtonItem> withSystemItem(BarButtonSystemItem item);

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    const ImagePtr& image() const { return m_image; }
    void setImage(ImagePtr image) { m_image = std::move(image); }
    BarButtonItemStyle style() const { return m_style; }
    void setStyle(BarButtonItemStyle style) { m_style = style; }
    const std::shared_ptr<View>& customView() const { return m_customView; }
    void setCustomView(std::shared_ptr<View> view) { m_customView = std::move(view); }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // Points a toolbar gives the item; 0: as wide as its title needs.
    double width() const { return m_width; }
    void setWidth(double width) { m_width = width; }
    const std::optional<Color>& tintColor() const { return m_tintColor; }
    void setTintColor(std::optional<Color> color) { m_tintColor = color; }
    bool isFlexibleSpace() const { return m_flexibleSpace; }

    // The action runs only while `target` lives; its name is kept for dumps.
    void setTarget(std::weak_ptr<const void> target, std::string actionName, Action action);
    const std::string& actionName() const { return m_actionName; }
    // What a tap on the item does: runs the action while its target lives
    // and the item is enabled. False when nothing ran.
    bool sendAction();

private:
    std::string m_title;
    ImagePtr m_image;
    BarButtonItemStyle m_style{BarButtonItemStyle::Plain};
    std::shared_ptr<View> m_customView;
    bool m_enabled{true};
    int m_tag{0};
    double m_width{0};
    std::optional<Color> m_tintColor;
    bool m_flexibleSpace{false};
    std::weak_ptr<const void> m_target;
    std::string m_actionName;
    Action m_action;
};

} // namespace ui
