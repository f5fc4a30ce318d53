/*
 * Plays an app that exchanges commands with a client app through property lists on a pasteboard,
 * with a URL as the signal to read them. handleURL takes a client's command off the board, records
 * it and may write an answer back through writeFor. The send methods use the same path to start a
 * request from this side, addressed to the app id that handleURL remembered. The system version
 * decides whether a named board or the general one is used, and command turns typed words into
 * these calls.
 */
#include "finch/FinchApp.h"

#include "apps/PropertyListCodec.h"
#include "device/DeviceFacts.h"
#include "device/Pasteboard.h"

#include <charconv>
#include <cstdlib>
#include <system_error>

namespace finch {

namespace {

constexpr const char* kContent = "content";
constexpr const char* kSendPrefix = "finchapp://app/";

// A value on one line: strings quoted, bytes by their size.
std::string describe(const core::Value& value) {
    if (value.isString())
        return "\"" + value.asString() + "\"";
    if (value.isData())
        return "<" + std::to_string(value.asData().size()) + " bytes>";
    // Containers recurse. A length above 1 means an item already follows the opening brace, so a
    // comma is due: {"a": "x", "b": <3 bytes>}.
    if (value.isDictionary()) {
        std::string out = "{";
        for (const auto& [key, item] : value.entries())
            out += (out.size() > 1 ? ", \"" : "\"") + key + "\": " + describe(item);
        return out + "}";
    }
    if (value.isArray()) {
        std::string out = "[";
        for (std::size_t i = 0; i < value.size(); ++i)
            out += (i ? ", " : "") + describe(value.at(i));
        return out + "]";
    }
    return value.description();
}

} // namespace

FinchApp::FinchApp()
    : PeerApp(kBundleIdentifier, "Finch", {"finchapp", "finch"}) {}

// handleURL does not use the answer up, so the same one serves later requests too.
void FinchApp::answerWith(std::int32_t result, std::optional<std::string> account) {
    m_answer = Answer{result, std::move(account)};
}

// Drops the scheme "finch" that the constructor registered.
void FinchApp::becomeOld() {
    setURLSchemes({"finchapp"});
}

// strtod stops at the second dot, so "6.1.3" is read as 6.1 and "7.0.4" as 7.0. An empty version
// reads as 0 and counts as before 7.
bool FinchApp::before7() const {
    return std::strtod(device::DeviceFacts::systemVersion().c_str(), nullptr) <= 6.9;
}

// The command is stored in a dictionary under the receiver's app id. False means that the board
// was not available, the property list could not be written or the URL did not open.
bool FinchApp::writeFor(const std::string& appId, const core::Value& command) {
    core::Value all = core::Value::dictionary();
    std::shared_ptr<device::Pasteboard> board;
    if (before7()) {
        board = pasteboardWithName("finch_data", true);
        if (!board)
            return false;
        board->setPersistent(true);
        // The named board can hold entries for several apps, so the others are kept and only this
        // app's is replaced. Empty or unreadable content starts a new dictionary. On the general
        // board the content is replaced outright.
        core::Value old =
            apps::PropertyListCodec::read(board->dataForPasteboardType(kContent).value_or(core::Bytes()));
        if (old.isDictionary())
            all = old.mutableCopy();
    } else {
        board = device::Pasteboard::generalPasteboard();
    }
    all.set(appId, command);
    std::optional<core::Bytes> bytes = apps::PropertyListCodec::writeBinary(all);
    if (!bytes)
        return false;
    board->setData(*bytes, kContent);
    return openURL(appId + "://platformId=finch");
}

// A true result means that the URL needed no command or that its command was taken; it does not
// tell whether an answer got through.
bool FinchApp::handleURL(const Received& received) {
    if (received.url.rfind(kSendPrefix, 0) != 0)
        return true; // "finch://" and the plain app URL only bring it to the front
    const std::string rest = received.url.substr(std::string(kSendPrefix).size());
    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos || slash == 0)
        return false;
    const std::string appId = rest.substr(0, slash);
    // Remembered before the board is read, so the send methods can address this app even if its
    // command turns out to be missing.
    m_clientAppId = appId;
    std::shared_ptr<device::Pasteboard> board =
        before7() ? pasteboardWithName("finch_data", false) : device::Pasteboard::generalPasteboard();
    std::optional<core::Bytes> bytes = board ? board->dataForPasteboardType(kContent) : std::nullopt;
    std::string reason;
    core::Value all = bytes ? apps::PropertyListCodec::read(*bytes, &reason) : core::Value();
    // Covers a missing board, a board without content and unreadable content; the reason is filled
    // in only when there were bytes to read. Past this point the board cannot be null, since the
    // dictionary came from it.
    if (!all.isDictionary()) {
        note("no command: " + (bytes ? reason : std::string("nothing on the board")));
        return false;
    }
    // Emptied so that the command is not read twice. This has to happen before the answer is
    // written, as the answer goes to the same board and would be wiped.
    board->setData(core::Bytes(), kContent);
    if (before7()) {
        // File content travels on a board of its own on older systems; only its size is noted
        // before it is emptied.
        if (auto file = pasteboardWithName("finch_file", false)) {
            const std::size_t size = file->dataForPasteboardType(kContent).value_or(core::Bytes()).size();
            file->setData(core::Bytes(), kContent);
            note("file " + std::to_string(size) + " bytes");
        }
    }
    // Only the entry under the id from the URL counts. Entries for other ids are gone too, as the
    // board is already cleared.
    const core::Value& command = all[appId];
    if (!command.isDictionary()) {
        note("no command for " + appId);
        return false;
    }
    m_commands.push_back(command);
    note("command " + describe(command));
    // Without a set answer, or for a URL lacking "/sendreq/", the command is only recorded and the
    // client hears nothing.
    if (received.url.find("/sendreq/") != std::string::npos && m_answer) {
        core::Value answer = core::Value::dictionary({{"command", "2020"},
                                                      {"returnFromApp", "0"},
                                                      {"result", std::to_string(m_answer->result)},
                                                      {"sdkver", "1.4.2"}});
        // The account key is left out altogether when none was given, rather than sent empty.
        if (m_answer->account)
            answer.set("account", *m_answer->account);
        writeFor(appId, answer);
    }
    return true;
}

