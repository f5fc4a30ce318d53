/*
 * Keeps the set of peer apps on the simulated phone and turns the phone's state into printable
 * lines. setUp prepares the pasteboards first and then installs peers from the catalogue, whose
 * names are the keys for later commands. Two kinds of output come out: boards() describes the
 * pasteboards as they stand, while takeNewLines() reports only what was added since its last call,
 * using counters kept beside the peers. Text that comes from other apps is escaped on its way into
 * both.
 */
#include "world/PhoneWorld.h"

#include "apps/KeyedArchive.h"
#include "apps/PeerApp.h"
#include "apps/PropertyListCodec.h"
#include "core/DateFormat.h"
#include "core/FileSystem.h"
#include "core/Hex.h"
#include "core/Text.h"
#include "core/Value.h"
#include "device/ActingApplication.h"
#include "device/InstalledApps.h"
#include "device/PasteboardServer.h"
#include "finch/FinchApp.h"
#include "kite/KiteApp.h"
#include "kitezone/KitezoneApp.h"
#include "phone/InterAppWorld.h"
#include "robin/RobinApp.h"
#include "world/BoundedLine.h"
#include "world/ShownText.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace lirvo::world {

namespace {

// Who opens a URL when the launcher itself does.
constexpr const char* kLauncherBundleIdentifier = "com.lirvo.launcher";
// How much of a text or a byte block a dump shows.
constexpr std::size_t kShownTextBytes = 160;
constexpr std::size_t kShownHexBytes = 16;

// A text cut to about `limit` bytes without splitting a character.
std::string cut(const std::string& text, std::size_t limit) {
    // A text of exactly `limit` bytes is returned whole, so text[end] below is always a valid
    // index.
    if (text.size() <= limit)
        return text;
    // Steps back while the first byte to be dropped is a UTF-8 continuation byte (10xxxxxx). With
    // a limit of 160 and a three-byte character at 159 to 161, end moves from 160 to 159, and the
    // whole character is dropped.
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end) + "…";
}

// A text from outside, cut and quoted, every control character escaped.
std::string shownQuoted(const std::string& text) {
    // Cutting comes before quoting, so an escape sequence is never cut in half; the result may be
    // longer than kShownTextBytes because of the escapes and the quotes.
    return ShownText::quoted(cut(text, kShownTextBytes));
}

std::string hexHead(const core::Bytes& bytes) {
    const std::string out = core::Hex::text(bytes.data(), std::min(bytes.size(), kShownHexBytes));
    return bytes.size() > kShownHexBytes ? out + "…" : out;
}

// A decoded value on one line, the same on every run, into a line that
// keeps to its bound.
void render(const core::Value& value, BoundedLine& line) {
    // Recurses through arrays and dictionaries with the same line, so one bound covers the whole
    // nested value. The walk goes on after the line is cut, because the note has to count every
    // byte left off.
    if (value.isNull()) {
        line.add("null");
    } else if (value.isBool()) {
        line.add(value.asBool() ? "true" : "false");
    } else if (value.isString()) {
        line.add(shownQuoted(value.asString()));
    } else if (value.isData()) {
        // Nested data shows its size only; describeBytes is not applied to it again.
        line.add("<" + std::to_string(value.asData().size()) + " bytes>");
    } else if (value.isDate()) {
        line.add(core::dates::format(value.asDate(), "yyyy-MM-dd HH:mm:ss"));
    } else if (value.isArray()) {
        line.add("[");
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (i)
                line.add(", ");
            render(value.at(i), line);
        }
        line.add("]");
    } else if (value.isDictionary()) {
        line.add("{");
        bool first = true;
        for (const auto& [key, item] : value.entries()) {
            if (!first)
                line.add(", ");
            line.add(shownQuoted(key));
            line.add(": ");
            render(item, line);
            first = false;
        }
        line.add("}");
    } else {
        // Numbers, and whatever else no branch above names, end up here.
        line.add(ShownText::escaped(value.description()));
    }
}

