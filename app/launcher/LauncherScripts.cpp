// Journeys and scripts: a script is read and checked whole before the app
// launches (every line a command of the table, with arguments it takes), and
// a journey refuses a run it does not suit; then their lines run as steps.
#include "launcher/Launcher.h"

#include "launcher/CommandTable.h"
#include "launcher/Journeys.h"
#include "launcher/LauncherText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <unistd.h>

namespace lirvo::launcher {

using launcherText::join;
using world::PhoneWorld;

bool Launcher::embeddedServiceOnly(const Command& command) {
    const CommandEntry* entry = CommandTable::find(command.verb);
    return entry != nullptr && (entry->traits & CommandEntry::kEmbeddedService) != 0;
}

std::string Launcher::lineRefusal(const std::string& line) const {
    std::string error;
    const std::optional<Command> command = Command::parse(line, &error);
    if (command)
        return refusal(*command);
    if (error.empty())
        return {};
    // A line that reads as a command with plain spaces and quotes is suggested so.
    const std::string mended = Command::mended(line);
    if (mended == line)
        return error;
    std::string ignored;
    if (const std::optional<Command> meant = Command::parse(mended, &ignored);
        meant && refusal(*meant).empty())
        return error + " (did you mean " + meant->text() + "?)";
    return error.rfind("the line holds ", 0) == 0
               ? error + " (outside quotes only the plain space parts words)"
               : error;
}

std::string Launcher::refusal(const Command& command) const {
    std::string error = CommandTable::argumentError(command);
    if (error.empty())
        error = CommandTable::screenError(command, LauncherOptions::kScreenWidth, m_options.screenHeight);
    // Against a running service the stand-in's reply script and inbox are not there.
    if (error.empty() && !m_options.service.empty() && embeddedServiceOnly(command))
        error = command.verb + " works with the embedded booking stand-in, not with --service " +
                launcherText::shortened(m_options.service);
    return error;
}

namespace {

// What `changer` changes of what `journey` leans on, of that kind ("" for any).
std::vector<std::string> changedLeans(const Journey& journey, const Journey& changer,
                                      const std::string& kind) {
    std::vector<std::string> changed;
    for (const std::string& what : changer.changes)
        if (what.rfind(kind, 0) == 0 &&
            std::find(journey.leansOn.begin(), journey.leansOn.end(), what) != journey.leansOn.end())
            changed.push_back(what);
    return changed;
}

} // namespace

std::vector<std::string> Launcher::changersOf(const Journey& journey, const std::string& kind) {
    std::vector<std::string> changers;
    for (const Journey& other : Journeys::all()) {
        // A journey refused against --service never changed a service kept running.
        if (other.name == journey.name || !embeddedServiceVerbs(other).empty())
            continue;
        if (!changedLeans(journey, other, kind).empty())
            changers.push_back(other.name);
    }
    return changers;
}

std::string Launcher::changersText(const Journey& journey, const std::string& kind) {
    // An earlier run of itself when it changes such a thing it leans on (one cut short before it
    // took back what it added, when it takes it back), and each other journey changing it, with
    // what it changes, in the list's order.
    std::vector<std::string> changers;
    if (!changedLeans(journey, journey, kind).empty())
        changers.push_back("an earlier run of " + journey.name + " itself" +
                           (journey.needs.freshService ? "" : " cut short"));
    for (const std::string& name : changersOf(journey, kind))
        changers.push_back(name + ", which changes " +
                           join(changedLeans(journey, *Journeys::find(name), kind), " and "));
    return join(changers, "; ");
}

bool Launcher::runJourney() {
    const std::string name = m_options.journey.empty() ? Journeys::kDefaultJourney : m_options.journey;
    const Journey* journey = Journeys::find(name);
    for (const std::string& line : journey->commands) {
        if (!runLine(line)) {
            // What an earlier run left on a stand-in kept running may be the cause when the failure
            // meets what such a run leaves (a refusal of a guest already there, a room booked out);
            // this launcher cannot tell that, nor whether the service is the stand-in at all. A
            // failure that owes to the sample data (told with it) is none of an earlier run's.
            std::string error;
            const std::optional<Command> command = Command::parse(line, &error);
            const std::string left =
                command ? m_sampleDataHints.leftByAnEarlierRun(*command, m_lastFailure, m_step)
                        : std::string();
            const std::string changers =
                left.empty() ? std::string() : changersText(*journey, SampleDataHints::changeKindOf(left));
            if (!m_options.service.empty() && !m_sampleDataTold && !left.empty() && !changers.empty())
                m_err << "lirvo: the failure meets what an earlier run leaves (" << stable(left)
                      << "): if the service at " << launcherText::shortened(m_options.service)
                      << " is the booking stand-in and an earlier journey changed what " << name
                      << " relies on (" << changers
                      << "), start it again (scripts/run --serve) and run the journey again" << std::endl;
            return false;
        }
    }
    return true;
}

bool Launcher::loadScript(const std::string& path) {
    // "-": the lines come from standard input.
    if (path == "-")
        return readScript(std::cin, "-");
    const std::string named = launcherText::shortened(path);
    std::error_code failure;
    const std::filesystem::file_status status = std::filesystem::status(path, failure);
    if (!std::filesystem::exists(status))
        return fail(kUsage, "the script " + named + " does not exist");
    if (std::filesystem::is_directory(status))
        return fail(kUsage, "the script " + named + " is a folder, not a file of commands");
    std::ifstream file(path);
    if (!file)
        return fail(kUsage, "the script " + named + " cannot be read: " + std::strerror(errno));
    return readScript(file, path);
}

bool Launcher::readScript(std::istream& file, const std::string& path) {
    const std::string named = launcherText::shortened(path);
    int number = 0;
    for (std::string line; std::getline(file, line);) {
        ++number;
        // Scripts are UTF-8. Some editors start such a file with a byte-order mark, which no one
        // sees: it is left out (and said once). A UTF-16 file is not read as garbage commands.
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) {
            line.erase(0, 3);
            m_err << "lirvo: " << named << " starts with a byte-order mark; read without it" << std::endl;
        } else if (number == 1 && (line.rfind("\xFF\xFE", 0) == 0 || line.rfind("\xFE\xFF", 0) == 0)) {
            return fail(kUsage, "the script " + named + " is UTF-16 text (" +
                                    (line[0] == '\xFF' ? "little-endian: it starts with FF FE"
                                                       : "big-endian: it starts with FE FF") +
                                    "); scripts are read as UTF-8: save it so");
        }
        // Lines ended by CR alone read as one line (its echo overwriting itself on a terminal): the
        // file is refused by its line ends, as a UTF-16 one is by its encoding. (CR LF is read as LF.)
        if (const std::size_t cr = line.find('\r'); cr != std::string::npos && cr + 1 < line.size()) {
            if (number == 1)
                return fail(kUsage,
                            "the script " + named +
                                " ends its lines with CR alone (as classic Mac OS text does); scripts "
                                "are read with LF (or CR LF) line ends: save it so");
            return fail(kUsage, named + ":" + std::to_string(number) +
                                    ": the line holds a CR alone (a line end of classic Mac OS text) at its "
                                    "byte " +
                                    std::to_string(cr + 1) + ": end the line there with LF (or CR LF)");
        }
        // A CR LF line end is read as LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A line the prompt would refuse as well: bytes that are not UTF-8, a mark on a later line,
        // NUL bytes (UTF-16 without its mark), a size past the bound. Named by its line, never echoed.
        if (const std::string fault = launcherText::lineFault(line); !fault.empty())
            return fail(kUsage, named + ":" + std::to_string(number) + ": " + fault);
        m_scriptLines.push_back(line);
        // Every line's verb and arguments, from the command table, before the app launches.
        if (const std::string error = lineRefusal(line); !error.empty())
            return fail(kUsage, named + ":" + std::to_string(number) + ": " + error);
    }
    if (file.bad())
        return fail(kUsage, "the script " + named + " cannot be read: " + std::strerror(errno));
    return true;
}