// Returns what writeFor returns, as do sendGet and sendLaunch; the command number tells the
// receiver which of the three it got.
bool FinchApp::sendShow(const std::string& extInfo) {
    return writeFor(m_clientAppId, core::Value::dictionary({{"command", "1010"},
                                                            {"returnFromApp", "0"},
                                                            {"result", "1"},
                                                            {"sdkver", "1.4.2"},
                                                            {"objectType", "7"},
                                                            {"extInfo", extInfo}}));
}

bool FinchApp::sendGet() {
    return writeFor(m_clientAppId,
                    core::Value::dictionary(
                        {{"command", "2000"}, {"returnFromApp", "0"}, {"result", "1"}, {"sdkver", "1.4.2"}}));
}

bool FinchApp::sendLaunch() {
    return writeFor(m_clientAppId,
                    core::Value::dictionary(
                        {{"command", "2040"}, {"returnFromApp", "0"}, {"result", "1"}, {"sdkver", "1.4.2"}}));
}

bool FinchApp::publishVersion(const std::string& version) {
    std::shared_ptr<device::Pasteboard> board = pasteboardWithName("finch_sdk_infomation", true);
    std::optional<core::Bytes> bytes =
        apps::PropertyListCodec::writeBinary(core::Value::dictionary({{"version", version}}));
    // Checked together before anything is written, so a failure leaves the board's content as it
    // was.
    if (!board || !bytes)
        return false;
    board->setPersistent(true);
    board->setData(*bytes, kContent);
    note("published version " + version);
    return true;
}

// Reads the registration without clearing it, unlike handleURL, so it can be asked for repeatedly.
bool FinchApp::logRegistration(const std::string& appId) {
    std::shared_ptr<device::Pasteboard> board = pasteboardWithName("finch_register", false);
    std::optional<core::Bytes> bytes = board ? board->dataForPasteboardType(kContent) : std::nullopt;
    const core::Value all = bytes ? apps::PropertyListCodec::read(*bytes) : core::Value();
    // Without a dictionary, entry stands for the empty or unexpected value itself, so the one
    // check below covers a missing board, bad content and an unregistered id.
    const core::Value& entry = all.isDictionary() ? all[appId] : all;
    if (!entry.isDictionary()) {
        note("no registration for " + appId);
        return false;
    }
    note("registration " + describe(entry));
    return true;
}

// Refused words give false with a message in error, which must therefore not be null. An own verb
// with the wrong number of words mostly falls through to the general message at the end; "answer"
// has its own.
bool FinchApp::command(const std::vector<std::string>& words, std::vector<std::string>* output,
                       std::string* error) {
    const std::string verb = words.empty() ? std::string() : words.front();
    if (verb == "answer") {
        if (words.size() < 2 || words.size() > 3) {
            *error = "the app Finch answers with a result and perhaps an account: answer N [ACCOUNT]";
            return false;
        }
        std::int32_t result = 0;
        const std::string& text = words[1];
        const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), result);
        // The whole word must be consumed: "12x" stops early, an empty word fails, and 3000000000
        // does not fit 32 bits.
        if (failure != std::errc() || end != text.data() + text.size()) {
            *error = "the app Finch answers with a whole number, not \"" + text + "\"";
            return false;
        }
        answerWith(result, words.size() == 3 ? std::optional<std::string>(words[2]) : std::nullopt);
        note("will answer " + std::to_string(result) +
             (words.size() == 3 ? " with account " + words[2] : ""));
        return true;
    }
    if (verb == "hold" && words.size() == 1) {
        hold();
        note("will not answer");
        return true;
    }
    if (verb == "old" && words.size() == 1) {
        becomeOld();
        note("only the scheme finchapp now");
        return true;
    }
    if ((verb == "show" && words.size() <= 2) || ((verb == "launch" || verb == "get") && words.size() == 1)) {
        // A show without text sends an empty extInfo; the last branch is launch, the one verb
        // left.
        const bool sent = verb == "show"  ? sendShow(words.size() > 1 ? words[1] : "")
                          : verb == "get" ? sendGet()
                                          : sendLaunch();
        if (!sent) {
            *error = "the app Finch could not hand its " + verb + " request to " + m_clientAppId;
            return false;
        }
        return true;
    }
    if (verb == "version" && words.size() == 2) {
        if (!publishVersion(words[1])) {
            *error = "the app Finch could not publish its version";
            return false;
        }
        return true;
    }
    if (verb == "registered" && words.size() <= 2) {
        // With no id given, the last client is looked up. A missing registration appears only in
        // the notes, and the command still succeeds.
        logRegistration(words.size() == 2 ? words[1] : m_clientAppId);
        return true;
    }
    if (verb == "open" || verb == "copy" || verb == "keep" || verb == "received")
        return PeerApp::command(words, output, error);
    *error = "the app Finch knows answer N [ACCOUNT], hold, show [EXTINFO], get, launch, old, version V, "
             "registered [APPID], open URL, copy TEXT, "
             "keep BOARD TYPE TEXT and received";
    return false;
}

} // namespace finch
