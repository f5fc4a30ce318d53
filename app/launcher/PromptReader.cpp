#include "launcher/PromptReader.h"

#include "core/Posix.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <readline/history.h>
#include <readline/readline.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace lirvo::launcher {

namespace {

constexpr int kHistoryLines = 1000;

// The line the editing library handed over; set by lineTyped.
struct TypedLine {
    bool done{false};
    std::optional<std::string> text;
};
TypedLine* typedLine = nullptr;

void lineTyped(char* line) {
    if (typedLine == nullptr)
        return;
    typedLine->done = true;
    if (line != nullptr)
        typedLine->text = std::string(line);
    std::free(line);
    // No second prompt while the line's step runs.
    rl_callback_handler_remove();
}

// The terminal the library reads keys from.
int inputDescriptor() {
    return rl_instream != nullptr ? fileno(rl_instream) : STDIN_FILENO;
}

// The library's terminal set-up, and NOFLSH on top while a line is read: the terminal no longer
// drops the keys typed ahead when Ctrl-C comes; the cancel drops them itself. Left to the terminal,
// that drop can fall between the wait that saw a key and the read of it, and the read then waits
// for the next key with the cancel unseen. The library's clean-up puts the settings it saved back.
void prepareTerminal(int metaFlag) {
    rl_prep_terminal(metaFlag);
    const int fd = inputDescriptor();
    termios settings{};
    if (tcgetattr(fd, &settings) != 0)
        return;
    settings.c_lflag |= NOFLSH;
    tcsetattr(fd, TCSANOW, &settings);
}

} // namespace

std::string PromptReader::defaultHistoryFile() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0')
        return {};
    return std::string(home) + "/.lirvo_history";
}

PromptReader::PromptReader(std::string historyFile)
    : m_historyFile(std::move(historyFile)) {
    // The launcher's own name for conditional settings in ~/.inputrc.
    rl_readline_name = "lirvo";
    // The signals are the launcher's (its interrupt watcher): the library installs no handlers.
    rl_catch_signals = 0;
    rl_catch_sigwinch = 0;
    rl_prep_term_function = prepareTerminal;
    if (pipe2(m_cancel, O_CLOEXEC | O_NONBLOCK) != 0)
        m_cancel[0] = m_cancel[1] = -1;
    using_history();
    stifle_history(kHistoryLines);
    if (!m_historyFile.empty())
        read_history(m_historyFile.c_str());
    if (history_length > 0)
        if (HIST_ENTRY* last = history_get(history_base + history_length - 1))
            m_last = last->line;
}

PromptReader::~PromptReader() {
    clear_history();
    for (int fd : m_cancel)
        if (fd >= 0)
            close(fd);
}

std::optional<std::string> PromptReader::readLine(const std::string& prompt) {
    if (m_cancel[0] < 0) {
        char* line = readline(prompt.c_str());
        if (line == nullptr)
            return std::nullopt;
        std::string text(line);
        std::free(line);
        return text;
    }
    // The library's character-at-a-time form, so that a cancel can come between two keys.
    TypedLine typed;
    typedLine = &typed;
    rl_callback_handler_install(prompt.c_str(), lineTyped);
    while (!typed.done) {
        pollfd ready[2] = {{STDIN_FILENO, POLLIN, 0}, {m_cancel[0], POLLIN, 0}};
        if (poll(ready, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            rl_callback_handler_remove();
            break;
        }
        if (ready[1].revents & POLLIN) {
            char drained[64];
            while (core::Posix::read(m_cancel[0], drained, sizeof drained) > 0) {
            }
            // As a shell does: what was typed is dropped, the keys not read yet with it, and the
            // prompt starts again below it.
            tcflush(inputDescriptor(), TCIFLUSH);
            rl_free_line_state();
            rl_callback_sigcleanup();
            rl_replace_line("", 0);
            FILE* out = rl_outstream != nullptr ? rl_outstream : stdout;
            std::fputs("^C", out);
            std::fflush(out);
            rl_crlf();
            rl_on_new_line();
            rl_redisplay();
            continue;
        }
        if (ready[0].revents & (POLLIN | POLLHUP | POLLERR))
            rl_callback_read_char();
    }
    typedLine = nullptr;
    return typed.text;
}

void PromptReader::remember(const std::string& line) {
    if (line.find_first_not_of(" \t") == std::string::npos || line == m_last)
        return;
    m_last = line;
    add_history(line.c_str());
    if (m_historyFile.empty())
        return;
    // Made private before the first line is written into it.
    const int fd = open(m_historyFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    fchmod(fd, 0600);
    close(fd);
    if (append_history(1, m_historyFile.c_str()) == 0)
        history_truncate_file(m_historyFile.c_str(), kHistoryLines);
}

} // namespace lirvo::launcher
