#include "launcher/PromptReader.h"

#include "core/Posix.h"
#include "launcher/LauncherText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <readline/history.h>
#include <readline/readline.h>
#include <string_view>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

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

// The keys as they arrive, read many at a time (the library's own reading takes one byte a call),
// with the size of the line they make counted, so that a line past its bound (a file pasted by
// mistake) is refused as it arrives: its keys are dropped up to its end, unread by the line editing,
// which takes a minute over ten megabytes. A terminal's bracketed paste is followed, so that the
// line's end is the one after the paste.
struct Keys {
    static constexpr std::string_view kPasteBegins = "\x1b[200~";
    static constexpr std::string_view kPasteEnds = "\x1b[201~";

    char bytes[65536];
    std::size_t begin{0};
    std::size_t end{0};
    std::size_t lineBytes{0}; // the line's bytes so far (paste marks left out)
    std::string recent;       // the last bytes, for the paste marks
    bool pasting{false};
    std::size_t droppedLine{0}; // the size of the line refused for it; 0 for none
    std::string handedOver;     // what the library is handed next (whole characters, or a line's end)
    std::string character;      // the bytes of a UTF-8 character begun
    bool notUtf8{false};        // the line held a byte that is no part of a UTF-8 character

    bool buffered() const { return begin < end || !handedOver.empty(); }

    // The next byte from the terminal; EOF at its end.
    int next() {
        if (begin == end) {
            const ssize_t count = core::Posix::read(inputDescriptor(), bytes, sizeof bytes);
            if (count <= 0)
                return EOF;
            begin = 0;
            end = static_cast<std::size_t>(count);
        }
        return static_cast<unsigned char>(bytes[begin++]);
    }

    // Follows the line's size and the paste marks with one more byte; whether it ends the line.
    bool count(char c) {
        recent.push_back(c);
        if (recent.size() > kPasteBegins.size())
            recent.erase(0, 1);
        if (recent == kPasteBegins || recent == kPasteEnds) {
            pasting = recent == kPasteBegins;
            lineBytes -= std::min(lineBytes, kPasteBegins.size() - 1);
            return false;
        }
        if (!pasting && (c == '\r' || c == '\n')) {
            lineBytes = 0;
            return true;
        }
        ++lineBytes;
        return false;
    }

    // Drops the rest of a line past its bound, counting it, up to its end (or the input's).
    void dropLine() {
        const bool pasted = pasting;
        std::size_t size = lineBytes;
        for (int c = next(); c != EOF; c = next()) {
            if (count(static_cast<char>(c)))
                break;
            size = lineBytes;
        }
        droppedLine = size;
        character.clear(); // a character cut by the bound is dropped with the line
        // The library ends its paste, if one was under way, and the line.
        handedOver = std::string(pasted ? kPasteEnds : std::string_view()) + "\r";
    }
};
Keys* keys = nullptr;

// How many bytes a UTF-8 character of that lead byte has; 0 for a byte no character starts with.
std::size_t sequenceLength(unsigned char lead) {
    return lead < 0x80                    ? 1
           : lead >= 0xC2 && lead <= 0xDF ? 2
           : lead >= 0xE0 && lead <= 0xEF ? 3
           : lead >= 0xF0 && lead <= 0xF4 ? 4
                                          : 0;
}

int nextKey(FILE*) {
    if (keys == nullptr)
        return EOF;
    for (;;) {
        if (!keys->handedOver.empty()) {
            const char c = keys->handedOver.front();
            keys->handedOver.erase(0, 1);
            return static_cast<unsigned char>(c);
        }
        const int c = keys->next();
        if (c == EOF)
            return EOF;
        keys->count(static_cast<char>(c));
        if (keys->lineBytes > launcherText::kLongestLine && keys->droppedLine == 0) {
            keys->dropLine();
            continue;
        }
        // The line editing is handed whole UTF-8 characters only: a byte that starts none, or a
        // character cut short, goes as "?" and the line is refused for it (the editing once took
        // such a byte with the next line's first).
        const auto byte = static_cast<unsigned char>(c);
        std::string& pending = keys->character;
        if (!pending.empty() && (byte & 0xC0) == 0x80) {
            pending.push_back(static_cast<char>(byte));
            if (pending.size() == sequenceLength(static_cast<unsigned char>(pending[0]))) {
                keys->handedOver = std::exchange(pending, {});
            }
            continue;
        }
        if (!pending.empty()) {
            keys->notUtf8 = true;
            pending.clear();
            keys->handedOver = "?";
        }
        const std::size_t length = sequenceLength(byte);
        if (length == 1)
            keys->handedOver.push_back(static_cast<char>(byte));
        else if (length == 0) {
            keys->notUtf8 = true;
            keys->handedOver.push_back('?');
        } else
            pending.push_back(static_cast<char>(byte));
    }
}

// Whether a key waits: read ahead already, or on the terminal within the library's wait for the
// rest of a key's sequence.
int keyWaiting() {
    if (keys != nullptr && keys->buffered())
        return 1;
    const int timeout = rl_set_keyboard_input_timeout(0);
    rl_set_keyboard_input_timeout(timeout);
    pollfd ready{inputDescriptor(), POLLIN, 0};
    return poll(&ready, 1, timeout / 1000) > 0 ? 1 : 0;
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
    // The keys come through the reader's own count of the line (Keys).
    static Keys theKeys;
    theKeys = Keys{};
    keys = &theKeys;
    rl_getc_function = nextKey;
    rl_input_available_hook = keyWaiting;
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
    rl_getc_function = rl_getc;
    rl_input_available_hook = nullptr;
    keys = nullptr;
    clear_history();
    for (int fd : m_cancel)
        if (fd >= 0)
            close(fd);
}

std::optional<std::string> PromptReader::readLine(const std::string& prompt) {
    keys->droppedLine = 0;
    keys->notUtf8 = false;
    m_tooLongBytes = 0;
    m_notUtf8 = false;
    std::optional<std::string> text;
    if (m_cancel[0] < 0) {
        char* line = readline(prompt.c_str());
        if (line != nullptr) {
            text = std::string(line);
            std::free(line);
        }
    } else {
        text = readTyped(prompt);
    }
    // A line past its bound: its start the library had, its rest dropped as it came.
    if (keys->droppedLine != 0 && text) {
        m_tooLongBytes = keys->droppedLine;
        text->clear();
    }
    m_notUtf8 = keys->notUtf8 && text;
    return text;
}

std::optional<std::string> PromptReader::readTyped(const std::string& prompt) {
    // The library's character-at-a-time form, so that a cancel can come between two keys.
    TypedLine typed;
    typedLine = &typed;
    rl_callback_handler_install(prompt.c_str(), lineTyped);
    while (!typed.done) {
        // Keys read ahead go to the library without a wait; a cancel is looked for all the same.
        pollfd ready[2] = {{STDIN_FILENO, POLLIN, 0}, {m_cancel[0], POLLIN, 0}};
        if (poll(ready, 2, keys->buffered() ? 0 : -1) < 0) {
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
            const std::size_t dropped = keys->droppedLine;
            *keys = Keys{};
            keys->droppedLine = dropped;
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
        if (keys->buffered() || (ready[0].revents & (POLLIN | POLLHUP | POLLERR)))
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
