#pragma once

#include "ui/Image.h"
#include "ui/View.h"

#include <vector>

namespace ui {

// Shows an image (its layer's contents). Frame animations (a list of images
// cycled over a duration) are recorded, not played. Image views take no
// touches unless told to.
class ImageView : public View {
public:
    ImageView();
    explicit ImageView(const Rect& frame);
    // Sized to the image, at the origin.
    explicit ImageView(ImagePtr image);

    const ImagePtr& image() const { return m_image; }
    void setImage(ImagePtr image);
    const ImagePtr& highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(ImagePtr image) { m_highlightedImage = std::move(image); }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    // The image on show: the highlighted one while highlighted (when set).
    const ImagePtr& shownImage() const;

    const std::vector<ImagePtr>& animationImages() const { return m_animationImages; }
    void setAnimationImages(std::vector<ImagePtr> images) { m_animationImages = std::move(images); }
    double animationDuration() const { return m_animationDuration; }
    void setAnimationDuration(double seconds) { m_animationDuration = seconds; }
    // 0: repeats without end.
    int animationRepeatCount() const { return m_animationRepeatCount; }
    void setAnimationRepeatCount(int count) { m_animationRepeatCount = count; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }

    Size sizeThatFits(Size size) const override;
    std::vector<std::string> dumpFields() const override;
    // An image stretched (or cropped) to the frame, or one at least as large as it.
    bool showsPictureFillingFrame() const override;

private:
    ImagePtr m_image;
    ImagePtr m_highlightedImage;
    bool m_highlighted{false};
    std::vector<ImagePtr> m_animationImages;
    double m_animationDuration{0}; // seconds for one cycle
    int m_animationRepeatCount{0};
    bool m_animating{false};
};

} // namespace ui
