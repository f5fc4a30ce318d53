/*
 * Shows a list of passes with two buttons and, on the add button, puts them in the shared
 * PassLibrary. viewDidLoad() lays out one label per pass and the buttons, and viewWillAppear()
 * records the serial numbers on offer. Both buttons end in finish(), which acts once and then
 * tells the delegate; the screen does not close itself.
 */
#include "passes/AddPassesViewController.h"

#include "passes/PassLibrary.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"

namespace passes {

std::shared_ptr<AddPassesViewController> AddPassesViewController::initWithPass(std::shared_ptr<Pass> pass) {
    std::vector<std::shared_ptr<Pass>> passes;
    // A null pass gives an empty screen. The loops over m_passes use each entry unchecked, so
    // lists given to the constructor must hold no nulls.
    if (pass)
        passes.push_back(std::move(pass));
    return std::make_shared<AddPassesViewController>(std::move(passes));
}

AddPassesViewController::AddPassesViewController(std::vector<std::shared_ptr<Pass>> passes)
    : m_passes(std::move(passes)) {}

void AddPassesViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::colorWithWhite(0.9, 1));
    const double w = view()->frame().width();
    double y = 80;
    for (const auto& pass : m_passes) {
        auto label = std::make_shared<ui::Label>(ui::Rect{20, y, w - 40, 40});
        label->setFont(ui::Font::systemFontOfSize(15));
        label->setNumberOfLines(0);
        label->setText(pass->organizationName() + " " + pass->localizedDescription());
        view()->addSubview(label);
        // Labels are 40 high with a gap of 4, so their tops are at 80, 124, 168 and so on.
        y += 44;
    }
    // The buttons sit in this controller's own view, so a strong capture would form a cycle.
    std::weak_ptr<AddPassesViewController> weak =
        std::static_pointer_cast<AddPassesViewController>(shared_from_this());
    auto button = [&](const char* title, double x, bool add) {
        auto control = ui::Button::buttonWithType(ui::ButtonType::Custom);
        control->setFrame({x, 20, 80, 40});
        control->setTitle(std::string(title), ui::controlState::kNormal);
        control->setTitleColor(ui::Color::blackColor(), ui::controlState::kNormal);
        control->addTarget(
            weak, add ? "add:" : "cancel:",
            [weak, add](ui::Control&, const ui::Event*) {
                if (auto alive = weak.lock())
                    alive->finish(add);
            },
            ui::controlEvent::kTouchUpInside);
        view()->addSubview(control);
    };
    button(kCancelTitle, 10, false);
    // With a width of 320 the button spans 230 to 310, leaving the same margin of 10 as the cancel
    // button.
    button(kAddTitle, w - 90, true);
}

void AddPassesViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    PassLibrary::Presentation shown;
    for (const auto& pass : m_passes)
        shown.serialNumbers.push_back(pass->serialNumber());
    PassLibrary::shared().recordPresentation(std::move(shown));
}

void AddPassesViewController::finish(bool add) {
    if (m_finished)
        return;
    m_finished = true;
    if (add) {
        for (const auto& pass : m_passes)
            PassLibrary::shared().addPass(*pass);
    }
    if (auto delegate = m_delegate.lock())
        delegate->addPassesViewControllerDidFinish(*this);
}

} // namespace passes
