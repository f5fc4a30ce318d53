/*
 * Reads the texts a view tree shows, finds views by them, and prints trees as text. The text
 * queries for a tree rest on entriesOf: it lays the views out, collect() walks them back to front
 * and records each seen text with its rectangle and drawing number, and intoReadingOrder sorts the
 * result. The queries then filter or unpack those entries. A root in a window is measured on the
 * screen, covers included; a root without one is measured in its own coordinates. dump() goes its
 * own way and prints hidden views as well. One process-wide switch decides whether picture buttons
 * count as text.
 */
#include "uitest/ViewTree.h"

#include "ui/ActivityIndicatorView.h"
#include "ui/Button.h"
#include "ui/GestureRecognizer.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Popup.h"
#include "ui/ScrollView.h"
#include "ui/Window.h"
#include "uitest/Reach.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace ui::test {

namespace {

constexpr double kTreeInvisibleAlpha = 0.01;

struct Entry {
    ShownText shown;
    std::size_t sequence{0}; // drawing order: a later entry lies in front
};

// The part of `view` inside the clipping views up to `root`, in root coordinates.
Rect rectInTree(const View& view, const View& root) {
    Rect shown = view.convertRectToView(view.bounds(), &root);
    // Starts at the superview, as a view's own clipping cannot shrink its own bounds. A label
    // spanning x 80 to 180 in a clipping view 120 wide keeps 80 to 120. The root's clipping still
    // counts, because the loop stops after handling it.
    for (const View* v = view.superview(); v; v = v->superview()) {
        if (v->clipsToBounds()) {
            shown = shown.intersection(v->convertRectToView(v->bounds(), &root));
        }
        if (v == &root) {
            break;
        }
    }
    return shown.isEmpty() ? Rect{} : shown;
}

// Returns a reference to a single static flag, off at first, so the setter and every reader share
// one value. It stays set until changed back.
bool& readsPictureButtonsSlot() {
    static bool reads = false;
    return reads;
}

// Searches the whole depth below the view, but not the view itself. A hidden subview is skipped
// with everything under it.
bool showsTextWithin(const View& view) {
    for (const auto& subview : view.subviews()) {
        if (!subview->isHidden() && (!subview->shownTexts().empty() || showsTextWithin(*subview))) {
            return true;
        }
    }
    return false;
}

// "[img: NAME]" for a button that shows a bundle picture and no text: no
// title, and no label of its own laid on the picture.
std::vector<std::string> pictureButtonName(const View& view) {
    const auto* button = dynamic_cast<const Button*>(&view);
    if (!button || !button->currentTitle().empty() || showsTextWithin(view)) {
        return {};
    }
    // The image is tried before the background image, so a button with both named gets one entry,
    // from its image.
    for (const ImagePtr& image : {button->currentImage(), button->currentBackgroundImage()}) {
        if (image && !image->name().empty()) {
            return {"[img: " + pictureName(image->name()) + "]"};
        }
    }
    return {};
}

void collect(const View& view, const View& root, bool onScreen, std::vector<Entry>& out,
             std::size_t& sequence) {
    // Returning here drops the subviews too: what lies in an invisible view is invisible. Alpha is
    // tested view by view and not multiplied down the tree.
    if (view.isHidden() || view.alpha() <= kTreeInvisibleAlpha) {
        return;
    }
    auto texts = view.shownTexts();
    if (texts.empty() && readsPictureButtonsSlot()) {
        texts = pictureButtonName(view);
    }
    if (!texts.empty()) {
        Rect rect = onScreen ? visibleRectOnScreen(view) : rectInTree(view, root);
        // Only the centre is tested for a cover, so a text counts as seen when an edge is covered
        // but its middle is free. Off the screen no cover is looked for.
        bool seen = !rect.isEmpty() && !(onScreen && opaqueCoverAt(view, rect.center()));
        if (seen) {
            auto shared = const_cast<View&>(view).sharedView();
            for (auto& text : texts) {
                // Texts of one view share its rectangle and number, which keeps them side by side
                // after sorting; findVisibleViewsWithText relies on that.
                out.push_back({{shared, std::move(text), rect}, sequence});
            }
        }
    }
    // Numbers grow parent first, then subviews in order, matching the drawing order. They count
    // visited views whether or not these show text.
    ++sequence;
    for (const auto& subview : view.subviews()) {
        collect(*subview, root, onScreen, out, sequence);
    }
}

// Top to bottom; views whose tops lie within the upper half of a line's
// first view join that line; a line reads left to right.
void intoReadingOrder(std::vector<Entry>& entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.shown.rect.minY() < b.shown.rect.minY();
    });
    for (std::size_t i = 0; i < entries.size();) {
        // The line's limit comes from its first view and does not move as others join. With a
        // first view from y 100 to 120 the limit is 110: a view starting at 108 joins, one at 112
        // starts a new line.
        const double lineEnd = entries[i].shown.rect.midY();
        std::size_t j = i + 1;
        while (j < entries.size() && entries[j].shown.rect.minY() < lineEnd) {
            ++j;
        }
        std::stable_sort(entries.begin() + static_cast<std::ptrdiff_t>(i),
                         entries.begin() + static_cast<std::ptrdiff_t>(j),
                         [](const Entry& a, const Entry& b) {
                             if (a.shown.rect.minX() != b.shown.rect.minX()) {
                                 return a.shown.rect.minX() < b.shown.rect.minX();
                             }
                             // Equal left edges fall back to drawing order, back to front. The
                             // sort is stable, so several texts of one view keep the order the
                             // view gave them.
                             return a.sequence < b.sequence;
                         });
        i = j;
    }
}

