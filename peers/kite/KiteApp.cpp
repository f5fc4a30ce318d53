/*
 * Receives URLs from a client app and acts on them: handleURL passes sign-on URLs to handleSignOn
 * and takes share URLs apart itself, reading the query, the large-data item and the registration
 * board before it logs and stores the share. Logins run through KiteConnectDesk, which reads the
 * record and writes the scripted answer back. That answer must be set before the login URL
 * arrives, because it is used at once. The text commands drive the same methods.
 */
#include "kite/KiteApp.h"

#include "apps/KeyedArchive.h"
#include "core/Url.h"
#include "device/Pasteboard.h"

namespace kite {

namespace {

// The "?" belongs to the prefix, so cutting the prefix off a URL leaves the query starting at its
// first part.
constexpr const char* kSharePrefix = "mkiteapi://share/to_fri?";

// lint allows base64-codec 4: the stand-in's own strict reader of the client's Base64, apart from
// the client's codec (core::Base64) so a bug in one cannot hide behind the same bug in the other
int valueOf(char c) {
    // Each range continues where the one before it ended: 'b' gives 1 + 26 = 27 and '9' gives 9 +
    // 52 = 61.
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    // '=' ends here too, so base64Text has to recognise padding before it asks for a value.
    return -1;
}

// The field of a keyed-archive object read by apps::KeyedArchive.
const core::Value& field(const core::Value& object, const char* key) {
    return object.get(key);
}

} // namespace

KiteApp::KiteApp()
    : PeerApp(kBundleIdentifier, "Kite", {"mkite", "mkiteapi", "mkiteapiwallet"}) {}

// Works in groups of four characters and gives up on the first bad one, returning none rather than
// a partial result. Empty text is valid and gives an empty string.
std::optional<std::string> KiteApp::base64Text(const std::string& text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int j = 0; j < 4; ++j) {
            char c = text[i + j];
            // Padding counts only in the third or fourth place of the last group, so "A===" is
            // refused at its second character.
            if (c == '=' && i + 4 == text.size() && j >= 2) {
                v[j] = 0;
                ++pad;
            } else if ((v[j] = valueOf(c)) < 0 || pad > 0) {
                // A valid digit after padding is refused as well: in "TQ=A" the 'A' arrives when
                // pad is already 1.
                return std::nullopt;
            }
        }
        // Four 6-bit values make 24 bits, first character highest. "TWE=" gives 19, 22, 4 and 0,
        // which is 0x4D6100; with one pad the bytes 0x4D and 0x61 come out, "Ma".
        unsigned group =
            (unsigned(v[0]) << 18) | (unsigned(v[1]) << 12) | (unsigned(v[2]) << 6) | unsigned(v[3]);
        out += char(group >> 16);
        if (pad < 2)
            out += char((group >> 8) & 0xff);
        if (pad < 1)
            out += char(group & 0xff);
    }
    return out;
}

// Passes a complete scheme list on each call, so calling with false after true leaves
// "mkiteopensdkapiV2" out of the new list.
void KiteApp::enableSignOn(bool generalBoard) {
    std::vector<std::string> schemes{"mkite", "mkiteapi", "mkiteapiwallet", "mkiteOpensdkSSoLogin"};
    if (generalBoard)
        schemes.push_back("mkiteopensdkapiV2");
    setURLSchemes(std::move(schemes));
}

std::string KiteApp::sendRequest(const core::Value& request) {
    return KiteConnectDesk::sendRequest(*this, request);
}

// Returns false only when the URL does not parse or names another host; a login the user ignores
// still counts as handled.
bool KiteApp::handleSignOn(const Received& received) {
    std::optional<core::Url> url = core::Url::parse(received.url);
    if (!url || url->host() != "SSoLogin")
        return false;
    // Logins use command 0, which the desk repeats in the reply URL as "/SSoLogin/0".
    KiteConnectDesk::HandOver handOver = KiteConnectDesk::readHandOver(*this, received.url, url->path(), 0);
    note("login request from " + handOver.clientScheme + (handOver.general ? " (general board): " : ": ") +
         KiteConnectDesk::describe(handOver.record));
    // Stored before the answer is looked at, so logins() includes requests that get no reply.
    m_logins.push_back(handOver);
    const core::Value reply = KiteConnectDesk::loginReply(m_loginAnswer);
    if (reply.isNull()) {
        note("the user says nothing");
        return true;
    }
    note("the user answers: " + KiteConnectDesk::describe(reply));
    KiteConnectDesk::reply(*this, handOver, reply, "SSoLogin");
    return true;
}

