#pragma once

#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

#include <memory>

namespace lirvo {

class UrlImageButton;

// A framed photo thumbnail with a caption under it, as the comment rows show
// a guest's photos.
class CommentImgView final : public ui::View {
public:
    explicit CommentImgView(const ui::Rect& frame);

    ui::ImageView& imageBgView() { return *m_imageBgView; }
    UrlImageButton& imageButton() { return *m_imageButton; }
    ui::Label& titleLabel() { return *m_titleLabel; }

    std::string className() const override { return "CommentImgView"; }

private:
    std::shared_ptr<ui::ImageView> m_imageBgView;
    std::shared_ptr<UrlImageButton> m_imageButton;
    std::shared_ptr<ui::Label> m_titleLabel;
};

} // namespace lirvo
