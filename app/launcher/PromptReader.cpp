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

// How many bytes a UTF-8 character of that lead byte has; 0 for a byte no character starts with.
std::size_t sequenceLength(unsigned char lead) {
    return lead < 0x80                    ? 1
           : lead >= 0xC2 && lead <= 0xDF ? 2
           : lead >= 0xE0 && lead <= 0xEF ? 3
           : lead >= 0xF0 && lead <= 0xF4 ? 4
                                          : 0;
}

// The keys as they arrive, read many at a time (the library's own reading takes one byte a call),
// with the size of the line they make counted, so that a line past its bound (a file pasted by
// mistake) is refused as it arrives: its keys are dropped up to its end, unread by the line editing,
// which takes a minute over ten megabytes. A terminal's bracketed paste is held back from the line
// editing until it ends: then handed over whole when the line stays within its bound, else dropped,
// never drawn, and the line ended there, without waiting for a Return. The bytes are taken one key
// ahead of the line editing at most, so a line end leaves the next line's keys unread.
struct Keys {
    static constexpr std::string_view kPasteBegins = "\x1b[200~";
    static constexpr std::string_view kPasteEnds = "\x1b[201~";

    char bytes[65536];
    std::size_t begin{0};
    std::size_t end{0};
    bool ended{false};        // the terminal's input has ended
    std::size_t lineBytes{0}; // the line's bytes so far (paste marks left out)
    std::string mark;         // the start of a paste's begin mark, held until it is whole or is other keys
    bool pasting{false};
    std::string pasted;         // the paste under way, its begin mark first, held back from the library
    std::string recent;         // the last bytes of a paste or a dropped line, for the paste marks
    bool dropping{false};       // the line is past its bound: its keys are dropped up to its end
    bool pasteDropped{false};   // a paste past the bound ended the line: a line end right after is its
    std::size_t droppedLine{0}; // the size of the line refused for it; 0 for none
    std::string handedOver;     // what the library is handed next (whole characters, or a line's end)
    std::string character;      // the bytes of a UTF-8 character begun
    bool notUtf8{false};        // the line held a byte that is no part of a UTF-8 character

    bool unread() const { return begin < end; }

    // Reads what the terminal has (waiting for it); false at the input's end.
    bool read() {
        const ssize_t count = core::Posix::read(inputDescriptor(), bytes, sizeof bytes);
        if (count <= 0) {
            ended = true;
            return false;
        }
        begin = 0;
        end = static_cast<std::size_t>(count);
        return true;
    }

    // Takes the bytes read until the library has a key to read, or none are left.
    void pump() {
        while (handedOver.empty() && unread())
            take(bytes[begin++]);
    }

    // A paste's begin mark held at the end of what came, when no more comes in the library's wait
    // for the rest of a key: its bytes are keys (Escape, then what followed it).
    void markIsKeys() {
        for (char c : std::exchange(mark, {}))
            key(c);
    }

    void take(char c) {
        // The Return pressed after a paste that was dropped belongs to that line, already ended.
        if (std::exchange(pasteDropped, false) && (c == '\r' || c == '\n'))
            return;
        if (pasting) {
            paste(c);
            return;
        }
        if (dropping) {
            drop(c);
            return;
        }
        if (mark.empty() && c != kPasteBegins.front()) {
            key(c);
            return;
        }
        mark.push_back(c);
        if (mark == kPasteBegins) {
            pasting = true;
            pasted = std::exchange(mark, {});
            recent.clear();
        } else if (kPasteBegins.substr(0, mark.size()) != mark) {
            // No paste: the held bytes are keys, a later Escape perhaps the start of a mark again.
            const std::string held = std::exchange(mark, {});
            key(held.front());
            for (std::size_t i = 1; i < held.size(); ++i)
                take(held[i]);
        }
    }

    // A key typed (no paste under way).
    void key(char c) {
        if (c == '\r' || c == '\n') {
            lineBytes = 0;
            hand(c, handedOver);
        } else if (++lineBytes > launcherText::kLongestLine) {
            dropping = true;
            character.clear(); // a character cut by the bound is dropped with the line
            recent.clear();
        } else {
            hand(c, handedOver);
        }
    }

    // A byte of a paste under way: held, up to its end mark. One that makes the line too long drops
    // the paste (the end mark's first bytes are counted until it is whole, hence the slack).
    void paste(char c) {
        recent.push_back(c);
        if (recent.size() > kPasteEnds.size())
            recent.erase(0, 1);
        if (recent == kPasteEnds) {
            pasteEnded();
            return;
        }
        if (++lineBytes > launcherText::kLongestLine + kPasteEnds.size() && !dropping) {
            dropping = true;
            pasted = std::string();
            character.clear();
        }
        if (!dropping)
            hand(c, pasted);
    }

