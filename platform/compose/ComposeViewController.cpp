/*
 * Runs the common life of a composer: it builds the screen from the title and lines a subclass
 * supplies, and passes the user's result on through the subclass's tellDelegate. A finished flag
 * lets only the first result through, and the kept owner is let go after that call.
 */
#include "compose/ComposeViewController.h"

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/Screen.h"
#include "ui/View.h"

namespace device {

ComposeViewController::~ComposeViewController() = default;

void ComposeViewController::finishWithResult(ComposeResult result) {
    if (m_finished)
        return;
    // Set before the delegate is told, so a delegate that calls back into finishWithResult returns
    // at once.
    m_finished = true;
    // The delegate may be what is kept: hold it through the call.
    std::shared_ptr<void> kept = std::move(m_kept);
    tellDelegate(result);
}

void ComposeViewController::loadView() {
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    auto view = std::make_shared<ui::View>(screen);
    view->setBackgroundColor(ui::Color::whiteColor());
    auto title = std::make_shared<ui::Label>(ui::Rect{0, 20, screen.width(), 44});
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setFont(ui::Font::boldSystemFontOfSize(17));
    title->setText(composerTitle());
    view->addSubview(title);
    // Rows start at 70, 104, 138 and so on.
    double y = 70;
    for (const std::string& line : shownLines()) {
        auto label = std::make_shared<ui::Label>(ui::Rect{10, y, screen.width() - 20, 30});
        label->setNumberOfLines(0);
        label->setText(line);
        view->addSubview(label);
        y += 34;
    }
    setView(view);
}

// Matches exact lower-case words; for others *result stays untouched.
bool composeResultNamed(const std::string& word, ComposeResult* result) {
    if (word == "cancelled")
        *result = ComposeResult::Cancelled;
    else if (word == "sent")
        *result = ComposeResult::Sent;
    else if (word == "failed")
        *result = ComposeResult::Failed;
    else
        return false;
    return true;
}

} // namespace device
