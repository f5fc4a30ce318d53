#pragma once

// The launcher program on a pseudo-terminal, as a person meets its prompt.

#include <chrono>
#include <string>
#include <sys/types.h>

namespace lirvo::launcher {

// A launcher started on a pseudo-terminal with a script (`--script FILE`), its HOME set (the
// prompt's history goes there); killed if the test leaves it running.
class TerminalRun final {
public:
    // A real-time limit for the launcher to answer: the launch and one step take well under it.
    static constexpr std::chrono::seconds kAnswerLimit{60};

    TerminalRun(const std::string& home, const std::string& script);
    ~TerminalRun();
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    bool started() const { return m_pid > 0 && m_terminal >= 0; }

    // Keys typed at once (a few: the terminal takes them whole).
    void type(const std::string& keys);
    // Keys of any number: written as the terminal takes them while what it shows meanwhile (the
    // line's echo) is read, so neither side waits on the other.
    void typeMany(const std::string& keys);
    // What the terminal shows until the next prompt (the prompt left out); empty when none came in
    // time.
    std::string untilPrompt(std::chrono::seconds within = kAnswerLimit);
    // The exit status once the launcher has ended; -1 when it did not end in time.
    int exitStatus();

private:
    pid_t m_pid{-1};
    int m_terminal{-1};
    bool m_ended{false};
    std::string m_seen;
};

} // namespace lirvo::launcher
