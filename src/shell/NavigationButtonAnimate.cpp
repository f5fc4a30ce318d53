/*
 * Moves the left bar button by transform and alpha inside a named animation block. The four public
 * functions only choose direction and name, while appear and disappear do the work. Since appear
 * ends at the identity transform and full alpha, it also undoes what an earlier disappear left on
 * the button.
 */
#include "shell/NavigationButtonAnimate.h"

#include "ui/AffineTransform.h"
#include "ui/BarButtonItem.h"
#include "ui/View.h"
#include "ui/ViewAnimation.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>

namespace lirvo::navigationButtonAnimate {

namespace {

std::shared_ptr<ui::View> leftButtonView(ui::ViewController& screen) {
    const auto& item = screen.navigationItem().leftBarButtonItem();
    return item ? item->customView() : nullptr;
}

// The button comes in from `offset` points beside its place.
void appear(ui::ViewController& screen, double offset, const char* name) {
    std::shared_ptr<ui::View> button = leftButtonView(screen);
    if (!button)
        return;
    // Set before the block begins, so the button jumps to its start unanimated and only the way
    // back is a slide.
    button->setTransform(button->transform().translatedBy(offset, 0));
    ui::ViewAnimation::beginAnimations(name);
    ui::ViewAnimation::setAnimationDuration(kSlideSeconds);
    button->setAlpha(1);
    button->setTransform(ui::AffineTransform::identity());
    ui::ViewAnimation::commitAnimations();
}

// The button goes `offset` points aside and fades out.
void disappear(ui::ViewController& screen, double offset, const char* name) {
    std::shared_ptr<ui::View> button = leftButtonView(screen);
    if (!button)
        return;
    ui::ViewAnimation::beginAnimations(name);
    ui::ViewAnimation::setAnimationDuration(kSlideSeconds);
    // Here the shift is inside the block, so it is animated, and it stays on the button
    // afterwards.
    button->setTransform(button->transform().translatedBy(offset, 0));
    button->setAlpha(0);
    ui::ViewAnimation::commitAnimations();
}

} // namespace

void viewAppearFromLeft(ui::ViewController& screen) {
    appear(screen, -kSlideDistance, "viewAppearFromLeft");
}

void viewAppearFromRight(ui::ViewController& screen) {
    appear(screen, kSlideDistance, "viewAppearFromRight");
}

// The button leaves towards the right, hence the positive distance; in the appear pair the name
// gives the side it comes from.
void viewDisappearFromLeft(ui::ViewController& screen) {
    disappear(screen, kSlideDistance, "viewDisappearFromLeft");
}

void viewDisappearFromRight(ui::ViewController& screen) {
    disappear(screen, -kSlideDistance, "viewDisappearFromRight");
}

} // namespace lirvo::navigationButtonAnimate
