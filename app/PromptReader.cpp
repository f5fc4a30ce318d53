/*
 * Reads prompted lines through readline and keeps their history across runs in a file.
 * Construction loads that file into the library's process-wide history; readLine adds nothing to
 * it, so the caller passes each line worth keeping to remember.
 */
#include "PromptReader.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <readline/history.h>
#include <readline/readline.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lirvo::launcher {

namespace {

constexpr int kHistoryLines = 1000;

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
    using_history();
    stifle_history(kHistoryLines);
    if (!m_historyFile.empty())
        read_history(m_historyFile.c_str());
    // history_get counts from history_base: with base 1 and 3 entries, the last is 3. Seeding
    // m_last also stops a repeat of the previous run's final line.
    if (history_length > 0)
        if (HIST_ENTRY* last = history_get(history_base + history_length - 1))
            m_last = last->line;
}

PromptReader::~PromptReader() {
    clear_history();
}

std::optional<std::string> PromptReader::readLine(const std::string& prompt) {
    char* line = readline(prompt.c_str());
    // Null is end of input; an empty line gives an empty string.
    if (line == nullptr)
        return std::nullopt;
    std::string text(line);
    std::free(line);
    return text;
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
    // The mode passed to open counts only on creation; this narrows an existing file.
    fchmod(fd, 0600);
    close(fd);
    // Writes just the entry added above, then keeps the newest 1000 lines.
    if (append_history(1, m_historyFile.c_str()) == 0)
        history_truncate_file(m_historyFile.c_str(), kHistoryLines);
}

} // namespace lirvo::launcher
