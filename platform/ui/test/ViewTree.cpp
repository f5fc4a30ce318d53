/*
 * Searches a view tree and renders it as text. The searches filter the depth-first list from
 * findViews, while visibleTexts and dump recurse on their own. They differ on hidden views:
 * visibleTexts drops the whole subtree, findVisibleViewWithText skips views that are not
 * effectively visible, and the other searches and dump keep them.
 */
#include "ui/test/ViewTree.h"

#include "ui/ActivityIndicatorView.h"
#include "ui/GestureRecognizer.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace ui::test {

namespace {

constexpr double kInvisibleAlpha = 0.01;

void collectTexts(const View& view, std::vector<std::string>& out) {
    // Tests this view's own alpha, not the product with its parents': 0.1 inside 0.1 is still
    // collected, while exactly 0.01 is not. Views above the root are not looked at.
    if (view.isHidden() || view.alpha() <= kInvisibleAlpha) {
        return;
    }
    for (auto& text : view.shownTexts()) {
        out.push_back(std::move(text));
    }
    for (const auto& subview : view.subviews()) {
        collectTexts(*subview, out);
    }
}

// The baseline for describeLine: labels, image views and activity indicators, with their
// subclasses, are expected to ignore touches, other views to take them.
bool takesTouchesByDefault(const View& view) {
    return !dynamic_cast<const Label*>(&view) && !dynamic_cast<const ImageView*>(&view) &&
           !dynamic_cast<const ActivityIndicatorView*>(&view);
}

void dumpTree(const View& view, int depth, std::string& out) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += describeLine(view);
    out += '\n';
    for (const auto& subview : view.subviews()) {
        dumpTree(*subview, depth + 1, out);
    }
}

} // namespace

std::vector<std::string> visibleTexts(const View& root) {
    std::vector<std::string> out;
    collectTexts(root, out);
    return out;
}

std::vector<std::shared_ptr<View>> findViewsByClassName(View& root, std::string_view className) {
    std::vector<std::shared_ptr<View>> out;
    for (auto& v : findViews<View>(root)) {
        // Compares the reported name exactly, so a subclass with its own name is not found;
        // findViews with a type would include it.
        if (v->className() == className) {
            out.push_back(v);
        }
    }
    return out;
}

std::vector<std::shared_ptr<View>> findViewsWithTag(View& root, int tag) {
    std::vector<std::shared_ptr<View>> out;
    for (auto& v : findViews<View>(root)) {
        if (v->tag() == tag) {
            out.push_back(v);
        }
    }
    return out;
}

std::shared_ptr<View> findVisibleViewWithText(View& root, std::string_view text) {
    std::shared_ptr<View> found;
    for (auto& v : findViews<View>(root)) {
        if (!v->isEffectivelyVisible()) {
            continue;
        }
        for (const auto& t : v->shownTexts()) {
            // The search goes on after a match so that the last one wins. With equal texts on a
            // back and a front view, the front one is returned.
            if (t == text) {
                found = v; // later in depth-first order is further in front
            }
        }
    }
    return found;
}

// Fields come in a fixed order and most are left out at their usual value, which keeps lines short
// and comparable. Changing the order or a default alters every dump that shows the field.
std::string describeLine(const View& view) {
    std::string line = view.className() + " " + view.frame().shortDescription();
    if (view.tag() != 0) {
        line += " tag=" + std::to_string(view.tag());
    }
    if (view.isHidden()) {
        line += " hidden";
    }
    if (view.alpha() != 1) {
        line += " alpha=" + formatNumber(view.alpha());
    }
    bool byDefault = takesTouchesByDefault(view);
    // Printed only when it departs from the default for the type: a label taking touches shows
    // touches=on, a plain view refusing them touches=off.
    if (view.isUserInteractionEnabled() != byDefault) {
        line += view.isUserInteractionEnabled() ? " touches=on" : " touches=off";
    }
    if (view.clipsToBounds()) {
        line += " clips";
    }
    if (!view.transform().isIdentity()) {
        line += " transform=" + view.transform().description();
    }
    if (const auto& bg = view.backgroundColor(); bg && !bg->isClear()) {
        line += " bg=" + bg->description();
    }
    for (const auto& field : view.dumpFields()) {
        line += " " + field;
    }
    // Builds entries such as Name(first,second), separated by commas; a recognizer without actions
    // keeps its empty brackets.
    std::string gestures;
    for (const auto& r : view.gestureRecognizers()) {
        std::string names;
        for (const auto& n : r->actionNames()) {
            names += (names.empty() ? "" : ",") + n;
        }
        gestures += (gestures.empty() ? "" : ",") + r->className() + "(" + names + ")";
    }
    if (!gestures.empty()) {
        line += " gestures=" + gestures;
    }
    return line;
}

std::string dump(const View& root) {
    std::string out;
    dumpTree(root, 0, out);
    return out;
}

} // namespace ui::test
