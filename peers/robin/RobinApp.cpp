/*
 * Plays the far side of a sign-in or message exchange between two apps: a request arrives as a URL
 * carrying its id, and its contents are read from a pasteboard. handleURL finds and logs those
 * items, keeps the request and passes it to answer, which writes a response to a pasteboard and
 * then opens the client's URL. What goes back depends on m_kind and m_status, set beforehand by
 * script words through command or by direct calls, and they stay in force for later requests until
 * changed. Response ids and board names are derived by hashing, so the same request id leads to
 * the same response id and boards.
 */
#include "robin/RobinApp.h"

#include "apps/KeyedArchive.h"
#include "core/Digest.h"
#include "core/Settings.h"
#include "core/Url.h"
#include "device/DeviceFacts.h"
#include "device/Pasteboard.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <system_error>

namespace robin {

namespace {

constexpr const char* kRequestPrefix = "robinsdk://request?";
constexpr const char* kRegisteredApps = "robinsdk_registed_apps";
constexpr const char* kSDKVersion = "2.2";

std::string upperMd5(const std::string& text) {
    std::string hex = core::Digest::md5Hex(text);
    for (char& c : hex)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return hex;
}

// The response's id: made from the request's, so that a run answers the same
// way every time.
std::string responseIdFor(const std::string& requestID) {
    const std::string hex = upperMd5("response:" + requestID);
    // Cuts the 32 hex digits into groups of 8, 4, 4, 4 and 12, the usual shape of a UUID; with the
    // four dashes the id is 36 characters long.
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) +
           "-" + hex.substr(20);
}

// atoi reads the leading number, so the comparison is numeric: "6.1.3" gives 6 and is before 7,
// "10.2" gives 10 and is not, though as text it would sort first. A version with no leading number
// gives 0 and counts as before 7.
bool before7() {
    return std::atoi(device::DeviceFacts::systemVersion().c_str()) < 7;
}

std::string boardName(const std::string& type, const std::string& id) {
    return "robinsdk_" + type + "_" + upperMd5(id);
}

// A query value of the URL, unescaped; empty when absent.
std::string queryValue(const std::string& url, const std::string& name) {
    const std::size_t query = url.find('?');
    if (query == std::string::npos)
        return {};
    std::size_t start = query + 1;
    while (start <= url.size()) {
        std::size_t end = url.find('&', start);
        if (end == std::string::npos)
            end = url.size();
        const std::string piece = url.substr(start, end - start);
        // The '=' is part of the match, so asking for "id" passes over "idx=1". The first match
        // wins, and a value that cannot be unescaped comes back empty, just like an absent one.
        if (piece.rfind(name + "=", 0) == 0)
            return core::Url::percentUnescape(piece.substr(name.size() + 1)).value_or("");
        start = end + 1;
    }
    return {};
}

// A value on one line: strings quoted, bytes by their size, objects by their fields.
std::string describe(const core::Value& value) {
    if (value.isString())
        return "\"" + value.asString() + "\"";
    if (value.isData())
        return "<" + std::to_string(value.asData().size()) + " bytes>";
    if (value.isDictionary()) {
        std::string out = "{";
        for (const auto& [key, item] : value.entries()) {
            if (key == apps::KeyedArchive::kClassesKey)
                continue;
            // The separator depends on what is already written, not on a position: a skipped class
            // entry at the front must not leave a leading comma.
            out += (out.size() > 1 ? ", \"" : "\"") + key + "\": " + describe(item);
        }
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

// A missing or unknown request class still gets an answer, under the base response class.
std::string answeringClass(const std::string& requestClass) {
    if (requestClass == "RBAuthorizeRequest")
        return "RBAuthorizeResponse";
    if (requestClass == "RBSendMessageToRobinRequest")
        return "RBSendMessageToRobinResponse";
    if (requestClass == "RBProvideMessageForRobinRequest")
        return "RBProvideMessageForRobinResponse";
    return "RBBaseResponse";
}

} // namespace

RobinApp::RobinApp()
    : PeerApp(core::Settings::string(kBundleIdSetting, kDefaultBundleId), "Robin",
              {"larkrobin", "robinsdk"}) {}

void RobinApp::answerWith(std::int64_t statusCode) {
    m_kind = AnswerKind::Status;
    m_status = statusCode;
}

void RobinApp::hold() {
    m_kind = AnswerKind::Hold;
}

// The status is left alone, so "answer 5" followed by "answer mismatch" sends status 5 under
// another id.
void RobinApp::answerWithMismatchedId() {
    m_kind = AnswerKind::MismatchedId;
}

void RobinApp::answerWithDamagedBytes() {
    m_kind = AnswerKind::DamagedBytes;
}

// Replaces both schemes given at construction. The chosen kind of answer is untouched, and no
// other method of this class brings "robinsdk" back.
void RobinApp::becomeOld() {
    setURLSchemes({"larkrobin"});
}

void RobinApp::logRegistrations() {
    std::shared_ptr<device::Pasteboard> board = pasteboardWithName(kRegisteredApps, false);
    if (!board || board->numberOfItems() == 0) {
        note("no app on " + std::string(kRegisteredApps));
        return;
    }
    for (const device::PasteboardItem& item : board->items()) {
        for (const auto& [key, bytes] : item) {
            std::string reason;
            const core::Value app = apps::KeyedArchive::readRoot(bytes, &reason);
            note("registered " + key + " " + (app.isNull() ? "unreadable: " + reason : describe(app)));
        }
    }
}

bool RobinApp::handleURL(const Received& received) {
    // A "robinsdk" URL without "request?" leaves here too, and counts as handled.
    if (received.url.rfind(kRequestPrefix, 0) != 0)
        return true; // "larkrobin://" only brings it to the front
    const std::string id = queryValue(received.url, "id");
    if (id.empty()) {
        note("no request id");
        return false;
    }
    std::shared_ptr<device::Pasteboard> board = before7()
                                                    ? pasteboardWithName(boardName("request", id), false)
                                                    : device::Pasteboard::generalPasteboard();
    core::Value request;
    core::Value clientApp;
    // A board that does not exist reads as one without items, so the registrations are still
    // logged and the check after them refuses the request.
    for (const device::PasteboardItem& item :
         board ? board->items() : std::vector<device::PasteboardItem>{}) {
        for (const auto& [type, bytes] : item) {
            if (type == "sdkVersion") {
                note("sdkVersion \"" + core::stringFromBytes(bytes) + "\"");
                continue;
            }
            if (type != "transferObject" && type != "userInfo" && type != "app")
                continue;
            std::string reason;
            const core::Value value = apps::KeyedArchive::readRoot(bytes, &reason);
            note(type + " " + (value.isNull() ? "unreadable: " + reason : describe(value)));
            // If a type occurs more than once, the last one read counts. "userInfo" is logged but
            // plays no part in the answer.
            if (type == "transferObject")
                request = value;
            else if (type == "app")
                clientApp = value;
        }
    }
    logRegistrations();
    // The general board is shared by all apps and may hold something else by now, so the archive
    // must carry the very id the URL named. An absent or unreadable request is still not a
    // dictionary here and is refused as well.
    if (!request.isDictionary() || request["requestID"] != core::Value(id)) {
        note("no request " + id);
        return false;
    }
    // Stored before the answer is decided, so requests() also lists requests that are held or
    // whose answer fails.
    m_requests.push_back(request);
    if (m_kind == AnswerKind::Hold) {
        note("holds its answer");
        return true;
    }
    return answer(id, request, clientApp);
}

bool RobinApp::answer(const std::string& requestID, const core::Value& request,
                      const core::Value& clientApp) {
    const std::string responseID = responseIdFor(requestID);
    const std::string className =
        answeringClass(request["__class"].isString() ? request["__class"].asString() : "");
    // For a mismatch the id is hashed a second time, inside the archive alone; the board's name
    // and the URL below keep responseID, which is how the two come to differ.
    core::Value response = core::Value::dictionary(
        {{"__class", className},
         {"responseID", m_kind == AnswerKind::MismatchedId ? responseIdFor(responseID) : responseID},
         {"requestID", requestID},
         {"statusCode", static_cast<long long>(m_status)}});
    // A sign-in response carries the user, token and expiry at status 0 alone; under another
    // status these fields are absent.
    if (className == "RBAuthorizeResponse" && m_status == 0) {
        response.set("userID", "1904178193");
        response.set("accessToken", "robin-access-token");
        response.set("expirationDate", core::Date(1370000000));
    }
    std::optional<core::Bytes> object = apps::KeyedArchive::writeRoot(response);
    std::optional<core::Bytes> app = apps::KeyedArchive::writeRoot(
        core::Value::dictionary({{"name", displayName()}, {"bundleID", bundleIdentifier()}}));
    // Leaves before the board is touched, so a failed encoding neither replaces its items nor
    // opens the client.
    if (!object || !app)
        return false;
    // Cut after encoding, so the archive itself is broken rather than a field in it: 301 bytes
    // become 150. The "app" and "sdkVersion" items stay whole.
    if (m_kind == AnswerKind::DamagedBytes)
        object->resize(object->size() / 2);
    std::shared_ptr<device::Pasteboard> board =
        before7() ? pasteboardWithName(boardName("response", responseID), true)
                  : device::Pasteboard::generalPasteboard();
    if (!board)
        return false;
    board->setPersistent(true);
    // The items must be in place before openURL, because the URL brings the client nothing but the
    // id and the version.
    board->setItems({{{"transferObject", *object}},
                     {{"app", *app}},
                     {{"sdkVersion", core::bytesFromString(kSDKVersion)}}});
    const core::Value& key = clientApp["appKey"];
    const std::string clientKey =
        key.isString() ? key.asString() : core::Settings::string(kClientKeySetting, kDefaultClientKey);
    note("answers " + className + " status " + std::to_string(m_status) +
         (m_kind == AnswerKind::MismatchedId   ? " under another id"
          : m_kind == AnswerKind::DamagedBytes ? " with damaged bytes"
                                               : ""));
    return openURL("rb" + clientKey + "://response?id=" + responseID + "&sdkversion=" + kSDKVersion);
}

// `error` must point to a string, since the refusals here write through it unchecked.
bool RobinApp::command(const std::vector<std::string>& words, std::vector<std::string>* output,
                       std::string* error) {
    const std::string verb = words.empty() ? std::string() : words.front();
    if (verb == "answer" && words.size() == 2) {
        const std::string& what = words[1];
        if (what == "hold") {
            hold();
            note("will not answer");
            return true;
        }
        if (what == "old") {
            becomeOld();
            note("only the scheme larkrobin now");
            return true;
        }
        if (what == "mismatch") {
            answerWithMismatchedId();
            note("will answer under another id");
            return true;
        }
        if (what == "damaged") {
            answerWithDamagedBytes();
            note("will answer with damaged bytes");
            return true;
        }
        std::int64_t status = 0;
        // The whole word has to be a number that fits 64 bits: "-3" is taken, while "12x" stops
        // early, "+3" does not parse and a larger number overflows, and each is refused with the
        // status unchanged.
        const auto [end, failure] = std::from_chars(what.data(), what.data() + what.size(), status);
        if (failure != std::errc() || end != what.data() + what.size()) {
            *error = "the app Robin answers with a whole number, hold, old, mismatch or damaged, not \"" +
                     what + "\"";
            return false;
        }
        answerWith(status);
        note("will answer status " + std::to_string(status));
        return true;
    }
    if (verb == "answer") {
        *error = "the app Robin answers as told: answer N|hold|old|mismatch|damaged";
        return false;
    }
    if (verb == "registered" && words.size() == 1) {
        logRegistrations();
        return true;
    }
    // Just these four verbs reach the base class; other words get this app's own list of commands
    // as the error.
    if (verb == "open" || verb == "copy" || verb == "keep" || verb == "received")
        return PeerApp::command(words, output, error);
    *error = "the app Robin knows answer N|hold|old|mismatch|damaged, registered, open URL, copy TEXT, "
             "keep BOARD TYPE TEXT and received";
    return false;
}

} // namespace robin
