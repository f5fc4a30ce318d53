#include "explorer/SecretsInvariant.h"

#include "core/FileSystem.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace lirvo::explorer {

namespace {

// The shortest secret looked for: a shorter one would be found in any number.
constexpr std::size_t kShortestSecret = 6;

bool holds(const std::string& text, const std::string& secret) {
    return text.find(secret) != std::string::npos;
}

} // namespace

SecretsInvariant::SecretsInvariant()
    : m_log(std::make_shared<Log>()) {}

bool SecretsInvariant::secretPlaceholder(const std::string& placeholder) {
    for (const char* word : {"密码", "卡号", "信用卡", "CVV", "cvv", "安全码", "证件", "身份证"}) {
        if (holds(placeholder, word))
            return true;
    }
    return false;
}

void SecretsInvariant::addSecret(const std::string& secret) {
    if (secret.size() >= kShortestSecret &&
        std::find(m_secrets.begin(), m_secrets.end(), secret) == m_secrets.end())
        m_secrets.push_back(secret);
}

void SecretsInvariant::noteTyped(const std::string& text, bool secureField) {
    if (text.size() < kShortestSecret)
        return;
    if (!secureField) {
        // Shown in clear where it was typed: it is no secret of the screen's lines.
        if (std::find(m_plainTyped.begin(), m_plainTyped.end(), text) == m_plainTyped.end())
            m_plainTyped.push_back(text);
        std::erase(m_secureSecrets, text);
        return;
    }
    if (std::find(m_plainTyped.begin(), m_plainTyped.end(), text) == m_plainTyped.end() &&
        std::find(m_secureSecrets.begin(), m_secureSecrets.end(), text) == m_secureSecrets.end())
        m_secureSecrets.push_back(text);
}

std::optional<BrokenInvariant> SecretsInvariant::afterStep(const StepFacts& facts) {
    std::vector<std::string> logLines;
    {
        std::lock_guard guard(m_log->lock);
        logLines.swap(m_log->lines);
    }
    // A secure field prints masked: its text shows nowhere in the step's lines.
    for (const std::string& secret : m_secureSecrets) {
        if (holds(facts.printed, secret))
            return BrokenInvariant{"secret", "the step's lines show what a secure field holds in clear"};
    }
    if (m_secrets.empty())
        return std::nullopt;
    // The screen shows what a plain field holds; what went out (requests, uploads) must not.
    std::istringstream printed(facts.printed);
    for (std::string line; std::getline(printed, line);) {
        // A further line of the screen's texts ("     | ...") or rows ("    | ...") is the screen's,
        // not a dump's.
        const bool dump =
            line.rfind("  ", 0) == 0 && line.rfind("     | ", 0) != 0 && line.rfind("    | ", 0) != 0;
        if (line.rfind("request", 0) != 0 && line.rfind("analytics", 0) != 0 && !dump)
            continue;
        for (const std::string& secret : m_secrets) {
            if (holds(line, secret))
                return BrokenInvariant{
                    "secret", "the step's printed lines (its request dump) hold a typed secret in clear"};
        }
    }
    for (const std::string& line : logLines) {
        for (const std::string& secret : m_secrets) {
            if (holds(line, secret))
                return BrokenInvariant{"secret", "a log line holds a typed secret in clear"};
        }
    }
    // Every file of the home (the phone's keychain holds secrets by design).
    std::error_code failure;
    const std::string home = core::FileSystem::home();
    for (auto it = std::filesystem::recursive_directory_iterator(home, failure);
         !failure && it != std::filesystem::recursive_directory_iterator(); it.increment(failure)) {
        if (!it->is_regular_file(failure) || holds(it->path().string(), "eychain"))
            continue;
        std::ifstream file(it->path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        for (const std::string& secret : m_secrets) {
            if (holds(bytes, secret))
                return BrokenInvariant{"secret",
                                       "the home file " +
                                           std::filesystem::relative(it->path(), home, failure).string() +
                                           " holds a typed secret in clear"};
        }
    }
    return std::nullopt;
}

} // namespace lirvo::explorer
