/*
 * Builds a map pin whose labels and dividers sit in one clear container, tagged with the place's
 * index. The factory constructs the view and then builds its children; after that the owner sets
 * the picture and texts and passes in zoom levels. The children start hidden, so nothing but the
 * picture shows until a zoom call reveals them.
 */
#include "search/MyMKAnnotationView.h"

#include "search/MyMKAnnotation.h"
#include "ui/Font.h"

namespace lirvo {

std::shared_ptr<MyMKAnnotationView>
MyMKAnnotationView::initWithAnnotation(std::shared_ptr<map::Annotation> annotation,
                                       const std::string& reuseIdentifier) {
    // The constructor alone leaves the container and labels null. build() has to run before
    // mapViewZoomLave, which dereferences them.
    auto view = std::make_shared<MyMKAnnotationView>(std::move(annotation), reuseIdentifier);
    view->build();
    return view;
}

MyMKAnnotationView::MyMKAnnotationView(std::shared_ptr<map::Annotation> annotation,
                                       std::string reuseIdentifier)
    : map::AnnotationView(std::move(annotation), std::move(reuseIdentifier)) {}

void MyMKAnnotationView::build() {
    const ui::Rect frame = this->frame();
    setFrame({frame.origin.x, frame.origin.y, kWidth, kHeight});
    setOpaque(false);

    m_bg_button = ui::View::create({0, 0, kWidth, kHeight});
    m_bg_button->setBackgroundColor(ui::Color::clearColor());
    m_bg_button->setAutoresizingMask(ui::autoresizing::kFlexibleWidth | ui::autoresizing::kFlexibleHeight);
    // The index is copied once, so a later setIndex on the annotation does not reach the tag.
    // Another kind of annotation leaves the tag untouched.
    if (auto* place = dynamic_cast<const MyMKAnnotation*>(annotation().get()))
        m_bg_button->setTag(place->index());
    addSubview(m_bg_button);

    auto label = [&](ui::Rect rect, ui::Font font) {
        auto l = std::make_shared<ui::Label>(rect);
        l->setFont(std::move(font));
        l->setTextAlignment(ui::TextAlignment::Center);
        l->setTextColor(ui::Color::whiteColor());
        l->setBackgroundColor(ui::Color::clearColor());
        l->setHidden(true);
        m_bg_button->addSubview(l);
        return l;
    };
    auto line = [&](ui::Rect rect) {
        auto v = ui::View::create(rect);
        v->setBackgroundColor(ui::Color::whiteColor());
        v->setHidden(true);
        m_bg_button->addSubview(v);
        return v;
    };
    // These positions are fixed and reach x = 137, well past the initial width of 54; they suit
    // the size the view has once its picture is set.
    m_hotelName = label({2, 2, 75, 20}, ui::Font::fontWithName("Helvetica", 16));
    m_fuhao = label({80, 8, 8, 10}, ui::Font::fontWithName("Helvetica", 12));
    m_fuhao->setTextAlignment(ui::TextAlignment::Left);
    m_fuhao->setText(kCurrencySign);
    m_jiage = label({80, 2, 45, 20}, ui::Font::boldSystemFontOfSize(16));
    m_hotelComment = label({2, 21, 45, 20}, ui::Font::fontWithName("Helvetica", 14));
    m_line1 = line({45, 23, 1, 18});
    m_hotelXingji = label({47, 21, 45, 20}, ui::Font::fontWithName("Helvetica", 14));
    m_line2 = line({94, 23, 1, 18});
    m_hotelJuli = label({92, 21, 45, 20}, ui::Font::fontWithName("Helvetica", 14));
}

void MyMKAnnotationView::setImage(ui::ImagePtr image) {
    // The base call comes first because the container copies the bounds it leaves behind. Before
    // build() there is no container, hence the test.
    map::AnnotationView::setImage(std::move(image));
    // The container grows with the pin.
    if (m_bg_button)
        m_bg_button->setFrame({0, 0, bounds().width(), bounds().height()});
}

void MyMKAnnotationView::mapViewZoomLave(std::int32_t zoom) {
    // Type 1 keeps whatever visibility the labels have, which is hidden if no earlier call showed
    // them.
    if (m_type == 1)
        return;
    const bool show = zoom >= kLabelsZoom;
    for (const auto& view :
         {std::static_pointer_cast<ui::View>(m_hotelName), std::static_pointer_cast<ui::View>(m_hotelXingji),
          std::static_pointer_cast<ui::View>(m_hotelComment), std::static_pointer_cast<ui::View>(m_hotelJuli),
          std::static_pointer_cast<ui::View>(m_jiage), m_line1})
        view->setHidden(!show);
    // The second divider also needs a distance text. That text is read now, so set it before this
    // call or call again afterwards.
    m_line2->setHidden(!show || m_hotelJuli->text().empty());
    m_fuhao->setHidden(!show);
}

} // namespace lirvo
