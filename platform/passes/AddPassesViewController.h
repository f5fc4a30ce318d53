#pragma once

#include "passes/Pass.h"
#include "ui/ViewController.h"

#include <memory>
#include <vector>

namespace passes {

class AddPassesViewController;

// addPassesViewControllerDidFinish: the user added the passes or cancelled;
// the presenter dismisses the screen.
class AddPassesViewControllerDelegate {
public:
    virtual ~AddPassesViewControllerDelegate() = default;
    virtual void addPassesViewControllerDidFinish(AddPassesViewController& controller) = 0;
};

// The platform's screen that offers passes to the library, shown modally:
// the pass's organisation and description, "取消" and "添加". Adding puts
// the passes in the library; either button tells the delegate it finished.
// Each appearance is recorded in the library's record. Main thread only.
class AddPassesViewController final : public ui::ViewController {
public:
    static constexpr const char* kClassName = "PKAddPassesViewController";
    static constexpr const char* kAddTitle = "添加";
    static constexpr const char* kCancelTitle = "取消";

    // initWithPass:.
    static std::shared_ptr<AddPassesViewController> initWithPass(std::shared_ptr<Pass> pass);
    explicit AddPassesViewController(std::vector<std::shared_ptr<Pass>> passes);

    std::string className() const override { return kClassName; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    const std::vector<std::shared_ptr<Pass>>& passes() const { return m_passes; }
    void setDelegate(std::weak_ptr<AddPassesViewControllerDelegate> delegate) {
        m_delegate = std::move(delegate);
    }

    // What the user's choice does (the buttons, or a test's finish event):
    // with `add`, the passes go into the library; the delegate hears it once.
    void finish(bool add);
    bool isFinished() const { return m_finished; }

private:
    std::vector<std::shared_ptr<Pass>> m_passes;
    std::weak_ptr<AddPassesViewControllerDelegate> m_delegate; // not owned
    bool m_finished{false};
};

} // namespace passes
