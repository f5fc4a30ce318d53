#pragma once

#include <string>
#include <vector>

namespace ui {
class View;
}

namespace lirvo::explorer {

// The walk's moves on the screens of its errands that a plan made ahead
// cannot aim: where a view lies is read when the step is taken (a keyboard
// coming up scrolls the form under it, so a point read before would land on
// something else). Each returns a launcher command line, or nothing when the
// screen on show offers no such move.
namespace errandMoves {

// Words a user writes into a text view (a feedback, a stay's comment): each
// long enough for a comment (eight characters at least).
const std::vector<std::string>& sentences();

// A tap where a finger would touch the view ("tap-at X Y").
std::string tapAt(const ui::View& view);
// The keyboard's return key named as `press-key` takes it ("press-key done").
std::string returnKey(int returnKeyType);

// A tap into the first editable text view on show that is still empty.
std::string tapIntoEmptyTextView();
// What puts the keyboard away: a text view's return key, the number pad's
// "完成" bar, else the field's return key; nothing when nothing is edited.
std::string keyboardAway();

// The rows of faces that score a stay (a comment form), in the form's order:
// each row's faces a finger reaches now, one tap line per face (none for a
// row out of reach).
std::vector<std::vector<std::string>> faceRows();
// The days a check-out picker lets a finger choose after the check-in day,
// nearest first, `most` at most.
std::vector<std::string> checkoutDays(std::size_t most);

// The photos on the stay-photo upload screen that have no category yet (their
// photo buttons), and whether any photo waits to be sent there.
std::vector<std::string> photosWithoutCategory();
bool photosWaitingToBeSent();
// The album's thumbnails a finger reaches, in reading order.
std::vector<std::string> albumThumbnails();

} // namespace errandMoves
} // namespace lirvo::explorer
