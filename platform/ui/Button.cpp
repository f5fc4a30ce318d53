/*
 * Keeps titles, colours and images per control state and shows those that fit the current state in
 * a label, an image view and the layer's contents. Setters that alter what is shown go through
 * updateParts, which resolves the values again and asks for layout. Layout then insets the bounds
 * and places image and title in what remains, measuring both from the current state. The dump and
 * the shown texts read the same current values.
 */
#include "ui/Button.h"

#include "ui/DumpText.h"

#include <algorithm>

namespace ui {

namespace {

constexpr double kButtonFontSize = 15; // points
const Color kRoundedRectTitleColor = Color::colorWithRGB255(0, 122, 255);

} // namespace

Button::Button(ButtonType type)
    : m_type(type) {
    m_titleLabel->setFont(Font::systemFontOfSize(kButtonFontSize));
    if (m_type != ButtonType::Custom) {
        m_titleColors[controlState::kNormal] = kRoundedRectTitleColor;
    } else {
        m_titleColors[controlState::kNormal] = Color::whiteColor();
    }
    // Has to follow the colour setup, since it copies the resolved title colour into the label.
    updateParts();
}

Button::Button(const Rect& frame)
    : Button(ButtonType::Custom) {
    setFrame(frame);
}

template <class T>
std::optional<T> Button::lookup(const std::map<std::uint32_t, T>& values, std::uint32_t state) {
    // An exact match on the whole state comes first, then single flags in the order selected,
    // highlighted, disabled, then the normal value. For selected plus disabled with only disabled
    // and normal values stored, the disabled one is returned.
    if (auto it = values.find(state); it != values.end()) {
        return it->second;
    }
    for (std::uint32_t flag :
         {controlState::kSelected, controlState::kHighlighted, controlState::kDisabled}) {
        if (state & flag) {
            if (auto it = values.find(flag); it != values.end()) {
                return it->second;
            }
        }
    }
    if (auto it = values.find(controlState::kNormal); it != values.end()) {
        return it->second;
    }
    return std::nullopt;
}

void Button::setTitle(std::optional<std::string> title, std::uint32_t state) {
    // An empty string is stored and shows no title for that state, whereas nullopt removes the
    // entry so that lookup falls back to another one.
    if (title) {
        m_titles[state] = std::move(*title);
    } else {
        m_titles.erase(state);
    }
    updateParts();
}

std::optional<std::string> Button::titleForState(std::uint32_t state) const {
    return lookup(m_titles, state);
}

void Button::setTitleColor(std::optional<Color> color, std::uint32_t state) {
    if (color) {
        m_titleColors[state] = *color;
    } else {
        m_titleColors.erase(state);
    }
    updateParts();
}

std::optional<Color> Button::titleColorForState(std::uint32_t state) const {
    return lookup(m_titleColors, state);
}

void Button::setTitleShadowColor(std::optional<Color> color, std::uint32_t state) {
    if (color) {
        m_titleShadowColors[state] = *color;
    } else {
        m_titleShadowColors.erase(state);
    }
}

std::optional<Color> Button::titleShadowColorForState(std::uint32_t state) const {
    return lookup(m_titleShadowColors, state);
}

void Button::setImage(ImagePtr image, std::uint32_t state) {
    if (image) {
        m_images[state] = std::move(image);
    } else {
        m_images.erase(state);
    }
    updateParts();
}

ImagePtr Button::imageForState(std::uint32_t state) const {
    // Null results when neither the state, its flags nor the normal state has an image; setImage
    // never stores a null one.
    return lookup(m_images, state).value_or(nullptr);
}

void Button::setBackgroundImage(ImagePtr image, std::uint32_t state) {
    if (image) {
        m_backgroundImages[state] = std::move(image);
    } else {
        m_backgroundImages.erase(state);
    }
    updateParts();
}

ImagePtr Button::backgroundImageForState(std::uint32_t state) const {
    return lookup(m_backgroundImages, state).value_or(nullptr);
}

std::string Button::currentTitle() const {
    return titleForState(state()).value_or("");
}

Color Button::currentTitleColor() const {
    // White is reached only when lookup finds nothing, for instance after the normal colour was
    // removed.
    return titleColorForState(state()).value_or(Color::whiteColor());
}

ImagePtr Button::currentImage() const {
    return imageForState(state());
}

ImagePtr Button::currentBackgroundImage() const {
    return backgroundImageForState(state());
}

void Button::setContentEdgeInsets(EdgeInsets insets) {
    m_contentEdgeInsets = insets;
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(EdgeInsets insets) {
    m_titleEdgeInsets = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(EdgeInsets insets) {
    m_imageEdgeInsets = insets;
    setNeedsLayout();
}

void Button::setEnabled(bool enabled) {
    // The base setter must run first, because updateParts picks its values by state().
    Control::setEnabled(enabled);
    updateParts();
}

void Button::setSelected(bool selected) {
    Control::setSelected(selected);
    updateParts();
}

void Button::setHighlighted(bool highlighted) {
    Control::setHighlighted(highlighted);
    updateParts();
}

void Button::updateParts() {
    m_titleLabel->setText(currentTitle());
    m_titleLabel->setTextColor(currentTitleColor());
    m_imageView->setImage(currentImage());
    layer().setContents(currentBackgroundImage());
    // A new title or image can differ in size from the old one, so both frames have to be worked
    // out again.
    setNeedsLayout();
}

Size Button::titleSize() const {
    std::string title = currentTitle();
    // The zero size tells the rect methods and sizeThatFits that there is no title to make room
    // for.
    if (title.empty()) {
        return {};
    }
    return TextMetrics::sizeOfText(title, m_titleLabel->font());
}

Size Button::imageSize() const {
    auto image = currentImage();
    return image ? image->size() : Size{};
}

Rect Button::contentRectForBounds(const Rect& bounds) const {
    return m_contentEdgeInsets.inset(bounds);
}

namespace {

// Places a size inside an area by the control's content alignment.
Rect place(Size size, const Rect& area, ContentHorizontalAlignment h, ContentVerticalAlignment v) {
    // Fill takes the whole area; otherwise the size is cut down to it. Centred in an area 100
    // wide, a width of 40 starts 30 in, while a width of 120 becomes 100 and starts at the area's
    // left edge.
    double w = h == ContentHorizontalAlignment::Fill ? area.width() : std::min(size.width, area.width());
    double ht = v == ContentVerticalAlignment::Fill ? area.height() : std::min(size.height, area.height());
    double x = area.x();
    if (h == ContentHorizontalAlignment::Center) {
        x += (area.width() - w) / 2;
    } else if (h == ContentHorizontalAlignment::Right) {
        x += area.width() - w;
    }
    double y = area.y();
    if (v == ContentVerticalAlignment::Center) {
        y += (area.height() - ht) / 2;
    } else if (v == ContentVerticalAlignment::Bottom) {
        y += area.height() - ht;
    }
    return {x, y, w, ht};
}

} // namespace

// The image comes first, the title after it; the pair is aligned as one
// block, and each part's edge insets shift it (left and top push it right
// and down, right and bottom push it back).
Rect Button::imageRectForContentRect(const Rect& contentRect) const {
    Size image = imageSize();
    if (image.isZero()) {
        // No image gives an empty rect at the centre of the content.
        return {contentRect.center(), {}};
    }
    Size title = titleSize();
    Rect area = m_imageEdgeInsets.inset(contentRect);
    if (title.isZero()) {
        // An image on its own is aligned inside its inset area, so here the insets also limit its
        // size.
        return place(image, area, contentHorizontalAlignment(), contentVerticalAlignment());
    }
    // Image and title are aligned as one width in the uninset content. With an image 20 wide, a
    // title 50 wide and centred content 100 wide, the block is 70 wide and starts at 15, as does
    // the image; a left image inset of 5 moves the image to 20.
    Rect block = place({image.width + title.width, image.height}, contentRect, contentHorizontalAlignment(),
                       contentVerticalAlignment());
    // Only the vertical position of this rect is used; the horizontal one comes from the block.
    Rect own = place(image, area, ContentHorizontalAlignment::Left, contentVerticalAlignment());
    return {block.x() + m_imageEdgeInsets.left - m_imageEdgeInsets.right, own.y(), image.width, image.height};
}

Rect Button::titleRectForContentRect(const Rect& contentRect) const {
    Size title = titleSize();
    if (title.isZero()) {
        return {contentRect.center(), {}};
    }
    Size image = imageSize();
    Rect area = m_titleEdgeInsets.inset(contentRect);
    if (image.isZero()) {
        return place(title, area, contentHorizontalAlignment(), contentVerticalAlignment());
    }
    // The title gets the width the image leaves: with content 60 wide, an image of 20 and a title
    // of 50, it is cut to 40 and starts at 20. The lower bound keeps the width from going negative
    // when the image is wider than the content.
    double available = std::max(0.0, contentRect.width() - image.width);
    Size shown{std::min(title.width, available), title.height};
    Rect block = place({image.width + shown.width, shown.height}, contentRect, contentHorizontalAlignment(),
                       contentVerticalAlignment());
    Rect own = place(shown, area, ContentHorizontalAlignment::Left, contentVerticalAlignment());
    // The block starts with the image, so the title begins one image width further in, then moves
    // by its own left inset less its right one.
    return {block.x() + image.width + m_titleEdgeInsets.left - m_titleEdgeInsets.right, own.y(), shown.width,
            shown.height};
}

// Ignores the proposed size and adds only the content insets. A title of 50 by 18 beside an image
// of 20 by 20, with insets of 4 on each side, needs 78 by 28.
Size Button::sizeThatFits(Size) const {
    Size title = titleSize();
    Size image = imageSize();
    return {title.width + image.width + m_contentEdgeInsets.left + m_contentEdgeInsets.right,
            std::max(title.height, image.height) + m_contentEdgeInsets.top + m_contentEdgeInsets.bottom};
}

void Button::layoutSubviews() {
    // Both parts are laid out from this one rect, which keeps their separately computed blocks in
    // line with each other.
    Rect content = contentRectForBounds(bounds());
    m_imageView->setFrame(imageRectForContentRect(content));
    m_titleLabel->setFrame(titleRectForContentRect(content));
}

std::vector<std::string> Button::shownTexts() const {
    std::string title = currentTitle();
    if (title.empty()) {
        return {};
    }
    return {title};
}

std::vector<std::string> Button::dumpFields() const {
    std::vector<std::string> fields;
    if (auto title = currentTitle(); !title.empty()) {
        fields.push_back("title=" + quotedForDump(title));
    }
    if (auto image = currentImage()) {
        fields.push_back("image=" + image->description());
    }
    if (auto background = currentBackgroundImage()) {
        fields.push_back("background=" + background->description());
    }
    // The control's fields are moved in after the button's own, so title, image and background
    // lead the dump when present.
    for (auto& f : Control::dumpFields()) {
        fields.push_back(std::move(f));
    }
    return fields;
}

} // namespace ui
