/*
 * Builds a toast from three subviews made on demand and runs its fade in, hold and fade out. Most
 * setters store the value and pass it to the matching subview, and a new image or text also lays
 * the pair out again. presentWithDuration animates setCurrentOpacity up and hands over to
 * fadeAfter, which waits, animates it back to 0, clears the animating flag and runs the
 * completion. The delayed steps hold the toast weakly, so they do not keep it alive.
 */
#include "connect/UINotifyView.h"

#include "connect/PerformBlockAfterDelay.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TextMetrics.h"
#include "ui/ViewAnimation.h"

namespace lirvo {

std::shared_ptr<UINotifyView> UINotifyView::notifyViewWithImage(ui::ImagePtr image, std::string text) {
    auto view = std::make_shared<UINotifyView>(Private{});
    view->initWithImage(std::move(image), std::move(text));
    return view;
}

UINotifyView::UINotifyView(Private)
    : ui::View(defaultFrame()) {}

void UINotifyView::initWithImage(ui::ImagePtr image, std::string text) {
    // The fields are set before the subviews are asked for, because the getters read them while
    // making their views.
    m_image = std::move(image);
    m_text = std::move(text);
    m_roundness = kDefaultRoundness;
    m_borderColor = ui::Color::clearColor();
    m_destinationOpacity = kDefaultDestinationOpacity;
    m_currentOpacity = 0;
    addSubview(backgroundView());
    addSubview(imageView());
    addSubview(textLabel());
    ajustTextAndImagePosition();
}

const std::shared_ptr<ui::View>& UINotifyView::backgroundView() {
    if (!m_backgroundView) {
        m_backgroundView = ui::View::create(bounds());
        m_backgroundView->layer().setCornerRadius(m_roundness);
        m_backgroundView->layer().setBorderWidth(kBorderWidth);
        m_backgroundView->layer().setBorderColor(m_borderColor);
        // Starts fully transparent; setCurrentOpacity brings in the black.
        m_backgroundView->setBackgroundColor(ui::Color::blackColor().colorWithAlphaComponent(0));
    }
    return m_backgroundView;
}

const std::shared_ptr<ui::ImageView>& UINotifyView::imageView() {
    if (!m_imageView) {
        const ui::Size size = m_image ? m_image->size() : ui::Size{};
        // The view is half the image's size: a 60 by 40 image gets a 30 by 20 view. Without an
        // image the size is zero and the text is centred alone.
        m_imageView = std::make_shared<ui::ImageView>(ui::Rect{0, 0, size.width / 2, size.height / 2});
        m_imageView->setBackgroundColor(ui::Color::clearColor());
        if (m_image) {
            m_imageView->setImage(m_image);
            ajustTextAndImagePosition();
            m_imageView->setAlpha(0);
        }
    }
    return m_imageView;
}

const std::shared_ptr<ui::Label>& UINotifyView::textLabel() {
    if (!m_textLabel) {
        m_textLabel = std::make_shared<ui::Label>();
        // m_textLabel is assigned before this call, so the layout's check already counts the label
        // as made.
        ajustTextAndImagePosition();
        m_textLabel->setFont(ui::Font::boldSystemFontOfSize(kTextFontSize));
        m_textLabel->setTextColor(ui::Color::whiteColor());
        m_textLabel->setAlpha(0);
        m_textLabel->setBackgroundColor(ui::Color::clearColor());
        m_textLabel->setTextAlignment(ui::TextAlignment::Center);
        // Zero means no limit on the number of lines.
        m_textLabel->setNumberOfLines(0);
        if (!m_text.empty())
            m_textLabel->setText(m_text);
    }
    return m_textLabel;
}

// Reads the members and not the getters: a getter would make a missing view, and making it calls
// back into this method.
void UINotifyView::ajustTextAndImagePosition() {
    // Called while the subviews are being made: each waits for the others.
    if (!m_backgroundView || !m_imageView || !m_textLabel)
        return;
    const ui::Size panel = m_backgroundView->frame().size;
    const ui::Size icon = m_imageView->frame().size;
    // Measured with no width limit, so this is the width without wrapping. The font must match the
    // one textLabel sets, or the pair would be centred for the wrong width.
    const double textWidth =
        ui::TextMetrics::sizeOfText(m_text, ui::Font::boldSystemFontOfSize(kTextFontSize),
                                    {ui::TextMetrics::kUnbounded, panel.height})
            .width;
    // With a panel 280 wide, an icon 30 and text 100, the icon starts at 75 and the text at 105.
    // Text of 300 gives -25, so an oversized pair sticks out equally on both sides.
    const double iconX = (panel.width - icon.width - textWidth) / 2;
    m_imageView->setFrame({iconX, (panel.height - icon.height) / 2, icon.width, icon.height});
    m_textLabel->setFrame({iconX + icon.width, 0, textWidth, panel.height});
}

void UINotifyView::setImage(ui::ImagePtr image) {
    m_image = std::move(image);
    const ui::Size size = m_image ? m_image->size() : ui::Size{};
    // The getter makes the icon view if needed, which is why m_imageView can be used directly
    // afterwards.
    const ui::Rect frame = imageView()->frame();
    m_imageView->setImage(m_image);
    // The old origin is only a placeholder, since the layout below needs the new size and then
    // sets the position.
    m_imageView->setFrame({frame.origin.x, frame.origin.y, size.width / 2, size.height / 2});
    ajustTextAndImagePosition();
}

void UINotifyView::setText(std::string text) {
    m_text = std::move(text);
    textLabel()->setText(m_text);
    ajustTextAndImagePosition();
}

void UINotifyView::setRoundness(double roundness) {
    m_roundness = roundness;
    backgroundView()->layer().setCornerRadius(roundness);
}

void UINotifyView::setBorderColor(ui::Color color) {
    m_borderColor = color;
    backgroundView()->layer().setBorderColor(color);
}

void UINotifyView::setCurrentOpacity(double opacity) {
    const double shown = opacity > 0 ? 1 : 0;
    imageView()->setAlpha(shown);
    textLabel()->setAlpha(shown);
    backgroundView()->setBackgroundColor(ui::Color::blackColor().colorWithAlphaComponent(opacity));
    m_currentOpacity = opacity;
}

void UINotifyView::presentWithDuration(double duration, double speed, ui::View* /*view*/,
                                       std::function<void()> completion) {
    m_isAnimating = true;
    // Held weakly, so that a pending fade or wait does not extend the toast's life.
    std::weak_ptr<UINotifyView> weak = std::static_pointer_cast<UINotifyView>(sharedView());
    ui::ViewAnimation::animate(
        speed, [this] { setCurrentOpacity(m_destinationOpacity); },
        [weak, duration, speed, completion = std::move(completion)](bool finished) {
            // A fade-in cut short (the application left the screen) holds
            // nothing: the owner presents again when it comes back.
            if (!finished)
                return;
            if (auto self = weak.lock())
                self->fadeAfter(duration, speed, completion);
        });
}

void UINotifyView::fadeAfter(double delay, double speed, std::function<void()> completion) {
    std::weak_ptr<UINotifyView> weak = std::static_pointer_cast<UINotifyView>(sharedView());
    performBlockAfterDelay::performBlock(
        weak,
        [weak, speed, completion = std::move(completion)] {
            // If the toast went away during the delay the sequence ends here, without running the
            // completion.
            auto self = weak.lock();
            if (!self)
                return;
            ui::ViewAnimation::animate(
                speed, [&self] { self->setCurrentOpacity(0); },
                [weak, completion](bool) {
                    // The flag is cleared first, so a completion that looks at isAnimating or
                    // presents again finds the toast idle.
                    if (auto me = weak.lock())
                        me->m_isAnimating = false;
                    // Once the fade-out has begun the completion runs even if it is cut short or
                    // the toast has gone meanwhile.
                    if (completion)
                        completion();
                });
        },
        delay);
}

} // namespace lirvo
