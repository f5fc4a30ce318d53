#pragma once

#include "shell/ChangeOutcomeTable.h"

#include <memory>
#include <string>

namespace ui {
class AlertView;
class AlertViewDelegate;
} // namespace ui

namespace lirvo {

// What a screen knows after a change whose outcome is unknown (the request
// went out whole and no readable answer came back, or a yes named nothing the
// call needs): the service may have made it. The screen says so (the table's
// unknown text), and its next press asks before the change goes out again
// (the table's question and button). Screens of one change may share one
// record (the booking form hands its own to the card forms it opens), so a
// second submission from any of them asks first.
class UncertainChange final {
public:
    // The tag of the question; its delegate hands the answer to answered().
    static constexpr int kAskAgainAlertTag = 213;

    // `table` is a screen's constant: it outlives the record.
    explicit UncertainChange(const ChangeOutcomeTable& table)
        : m_table(&table) {}

    // The outcome is unknown: remembered, and the user is told with `text`
    // (nothing when it is empty).
    void happened(const std::string& text);
    // The change went out: until its outcome is told (outcomeTold) it may have
    // happened, for the screen that sent it may be gone before then (the user
    // left it while it waited) and another screen sharing the record asks.
    void sent() { m_awaited = true; }
    void outcomeTold() { m_awaited = false; }
    // A read of the service since has shown whether the change was made: nothing is uncertain.
    void settled() { m_mayHaveHappened = false; }
    bool mayHaveHappened() const { return m_mayHaveHappened || m_awaited; }
    // Before the change is sent: true when it may go out now (nothing is
    // uncertain, or the user has just chosen to send it again); otherwise
    // the user is asked, with `delegate` hearing the answer.
    bool allowsSending(std::weak_ptr<ui::AlertViewDelegate> delegate);
    // The question's answer: true when the user chose to send again, and
    // the next press then goes out; false for any other alert.
    bool answered(const ui::AlertView& alert, int buttonIndex);

    const ChangeOutcomeTable& table() const { return *m_table; }

private:
    const ChangeOutcomeTable* m_table; // a screen's constant
    bool m_mayHaveHappened{false};
    bool m_awaited{false}; // sent, its outcome not told yet
    bool m_sendAgainChosen{false};
};

} // namespace lirvo
