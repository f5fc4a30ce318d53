#pragma once

#include "ui/Geometry.h"
#include "ui/View.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace ui::test {

// A text a user sees, the view showing it and where it shows on the screen
// (for a tree outside any window: in the tree's root coordinates).
struct ShownText {
    std::shared_ptr<View> view;
    std::string text;
    Rect rect;
};

// The texts a user sees in a view tree (each view's own texts: a label's
// text, a button's title, a field's text or placeholder), in reading order:
// top to bottom, then left to right (views whose tops lie within the upper
// half of the first view of a line read as one line). Seen means shown on
// the screen: in a shown window, nothing hidden or transparent on the way up,
// inside every clipping superview (a scroll view shows only what is scrolled
// into it) and inside the screen, and not hidden under an opaque view in
// front of it (a later view, or one of a window in front, such as the
// keyboard). For a tree outside any window only hidden, transparent and
// clipped views count.
std::vector<std::string> visibleTexts(const View& root);
// Whether a button that shows only a picture reads as "[img: NAME]" (the
// bundle picture's name as pictureName gives it) where a titled button reads
// its title, so a transcript shows the button is there; off by default.
void setReadsPictureButtons(bool reads);
bool readsPictureButtons();
// A bundle picture's name as a user tells it: without the file ending and the
// screen-scale mark ("nav_back_btn@2x.png" reads "nav_back_btn").
std::string pictureName(std::string fileName);
// The whole screen: every shown window back to front, each in reading
// order, then the open alerts and sheets (title, message, buttons), oldest
// first.
std::vector<std::string> visibleTexts();
std::vector<ShownText> shownTexts(const View& root);

// Views of a tree (the root included) in depth-first order.
template <class T> std::vector<std::shared_ptr<T>> findViews(View& root);
std::vector<std::shared_ptr<View>> findViewsByClassName(View& root, std::string_view className);
std::vector<std::shared_ptr<View>> findViewsWithTag(View& root, int tag);
// The front-most view of a tree that a user sees showing exactly this text
// (see visibleTexts), or nullptr.
std::shared_ptr<View> findVisibleViewWithText(View& root, std::string_view text);
// Every view a user sees showing exactly this text, in reading order: of a
// tree, or of the whole screen (windows back to front).
std::vector<std::shared_ptr<View>> findVisibleViewsWithText(View& root, std::string_view text);
std::vector<std::shared_ptr<View>> findVisibleViewsWithText(std::string_view text);

// One line per view, indented two blanks per level: class, frame, tag,
// flags (hidden, alpha, touches, clips, transform, background) and what it
// shows (text, title, image, state, actions, gestures). Texts are quoted with
// line breaks and quotes escaped, so a view is always one line. Stable text
// for tests to compare.
std::string dump(const View& root);
// One view's line, without indentation.
std::string describeLine(const View& view);

template <class T> std::vector<std::shared_ptr<T>> findViews(View& root) {
    std::vector<std::shared_ptr<T>> out;
    struct Walk {
        static void run(View& v, std::vector<std::shared_ptr<T>>& out) {
            if constexpr (std::is_same_v<T, View>) {
                out.push_back(v.sharedView());
            } else if (dynamic_cast<T*>(&v) != nullptr) {
                out.push_back(std::static_pointer_cast<T>(v.sharedView()));
            }
            for (const auto& subview : v.subviews()) {
                run(*subview, out);
            }
        }
    };
    Walk::run(root, out);
    return out;
}

} // namespace ui::test
