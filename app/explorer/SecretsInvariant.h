#pragma once

#include "explorer/BrokenInvariant.h"
#include "explorer/StepFacts.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lirvo::explorer {

// A secret the user typed (a password, a card number, a CVV2, an identity number) shows up nowhere
// outside its masked forms: not in the step's lines where a secure field held it, not in what went
// out (the request dump, the usage records), not in the app's log, not in a file of the home (the
// phone's keychain holds secrets by design). Checked after every step, the app running or not.
class SecretsInvariant final {
public:
    SecretsInvariant();

    // The app's log lines, filled by the log's sink (any thread; it may outlive the walk).
    struct Log {
        std::mutex lock;
        std::vector<std::string> lines;
        void append(const std::string& line) {
            std::lock_guard guard(lock);
            lines.push_back(line);
        }
    };
    std::shared_ptr<Log> log() const { return m_log; }

    // Whether a field of that placeholder takes a secret (a card number, a CVV2, an identity number, a
    // password).
    static bool secretPlaceholder(const std::string& placeholder);
    // A text typed into a password, card, CVV2 or identity field: it must show
    // up nowhere outside its masked forms.
    void addSecret(const std::string& secret);
    // A text typed into the field being edited: one typed into a secure field must print
    // masked wherever the step's lines show it, unless it went into a plain field too.
    void noteTyped(const std::string& text, bool secureField);

    // After a step: where a secret shows in clear, if anywhere. The log lines read are taken.
    std::optional<BrokenInvariant> afterStep(const StepFacts& facts);

private:
    std::vector<std::string> m_secrets;
    std::vector<std::string> m_secureSecrets;
    std::vector<std::string> m_plainTyped;
    std::shared_ptr<Log> m_log;
};

} // namespace lirvo::explorer
