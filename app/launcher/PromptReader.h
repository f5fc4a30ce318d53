#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace lirvo::launcher {

// Reads the prompt's lines on a terminal with line editing (the arrows, a
// search through earlier lines) and keeps their history in a file, so the
// next run's Up key finds this run's lines. Lines that carry a secret are
// never added (see remember()). One per process: the editing library's state
// is process-wide.
class PromptReader final {
public:
    // The history file: $HOME/.lirvo_history; empty (no history kept) without a HOME.
    static std::string defaultHistoryFile();

    explicit PromptReader(std::string historyFile);
    ~PromptReader();
    PromptReader(const PromptReader&) = delete;
    PromptReader& operator=(const PromptReader&) = delete;

    // The next line typed after `prompt`; nullopt at the end of input (Ctrl-D
    // on an empty line). A byte written to cancelDescriptor() meanwhile
    // cancels the line being typed: "^C", a new line and the prompt again.
    // A line past launcherText::kLongestLine is dropped as it arrives, its keys unread by the line
    // editing: it comes back empty, and tooLongBytes() says its size.
    std::optional<std::string> readLine(const std::string& prompt);
    // The size of the last line read when it was past its bound; 0 otherwise.
    std::size_t tooLongBytes() const { return m_tooLongBytes; }
    // Whether the last line read held bytes that are not UTF-8 (each handed to the line editing
    // as "?", so that it never takes them for part of a later key).
    bool heldBytesNotUtf8() const { return m_notUtf8; }
    // The write end of the pipe that cancels the line being typed (the
    // launcher hands it the interrupt signal while a line is read); -1 when
    // no pipe could be made.
    int cancelDescriptor() const { return m_cancel[1]; }
    // Adds a line to the history and writes it to the file (mode 0600).
    // Blank lines and a repeat of the last line are not added.
    void remember(const std::string& line);

private:
    // The line read key by key, a cancel looked for between two keys.
    std::optional<std::string> readTyped(const std::string& prompt);

    std::string m_historyFile;
    std::size_t m_tooLongBytes{0};
    bool m_notUtf8{false};
    std::string m_last;
    int m_cancel[2]{-1, -1}; // read end, write end
};

} // namespace lirvo::launcher
