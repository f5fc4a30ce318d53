// The prompt: on a terminal, after a journey or a script, one command a line
// with the help's own commands and a history kept between runs.
#include "launcher/Launcher.h"

#include "launcher/CommandTable.h"
#include "launcher/LauncherHelp.h"
#include "launcher/LauncherText.h"
#include "launcher/PromptReader.h"
#include "ui/TextField.h"
#include "uitest/TextInput.h"
#include "world/InterruptCleanup.h"

namespace lirvo::launcher {

using world::InterruptCleanup;

bool Launcher::promptCommand(const Command& command, bool* quit) {
    *quit = false;
    if (command.verb == "quit" || command.verb == "exit") {
        *quit = true;
        return true;
    }
    if (command.verb != "help" && command.verb != "?")
        return false;
    if (command.kind == Command::ArgumentKind::None)
        m_out << LauncherHelp::commandList();
    else
        m_out << LauncherHelp::explain(command.argument);
    m_out.flush();
    return true;
}

void Launcher::runPrompt() {
    PromptReader reader(PromptReader::defaultHistoryFile());
    m_out << "lirvo: help lists the commands; Ctrl-C cancels the line, quit or Ctrl-D ends the run\n";
    m_out.flush();
    for (;;) {
        // Ctrl-C while a line is typed cancels it (the app and what it shows stay); while a step
        // runs it ends the run, as before the prompt.
        InterruptCleanup::sendInterruptsTo(reader.cancelDescriptor());
        std::optional<std::string> line = reader.readLine("lirvo> ");
        InterruptCleanup::sendInterruptsTo(-1);
        if (!line)
            break;
        // One line end at its end (a line pasted with its own) is the line's.
        if (line->ends_with("\r\n"))
            line->resize(line->size() - 2);
        else if (line->ends_with('\n') || line->ends_with('\r'))
            line->pop_back();
        // A line the script check would refuse by its bytes is refused alike, by its fault: past its
        // bound (dropped as it came), not UTF-8, a byte-order mark, NUL bytes; and a paste of several
        // lines, of which none runs. It is never echoed, nor kept in the history.
        if (const std::string fault = reader.tooLongBytes() != 0
                                          ? launcherText::tooLong(reader.tooLongBytes())
                                      : reader.heldBytesNotUtf8() ? std::string(launcherText::kNotUtf8)
                                                                  : launcherText::lineFault(*line);
            !fault.empty()) {
            m_err << "lirvo: " << fault << std::endl;
            continue;
        }
        std::string error;
        const std::optional<Command> command = Command::parse(*line, &error);
        // What was typed into a password field, and a kept login, stay out of the history file.
        const ui::TextField* field = m_running ? ui::test::editingField() : nullptr;
        const bool secret = command && (command->verb == "remember-login" ||
                                        (command->verb == "type" && field && field->isSecureTextEntry()));
        // Nor does a line too long to be typed (a file pasted by mistake), which the history would
        // carry into every later run.
        constexpr std::size_t kLongestKept = 4096;
        if (!secret && line->size() <= kLongestKept)
            reader.remember(*line);
        bool quit = false;
        if (command && promptCommand(*command, &quit)) {
            if (quit)
                break;
            continue;
        }
        // A line that is no command (a typo of a verb, a quote left open, a blank that is not the
        // plain space) is no step: refused as the script check refuses it, without a number, and the
        // next step keeps its own. So is a bad argument (`tap-tab 9`, `wait abc`).
        if (const std::string refused = lineRefusal(*line); !refused.empty()) {
            m_err << "lirvo: " << refused << std::endl;
            continue;
        }
        // At the prompt a failed step is told and the conversation goes on.
        if (!runLine(*line))
            m_exitCode = kSuccess;
    }
    m_out << "\n";
}

} // namespace lirvo::launcher
