#pragma once

#include "ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace device {

// How the user left a composer.
enum class ComposeResult { Cancelled = 0, Sent = 1, Failed = 2 };

// What the SMS and mail composers share: a modal screen the client fills and
// presents, that the user (the driver) finishes as cancelled, sent or failed.
// Nothing leaves the phone: the composer only keeps what it holds. The
// composer's delegate is weak; whatever must live until the delegate hears
// the result is handed to keepUntilFinished. Main thread only.
class ComposeViewController : public ui::ViewController {
public:
    ~ComposeViewController() override;

    // The title its bar shows ("新信息", "新邮件").
    virtual std::string composerTitle() const = 0;
    // What it holds, one "field: value" line each, for the driver.
    virtual std::vector<std::string> contents() const = 0;

    // Keeps `owner` until the result has been told (the delegate of a
    // composer often lives only through it).
    void keepUntilFinished(std::shared_ptr<void> owner) { m_kept = std::move(owner); }
    // The user is done: the delegate hears the result (once; later calls do
    // nothing), then what was kept goes. The composer stays on screen until
    // someone dismisses it.
    void finishWithResult(ComposeResult result);
    bool isFinished() const { return m_finished; }

    void loadView() override;

protected:
    virtual void tellDelegate(ComposeResult result) = 0;
    // The texts its view shows below the title.
    virtual std::vector<std::string> shownLines() const = 0;

private:
    std::shared_ptr<void> m_kept;
    bool m_finished{false};
};

// "cancelled", "sent", "failed"; none for another word.
bool composeResultNamed(const std::string& word, ComposeResult* result);

} // namespace device