std::vector<std::string> Launcher::embeddedServiceVerbs(const Journey& journey) {
    std::vector<std::string> verbs;
    for (const std::vector<std::string>* lines : {&journey.beforeLaunch, &journey.commands})
        for (const std::string& line : *lines) {
            std::string error;
            const std::optional<Command> command = Command::parse(line, &error);
            if (command && embeddedServiceOnly(*command) &&
                std::find(verbs.begin(), verbs.end(), command->verb) == verbs.end())
                verbs.push_back(command->verb);
        }
    return verbs;
}

std::string Launcher::assumptions(const Journey& journey) {
    // What a run against another service (--service) meets: every other need is refused or
    // adapted to before the run.
    std::vector<std::string> needs;
    if (!embeddedServiceVerbs(journey).empty())
        needs.emplace_back("the booking stand-in of this process");
    if (journey.needs.sampleData)
        needs.emplace_back("the stand-in's sample data");
    if (journey.needs.freshService)
        needs.emplace_back("a service no earlier run of it changed");
    return needs.empty() ? std::string() : " (needs " + join(needs, ", ") + ")";
}

bool Launcher::journeyFits(const Journey& journey) {
    // Only the needs this run does not meet are told, each with what the run has instead: a
    // journey needs much that every run has (a fresh home, the default clock), which would hide
    // the one that blocks.
    std::vector<std::string> unmet;
    std::vector<std::string> given;
    auto blocks = [&](std::string need, std::string instead) {
        unmet.push_back(std::move(need));
        given.push_back(std::move(instead));
    };
    const JourneyNeeds& need = journey.needs;
    if (need.freshHome) {
        // A kept home is fresh while it is empty (its pasteboards' folder too).
        std::error_code failure;
        for (const std::string& folder : {m_options.home, PhoneWorld::folderFor(m_options.home)}) {
            if (!m_options.home.empty() && std::filesystem::is_directory(folder, failure) &&
                !std::filesystem::is_empty(folder, failure)) {
                blocks("a fresh home", "a home (--home " + m_options.home + ") that holds an earlier run");
                break;
            }
        }
    }
    if (need.defaultScreen && m_options.screenHeight != LauncherOptions::kDefaultScreenHeight)
        blocks("the default screen (320x568)", "--screen 320x" + std::to_string(m_options.screenHeight));
    if (need.defaultClock && m_options.now != LauncherOptions::kDefaultNow)
        blocks(std::string("the default clock (--now ") + LauncherOptions::kDefaultNow + ")",
               "--now " + m_options.now);
    // The default clock is on the first of its month.
    if (need.firstOfMonth && !need.defaultClock &&
        (m_options.now.size() < 10 || m_options.now.compare(8, 2, "01") != 0))
        blocks("a clock on the first day of a month (--now yyyy-MM-01 HH:mm)", "--now " + m_options.now);
    if (need.defaultSystem && m_options.system != LauncherOptions::kDefaultSystem)
        blocks("the default system (7.0)", "--system " + m_options.system);
    if (need.defaultInstalled && m_options.installed &&
        *m_options.installed != PhoneWorld::defaultInstalled())
        blocks("the peer apps installed by default (no --installed)",
               "--installed " +
                   (m_options.installed->empty() ? std::string("none") : join(*m_options.installed, ",")));
    // Against a running service the stand-in's reply script and inbox are not there: the
    // commands the script check refuses under --service, asked of every line of the journey.
    if (!m_options.service.empty()) {
        if (const std::vector<std::string> verbs = embeddedServiceVerbs(journey); !verbs.empty())
            blocks("the booking stand-in of this process (for its " + join(verbs, " and ") + " steps)",
                   "--service " + m_options.service);
    }
    if (unmet.empty())
        return true;
    // What the run has, its values echoed as every refusal echoes a value: bounded.
    const std::string has = launcherText::echoBounded(
        launcherText::echoBounded(join(given, " and "), m_options.service), m_options.home);
    return fail(kUsage, journey.name + " needs " + join(unmet, " and ") + "; this run has " + has);
}