std::vector<Entry> entriesOf(const View& root) {
    std::vector<Entry> entries;
    std::size_t sequence = 0;
    const bool onScreen = root.window() != nullptr;
    if (onScreen) {
        layOutScreen();
    } else {
        const_cast<View&>(root).layoutIfNeeded();
    }
    // collect() looks at the root and below, so an invisible superview has to be caught here.
    if (onScreen && !root.isEffectivelyVisible()) {
        return entries; // a hidden superview hides the whole tree
    }
    collect(root, root, onScreen, entries, sequence);
    intoReadingOrder(entries);
    return entries;
}

// The touch setting describeLine takes as normal for a kind of view; it prints the setting only
// where it differs, which keeps the lines short. clipsByDefault does the same for clipping.
bool takesTouchesByDefault(const View& view) {
    return !dynamic_cast<const Label*>(&view) && !dynamic_cast<const ImageView*>(&view) &&
           !dynamic_cast<const ActivityIndicatorView*>(&view);
}

bool clipsByDefault(const View& view) {
    return dynamic_cast<const ScrollView*>(&view) != nullptr;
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

std::string pictureName(std::string fileName) {
    // The endings of the picture files a bundle holds, any case.
    for (const char* ending : {".png", ".jpg", ".jpeg", ".gif"}) {
        const std::size_t length = std::string_view(ending).size();
        if (fileName.size() > length &&
            std::equal(fileName.end() - static_cast<std::ptrdiff_t>(length), fileName.end(), ending,
                       [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; })) {
            fileName.resize(fileName.size() - length);
            break;
        }
    }
    for (const char* scale : {"@2x", "@3x"}) {
        if (fileName.size() > 3 && fileName.compare(fileName.size() - 3, 3, scale) == 0) {
            fileName.resize(fileName.size() - 3);
            break;
        }
    }
    return fileName;
}

void setReadsPictureButtons(bool reads) {
    readsPictureButtonsSlot() = reads;
}

bool readsPictureButtons() {
    return readsPictureButtonsSlot();
}

std::vector<ShownText> shownTexts(const View& root) {
    std::vector<ShownText> out;
    for (auto& entry : entriesOf(root)) {
        out.push_back(std::move(entry.shown));
    }
    return out;
}

std::vector<std::string> visibleTexts(const View& root) {
    std::vector<std::string> out;
    for (auto& entry : entriesOf(root)) {
        out.push_back(std::move(entry.shown.text));
    }
    return out;
}

std::vector<std::string> visibleTexts() {
    std::vector<std::string> out;
    // Reading order holds within a window, not across them: each window's texts follow those of
    // the window before it, and the popups' texts come last.
    for (const auto& window : windowsOnScreen()) {
        for (auto& text : visibleTexts(*window)) {
            out.push_back(std::move(text));
        }
    }
    for (const auto& popup : Popup::openPopups()) {
        for (auto& text : popup->shownTexts()) {
            out.push_back(std::move(text));
        }
    }
    return out;
}

std::vector<std::shared_ptr<View>> findViewsByClassName(View& root, std::string_view className) {
    std::vector<std::shared_ptr<View>> out;
    for (auto& v : findViews<View>(root)) {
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
    const Entry* front = nullptr;
    // Kept in a variable because `front` points into it until the return. Among views with the
    // same text the highest drawing number wins: of numbers 3 and 7, the view with 7 lies in
    // front.
    auto entries = entriesOf(root);
    for (const auto& entry : entries) {
        if (entry.shown.text == text && (!front || entry.sequence > front->sequence)) {
            front = &entry;
        }
    }
    return front ? front->shown.view : nullptr;
}

std::vector<std::shared_ptr<View>> findVisibleViewsWithText(View& root, std::string_view text) {
    std::vector<std::shared_ptr<View>> out;
    for (const auto& entry : entriesOf(root)) {
        if (entry.shown.text == text &&
            (out.empty() || out.back() != entry.shown.view)) { // a view showing it twice counts once
            out.push_back(entry.shown.view);
        }
    }
    return out;
}

std::vector<std::shared_ptr<View>> findVisibleViewsWithText(std::string_view text) {
    std::vector<std::shared_ptr<View>> out;
    for (const auto& window : windowsOnScreen()) {
        for (auto& view : findVisibleViewsWithText(*window, text)) {
            out.push_back(std::move(view));
        }
    }
    return out;
}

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
    if (view.isUserInteractionEnabled() != byDefault) {
        line += view.isUserInteractionEnabled() ? " touches=on" : " touches=off";
    }
    if (view.clipsToBounds() != clipsByDefault(view)) {
        line += view.clipsToBounds() ? " clips" : " clips=off";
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
    std::string gestures;
    for (const auto& r : view.gestureRecognizers()) {
        // Builds entries such as Name(first,second), joined by commas; a recognizer without
        // actions shows empty brackets.
        std::string names;
        for (const auto& n : r->actionNames()) {
            names += (names.empty() ? "" : ",") + n;
        }
        gestures += (gestures.empty() ? "" : ",") + r->className() + "(" + names + ")";
    }
    if (!gestures.empty()) {
        line += " gestures=" + gestures;
    }
    // A field a view adds itself may hold a line break: the line stays one line.
    for (std::size_t at = line.find_first_of("\r\n"); at != std::string::npos;
         at = line.find_first_of("\r\n", at + 2)) {
        line.replace(at, 1, line[at] == '\n' ? "\\n" : "\\r");
    }
    return line;
}

std::string dump(const View& root) {
    std::string out;
    dumpTree(root, 0, out);
    return out;
}

} // namespace ui::test
