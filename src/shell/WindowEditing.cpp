/*
 * Searches a view tree for the first responder by recursion; a window is walked as the root view
 * of its own tree, and the first match ends the search.
 */
#include "shell/WindowEditing.h"

namespace lirvo::windowEditing {

std::shared_ptr<ui::View> findFirstResponder(ui::Window& window) {
    return findFirstResponderInView(window);
}

std::shared_ptr<ui::View> findFirstResponderInView(ui::View& view) {
    if (view.isFirstResponder()) {
        return view.sharedView();
    }
    for (const auto& subview : view.subviews()) {
        if (subview->isFirstResponder()) {
            return subview;
        }
        if (auto found = findFirstResponderInView(*subview)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace lirvo::windowEditing
