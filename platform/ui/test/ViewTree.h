#pragma once

#include "ui/View.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace ui::test {

// The texts a user sees in a view tree, in reading order: each view's own
// texts (a label's text, a button's title) before its subviews', subviews
// back to front; hidden and transparent subtrees are skipped.
std::vector<std::string> visibleTexts(const View& root);

// Views of a tree (the root included) in depth-first order.
template <class T> std::vector<std::shared_ptr<T>> findViews(View& root);
std::vector<std::shared_ptr<View>> findViewsByClassName(View& root, std::string_view className);
std::vector<std::shared_ptr<View>> findViewsWithTag(View& root, int tag);
// The front-most effectively visible view that shows exactly this text
// (the one a finger would reach), or nullptr.
std::shared_ptr<View> findVisibleViewWithText(View& root, std::string_view text);

// One line per view, indented two blanks per level: class, frame, tag,
// flags (hidden, alpha, touches, clips, transform, background) and what it
// shows (text, title, image, state, actions, gestures). Stable text for tests
// to compare.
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
