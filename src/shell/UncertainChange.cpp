/*
 * Keeps a change of unknown outcome from being sent twice unasked: allowsSending puts up the
 * question and refuses, answered records the choice, and the next allowsSending lets it through.
 */
#include "shell/UncertainChange.h"

#include "ui/AlertView.h"

namespace lirvo {

void UncertainChange::happened(const std::string& text) {
    m_mayHaveHappened = true;
    m_sendAgainChosen = false;
    if (!text.empty())
        ui::AlertView::create(std::string("提示"), text, {}, std::string("确定"))->show();
}

bool UncertainChange::allowsSending(std::weak_ptr<ui::AlertViewDelegate> delegate) {
    if (!mayHaveHappened() || m_sendAgainChosen) {
        // The choice is good for one sending; while the outcome stays uncertain, the press after
        // that asks again.
        m_sendAgainChosen = false;
        return true;
    }
    auto question = ui::AlertView::create(std::string("提示"), m_table->askAgain ? m_table->askAgain : "",
                                          std::move(delegate), std::string("取消"),
                                          {m_table->againButton ? m_table->againButton : "确定"});
    question->setTag(kAskAgainAlertTag);
    question->show();
    return false;
}

bool UncertainChange::answered(const ui::AlertView& alert, int buttonIndex) {
    // Index 0 is the cancel button, so 1 is the send-again button.
    if (alert.tag() != kAskAgainAlertTag || buttonIndex != 1)
        return false;
    m_sendAgainChosen = true;
    return true;
}

} // namespace lirvo
