#pragma once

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
    std::optional<std::string> readLine(const std::string& prompt);
    // The write end of the pipe that cancels the line being typed (the
    // launcher hands it the interrupt signal while a line is read); -1 when
    // no pipe could be made.
    int cancelDescriptor() const { return m_cancel[1]; }
    // Adds a line to the history and writes it to the file (mode 0600).
    // Blank lines and a repeat of the last line are not added.
    void remember(const std::string& line);

private:
    std::string m_historyFile;
    std::string m_last;
    int m_cancel[2]{-1, -1}; // read end, write end
};

} // namespace lirvo::launcher
