/*
 * Starts the launcher in a child process behind a pseudo-terminal and talks to it through the
 * master end. What it prints gathers in m_seen, filled by typeMany and untilPrompt, and
 * untilPrompt cuts one answer off its front at a time. The reading loops poll for at most 100 ms a
 * turn inside a steady-clock limit, so a silent launcher ends the wait. exitStatus reaps the child
 * and records that for the destructor.
 */
#include "TerminalRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lirvo::launcher {

TerminalRun::TerminalRun(const std::string& home, const std::string& script) {
    // In the child forkpty returns 0, with the terminal as its standard streams; the parent gets
    // the child's pid and the master descriptor. A failed fork leaves -1, which started() reports.
    m_pid = forkpty(&m_terminal, nullptr, nullptr, nullptr);
    if (m_pid == 0) {
        setenv("HOME", home.c_str(), 1);
        setenv("TERM", "xterm", 1);
        // A terminal's session starts with Ctrl-C and Ctrl-\ at their defaults; a test run
        // started in the background of a shell inherits them ignored, and an ignored signal
        // never reaches the launcher's watcher.
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGQUIT, SIG_DFL);
        // The blocked-signal mask survives exec as ignored signals do, so it is emptied too.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execl(LIRVO_LAUNCHER, "lirvo", "--script", script.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
    }
}

TerminalRun::~TerminalRun() {
    // A reaped pid may already belong to another process, so it is signalled only while the child
    // has not been collected.
    if (m_pid > 0 && !m_ended) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_terminal >= 0)
        close(m_terminal);
}

void TerminalRun::type(const std::string& keys) {
    ASSERT_EQ(write(m_terminal, keys.data(), keys.size()), ssize_t(keys.size()));
}

void TerminalRun::typeMany(const std::string& keys) {
    std::size_t written = 0;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(100);
    while (written < keys.size() && std::chrono::steady_clock::now() < limit) {
        pollfd ready{m_terminal, POLLIN | POLLOUT, 0};
        if (poll(&ready, 1, 100) <= 0)
            continue;
        if (ready.revents & POLLIN) {
            char buffer[65536];
            const ssize_t count = read(m_terminal, buffer, sizeof buffer);
            if (count > 0)
                m_seen.append(buffer, static_cast<std::size_t>(count));
        }
        if (ready.revents & POLLOUT) {
            // A short write only moves `written` on; the rest goes out on a later turn.
            const ssize_t count =
                write(m_terminal, keys.data() + written, std::min<std::size_t>(keys.size() - written, 4096));
            if (count > 0)
                written += static_cast<std::size_t>(count);
        }
    }
    ASSERT_EQ(written, keys.size());
}

std::string TerminalRun::untilPrompt(std::chrono::seconds within) {
    static const std::string prompt = "lirvo> ";
    const auto limit = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < limit) {
        // Searched before reading, since typeMany or an earlier read may already hold the prompt.
        // Text after it stays for the next call: "a lirvo> b" returns "a " and keeps " b" less the
        // prompt's own space.
        if (const std::size_t at = m_seen.find(prompt); at != std::string::npos) {
            std::string shown = m_seen.substr(0, at);
            m_seen.erase(0, at + prompt.size());
            return shown;
        }
        pollfd ready{m_terminal, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0)
            continue;
        char buffer[65536];
        const ssize_t count = read(m_terminal, buffer, sizeof buffer);
        if (count <= 0)
            break;
        m_seen.append(buffer, static_cast<std::size_t>(count));
    }
    return {};
}

int TerminalRun::exitStatus() {
    const auto limit = std::chrono::steady_clock::now() + kAnswerLimit;
    while (std::chrono::steady_clock::now() < limit) {
        char buffer[4096];
        pollfd ready{m_terminal, POLLIN, 0};
        // Output is read and dropped, or a launcher blocked on a full terminal could never exit.
        if (poll(&ready, 1, 100) > 0 && read(m_terminal, buffer, sizeof buffer) <= 0) {
            // The terminal closed with the launcher's end.
        }
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_ended = true;
            // Death by a signal gives -1, as running out of time does.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    }
    return -1;
}

} // namespace lirvo::launcher
