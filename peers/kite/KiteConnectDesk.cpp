/*
 * Exchanges archives with a client app over pasteboards and opens URLs that tell it where to look.
 * For a login, readHandOver finds the record and its place, loginReply turns the scripted answer
 * into a record, and reply writes that to the same place. App-to-app requests leave through
 * sendRequest, and readResponse picks up what the client puts back. No state is kept here, so the
 * HandOver must carry what the reply needs. The payload is written before the URL is opened, since
 * the client may read it as soon as it is called.
 */
#include "kite/KiteConnectDesk.h"

#include "apps/KeyedArchive.h"
#include "core/Digest.h"
#include "core/Url.h"
#include "device/ActingApplication.h"
#include "device/Pasteboard.h"

namespace kite {

namespace {

// Pairs are set in query order, so for a repeated name the last value is the one set last.
core::Value queryOf(const std::string& query) {
    core::Value items = core::Value::dictionary();
    for (auto& [name, value] : core::Url::queryPairs(query))
        items.set(name, core::Value(std::move(value)));
    return items;
}

} // namespace

// The optional expiry keeps "no such key" apart from an empty value; loginReply writes the key
// only when it is present.
KiteConnectDesk::SignOnAnswer KiteConnectDesk::SignOnAnswer::accept(std::string openid, std::string token,
                                                                    std::optional<std::string> expiresIn,
                                                                    std::string encrytoken) {
    SignOnAnswer answer;
    answer.kind = Kind::Accept;
    answer.openid = std::move(openid);
    answer.accessToken = std::move(token);
    answer.expiresIn = std::move(expiresIn);
    answer.encrytoken = std::move(encrytoken);
    return answer;
}

KiteConnectDesk::SignOnAnswer KiteConnectDesk::SignOnAnswer::cancel() {
    SignOnAnswer answer;
    answer.kind = Kind::Cancel;
    return answer;
}

KiteConnectDesk::SignOnAnswer KiteConnectDesk::SignOnAnswer::silence() {
    // The default kind is Silence, so an answer nobody has set behaves the same way.
    return SignOnAnswer();
}

// Does not report failure: whatever can't be read keeps its default, and a null record tells the
// caller that no archive was found.
KiteConnectDesk::HandOver KiteConnectDesk::readHandOver(apps::PeerApp& app, const std::string& url,
                                                        const std::string& path, std::uint32_t command) {
    HandOver handOver;
    handOver.url = url;
    handOver.command = command;
    // The root may come as a component of its own, so "/heron123/b1" can give "/", "heron123",
    // "b1". Dropping "/" puts the scheme at 0 and the board at 1.
    std::vector<std::string> parts = core::Url::pathComponents(path);
    if (!parts.empty() && parts.front() == "/")
        parts.erase(parts.begin());
    // A command in the path is not read here; the caller supplies it.
    if (parts.size() >= 2) {
        handOver.clientScheme = parts[0];
        handOver.board = parts[1];
    }
    std::optional<core::Url> parsed = core::Url::parse(url);
    // Only the exact value "1" selects the general board; a missing flag or an unparsable URL
    // means a named board.
    handOver.general = parsed && queryOf(parsed->query()).get("generalpastboard").stringValue() == "1";
    std::optional<core::Bytes> data;
    // The board field has two meanings. On the general board it is the item's type; otherwise it
    // is the board's name, and the item has a fixed type. The reply below has to make the same
    // distinction.
    if (handOver.general) {
        data = device::Pasteboard::generalPasteboard()->dataForPasteboardType(handOver.board);
    } else if (auto board = app.pasteboardWithName(handOver.board, false)) {
        data = board->dataForPasteboardType(kNamedItemType);
    }
    if (data && !data->empty())
        handOver.record = apps::KeyedArchive::readRoot(*data);
    return handOver;
}

// True only when the archive was made, the board was found and openURL succeeded.
bool KiteConnectDesk::reply(apps::PeerApp& app, const HandOver& handOver, const core::Value& reply,
                            const std::string& word) {
    // Archiving comes first so that a failure leaves the request on the board untouched.
    std::optional<core::Bytes> data = apps::KeyedArchive::writeRoot(reply);
    if (!data)
        return false;
    {
        // Names this app as the acting one for the write; the inner block ends that before the URL
        // is opened.
        device::ActingApplication::Scope acting(app.bundleIdentifier());
        if (handOver.general) {
            device::Pasteboard::generalPasteboard()->setData(*data, handOver.board);
        } else if (auto board = app.pasteboardWithName(handOver.board, false)) {
            board->setData(*data, kNamedItemType);
        } else {
            // Without a board there is nowhere to put the reply, so no URL is opened for the
            // client to follow.
            app.note("the board " + handOver.board + " is gone: no reply");
            return false;
        }
    }
    return app.openURL(handOver.clientScheme + "://kzapp/" + word + "/" + std::to_string(handOver.command) +
                       "?generalpastboard=" + (handOver.general ? "1" : "0"));
}

core::Value KiteConnectDesk::loginReply(const SignOnAnswer& answer) {
    core::Value record = core::Value::dictionary();
    switch (answer.kind) {
    case SignOnAnswer::Kind::Silence:
        // Null means "send nothing", which differs from an empty record; the caller tests for it
        // before replying.
        return {};
    case SignOnAnswer::Kind::Cancel:
        // The flag is the text "YES", not a boolean.
        record.set("user_cancelled", core::Value("YES"));
        return record;
    case SignOnAnswer::Kind::Accept:
        record.set("openid", core::Value(answer.openid));
        record.set("access_token", core::Value(answer.accessToken));
        if (answer.expiresIn)
            record.set("expires_in", core::Value(*answer.expiresIn));
        record.set("encrytoken", core::Value(answer.encrytoken));
        return record;
    }
    // Reached only if kind holds a value outside the enumeration; it then counts as silence.
    return {};
}

// Numbers are widened to 64 bits before they are stored. The chain lists the object's own class
// first, then its parents.
core::Value KiteConnectDesk::request(std::vector<std::string> chain, std::int32_t platform, std::int32_t seq,
                                     core::Value messages, std::string appId, std::string description) {
    core::Value fields = core::Value::dictionary();
    fields.set("nMessageType", core::Value(std::int64_t{1}));
    fields.set("nPlatform", core::Value(std::int64_t{platform}));
    fields.set("nSdkVersion", core::Value(std::int64_t{1}));
    fields.set("nSeq", core::Value(std::int64_t{seq}));
    fields.set("arrMessage", std::move(messages));
    fields.set("sAppID", core::Value(std::move(appId)));
    fields.set("description", core::Value(std::move(description)));
    return apps::KeyedArchive::object(std::move(chain), std::move(fields));
}

core::Value KiteConnectDesk::textMessage(const std::string& text, std::vector<std::string> chain) {
    core::Value fields = core::Value::dictionary();
    fields.set("nVersion", core::Value(std::int64_t{0}));
    fields.set("sName", core::Value("text"));
    fields.set("dictExpandInfo", core::Value::dictionary());
    fields.set("sText", core::Value(text));
    return apps::KeyedArchive::object(std::move(chain), std::move(fields));
}

// The type is the MD5 of the bundle identifier and must equal the one sendRequest writes under, or
// the client would look for an item that isn't there. The host is spelled without the "n" that the
// path has, and readResponse expects the same host.
std::string KiteConnectDesk::requestURL(const apps::PeerApp& app, const std::string& clientScheme) {
    return clientScheme + "://kHeroReqContent/kHeronReqContent?kPastboardName=" +
           device::Pasteboard::kGeneralPasteboardName +
           "&kPastboardType=" + core::Digest::md5Hex(app.bundleIdentifier());
}

std::string KiteConnectDesk::sendRequest(apps::PeerApp& app, const core::Value& request,
                                         const std::string& clientScheme) {
    // The request sits under the key "object" in the archive's top level, the same key
    // readResponse takes a response from.
    core::Value top = core::Value::dictionary();
    top.set("object", request);
    std::optional<core::Bytes> data = apps::KeyedArchive::write(top);
    // An empty string tells the caller that nothing was written or opened.
    if (!data)
        return {};
    {
        device::ActingApplication::Scope acting(app.bundleIdentifier());
        device::Pasteboard::generalPasteboard()->setData(*data, core::Digest::md5Hex(app.bundleIdentifier()));
    }
    const std::string url = requestURL(app, clientScheme);
    app.note("request " + apps::KeyedArchive::className(request) + " seq " +
             request.get("nSeq").stringValue());
    // The result is not checked, so the returned URL says what was asked for, not that a client
    // took it.
    app.openURL(url);
    return url;
}

// None means the URL is not a response at all. A response whose item is missing or empty still
// comes back, with a null object.
std::optional<KiteConnectDesk::Response> KiteConnectDesk::readResponse(const std::string& url) {
    std::optional<core::Url> parsed = core::Url::parse(url);
    if (!parsed || parsed->host() != "kHeroReqContent" || parsed->path() != "/kHeronRespContent")
        return std::nullopt;
    Response response;
    response.url = url;
    // The client names the item type in its URL, so this must be read before the board is.
    response.type = queryOf(parsed->query()).get("kPastboardType").stringValue();
    if (auto data = device::Pasteboard::generalPasteboard()->dataForPasteboardType(response.type);
        data && !data->empty())
        response.object = apps::KeyedArchive::read(*data).get("object");
    return response;
}

// Gives one line such as "openid=A1 access_token=***", with binary values shown by size.
std::string KiteConnectDesk::describe(const core::Value& record) {
    if (!record.isDictionary())
        return "(no record)";
    std::string text;
    for (const auto& [key, value] : record.entries()) {
        // The space goes before each pair except the first, so the line has none at either end.
        text += (text.empty() ? "" : " ") + key + "=";
        // Secrets stay out of the log: the tokens of a login, and a story's
        // "keystr" (the access token it is sent under).
        if (key == "access_token" || key == "encrytoken" || key == "keystr")
            text += "***";
        else
            text += value.isData() ? std::to_string(value.asData().size()) + " bytes" : value.stringValue();
    }
    return text;
}

} // namespace kite
