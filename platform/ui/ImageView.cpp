/*
 * Holds a normal and a highlighted image and answers which is shown, what size fits and whether
 * the picture fills the view. setImage() passes the normal image on to the layer, while
 * shownImage() picks between the two for the fill test and the dump.
 */
#include "ui/ImageView.h"

namespace ui {

ImageView::ImageView() {
    setUserInteractionEnabled(false);
}

ImageView::ImageView(const Rect& frame)
    : View(frame) {
    setUserInteractionEnabled(false);
}

// The size is read before the body moves the pointer away.
ImageView::ImageView(ImagePtr image)
    : View(Rect{{0, 0}, image ? image->size() : Size{}}) {
    setUserInteractionEnabled(false);
    setImage(std::move(image));
}

void ImageView::setImage(ImagePtr image) {
    m_image = std::move(image);
    layer().setContents(m_image);
}

const ImagePtr& ImageView::shownImage() const {
    return m_highlighted && m_highlightedImage ? m_highlightedImage : m_image;
}

void ImageView::startAnimating() {
    // With no frames there is nothing to cycle through.
    m_animating = !m_animationImages.empty();
}

void ImageView::stopAnimating() {
    m_animating = false;
}

// The normal image decides, so highlighting does not change the fitted size.
Size ImageView::sizeThatFits(Size) const {
    return m_image ? m_image->size() : Size{};
}

bool ImageView::showsPictureFillingFrame() const {
    const ImagePtr& shown = shownImage();
    const Rect& own = bounds();
    if (!shown || own.isEmpty()) {
        return false;
    }
    if (contentMode() == ContentMode::ScaleToFill || contentMode() == ContentMode::ScaleAspectFill) {
        return true;
    }
    // In the other modes both sides must reach: a 100 x 40 image does not fill an 80 x 50 view.
    return shown->size().width >= own.size.width && shown->size().height >= own.size.height;
}

std::vector<std::string> ImageView::dumpFields() const {
    std::vector<std::string> fields;
    if (const auto& shown = shownImage()) {
        fields.push_back("image=" + shown->description());
    }
    if (m_animating) {
        fields.push_back("animating=" + std::to_string(m_animationImages.size()) + " frames/" +
                         formatNumber(m_animationDuration) + "s");
    }
    return fields;
}

} // namespace ui
