#pragma once

#include "explorer/ExplorerInvariants.h"
#include "explorer/FaultChoice.h"
#include "explorer/FieldKind.h"
#include "launcher/Launcher.h"
#include "launcher/LauncherOptions.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace ui {
class View;
class TableViewCell;
class Window;
} // namespace ui

namespace lirvo::explorer {

// A seeded random walk over the app (`--explore SEED`): from a fresh home,
// each step is drawn from what the screen on show offers (the texts and
// controls a finger reaches, the fields, scrolling, going back, the tabs, the
// background, a relaunch) and now and then a fault of the booking stand-in
// for the next requests (`service ...`). Every step prints as its script
// line followed by the launcher's lines for it as comments, so the output is
// a script `--script` replays; `--script FILE --check` replays one with the
// same invariants checked after every step. The same seed walks the same way.
// The walk lives in Explorer.cpp, its errands (the booking, the errands off
// it, the rows tapped on the way) in ExplorerErrands.cpp, the choice of the
// stand-in's faults in FaultChoice.
class Explorer final {
public:
    // An invariant broke (the launcher's own codes are 0 to 4).
    static constexpr int kInvariantBroken = 5;

    Explorer(launcher::LauncherOptions options, std::ostream& out, std::ostream& err);
    ~Explorer();
    Explorer(const Explorer&) = delete;
    Explorer& operator=(const Explorer&) = delete;

    // The walk (--explore), its shrinking (--shrink) or a checked script (--check); the exit code.
    int run();

    // A command's quoted argument: quotes and backslashes escaped.
    static std::string commandQuoted(const std::string& text);

private:
    enum class Outcome { Done, Refused, Failed };

