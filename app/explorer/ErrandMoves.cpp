/*
 * Turns the views on show into launcher command lines, without pressing anything itself. The
 * functions that search the screen start from the key window or the visible screen, drop views a
 * finger can't reach, and write what remains as text through tapAt or returnKey. No state is kept
 * between calls, so each answer describes the layout at that moment. Explorer::takePlanned relies
 * on this: it swaps its marks for lines from here just before the step runs. An empty string or
 * list means there is no move, and that caller passes over it.
 */
#include "explorer/ErrandMoves.h"

#include "launcher/KitDriver.h"
#include "launcher/ReturnKeys.h"
#include "review/CustomUploadView.h"
#include "review/FaceGradeView.h"
#include "review/LibraryAssetCell.h"
#include "review/PUFirstViewController.h"
#include "review/PhotoRecord.h"
#include "shell/MyDateComponents.h"
#include "shell/MyDayButton.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/Window.h"
#include "uitest/Reach.h"
#include "uitest/TextInput.h"
#include "uitest/ViewTree.h"

#include <algorithm>
#include <tuple>

namespace lirvo::explorer::errandMoves {

namespace kit = launcher::kit;
using launcher::returnKeyName;

namespace {

// Two separate tests: part of the view must be on screen, and the aim point tapAt would use must
// have no reason against it (whyUnreachable answers with an empty string).
bool reachable(const ui::View& view) {
    return !ui::test::visibleRectOnScreen(view).isEmpty() &&
           ui::test::whyUnreachable(view, ui::test::aimPoint(view)).empty();
}

} // namespace

const std::vector<std::string>& sentences() {
    static const std::vector<std::string> words = {
        "房间干净整洁，服务周到，下次还来", "早餐种类少了些，位置很方便", "The room was quiet and clean."};
    return words;
}

std::string tapAt(const ui::View& view) {
    const ui::Point at = ui::test::aimPoint(view);
    // The casts drop the fraction, so a point at 160.7, 42.3 gives "tap-at 160 42".
    return "tap-at " + std::to_string(static_cast<int>(at.x)) + " " + std::to_string(static_cast<int>(at.y));
}

std::string returnKey(int returnKeyType) {
    // A key type without a name yields a null pointer, which must not reach the string
    // concatenation; the caller gets an empty line instead.
    const char* name = returnKeyName(static_cast<ui::ReturnKeyType>(returnKeyType));
    return name ? std::string("press-key ") + name : std::string();
}

std::string tapIntoEmptyTextView() {
    const std::shared_ptr<ui::Window> window = kit::keyWindow();
    if (!window)
        return {};
    for (const auto& textView : ui::test::findViews<ui::TextView>(*window)) {
        if (textView->isEditable() && textView->text().empty() && reachable(*textView))
            return tapAt(*textView);
    }
    return {};
}

std::string keyboardAway() {
    // The text view is asked first, and its answer is final: if its key has no name, the result is
    // empty and no field is tried.
    if (const ui::TextView* textView = ui::test::editingTextView())
        return returnKey(static_cast<int>(textView->returnKeyType()));
    const ui::TextField* field = ui::test::editingField();
    if (field == nullptr)
        return {};
    // The number pad has no return key: its "完成" bar ends the editing.
    const auto done = ui::test::findVisibleViewsWithText("完成");
    // Only a single match is used, since the tap names the text and not a position.
    if (done.size() == 1 &&
        ui::test::whyUnreachable(*done.front(), ui::test::aimPoint(*done.front()), true).empty())
        return "tap \"完成\"";
    if (field->keyboardType() == ui::KeyboardType::NumberPad)
        return {};
    return returnKey(static_cast<int>(field->returnKeyType()));
}

std::vector<std::vector<std::string>> faceRows() {
    std::vector<std::vector<std::string>> rows;
    const std::shared_ptr<ui::Window> window = kit::keyWindow();
    if (!window)
        return rows;
    for (const auto& faces : ui::test::findViews<FaceGradeView>(*window)) {
        std::vector<std::string> row;
        for (int number = 1; number <= 5; ++number) {
            ui::Button& face = faces->faceButton(number);
            // Skipped faces leave no gap, so an index in the row is not a face number: with face 1
            // disabled and the rest reachable, row[0] taps face 2.
            if (face.isEnabled() && reachable(face))
                row.push_back(tapAt(face));
        }
        // A row out of reach stays, empty: the rows keep their places.
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::string> checkoutDays(std::size_t most) {
    const std::shared_ptr<ui::Window> window = kit::keyWindow();
    if (!window)
        return {};
    using Day = std::tuple<std::int64_t, std::int64_t, std::int64_t>;
    // Reads the date without a null check, so callers test dateComponents() first.
    const auto dayOf = [](const MyDayButton& button) {
        const MyDateComponents& date = *button.dateComponents();
        // Tuples compare year, then month, then day, so 2013-06-01 comes after 2013-05-31 although
        // its day is smaller.
        return Day{date.year(), date.month(), date.day()};
    };
    const auto buttons = ui::test::findViews<MyDayButton>(*window);
    const auto checkin = std::find_if(buttons.begin(), buttons.end(), [](const auto& button) {
        return button->style() == MyDayButton::kCheckIn && button->dateComponents();
    });
    if (checkin == buttons.end())
        return {};
    const Day from = dayOf(**checkin);
    std::vector<std::pair<Day, std::string>> later;
    for (const auto& button : buttons) {
        // The date test must stay in front of dayOf. The comparison is strict, which leaves out
        // the check-in day itself.
        if (button->dateComponents() && dayOf(*button) > from && button->isEnabled() &&
            button->isUserInteractionEnabled() && reachable(*button))
            later.emplace_back(dayOf(*button), tapAt(*button));
    }
    // Sorting before the cut below makes `most` keep the nearest days, whatever order the buttons
    // were found in.
    std::sort(later.begin(), later.end());
    std::vector<std::string> taps;
    for (std::size_t i = 0; i < later.size() && i < most; ++i)
        taps.push_back(later[i].second);
    return taps;
}

std::vector<std::string> photosWithoutCategory() {
    std::vector<std::string> taps;
    const std::shared_ptr<ui::Window> window = kit::keyWindow();
    if (!window || !std::dynamic_pointer_cast<PUFirstViewController>(kit::visibleScreen()))
        return taps;
    for (const auto& tile : ui::test::findViews<CustomUploadView>(*window)) {
        // A tile may have no record yet, so dic() is tested before its status and title are read.
        if (tile->dic() && tile->dic()->status == PhotoRecord::kNotSent &&
            tile->dic()->title == PhotoRecord::kNoCategoryTitle && reachable(tile->photoButton()))
            taps.push_back(tapAt(tile->photoButton()));
    }
    return taps;
}

bool photosWaitingToBeSent() {
    auto screen = std::dynamic_pointer_cast<PUFirstViewController>(kit::visibleScreen());
    if (!screen || !screen->allArray())
        return false;
    // Looks through the screen's whole photo list, not just its tiles in reach, and ignores
    // categories; an empty list gives false.
    const PhotoList& photos = *screen->allArray();
    return std::any_of(photos.begin(), photos.end(),
                       [](const auto& photo) { return photo->status == PhotoRecord::kNotSent; });
}

std::vector<std::string> albumThumbnails() {
    std::vector<std::string> taps;
    const std::shared_ptr<ui::Window> window = kit::keyWindow();
    if (!window)
        return taps;
    // A thumbnail takes no touch itself: its row's tap finds it by where the finger lands.
    for (const auto& cell : ui::test::findViews<LibraryAssetCell>(*window)) {
        // Stops at the shorter of the two lists: four image views with two assets give at most two
        // taps.
        for (std::size_t i = 0; i < cell->imageViewArray().size() && i < cell->rowAssets().size(); ++i) {
            const ui::View& thumbnail = *cell->imageViewArray()[i];
            if (thumbnail.isHidden() || ui::test::visibleRectOnScreen(thumbnail).isEmpty())
                continue;
            // The cell is tested at the thumbnail's point, because the cell is what receives the
            // touch.
            if (ui::test::whyUnreachable(*cell, ui::test::aimPoint(thumbnail), true).empty())
                taps.push_back(tapAt(thumbnail));
        }
    }
    return taps;
}

} // namespace lirvo::explorer::errandMoves