bool Launcher::homeWritable() {
    if (m_options.home.empty())
        return true;
    // The home and, beside it, the folder of the phone's pasteboards.
    for (const std::string& folder : {m_options.home, PhoneWorld::folderFor(m_options.home)}) {
        std::error_code failure;
        std::filesystem::create_directories(folder, failure);
        if (failure)
            return fail(kUsage, "the home folder " + launcherText::shortened(folder) +
                                    " cannot be made: " + failure.message());
        if (!std::filesystem::is_directory(folder, failure))
            return fail(kUsage, "the home folder " + launcherText::shortened(folder) + " is not a folder");
        std::string probe = folder + "/.lirvo-write-check-XXXXXX";
        const int fd = mkstemp(probe.data());
        if (fd < 0)
            return fail(kUsage, "the home folder " + launcherText::shortened(folder) +
                                    " cannot be written: " + std::strerror(errno));
        close(fd);
        unlink(probe.c_str());
    }
    return true;
}

bool Launcher::runScript() {
    int number = 0;
    for (const std::string& line : m_scriptLines) {
        ++number;
        std::string error;
        if (const std::optional<Command> command = Command::parse(line, &error)) {
            bool quit = false;
            if (promptCommand(*command, &quit)) {
                if (quit)
                    break;
                continue;
            }
        }
        // A step that fails names its line and its step.
        if (!runLine(line,
                     launcherText::shortened(m_options.scriptFile) + ":" + std::to_string(number) + ": "))
            return false;
    }
    return true;
}

} // namespace lirvo::launcher