    void pasteEnded() {
        pasting = false;
        recent.clear();
        lineBytes -= std::min(lineBytes, kPasteEnds.size() - 1);
        if (dropping || lineBytes > launcherText::kLongestLine) {
            lineDropped();
            pasteDropped = true;
            return;
        }
        // The paste whole, with its marks, so the library takes it as the one paste it is; a CR LF
        // in it as one line end (the library makes each CR a LF).
        pasted.resize(pasted.size() - (kPasteEnds.size() - 1));
        for (std::size_t at = pasted.find("\r\n"); at != std::string::npos; at = pasted.find("\r\n", at))
            pasted.erase(at, 1);
        handedOver += std::exchange(pasted, {});
        handedOver += kPasteEnds;
    }

    // A byte of a line past its bound typed without a paste's marks: dropped, up to the line's end
    // (a paste begun in it is dropped up to the paste's end, which ends the line).
    void drop(char c) {
        recent.push_back(c);
        if (recent.size() > kPasteBegins.size())
            recent.erase(0, 1);
        if (recent == kPasteBegins) {
            pasting = true;
            lineBytes -= std::min(lineBytes, kPasteBegins.size() - 1);
            recent.clear();
        } else if (c == '\r' || c == '\n') {
            lineDropped();
        } else {
            ++lineBytes;
        }
    }

    // The line past its bound is over: its size is kept for the refusal, and the library ends the
    // line it has (what was typed before the bound, or before the paste).
    void lineDropped() {
        droppedLine = lineBytes;
        lineBytes = 0;
        dropping = false;
        pasted = std::string();
        character.clear();
        recent.clear();
        handedOver += '\r';
    }

    // The line editing is handed whole UTF-8 characters only: a byte that starts none, or a
    // character cut short, goes as "?" and the line is refused for it (the editing once took such a
    // byte with the next line's first).
    void hand(char c, std::string& to) {
        const auto byte = static_cast<unsigned char>(c);
        if (!character.empty() && (byte & 0xC0) == 0x80) {
            character.push_back(c);
            if (character.size() == sequenceLength(static_cast<unsigned char>(character[0])))
                to += std::exchange(character, {});
            return;
        }
        if (!character.empty()) {
            notUtf8 = true;
            character.clear();
            to += '?';
        }
        const std::size_t length = sequenceLength(byte);
        if (length == 1) {
            to += c;
        } else if (length == 0) {
            notUtf8 = true;
            to += '?';
        } else {
            character.push_back(c);
        }
    }
};
Keys* keys = nullptr;

// How long the library waits for the rest of a key's sequence (milliseconds).
int keySequenceWait() {
    const int timeout = rl_set_keyboard_input_timeout(0);
    rl_set_keyboard_input_timeout(timeout);
    return timeout / 1000;
}

// Whether the terminal has input within that many milliseconds.
bool inputWithin(int milliseconds) {
    pollfd ready{inputDescriptor(), POLLIN, 0};
    return poll(&ready, 1, milliseconds) > 0;
}

int nextKey(FILE*) {
    if (keys == nullptr)
        return EOF;
    for (;;) {
        keys->pump();
        if (!keys->handedOver.empty()) {
            const char c = keys->handedOver.front();
            keys->handedOver.erase(0, 1);
            return static_cast<unsigned char>(c);
        }
        if (keys->ended)
            return EOF;
        // A mark held with nothing after it within a key's wait is keys after all.
        if (!keys->mark.empty() && !inputWithin(keySequenceWait())) {
            keys->markIsKeys();
            continue;
        }
        keys->read();
    }
}

// Whether a key waits: taken already, or on the terminal within the library's wait for the rest of
// a key's sequence. Bytes read but held (a paste under way, a line being dropped) are no key yet.
int keyWaiting() {
    if (keys == nullptr)
        return inputWithin(keySequenceWait()) ? 1 : 0;
    keys->pump();
    if (!keys->handedOver.empty())
        return 1;
    return !keys->unread() && inputWithin(keySequenceWait()) ? 1 : 0;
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
        // Keys taken go to the library without a wait; a cancel is looked for all the same, and
        // between any two reads of the terminal (a paste held or dropped is read here, not by the
        // library). A paste's begin mark held with nothing after it waits a key's time.
        keys->pump();
        const bool keyReady = !keys->handedOver.empty() || keys->ended;
        const int wait = keyReady ? 0 : keys->mark.empty() ? -1 : keySequenceWait();
        pollfd ready[2] = {{inputDescriptor(), POLLIN, 0}, {m_cancel[0], POLLIN, 0}};
        const int count = poll(ready, 2, wait);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            rl_callback_handler_remove();
            break;
        }
        if (ready[1].revents & POLLIN) {
            char drained[64];
            while (core::Posix::read(m_cancel[0], drained, sizeof drained) > 0) {
            }
            // As a shell does: what was typed is dropped, the keys not read yet with it (a paste
            // held or being dropped too, and the size of a line dropped), and the prompt starts
            // again below it.
            tcflush(inputDescriptor(), TCIFLUSH);
            *keys = Keys{};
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
        if (keyReady)
            rl_callback_read_char();
        else if (count == 0)
            keys->markIsKeys();
        else if (ready[0].revents & (POLLIN | POLLHUP | POLLERR))
            keys->read();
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
