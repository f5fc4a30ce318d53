#pragma once

#include "service/ChangeOutcome.h"

#include <string>

namespace lirvo {

// What follows an outcome on the screen, beside its text.
enum class OutcomeStep {
    kStays,          // the screen stays as it was: its input kept, the user may send again
    kShowsChange,    // the screen shows the change made (a cancelled order's state and no cancel button)
    kCloses,         // the screen closes (with its alert's button, or at once)
    kShowsResult,    // the result screen comes (a booking's order, or its refusal)
    kReadsAgain,     // what the call changed is read again from the service (the order, the guests),
                     // and the screen says what that read found: the change there, it goes on as after
                     // done; not there, the table's notThere text; the row's text only when the read fails
    kTellsThenReads, // the text first; its alert's button reads again what the call changed
    kAsksFirst,      // the screen stays; its next press asks before it sends the call again
    kCountsDown,     // the code button counts down before another code may be asked for
    kMarksPhoto,     // the photo's tile shows the outcome (done, failed, refused, or may be stored)
};

// What one screen says and does for each outcome of one call that changes the
// service: one row per outcome. Each screen keeps its calls' tables as
// constants in its header, written with designated initializers inside the
// table's braces (`ChangeOutcomeTable kOutcomes{{.done = {...}, .refused =
// {...}}}`), and tells every outcome through them (`textFor`), so the texts a
// user reads and the table the tests read are one.
struct OutcomeRow {
    // The screen's own words; nullptr: it says nothing of its own.
    const char* text{nullptr};
    // The reply's "msg", when it says something, in place of `text`.
    bool replyFirst{false};
    OutcomeStep then{OutcomeStep::kStays};
};

// The rows of a table as a screen writes them.
struct ChangeOutcomeRows {
    const char* path{""}; // the call, by its path
    OutcomeRow done;
    OutcomeRow refused;
    OutcomeRow notSent;
    OutcomeRow unknown;
    // After an outcome whose step reads again, when that read shows the change
    // was not made: what the screen says (the user may then send it again).
    const char* notThere{nullptr};
    // After an unknown outcome whose step reads again, when that read shows the change but the list
    // it was sent over was not read whole (its last read failed or left guests out), so the change
    // may have been there before this press: what the screen says as it goes on as after done,
    // offering nothing to send again.
    const char* alreadyThere{nullptr};
    // Before a change that may have been made goes out again (a row that asks
    // first, or a read again that settled nothing): the question, and the
    // title of the button that sends it.
    const char* askAgain{nullptr};
    const char* againButton{nullptr};
};

// Why the compiler refuses a table: each rule is a function no constant
// expression may call, so a table that breaks it does not compile, and the
// error names the rule.
namespace outcomeTableRule {
inline void aRowThatReadsAgainNeedsTheNotThereText() {}
inline void anUnknownRowThatReadsAgainNeedsItsTextForAReadThatFails() {}
inline void aRowThatAsksFirstNeedsTheQuestion() {}
inline void aRowThatAsksFirstNeedsTheAgainButton() {}
inline void aQuestionNeedsItsAgainButton() {}
inline void onlyDoneMayCloseTheScreenWhatWasTypedStaysOnEveryOtherOutcome() {}
} // namespace outcomeTableRule

// A screen's table of one call, checked as the program compiles: its only
// constructor takes the rows and refuses a table missing a text they need. A
// row that reads again needs the not-there text (and the unknown row, when it
// reads again, its own text, said when that read fails); a row that asks first
// needs the question and the again button; a question, its button. Only done
// may close the screen: on every other outcome what the user typed stays.
struct ChangeOutcomeTable : ChangeOutcomeRows {
    explicit consteval ChangeOutcomeTable(const ChangeOutcomeRows& rows)
        : ChangeOutcomeRows(rows) {
        for (const OutcomeRow* shown : {&done, &refused, &notSent, &unknown}) {
            if (shown->then == OutcomeStep::kReadsAgain && !given(notThere))
                outcomeTableRule::aRowThatReadsAgainNeedsTheNotThereText();
            if (shown->then == OutcomeStep::kAsksFirst && !given(askAgain))
                outcomeTableRule::aRowThatAsksFirstNeedsTheQuestion();
            if (shown->then == OutcomeStep::kAsksFirst && !given(againButton))
                outcomeTableRule::aRowThatAsksFirstNeedsTheAgainButton();
        }
        if (unknown.then == OutcomeStep::kReadsAgain && !given(unknown.text))
            outcomeTableRule::anUnknownRowThatReadsAgainNeedsItsTextForAReadThatFails();
        if (given(askAgain) && !given(againButton))
            outcomeTableRule::aQuestionNeedsItsAgainButton();
        for (const OutcomeRow* kept : {&refused, &notSent, &unknown})
            if (kept->then == OutcomeStep::kCloses)
                outcomeTableRule::onlyDoneMayCloseTheScreenWhatWasTypedStaysOnEveryOtherOutcome();
    }

    constexpr const OutcomeRow& row(ChangeOutcome::Kind kind) const {
        switch (kind) {
        case ChangeOutcome::Kind::kDone:
            return done;
        case ChangeOutcome::Kind::kRefused:
            return refused;
        case ChangeOutcome::Kind::kNotSent:
            return notSent;
        case ChangeOutcome::Kind::kUnknown:
            break;
        }
        return unknown;
    }
    // What the screen shows for `outcome`: the reply's message or the row's
    // text; empty when the service has already said it, or the row says nothing.
    std::string textFor(const ChangeOutcome& outcome) const;
    // The text the row shows when the reply says nothing.
    std::string textOf(ChangeOutcome::Kind kind) const;

private:
    // A text that says something: there, and not empty.
    static constexpr bool given(const char* text) { return text != nullptr && text[0] != '\0'; }
};

} // namespace lirvo