bool isPng(const core::Bytes& bytes) {
    static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The 24 bytes cover the signature (8), the first chunk's length and type (8), and the width
    // and height (4 each). This minimum is what keeps the reads at 16 and 20 in describeBytes
    // inside the block.
    return bytes.size() >= 24 && std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

bool isBinaryPropertyList(const core::Bytes& bytes) {
    static constexpr char kMagic[] = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    // The array has no terminating zero, so its size is exactly the 8 bytes compared.
    return bytes.size() >= sizeof kMagic && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0;
}

// The caller must make sure that four bytes exist from `at` on. The bytes 00 00 01 40 give 320.
// Each cast to unsigned comes before its shift, because a first byte of 0x80 or more would not fit
// a signed int after moving up 24 bits.
std::uint32_t bigEndian(const core::Bytes& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

// What a pasteboard's bytes hold, read by the peers' own codecs.
void describeBytes(const core::Bytes& bytes, BoundedLine& line) {
    // The formats are tried from the most specific to the least, and the first match ends the
    // search. A keyed archive is itself a property list, so it must be tried before the plain
    // list, and raw hex remains for what nothing else accepts.
    if (bytes.empty()) {
        line.add("(empty)");
        return;
    }
    std::string whyNot;
    core::Value archive = apps::KeyedArchive::read(bytes, &whyNot);
    if (archive.isDictionary()) {
        line.add("archive ");
        render(archive, line);
        return;
    }
    std::string plistWhyNot;
    core::Value plist = apps::PropertyListCodec::read(bytes, &plistWhyNot);
    // Tells a refused archive from an ordinary list: the list reader could still open it, and its
    // "$archiver" entry names the format.
    if (plist["$archiver"].isString() && plist["$archiver"].asString() == "NSKeyedArchiver") {
        // A keyed archive the peers' reader refuses: its reason, not its raw objects.
        line.add("archive not read: " + ShownText::escaped(whyNot));
        return;
    }
    if (!plist.isNull()) {
        line.add("plist ");
        render(plist, line);
        return;
    }
    if (isBinaryPropertyList(bytes)) {
        // A binary list the peers' reader refuses (damaged, or standing for more than a list may).
        line.add("plist not read: " + ShownText::escaped(plistWhyNot));
        return;
    }
    if (isPng(bytes)) {
        line.add("PNG " + std::to_string(bigEndian(bytes, 16)) + "x" + std::to_string(bigEndian(bytes, 20)));
        return;
    }
    const std::string text = core::stringFromBytes(bytes);
    // A zero byte is valid UTF-8, so it is tested for separately; a block that contains one is
    // shown as hex.
    if (core::text::isValidUtf8(text) && text.find('\0') == std::string::npos) {
        line.add("text " + shownQuoted(text));
        return;
    }
    line.add("bytes " + hexHead(bytes));
}

std::string yesNo(bool value) {
    return value ? "YES" : "NO";
}

} // namespace

// ===================================================================
// The catalogue
// ===================================================================

const std::vector<PhoneWorld::Peer>& PhoneWorld::catalogue() {
    // Built once, on the first call. The order here is also the order of the default names and of
    // the known names in an error. Each entry's function makes a new app object whenever it is
    // called.
    static const std::vector<Peer> peers = {
        {"testapp", "a plain application with the scheme lirvotestapp that answers as it is told", false,
         [] {
             return std::make_shared<apps::PeerApp>("com.lirvo.testapp", "TestApp",
                                                    std::vector<std::string>{"lirvotestapp"});
         }},
        {"finch", "the messenger: takes the client's send requests off its boards and answers them", true,
         [] { return std::make_shared<finch::FinchApp>(); }},
        {"robin", "the microblog: takes the client's requests off its transfer boards and answers them", true,
         [] { return std::make_shared<robin::RobinApp>(); }},
        {"kite", "the Kite messenger: takes the client's shares off the Kite boards and records them", true,
         [] { return std::make_shared<kite::KiteApp>(); }},
        {"kitezone",
         "the Kite vendor's social-space app: answers logins and stories, sends app-to-app requests", false,
         [] { return std::make_shared<kitezone::KitezoneApp>(); }},
    };
    return peers;
}

// With the catalogue above this gives finch, robin and kite, in that order.
std::vector<std::string> PhoneWorld::defaultInstalled() {
    std::vector<std::string> names;
    for (const Peer& peer : catalogue()) {
        if (peer.installedByDefault)
            names.push_back(peer.name);
    }
    return names;
}

bool PhoneWorld::parseInstalledList(const std::string& list, std::vector<std::string>* names,
                                    std::string* error) {
    // The output is cleared first, so "none" and an empty list both succeed with no names.
    // "finch,kite,finch" gives finch and kite. In "finch,,kite" the empty name matches no peer and
    // fails the parse, with finch already in `names`.
    names->clear();
    if (list == "none")
        return true;
    std::stringstream in(list);
    for (std::string name; std::getline(in, name, ',');) {
        const bool known = std::any_of(catalogue().begin(), catalogue().end(),
                                       [&](const Peer& peer) { return peer.name == name; });
        if (!known) {
            std::string all;
            for (const Peer& peer : catalogue())
                all += (all.empty() ? "" : ", ") + peer.name;
            *error = "no peer app named \"" + name + "\" (known: " + all + "; or none)";
            return false;
        }
        // Repeats are dropped, and the first mention decides the order.
        if (std::find(names->begin(), names->end(), name) == names->end())
            names->push_back(name);
    }
    return true;
}

// ===================================================================
// The phone
// ===================================================================

PhoneWorld::~PhoneWorld() {
    phone::InterAppWorld::tearDown();
}

// The pasteboard world has to stand before any peer is installed. If it fails, the peers and
// counters are left untouched; if a peer fails, the ones installed before it stay.
bool PhoneWorld::setUp(const std::string& home, const std::vector<std::string>& installed, bool appSwitching,
                       std::string* error) {
    m_folder = folderFor(home);
    core::Error failure;
    if (!phone::InterAppWorld::setUp({m_folder, appSwitching}, &failure)) {
        *error = "the pasteboards cannot be kept in " + m_folder + ": " + failure.message;
        return false;
    }
    // The peers and their line counters are matched by index, so they are cleared together. The
    // URL counter and the remembered front app start over too, as they describe the earlier phone.
    m_peers.clear();
    m_peerLinesSeen.clear();
    m_urlsSeen = 0;
    m_lastFront.clear();
    for (const std::string& name : installed) {
        if (!install(name, error))
            return false;
    }
    return true;
}

void PhoneWorld::clientEnded() {
    phone::InterAppWorld::clientDidEnd();
}

// Finds a peer that has been uninstalled as well, since uninstall() leaves its entry in the list.
// Callers that need an installed one must ask the app itself.
std::shared_ptr<apps::PeerApp> PhoneWorld::peerNamed(const std::string& name) const {
    for (const auto& [peerName, app] : m_peers) {
        if (peerName == name)
            return app;
    }
    return nullptr;
}

// Installing again after an uninstall reuses the same app object, so its line counter still fits
// its log. A new object is made only the first time a name is used.
bool PhoneWorld::install(const std::string& name, std::string* error) {
    std::shared_ptr<apps::PeerApp> app = peerNamed(name);
    if (!app) {
        auto peer = std::find_if(catalogue().begin(), catalogue().end(),
                                 [&](const Peer& p) { return p.name == name; });
        if (peer == catalogue().end()) {
            std::vector<std::string> ignored;
            parseInstalledList(name, &ignored, error);
            return false;
        }
        app = peer->make();
        m_peers.emplace_back(name, app);
        // Must grow together with m_peers: takeNewLines() uses one index for both.
        m_peerLinesSeen.push_back(0);
    }
    app->install();
    return true;
}

bool PhoneWorld::uninstall(const std::string& name, std::string* error) {
    std::shared_ptr<apps::PeerApp> app = peerNamed(name);
    // Fails alike for a name never installed and for an app whose own uninstall() returns false.
    if (!app || !app->uninstall()) {
        *error = "no peer app named \"" + name + "\" is installed";
        return false;
    }
    return true;
}

bool PhoneWorld::peerCommand(const std::string& line, std::vector<std::string>* output, std::string* error) {
    std::vector<std::string> words;
    std::stringstream in(line);
    // Splits at white space only, so quotes have no meaning here and runs of blanks collapse.
    // "finch a  b" gives finch, a and b.
    for (std::string word; in >> word;)
        words.push_back(word);
    if (words.empty()) {
        *error = "peer takes an app and its command: peer APP COMMAND...";
        return false;
    }
    std::shared_ptr<apps::PeerApp> app = peerNamed(words[0]);
    if (!app || !app->isInstalled()) {
        *error = "no peer app named \"" + words[0] + "\" is installed";
        return false;
    }
    // The app sees only what follows its name, which is an empty list when the name stood alone.
    words.erase(words.begin());
    return app->command(words, output, error);
}

bool PhoneWorld::openURL(const std::string& url, const std::string& from) {
    // `from` may be a peer's catalogue name, and then that app opens the URL itself. Any other
    // text is passed on as the opener's identifier, and an empty one stands for the launcher.
    if (std::shared_ptr<apps::PeerApp> app = peerNamed(from))
        return app->openURL(url);
    return device::InstalledApps::openURL(url, from.empty() ? kLauncherBundleIdentifier : from);
}

void PhoneWorld::bringClientToFront() {
    device::InstalledApps::bringToForeground(device::ActingApplication::clientBundleIdentifier());
}

std::vector<std::string> PhoneWorld::boards() const {
    std::vector<std::string> lines;
    const auto snapshot = device::PasteboardServer::shared()->snapshot();
    if (snapshot.empty())
        lines.push_back("  (no pasteboards)");
    // Names, owners and types are quoted, cut and escaped as a text item is:
    // a hand-edited board file may hold a line end that would split the
    // line, or a terminal's control sequence. Each line keeps to its bound.
    for (const auto& board : snapshot) {
        // Each board and each item type gets its own BoundedLine, so a huge item cannot use up the
        // room of the lines after it.
        BoundedLine line(kShownLineBytes);
        line.add("  " + shownQuoted(board.name) + " (");
        line.add(board.general ? "general" : board.persistent ? "persistent" : "passing");
        if (!board.owner.empty())
            line.add(", " + shownQuoted(board.owner));
        line.add("): " + std::to_string(board.items.size()) + (board.items.size() == 1 ? " item" : " items"));
        lines.push_back(line.text());
        for (std::size_t index = 0; index < board.items.size(); ++index) {
            // One item may hold several types; they share the item's index and get a line each.
            for (const auto& [type, bytes] : board.items[index]) {
                BoundedLine item(kShownLineBytes);
                item.add("    " + std::to_string(index) + " " + shownQuoted(type) + " " +
                         std::to_string(bytes.size()) + " bytes: ");
                describeBytes(bytes, item);
                lines.push_back(item.text());
            }
        }
    }
    return lines;
}

// Lines come grouped, not in the order of time: URLs first, then each peer's log in the order the
// peers were added, then a change of the front app. Every call moves the counters on, so a line is
// returned once.
std::vector<std::string> PhoneWorld::takeNewLines() {
    std::vector<std::string> lines;
    const auto log = device::InstalledApps::openedURLs();
    if (log.size() < m_urlsSeen)
        m_urlsSeen = 0; // the phone was reset
    for (; m_urlsSeen < log.size(); ++m_urlsSeen) {
        const device::OpenedURLRecord& record = log[m_urlsSeen];
        // Stops here instead of skipping, so URLs are told in the order they were opened. If
        // record 3 of 0 to 4 is pending, the counter stays at 3, and record 4 waits for a later
        // call even if it was already delivered.
        if (record.delivery == device::OpenedURLRecord::Delivery::Pending)
            break; // told once it arrived
        // What another app opened, and whose lines, print escaped as a board's item does.
        std::string line = "url: " + ShownText::escaped(record.opener) + " -> " +
                           (record.owner.empty() ? "(nobody)" : ShownText::escaped(record.owner)) + " " +
                           ShownText::escaped(record.url) + ": " + yesNo(record.opened);
        if (record.delivery == device::OpenedURLRecord::Delivery::Delivered)
            line += ", handled " + yesNo(record.handled);
        else if (record.delivery == device::OpenedURLRecord::Delivery::Dropped)
            line += ", dropped";
        lines.push_back(line);
    }
    for (std::size_t i = 0; i < m_peers.size(); ++i) {
        const auto& peerLog = m_peers[i].second->log();
        for (; m_peerLinesSeen[i] < peerLog.size(); ++m_peerLinesSeen[i])
            lines.push_back("peer " + m_peers[i].first + ": " +
                            ShownText::escaped(peerLog[m_peerLinesSeen[i]]));
    }
    const std::string front = device::InstalledApps::foregroundApplication();
    if (front != m_lastFront) {
        // The first app seen in front after setUp is remembered without a line; only later changes
        // are reported. Several changes between two calls show as one, with the app in front at
        // the end.
        if (!m_lastFront.empty())
            lines.push_back("in front: " + ShownText::escaped(front));
        m_lastFront = front;
    }
    return lines;
}

} // namespace lirvo::world
