/*
 * Puts up and takes down two shared overlays, a large one with text and a small spinner. Each
 * exists once for all screens, so adding it to a view takes it from its former holder. The large
 * overlay's stop ignores its view argument, while the small one's changes the touch setting of the
 * view it is given.
 */
#include "shell/LoadingAnimation.h"

#include "shell/SingletonState.h"
#include "shell/SmailActivity.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace lirvo::loadingAnimation {

void startLoadingAnimation(ui::View& view) {
    startLoadingAnimation3(view, SingletonState::kLoadingText);
}

void startLoadingAnimation3(ui::View& view, const std::string& text) {
    std::shared_ptr<SingletonState> state = SingletonState::sharedStateInstance();
    view.addSubview(state->activityView());
    state->activityLabel()->setText(text);
    state->activityImageView()->startAnimating();
}

void stopLoadingAnimation(ui::View& /*view*/) {
    std::shared_ptr<SingletonState> state = SingletonState::sharedStateInstance();
    state->activityImageView()->stopAnimating();
    state->activityView()->removeFromSuperview();
}

void stopLoadingAnimation3(ui::View& view) {
    stopLoadingAnimation(view);
}

void startLoadingAnimation2(ui::View& view) {
    std::shared_ptr<SmailActivity> small = SmailActivity::sharedSmailActivity();
    // This flag belongs to the view, not to the square, so the matching stop must get the same
    // view or its touches stay off.
    view.setUserInteractionEnabled(false);
    const std::shared_ptr<ui::View>& square = small->activity_bgView();
    view.addSubview(square);
    view.bringSubviewToFront(square.get());
    // Only the size of the frame counts, since the square is placed in the view's own coordinates.
    const ui::Rect area = view.frame();
    square->setFrame({(area.size.width - SmailActivity::kSquareSize) / 2,
                      (area.size.height - SmailActivity::kSquareSize) / 2, SmailActivity::kSquareSize,
                      SmailActivity::kSquareSize});
    small->activityView()->startAnimating();
}

void stopLoadingAnimation2(ui::View& view) {
    std::shared_ptr<SmailActivity> small = SmailActivity::sharedSmailActivity();
    view.setUserInteractionEnabled(true);
    const std::shared_ptr<ui::View>& square = small->activity_bgView();
    view.sendSubviewToBack(square.get());
    small->activityView()->stopAnimating();
    square->removeFromSuperview();
}

bool isLoadingAnimationShown() {
    // Asks for the existing instance so that a mere query does not create the overlay.
    std::shared_ptr<SingletonState> state = SingletonState::existingInstance();
    return state && state->activityView()->window() != nullptr;
}

} // namespace lirvo::loadingAnimation