    int walk();
    int replay();
    bool start();
    // Runs one line as a step, prints it and checks the invariants.
    Outcome runLine(const std::string& line, bool refusable);
    // The next step of the walk: the first of these steps that gives one.
    std::string nextLine();
    // A held request let go: its release line.
    std::string releaseHeld();
    // What the walk knows that the choice of a fault reads.
    FaultChoice::Walk faultWalk();
    // What comes before the walk chooses: a held request let go at its time, a relaunch, the app
    // brought back, a press the screen did not answer pressed again, a wait under an idle loading
    // indicator, a fault aimed at the call the screen on show sends.
    std::optional<std::string> lineBeforeAnyChoice();
    // Now and then, once a screen that changes the service is still on show after its change went
    // out (refused, failed, may have been made, or made and left on show), the change given up and
    // the list it affects looked at (the order list, the guests, my comments, the photos, the
    // login), instead of pressing again; and that list, once reached, looked at a moment.
    std::optional<std::string> giveUpLine(const std::string& screen);
    // The form on show filled in (mostly on arrival, now and then later), and the planned line.
    std::optional<std::string> plannedLine(const std::string& screen, bool arrived);
    // Now and then on the list, a sort that fails: the search's fault armed, a sort tapped, the
    // failure's alert let go, then the list's further pages (which must go on with the list shown).
    std::optional<std::string> failingSortLine(const std::string& screen);
    // Now and then a booking set out on, the user centre's refused delete (once), an errand, or on
    // arrival at a hotel's detail the favourite errand.
    void startBookingOrErrand(const std::string& screen, bool arrived);
    // The booking's next step, or the errand's.
    std::optional<std::string> bookingOrErrandLine();
    // The field being edited (or the search bar) typed into, as a user would; `kind` is the step's draw.
    std::optional<std::string> typingLine(std::size_t kind);
    // A user's step of its own: an alert's button, the composer's end, the camera, typing, an
    // action of the screen or the phone, a tab, a move, a wait, a link, a push, the background or
    // a relaunch.
    std::string userLine();
    std::vector<std::string> screenActions();
    // What the phone offers besides the screen's texts and controls: the
    // composer, the camera, the keyboard's key, the map, the rows, links
    // from other apps and pushed messages.
    std::vector<std::string> phoneActions();
    // Mostly one the walk has not tried on this screen yet.
    std::string pickFavouringNew(const std::vector<std::string>& actions);
    // A step on the way to a booking made through the screens (search, a
    // hotel, a plan, the form, a guarantee, the result, the order's detail);
    // empty off that way or when nothing on it applies.
    std::string bookingStep();
    // The booking's step on a hotel's detail: a plan's book button (mostly one the hotel may ask a
    // guarantee for), the plans further down once, or back to another hotel.
    std::string bookingStepOnHotelDetail();
    // The booking's step on its form: the arrival panel's choice, the guest's name and mobile, now
    // and then 2 to 4 rooms or the arrival time, then the guarantee or submit.
    std::string bookingStepOnOrderForm(const std::vector<std::string>& actions,
                                       const std::shared_ptr<ui::Window>& window);
    // The booking's step on the guest picker: a guest deleted, renamed, added or chosen, or back.
    std::string bookingStepOnGuestPicker(const std::vector<std::string>& actions);
    // The booking's step on the saved-card guarantee form: now and then another bank's card, the
    // saved card's last digits, else the form's pickers and fields (`guaranteeFormStep`).
    std::string bookingStepOnSavedCardForm(const std::string& screen,
                                           const std::vector<std::string>& actions);
    // The booking's step on the new-card guarantee form: now and then its rule row, else the form
    // (`newCardStep`); with nothing left to try, the booking given up.
    std::string bookingStepOnNewCardForm(const std::shared_ptr<ui::Window>& window);
    // A guarantee form: its pickers (`taps`) and its fields once each, then submit; else beside the
    // fields once (the keyboard goes), and then the walk gives this booking up.
    std::string guaranteeFormStep(const std::string& screen, const std::vector<std::string>& actions,
                                  std::vector<std::string> taps);
    // A step of an errand off the booking (see Errand), empty when nothing on
    // the way applies.
    std::string errandStep();
    // The feedback errand's step: the side menu's 意见反馈, its form filled in and sent.
    std::string feedbackStep();
    // The stay-photo errand's step: the camera tab's stays, one chosen, a picture
    // taken or picked from the library, its category, 发布.
    std::string stayPhotoStep();
    // The account errands' step: a registration (the member's page signed out, or the login
    // screen) or a new password (修改密码 signed in, 忘记密码 on the login screen), the form
    // filled in a field at a time and sent.
    std::string accountStep();
    // The order errand's step: the member's orders, one opened, its cancel or its pass pressed.
    std::string orderStep();
    // The favourite errand's step: the hotel on show kept (or let go), then the favourites tab.
    std::string favouriteStep();
    // The new-card guarantee form's step: the bank, the expiry (each a picker of its own), then
    // its fields a field at a time, then 提交订单; empty when it has nothing left to try.
    std::string newCardStep();
    // The first empty field on show that takes a touch, tapped, and the value typed into it
    // planned (`value` picks it from the field's kind); empty when every field holds something.
    std::string fillNextField(const std::function<std::string(FieldKind::Kind)>& value);
    // A row of the list in view, tapped where it shows: the first half the
    // time, else one of the next few (with `notFirst`, not the first).
    std::string tapRow(bool notFirst = false);
    // The rows in view that take a touch, table by table (the frontmost first), tables without one
    // left out.
    static std::vector<std::vector<std::shared_ptr<ui::TableViewCell>>> rowsInView();
    // A row of the list in view other than the one `tapped` names (one of the first few), tapped
    // where it shows; empty when none.
    std::string tapOtherRow(const std::string& tapped);
    // The next planned line, taken off the plan; empty when nothing is planned.
    std::string takePlanned();
    // The first of the lines not taken yet on this booking (each once).
    std::string firstUntaken(const std::vector<std::string>& lines);
    // Whether the errand under way may take `what` once more (at most `most` times an errand: a
    // press tried again after a failure); counts it.
    bool errandTry(const std::string& what, int most);
    // On arrival at a form, now and then: each empty field tapped and given a
    // value of its kind, then its sign-in button if it has one.
    void fillForm();
    // A value for the field being edited, of the kind its row asks for.
    std::string typedText();
    std::size_t draw(std::size_t count);
    void printComments(const std::string& text);
    int finish();

    // ---- what the walk and the errands share ----
    // On screen, and nothing else takes a touch at its aim point.
    static bool reachable(const ui::View& view, bool holderTakesIt);
    // Whether the screen's actions offer `line`.
    static bool offers(const std::vector<std::string>& actions, const std::string& line);
    // The screen's actions that start with `prefix`, in order.
    static std::vector<std::string> startingWith(const std::vector<std::string>& actions,
                                                 const std::string& prefix);
    // The booking form's arrival panel on show.
    static bool arrivalPanelUp();
    // Planned steps aimed only when they are taken (a keyboard coming up moves the
    // form under it): a tap into the empty text view, whatever puts the keyboard
    // away, a face of the comment form's row N ("\tface N"; no command holds a tab).
    static inline const std::string kTextViewMark = "\ttext view";
    static inline const std::string kKeyboardAwayMark = "\tkeyboard away";
    static inline const std::string kFaceMark = "\tface ";
    // Typed after a frequent guest's name to rename the guest.
    static inline const std::string kRenameSuffix = "华";
    // The name a guest's form shows (its field's text that is no phone number), when it shows once
    // on the screen; empty otherwise.
    static std::string guestNameField();
    // The 后四位 of the signed-in member's saved card of the bank the saved-card form shows (else of
    // their first card), as the booking stand-in holds it; empty when the member has none.
    std::string savedCardTail();