bool KiteApp::handleURL(const Received& received) {
    if (received.url.rfind("mkiteOpensdkSSoLogin:", 0) == 0)
        return handleSignOn(received);
    // Other URLs count as handled but leave no share behind.
    if (received.url.rfind(kSharePrefix, 0) != 0)
        return true;
    Share share;
    share.url = received.url;
    // A default Value is null; starting from empty dictionaries means a share without fields still
    // has something to look up and iterate.
    share.query = core::Value::dictionary();
    share.decoded = core::Value::dictionary();
    std::string query = received.url.substr(std::string(kSharePrefix).size());
    std::size_t start = 0;
    // The end test comes after the part is stored, so the last part, which has no "&" behind it,
    // is kept too. In "a=1&b=x==" the second value is "x==": cutting at the first "=" preserves
    // Base64 padding.
    while (true) {
        std::size_t end = query.find('&', start);
        std::string part = query.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::size_t equals = part.find('=');
        if (equals != std::string::npos)
            share.query.set(part.substr(0, equals), core::Value(part.substr(equals + 1)));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // A field missing from the query stays missing here, while one that fails to decode gets a
    // marker text, so the two cases can be told apart.
    for (const char* key : {"title", "description", "url", "file_data", "previewimageUrl"})
        if (share.query.get(key).isString()) {
            auto text = base64Text(share.query.get(key).asString());
            share.decoded.set(key, text ? core::Value(*text) : core::Value("<not Base64>"));
        }

    // Must be settled before the board is chosen. The item type is the same on either board; only
    // the board differs.
    share.fromGeneralBoard = share.query.get("generalpastboard").stringValue() == "1";
    auto board = share.fromGeneralBoard ? device::Pasteboard::generalPasteboard()
                                        : pasteboardWithName(kLargeDataBoard, false);
    // With no board or an empty item, largeData stays null and describe leaves it out.
    if (board)
        if (auto data = board->dataForPasteboardType(kLargeDataBoard); data && !data->empty())
            share.largeData = apps::KeyedArchive::readRoot(*data);

    if (auto registry = pasteboardWithName(kRegisterBoard, false))
        if (auto data = registry->dataForPasteboardType(kRegisterBoard)) {
            core::Value array = apps::KeyedArchive::readRoot(*data);
            // The list may come as an object holding its elements under "NS.objects" or as a plain
            // array, and both are accepted. The reference points at data owned by the local array,
            // which must outlive the loop.
            const core::Value& elements = field(field(array, "array"), "NS.objects").isArray()
                                              ? field(field(array, "array"), "NS.objects")
                                              : field(array, "array");
            for (const auto& element : elements.items()) {
                if (!element.isData())
                    continue;
                // Each element is an archive of its own inside the outer archive, so it needs a
                // second read.
                core::Value record = apps::KeyedArchive::readRoot(element.asData());
                share.registeredSchemes.push_back(field(record, "bundleIdentifier").stringValue() + ":" +
                                                  field(record, "scheme").stringValue());
            }
        }
    // Has to run before the push below, which moves the share's contents away.
    for (const auto& line : describe(share))
        note(line);
    m_shares.push_back(std::move(share));
    return true;
}

// Serves both the log and the "shares" command, so a change here shows in both.
std::vector<std::string> KiteApp::describe(const Share& share) {
    std::vector<std::string> lines;
    lines.push_back("share " + share.query.get("file_type").stringValue() + " from " +
                    share.query.get("callback_name").stringValue());
    for (const auto& [key, value] : share.decoded.entries())
        lines.push_back("  " + key + ": " + value.stringValue());
    for (const char* key : {"objectlocation", "openId", "generalpastboard", "messagetype"})
        if (share.query.get(key).isString())
            lines.push_back(std::string("  ") + key + "=" + share.query.get(key).asString());
    // Binary items appear by size only, for example "2048 bytes".
    if (share.largeData.isDictionary())
        for (const auto& [key, value] : share.largeData.entries())
            lines.push_back(
                "  board " + key + ": " +
                (value.isData() ? std::to_string(value.asData().size()) + " bytes" : value.stringValue()));
    for (const auto& record : share.registeredSchemes)
        lines.push_back("  registered " + record);
    return lines;
}

bool KiteApp::command(const std::vector<std::string>& words, std::vector<std::string>* output,
                      std::string* error) {
    if (words.size() == 1 && words[0] == "old") {
        becomeOld();
        return true;
    }
    if (words.size() == 1 && words[0] == "general") {
        useGeneralBoard();
        return true;
    }
    // The caller may pass no output; the command then still succeeds without printing.
    if (words.size() == 1 && words[0] == "shares") {
        for (const auto& share : m_shares)
            for (auto& line : describe(share))
                if (output)
                    output->push_back(line);
        return true;
    }
    // A second word other than "general" is accepted and gives sign-on without the general board.
    if (!words.empty() && words[0] == "sso" && words.size() <= 2) {
        enableSignOn(words.size() == 2 && words[1] == "general");
        return true;
    }
    // Sets the answer for later logins and sends nothing itself. Words other than "accept" and
    // "cancel" all mean silence.
    if (words.size() == 2 && words[0] == "login") {
        if (words[1] == "accept")
            answerLoginsWith(KiteConnectDesk::SignOnAnswer::accept("0F1E2D3C4B5A69788796A5B4C3D2E1F0",
                                                                   "A1BA13C7DCAF8846544503BE9A28BE30", "7200",
                                                                   "5e1f2a3b4c5d6e7f"));
        else if (words[1] == "cancel")
            answerLoginsWith(KiteConnectDesk::SignOnAnswer::cancel());
        else
            answerLoginsWith(KiteConnectDesk::SignOnAnswer::silence());
        return true;
    }
    // The sequence number goes up with each request: the first carries 1, the next 2.
    if (words.size() == 1 && words[0] == "request") {
        const std::string url = sendRequest(KiteConnectDesk::request(
            {"HeronApiReq"}, 0, m_nextSeq++, core::Value::array({KiteConnectDesk::textMessage("hello")})));
        if (output)
            output->push_back("request: " + url);
        return true;
    }
    return PeerApp::command(words, output, error);
}

} // namespace kite
