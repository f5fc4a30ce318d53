// The commands of the phone's world: peer apps installed and removed, their
// own commands, URLs opened, the pasteboards, the app brought to the front,
// the Kite facade's calls, the microblog's authorise request, the usage
// records and the collector's replies.
#include "launcher/Launcher.h"

#include "connect/SharedUDIDScheme.h"
#include "core/UserDefaults.h"
#include "launcher/LauncherText.h"
#include "social/RBAuthorizeRequest.h"
#include "social/RobinSDK.h"

namespace lirvo::launcher {

namespace {

constexpr const char* kRobinRedirectURI = "http://www.lirvo.example/robin"; // robin-authorize's

} // namespace

bool Launcher::installStep(const Command& command) {
    std::string error;
    const bool done = command.verb == "install" ? m_world.install(command.argument, &error)
                                                : m_world.uninstall(command.argument, &error);
    if (!done)
        return fail(kStepFailed, error);
    return stepDone(command, settle());
}

bool Launcher::kiteStep(const Command& command) {
    std::string error;
    if (!m_kite.server() || !m_kiteApi.start(command.argument, *m_kite.server(), &error))
        return fail(kStepFailed,
                    error.empty() ? "the Kite stand-in is not running: " + command.text() : error);
    const bool settled = settle();
    return stepDone(command, settled, m_kiteApi.takeNotes());
}

bool Launcher::peerStep(const Command& command) {
    std::vector<std::string> notes;
    std::string error;
    if (!m_world.peerCommand(command.argument, &notes, &error))
        return fail(kStepFailed,
                    error.empty() ? "peer takes an app and its command: " + command.text() : error);
    return stepDone(command, settle(), notes);
}

bool Launcher::openUrlStep(const Command& command) {
    // open-url "URL" | open-url URL [from APP-OR-BUNDLE]
    std::string url = command.argument;
    std::string from;
    if (command.kind == Command::ArgumentKind::Word) {
        if (const std::size_t at = url.find(" from "); at != std::string::npos) {
            from = url.substr(at + 6);
            url = url.substr(0, at);
        }
    }
    std::vector<std::string> notes{"opened: " + std::string(m_world.openURL(url, from) ? "YES" : "NO")};
    return stepDone(command, settle(), notes);
}

bool Launcher::boardsStep(const Command& command) {
    std::vector<std::string> notes{"boards:"};
    for (const std::string& line : m_world.boards())
        notes.push_back(line);
    // The app's own copy of the device id and the slot it holds.
    const core::Value own = core::UserDefaults::standard().object(SharedUDIDScheme::kDefaultsKey);
    if (own.isDictionary() && own[SharedUDIDScheme::kIdentifierKey].isString())
        notes.push_back("device id: " + own[SharedUDIDScheme::kIdentifierKey].asString() + " in " +
                        (own[SharedUDIDScheme::kSlotKey].isString()
                             ? own[SharedUDIDScheme::kSlotKey].asString()
                             : std::string("no slot")));
    else
        notes.push_back("device id: (none yet)");
    return stepDone(command, true, notes);
}

bool Launcher::collectorStep(const Command& command) {
    const std::string& argument = command.argument;
    const std::size_t restAt = argument.find_first_of(" \t");
    const std::string rest = restAt == std::string::npos ? std::string() : argument.substr(restAt + 1);
    std::vector<std::string> notes;
    std::string error;
    if (!m_analytics.command(launcherText::words(argument), rest, &notes, &error))
        return fail(kStepFailed, error.empty() ? "collector takes a command: " + command.text() : error);
    return stepDone(command, true, notes);
}

bool Launcher::frontStep(const Command& command) {
    m_world.bringClientToFront();
    return stepDone(command, settle());
}

bool Launcher::robinAuthorizeStep(const Command& command) {
    // What an app asking the microblog for a token does; without the
    // microblog app it is the authorisation page over the app.
    auto request = std::make_shared<RBAuthorizeRequest>();
    request->redirectURI = kRobinRedirectURI;
    request->scope = "all";
    std::vector<std::string> notes{std::string("sent: ") + (RobinSDK::sendRequest(request) ? "YES" : "NO")};
    return stepDone(command, settle(), notes);
}

} // namespace lirvo::launcher
