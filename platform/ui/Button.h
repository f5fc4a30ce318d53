#pragma once

#include "ui/Control.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ui {

enum class ButtonType {
    Custom = 0,
    RoundedRect = 1,
    DetailDisclosure = 2,
    InfoLight = 3,
    InfoDark = 4,
    ContactAdd = 5
};

// A control with a title, an image and a background image per state. A value
// not set for the current state falls back to the selected, highlighted or
// disabled one that applies, then to the normal one ("current" accessors).
// The title label and image view are the button's own parts: they are laid
// out with the button but are not among its subviews.
class Button : public Control {
public:
    Button()
        : Button(ButtonType::Custom) {}
    explicit Button(ButtonType type);
    explicit Button(const Rect& frame);

    static std::shared_ptr<Button> buttonWithType(ButtonType type) { return std::make_shared<Button>(type); }

    ButtonType buttonType() const { return m_type; }

    // ---- per state ----
    void setTitle(std::optional<std::string> title, std::uint32_t state);
    std::optional<std::string> titleForState(std::uint32_t state) const;
    void setTitleColor(std::optional<Color> color, std::uint32_t state);
    std::optional<Color> titleColorForState(std::uint32_t state) const;
    void setTitleShadowColor(std::optional<Color> color, std::uint32_t state);
    std::optional<Color> titleShadowColorForState(std::uint32_t state) const;
    void setImage(ImagePtr image, std::uint32_t state);
    ImagePtr imageForState(std::uint32_t state) const;
    void setBackgroundImage(ImagePtr image, std::uint32_t state);
    ImagePtr backgroundImageForState(std::uint32_t state) const;

    // ---- current ----
    std::string currentTitle() const;
    Color currentTitleColor() const;
    ImagePtr currentImage() const;
    ImagePtr currentBackgroundImage() const;

    // ---- parts and layout ----
    Label& titleLabel() { return *m_titleLabel; }
    const Label& titleLabel() const { return *m_titleLabel; }
    ImageView& imageView() { return *m_imageView; }
    const ImageView& imageView() const { return *m_imageView; }
    const EdgeInsets& contentEdgeInsets() const { return m_contentEdgeInsets; }
    void setContentEdgeInsets(EdgeInsets insets);
    const EdgeInsets& titleEdgeInsets() const { return m_titleEdgeInsets; }
    void setTitleEdgeInsets(EdgeInsets insets);
    const EdgeInsets& imageEdgeInsets() const { return m_imageEdgeInsets; }
    void setImageEdgeInsets(EdgeInsets insets);
    bool adjustsImageWhenHighlighted() const { return m_adjustsImageWhenHighlighted; }
    void setAdjustsImageWhenHighlighted(bool adjusts) { m_adjustsImageWhenHighlighted = adjusts; }
    bool adjustsImageWhenDisabled() const { return m_adjustsImageWhenDisabled; }
    void setAdjustsImageWhenDisabled(bool adjusts) { m_adjustsImageWhenDisabled = adjusts; }
    bool showsTouchWhenHighlighted() const { return m_showsTouchWhenHighlighted; }
    void setShowsTouchWhenHighlighted(bool shows) { m_showsTouchWhenHighlighted = shows; }

    // Where the title and the image go inside `contentRect`.
    virtual Rect contentRectForBounds(const Rect& bounds) const;
    virtual Rect titleRectForContentRect(const Rect& contentRect) const;
    virtual Rect imageRectForContentRect(const Rect& contentRect) const;

    // The image and the one-line title side by side, plus the content insets.
    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;

    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;

    std::vector<std::string> shownTexts() const override;
    std::vector<std::string> dumpFields() const override;

private:
    template <class T>
    static std::optional<T> lookup(const std::map<std::uint32_t, T>& values, std::uint32_t state);
    void updateParts();
    Size titleSize() const;
    Size imageSize() const;

    ButtonType m_type{ButtonType::Custom};
    std::map<std::uint32_t, std::string> m_titles;
    std::map<std::uint32_t, Color> m_titleColors;
    std::map<std::uint32_t, Color> m_titleShadowColors;
    std::map<std::uint32_t, ImagePtr> m_images;
    std::map<std::uint32_t, ImagePtr> m_backgroundImages;
    std::shared_ptr<Label> m_titleLabel{std::make_shared<Label>()};
    std::shared_ptr<ImageView> m_imageView{std::make_shared<ImageView>()};
    EdgeInsets m_contentEdgeInsets;
    EdgeInsets m_titleEdgeInsets;
    EdgeInsets m_imageEdgeInsets;
    bool m_adjustsImageWhenHighlighted{true};
    bool m_adjustsImageWhenDisabled{true};
    bool m_showsTouchWhenHighlighted{false};
};

} // namespace ui
