#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace apps {
class PeerApp;
}

namespace lirvo::world {

// The applications around the client on the launcher's phone: the peer apps
// installed beside it, the pasteboards (kept in a folder beside the app home,
// so --home and relaunch keep the persistent ones), and what went between
// them, printed after each step.
class PhoneWorld final {
public:
    // A peer app the launcher can install, by its short name.
    struct Peer {
        std::string name;
        std::string summary;
        bool installedByDefault{false};
        std::function<std::shared_ptr<apps::PeerApp>()> make;
    };
    // Every peer built so far; "testapp" is a plain application with the
    // scheme "lirvotestapp" that answers as it is told.
    static const std::vector<Peer>& catalogue();
    // The peers of an --installed list ("a,b", "none"); false with the reason
    // for a name nobody knows.
    static bool parseInstalledList(const std::string& list, std::vector<std::string>* names,
                                   std::string* error);
    static std::vector<std::string> defaultInstalled();
    // The bytes of a line `boards` prints at most: an item that stands for
    // more is cut there, and the line says how much it left off.
    static constexpr std::size_t kShownLineBytes = 4096;
    // The pasteboard folder of an app home: beside it.
    static std::string folderFor(const std::string& home) { return home + "-world"; }

    PhoneWorld() = default;
    ~PhoneWorld();
    PhoneWorld(const PhoneWorld&) = delete;
    PhoneWorld& operator=(const PhoneWorld&) = delete;

    // A fresh phone around the client: the world's folder, the peers installed.
    bool setUp(const std::string& home, const std::vector<std::string>& installed, bool appSwitching,
               std::string* error);
    // The client's process ended (relaunch, crash): its passing pasteboards go.
    void clientEnded();

    // ---- commands ----
    bool install(const std::string& name, std::string* error);
    bool uninstall(const std::string& name, std::string* error);
    // "NAME WORDS...": a command of that peer (see apps::PeerApp::command).
    bool peerCommand(const std::string& line, std::vector<std::string>* output, std::string* error);
    // Opens a URL on behalf of `from` (a peer's name or a bundle identifier;
    // empty: the launcher itself); the answer of the phone.
    bool openURL(const std::string& url, const std::string& from);
    // The user brings the client back to the front.
    void bringClientToFront();
    // Every pasteboard: name, persistence, owner, items with their types,
    // sizes and contents as the peers' own codecs read them.
    std::vector<std::string> boards() const;

    // What happened since the last call, in order: the URLs opened (opener ->
    // owner, the answer and what became of the hand-over), the lines of each
    // peer, and where the client is when it is not in front.
    std::vector<std::string> takeNewLines();

private:
    std::shared_ptr<apps::PeerApp> peerNamed(const std::string& name) const;

    std::string m_folder;
    // The peers made so far, by catalogue order; each keeps its log across
    // an uninstall, as the app would on the phone until it is deleted.
    std::vector<std::pair<std::string, std::shared_ptr<apps::PeerApp>>> m_peers;
    std::vector<std::size_t> m_peerLinesSeen;
    std::size_t m_urlsSeen{0};
    std::string m_lastFront; // the application in front when last told
};

} // namespace lirvo::world