    launcher::LauncherOptions m_options;
    std::ostream& m_out;
    std::ostream& m_err;
    std::ostringstream m_stepOut;
    std::ostringstream m_stepErr;
    std::unique_ptr<launcher::Launcher> m_launcher;
    ExplorerInvariants m_invariants;
    std::mt19937_64 m_random;
    // The stand-in's faults the walk arms, drawn from m_random: what is held and aimed at.
    FaultChoice m_faults;
    int m_steps{0};
    int m_exitCode{0};
    bool m_inBackground{false};
    // The request paths seen so far, in the order first seen.
    std::vector<std::string> m_paths;
    // Asked for several times at once: no faults there. The pictures race from
    // the start: a rule armed before their first step would land on whichever came first.
    std::vector<std::string> m_racing{"/interface/hotelpic.php"};
    std::vector<std::string> m_recentPaths; // of the last step that asked for any
    // The paths each action asked for when last taken ("SCREEN\tLINE").
    std::map<std::string, std::vector<std::string>> m_sends;
    bool m_listShown{false};
    bool m_idleSpinner{false}; // a loading indicator on show with nothing in flight
    // How often each action was taken on each screen ("SCREEN\tLINE").
    std::map<std::string, int> m_tried;
    // Steps planned ahead (a form filled in), taken before any other.
    std::vector<std::string> m_planned;
    std::string m_lastScreen;
    // A tap that sent a request and left the screen as it was, with no alert: an impatient user
    // taps it again now and then (cleared by any other step).
    std::string m_pressAgain;
    // Whether the walk is out to book (most walks, again now and then after
    // an order's detail was reached), and the steps taken on this booking.
    bool m_booking{false};
    std::set<std::string> m_bookingTaken;
    // The errands off the booking: in the member's account the frequent
    // guests (a new one, or one edited), a stay's comment (its check-out day,
    // the faces, the words, 发布) or the stays' photo wall; a feedback; a stay's
    // photo uploaded.
    // Besides: a guest edited or deleted, a registration, a new password, an order's cancel or pass,
    // a hotel kept among the favourites on the way to a booking.
    enum class Errand {
        Guests,
        Comment,
        PhotoWall,
        Feedback,
        StayPhoto,
        GuestDelete,
        GuestModify,
        Register,
        Password,
        Order,
        Favourite
    };
    Errand m_errand{Errand::Guests};
    // `errand` set out on, its steps and what it took afresh.
    void startErrand(Errand errand);
    // The steps an errand took once (each at most once an errand).
    std::set<std::string> m_errandTaken;
    // The step at which the booking last reached its order's detail.
    int m_orderShownAt{-1000};
    // Steps left of the errand under way (none: no errand).
    static constexpr int kErrandSteps = 40;
    int m_errandSteps{0};
    // Early in one walk in four (by its seed), a guest deleted from the user centre's list, which
    // the service refuses in its own words (a guest added first where the member has none); the
    // step it sets out at (none: not in this walk), and whether its refusal is still to be armed.
    int m_wordedDeleteAt{-1};
    bool m_wordedDelete{false};
    // In those walks, a while after the refused delete, a second delete from the same list, its fault
    // dealt as any call's (an outcome unknown among them, the list read again after it); the step
    // it sets out at (none: not in this walk, or done).
    int m_secondDeleteAt{-1};
    // In another walk in four (by its seed), every booking takes 2 to 4 rooms, and the order's
    // detail, reached from the result, is opened again from the order list (its newest row).
    bool m_manyRooms{false};
    bool m_openNewestOrder{false};
    // The row an order errand opened first (its tap).
    std::string m_orderRowTapped;
    // In the walks left (by the seed), every booking a member's guaranteed by a saved card where the
    // plan asks one (the members with cards of two banks), set out on again soon after each.
    bool m_cardWalk{false};
    // In the walks of the first kind and those of the refused delete (by the seed), the member with
    // stays to comment on keeps a login, and a comment errand is set out on now and then whenever
    // none is under way, each comment with a fault: a comment meets the fault kinds in turn over a
    // walk's comments, and the list after it.
    bool m_commentWalk{false};
    // The last change sent from a screen that sends one (the screen and the call), until the walk
    // chose whether to give it up.
    std::pair<std::string, std::string> m_changeSent;
    // The list a change given up affects, looked at once reached (until the step given).
    std::string m_lookAt;
    int m_lookUntil{0};
    // The order errand only looks at the order list (a change given up).
    bool m_lookOnly{false};
};

} // namespace lirvo::explorer
