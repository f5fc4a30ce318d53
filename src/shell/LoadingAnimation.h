#pragma once

#include <string>

namespace ui {
class View;
}

namespace lirvo {

// The loading overlays on any view, as screens use them while they wait for
// the service: as a rule the large one starts in serviceStarted and stops in
// serviceFinished and serviceFailed.
//
// The large overlay is the app's one `SingletonState` overlay: starting it
// in a view moves it there from wherever it was, and any stop takes it away
// wherever it is. The small one (`SmailActivity`) blocks the touches of the
// view it covers until it stops there.
namespace loadingAnimation {

// The large overlay over `view`, saying "加载中", its animation running.
void startLoadingAnimation(ui::View& view);
// The same with another text.
void startLoadingAnimation3(ui::View& view, const std::string& text);
// Stops the animation and takes the overlay out of whatever view holds it.
void stopLoadingAnimation(ui::View& view);
void stopLoadingAnimation3(ui::View& view);

// The spinner square in the middle of `view`, which takes no touches meanwhile.
void startLoadingAnimation2(ui::View& view);
// `view` takes touches again; the square goes.
void stopLoadingAnimation2(ui::View& view);

// Whether the large overlay is in a window now (for the launcher's screen).
bool isLoadingAnimationShown();

} // namespace loadingAnimation
} // namespace lirvo
