/*
 * Hands a login request or a story to one of two partner applications and takes in the URL that
 * brings the answer back. The request travels as an archived record on a pasteboard, and the
 * opened URL tells the other side where it lies. All state sits in one process-wide session, so
 * registration has to come first: opening either application needs the scheme, and a login also
 * needs a living facade with an app id. Storing a record remembers its pasteboard name or type,
 * and the reply handler later reads from that remembered place. A login reply is written to the
 * facade before the waiting delegate is told.
 */
#include "connect/OpenApi.h"

#include "connect/APIResponse.h"
#include "connect/HeronApiInterface.h"
#include "connect/HrApiTool.h"
#include "connect/URLTools.h"
#include "core/Bundle.h"
#include "core/Clock.h"
#include "core/KeyedArchiver.h"
#include "core/KeyedUnarchiver.h"
#include "core/Log.h"
#include "core/Url.h"
#include "device/Pasteboard.h"
#include "ui/Application.h"

#include <cstdio>

namespace lirvo {

namespace {

// The facade and the session delegate are weak, so each use has to lock them and cope with null.
// loginPending is kept apart from loginDelegate because a hand-over started with a null delegate
// still waits for its reply.
struct OpenApiSession {
    std::string scheme;
    // Holds a pasteboard name after saveDictionary, but a data type after
    // saveDictionaryByGeneralPastboard. The "generalpastboard" flag of the reply URL decides which
    // way it is read.
    std::string lastPasteboardName;
    std::weak_ptr<OpenApiFacade> facade;
    std::weak_ptr<HeronSessionDelegate> sessionDelegate;
    std::shared_ptr<HeronLoginDelegate> loginDelegate;
    bool loginPending{false};
};

OpenApiSession& openApiSession() {
    static OpenApiSession* r = new OpenApiSession; // never destroyed: URLs may come while statics go away
    return *r;
}

bool canOpen(const char* url) {
    return ui::Application::shared().canOpenURL(url);
}

std::optional<core::Bytes> archive(const core::Value& dictionary) {
    return core::KeyedArchiver::archivedDataWithRootObject(core::ArchiveObject(dictionary));
}

// The text's leading integer, as the platform's integerValue reads it: blanks
// skipped, an optional sign, then digits; 0 when there are none.
long long integerValue(const core::Value& value) {
    // A number is cut towards zero, so 7.9 reads as 7.
    if (value.isNumber())
        return static_cast<long long>(value.doubleValue());
    const std::string text = value.stringValue();
    std::size_t at = text.find_first_not_of(" \t\n");
    if (at == std::string::npos)
        return 0;
    bool negative = false;
    // Steps past either sign but notes only the minus: "-12abc" goes on at the 1 and ends as -12.
    if (text[at] == '-' || text[at] == '+')
        negative = text[at++] == '-';
    long long result = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        // Stops before a further multiplication could overflow: at most 10^15 goes into the next
        // step, which gives about 10^16, well inside a 64-bit integer. Further digits are ignored,
        // the text is not rejected.
        if (result > 1000000000000000LL)
            break;
        result = result * 10 + (text[at] - '0');
    }
    return negative ? -result : result;
}

// An id or token may arrive as text or as a number; both end as text. Null or any other kind gives
// none, which takeLoginReply treats as not carried by the reply.
std::optional<std::string> scalarText(const core::Value& value) {
    if (value.isString())
        return value.asString();
    if (value.isNumber())
        return value.stringValue();
    return std::nullopt;
}

// Empty when the entry is missing or is not a string; authorizeWithPermission then refuses to
// start.
std::string displayName() {
    const core::Value name = core::Bundle::objectForInfoDictionaryKey("CFBundleDisplayName");
    return name.isString() ? name.asString() : std::string();
}

// {"a", "b"} gives "a,b". The comma depends on the text so far, so empty leading items leave no
// trace: {"", "b"} gives "b".
std::string commaJoined(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items)
        text += (text.empty() ? "" : ",") + item;
    return text;
}

// Callers build the URL unescaped; it is escaped here, once, as a whole.
bool openEscaped(const std::string& url) {
    return ui::Application::shared().openURL(core::Url::escapeWholeURL(url));
}

} // namespace

// ===================================================================
// Registry
// ===================================================================

bool OpenApi::registerApp(const std::string& appId) {
    // App id "100" gives "heron100". The same string is matched against incoming URLs, names this
    // app in the outgoing ones and ends the general pasteboard type.
    openApiSession().scheme = "heron" + appId;
    return true;
}

// Replaces both weak references even when the new ones are empty, and leaves a pending login and
// its delegate alone.
void OpenApi::registerApp(const std::string& appId, std::weak_ptr<HeronSessionDelegate> sessionDelegate,
                          std::weak_ptr<OpenApiFacade> facade) {
    openApiSession().sessionDelegate = std::move(sessionDelegate);
    openApiSession().facade = std::move(facade);
    registerApp(appId);
}

// The scheme and the last pasteboard name stay, so a reply URL is still recognised afterwards; a
// login reply is then consumed without effect because nothing is pending. resetForTesting clears
// those two as well.
void OpenApi::clearParam() {
    openApiSession().facade.reset();
    openApiSession().sessionDelegate.reset();
    openApiSession().loginDelegate.reset();
    openApiSession().loginPending = false;
}

std::shared_ptr<OpenApiFacade> OpenApi::registeredFacade() {
    return openApiSession().facade.lock();
}

const std::string& OpenApi::applicationScheme() {
    return openApiSession().scheme;
}

const std::string& OpenApi::lastPasteboardName() {
    return openApiSession().lastPasteboardName;
}

bool OpenApi::isLoginPending() {
    return openApiSession().loginPending;
}

void OpenApi::resetForTesting() {
    clearParam();
    openApiSession().scheme.clear();
    openApiSession().lastPasteboardName.clear();
}

// ===================================================================
// Probes
// ===================================================================

int OpenApi::kiteVersion() {
    // Tells only presence, 0 or 1, unlike kitezoneVersion with its three levels.
    return canOpen("mkiteOpensdkSSoLogin://SSoLogin") ? 1 : 0;
}

// The higher level is probed first, so an application that answers to both URLs counts as 2.
// openKitezoneWithCommand needs 2; level 1 is enough only for isKitezoneInstalled.
int OpenApi::kitezoneVersion() {
    if (canOpen("mkitezoneopensdkapi://kzapp"))
        return 2;
    if (canOpen("mkitezoneopensdk://kzapp"))
        return 1;
    return 0;
}

bool OpenApi::isKitezoneInstalled() {
    return canOpen("mkitezoneopensdk://kzapp") || canOpen("mkitezoneopensdkapi://kzapp");
}

bool OpenApi::isSupportGeneralPastboard() {
    return canOpen("mkiteopensdkapiV2://");
}

bool OpenApi::isKitezoneSupportGeneralPastboard() {
    return canOpen("mkitezoneopensdkapiV2://");
}

bool OpenApi::canParseURL(const std::string& url) {
    return ui::Application::shared().canOpenURL(url);
}

// ===================================================================
// Hand-over
// ===================================================================

bool OpenApi::authorizeWithPermission(const std::vector<std::string>& permissions,
                                      std::shared_ptr<HeronLoginDelegate> delegate, bool firstCall) {
    // Leaves early when neither application could take the login: Kitezone has to be at level 2,
    // Kite merely present.
    if (kitezoneVersion() < 2 && kiteVersion() == 0)
        return false;
    bool kiteFirst = firstCall;
    // The Kite kit's own check (the version read as a float, as its vendor's kit reads it) decides
    // its login order, not the app's look.
    if (HrApiTool::systemVersion() >= 7.0f) {
        // A repeated call prefers Kitezone where a first call prefers Kite. In both branches an
        // application comes first only if it supports the general pasteboard, and when neither
        // qualifies the call ends before anything is stored.
        if (!firstCall) {
            if (isKitezoneSupportGeneralPastboard())
                kiteFirst = false;
            else if (kiteVersion() != 0 && isSupportGeneralPastboard())
                kiteFirst = true;
            else
                return false;
        } else {
            // Kite's presence needs no check here: if it is missing, openKiteWithCommand answers
            // false and the other application is tried.
            if (isSupportGeneralPastboard())
                kiteFirst = true;
            else if (kitezoneVersion() == 2 && isKitezoneSupportGeneralPastboard())
                kiteFirst = false;
            else
                return false;
        }
    }

    const std::string name = displayName();
    auto facade = openApiSession().facade.lock();
    if (!facade)
        return false;
    const std::optional<std::string> appId = facade->appId();
    // The id and the display name both go into the record, so a missing or empty one stops the
    // login; the log line is the same for either.
    if (!appId || appId->empty() || name.empty()) {
        core::Log::line(kMissingNameLog);
        return false;
    }

    // These keys have to stay in step with kRequestKeys, by which isLoginReply tells this request,
    // still lying on the board, from a reply.
    core::Value record = core::Value::dictionary();
    record.set("scope", core::Value(commaJoined(permissions)));
    record.set("app_id", core::Value(*appId));
    record.set("client_id", core::Value(*appId));
    record.set("app_name", core::Value(name));
    record.set("response_type", core::Value("token"));

    // Each opener makes its own checks and answers false when it cannot go ahead, so the second is
    // a plain fallback. Each also stores the record afresh, and the name remembered last is the
    // one the reply is read from.
    bool opened =
        kiteFirst ? openKiteWithCommand(kLogin, "", record) : openKitezoneWithCommand(kLogin, "", record);
    if (!opened)
        opened =
            kiteFirst ? openKitezoneWithCommand(kLogin, "", record) : openKiteWithCommand(kLogin, "", record);
    if (!opened)
        return false;
    // Set only once an application has opened, so a failed call does not drop the delegate of an
    // earlier hand-over. A new success replaces that delegate.
    openApiSession().loginDelegate = std::move(delegate);
    openApiSession().loginPending = true;
    return true;
}

// Kite is used for logins only, which is why its URL carries no command.
bool OpenApi::openKiteWithCommand(std::uint32_t command, const std::string& /*pasteBoardName*/,
                                  const core::Value& data) {
    if (kiteVersion() == 0 || command != kLogin)
        return false;
    // Checked before the record is stored, so a refusal leaves the pasteboard untouched. The
    // platform delivers a reply URL only to an application that declares its scheme.
    if (!HrApiTool::isRegistSchemeInfoPlistFile(openApiSession().scheme))
        return false;
    // One answer decides both where the record is stored and the flag in the URL; the two must
    // agree or the other side looks in the wrong place.
    const bool general = isSupportGeneralPastboard();
    std::optional<std::string> name = general ? saveDictionaryByGeneralPastboard(data) : saveDictionary(data);
    if (!name)
        return false;
    const std::string url = std::string(kKiteScheme) + "://" + kKiteHost + "/" + openApiSession().scheme +
                            "/" + *name + "?generalpastboard=" + (general ? "1" : "0");
    return openEscaped(url);
}

bool OpenApi::openKitezoneWithCommand(std::uint32_t command, const std::string& /*pasteBoardName*/,
                                      const core::Value& data) {
    if (kitezoneVersion() != 2)
        return false;
    if (!HrApiTool::isRegistSchemeInfoPlistFile(openApiSession().scheme))
        return false;
    const bool general = isKitezoneSupportGeneralPastboard();
    std::optional<std::string> name = general ? saveDictionaryByGeneralPastboard(data) : saveDictionary(data);
    if (!name)
        return false;
    // Unlike the Kite URL, the command closes the path: a login for "heron100" ends in
    // "/heron100/com.heron.heron100/0?generalpastboard=1", a story has 1 in place of the 0.
    const std::string url = std::string(kKitezoneScheme) + "://" + kReplyHost + "/" +
                            openApiSession().scheme + "/" + *name + "/" + std::to_string(command) +
                            "?generalpastboard=" + (general ? "1" : "0");
    return openEscaped(url);
}

// Does not touch the pending login: a story's answer goes to the session delegate.
bool OpenApi::shareWithKitezoneWithData(const core::Value& data) {
    return openKitezoneWithCommand(kStory, "", data);
}

// ===================================================================
// Transports
// ===================================================================

std::optional<std::string> OpenApi::saveDictionary(const core::Value& dictionary,
                                                   std::shared_ptr<device::Pasteboard> board) {
    std::optional<core::Bytes> data = archive(dictionary);
    if (!data)
        return std::nullopt;
    if (!board)
        board = device::Pasteboard::pasteboardWithUniqueName();
    if (!board)
        return std::nullopt;
    board->setData(*data, kNamedItemType);
    // processMessage finds the reply through this name; the reply URL does not supply it.
    openApiSession().lastPasteboardName = board->name();
    return board->name();
}

std::optional<std::string> OpenApi::saveDictionaryByGeneralPastboard(const core::Value& dictionary) {
    std::optional<core::Bytes> data = archive(dictionary);
    if (!data)
        return std::nullopt;
    // The general pasteboard is shared by all applications, so the scheme in the type keeps this
    // app's record apart from others.
    const std::string type = kGeneralTypePrefix + openApiSession().scheme;
    device::Pasteboard::generalPasteboard()->setData(*data, type);
    openApiSession().lastPasteboardName = type;
    return type;
}

namespace {

// Reads the record under the type, leaving it where it lies.
core::Value peekRecord(const std::shared_ptr<device::Pasteboard>& board, const std::string& type) {
    if (!board)
        return {};
    // A missing board, a missing item and an emptied item all read as null, so a record already
    // taken looks like none.
    std::optional<core::Bytes> data = board->dataForPasteboardType(type);
    if (!data || data->empty())
        return {};
    return core::KeyedUnarchiver::unarchiveObjectWithData(*data);
}

// Empties the item (still there, of the same type).
void emptyRecord(const std::shared_ptr<device::Pasteboard>& board, const std::string& type) {
    // Checks first, so that no empty item appears under a type that had none.
    if (board && board->dataForPasteboardType(type))
        board->setData({}, type);
}

// Reads the record under the type and leaves the item emptied: a token
// record is read once and does not stay behind.
core::Value takeRecord(const std::shared_ptr<device::Pasteboard>& board, const std::string& type) {
    core::Value record = peekRecord(board, type);
    emptyRecord(board, type);
    return record;
}

// The keys of the request this app hands over: a record carrying any of them
// is that request still lying on the board, not a reply.
constexpr const char* kRequestKeys[] = {"response_type", "scope", "app_id", "client_id", "app_name"};
// A login reply carries at least one of these.
constexpr const char* kLoginReplyKeys[] = {"openid", "access_token", "expires_in", "encrytoken",
                                           "user_cancelled"};

// Whether a record read for a login reply is one: a dictionary with a reply
// key and none of the request's. Any application can open the reply URL
// while the request still lies on the board, so the record it finds there
// is not taken on trust.
bool isLoginReply(const core::Value& record) {
    if (!record.isDictionary())
        return false;
    // Request keys win over reply keys: a record with both "app_id" and "access_token" is not a
    // reply.
    for (const char* key : kRequestKeys)
        if (!record.get(key).isNull())
            return false;
    for (const char* key : kLoginReplyKeys)
        if (!record.get(key).isNull())
            return true;
    return false;
}

} // namespace

core::Value OpenApi::getDictionaryFromPasteBoard(const std::string& name) {
    return takeRecord(device::Pasteboard::pasteboardWithName(name, false), kNamedItemType);
}

core::Value OpenApi::getDictionaryFromGeneralPasteBoard(const std::string& type) {
    return takeRecord(device::Pasteboard::generalPasteboard(), type);
}

core::Value OpenApi::dictionaryByParseUrlFromSeparator(const std::string& text,
                                                       const std::string& separator) {
    core::Value result = core::Value::dictionary();
    const std::size_t mark = text.find(separator);
    // Without the separator the result is an empty dictionary, not null. An empty separator would
    // be found at position 0, hence its own test.
    if (mark == std::string::npos || separator.empty())
        return result;
    for (const auto& [name, rest] : core::Url::queryPairs(text.substr(mark + separator.size()))) {
        if (name.empty() || rest.find('=') != std::string::npos)
            continue;
        // Names and values are unescaped only after splitting, so an escaped "=" in a value does
        // not trip the test above. A pair that cannot be unescaped is dropped alone.
        auto key = URLTools::unescape(name);
        auto value = URLTools::unescape(rest);
        if (key && value && !key->empty())
            result.set(*key, core::Value(*value));
    }
    return result;
}

// ===================================================================
// Incoming URLs
// ===================================================================

bool OpenApi::handleOpenURL(const std::string& url) {
    // Three takers in fixed order: HeronApiInterface, then this class for its own scheme and reply
    // host, then the facade for whatever is left.
    std::shared_ptr<HeronSessionDelegate> sessionDelegate = openApiSession().sessionDelegate.lock();
    if (HeronApiInterface::canOpenURL(url, sessionDelegate))
        return HeronApiInterface::handleOpenURL(url, sessionDelegate);
    std::optional<core::Url> parsed = core::Url::parse(url);
    // The scheme is empty until registerApp has run, and an empty one must match nothing.
    if (parsed && !openApiSession().scheme.empty() && parsed->scheme() == openApiSession().scheme &&
        parsed->host() == kReplyHost)
        return processMessage(url);
    if (auto facade = openApiSession().facade.lock())
        return facade->handleOpenURL(url);
    return false;
}

bool OpenApi::canHandleOpenURL(const std::string& url) {
    std::optional<core::Url> parsed = core::Url::parse(url);
    // Keep this test equal to the one in handleOpenURL, so that a URL announced here really
    // reaches processMessage.
    if (parsed && !openApiSession().scheme.empty() && parsed->scheme() == openApiSession().scheme &&
        parsed->host() == kReplyHost)
        return true;
    if (auto facade = openApiSession().facade.lock())
        return facade->oldCanhandleOpenURL(url);
    return false;
}

// Tests the scheme again because it can be called directly. True means the URL was consumed, not
// that a usable reply was found.
bool OpenApi::processMessage(const std::string& url) {
    std::optional<core::Url> parsed = core::Url::parse(url);
    if (!parsed || openApiSession().scheme.empty() || parsed->scheme() != openApiSession().scheme)
        return false;
    const std::vector<std::string> components = parsed->pathComponents();
    if (components.size() != 3) {
        if (auto facade = openApiSession().facade.lock())
            return facade->handleOpenURL(url);
        return false;
    }
    const long long command = integerValue(core::Value(components[2]));
    // Unknown commands are consumed quietly and do not reach the facade.
    if (command != kLogin && command != kStory)
        return true;
    if (command == kLogin && !openApiSession().loginPending)
        return true; // no hand-over waits for it: consumed, nothing changes

    const core::Value query = dictionaryByParseUrlFromSeparator(url, "?");
    const std::string& name = openApiSession().lastPasteboardName;
    // Only "1" selects the general pasteboard; a missing flag means the named one.
    const bool general = query.get("generalpastboard").stringValue() == "1";

    if (command == kLogin) {
        const std::shared_ptr<device::Pasteboard> board =
            general ? device::Pasteboard::generalPasteboard()
                    : device::Pasteboard::pasteboardWithName(name, false);
        // On the general pasteboard the remembered name is itself the type; a named board uses the
        // fixed type.
        const std::string type = general ? name : std::string(kNamedItemType);
        const core::Value record = peekRecord(board, type);
        // No reply yet (our own request, or nothing readable): the hand-over
        // keeps waiting and the board stays as it is.
        if (!isLoginReply(record))
            return true;
        // Emptied before the delegate is called: a delegate that starts a new login from its
        // callback may store a request under this same type, and emptying later would wipe it.
        emptyRecord(board, type);
        return takeLoginReply(record);
    }

    // The story's answer.
    const core::Value record =
        general ? getDictionaryFromGeneralPasteBoard(name) : getDictionaryFromPasteBoard(name);
    const core::Value& data = record.get("response_data");
    if (data.isData()) {
        // Has to come before the unarchiving, which is given the class by name.
        APIResponse::registerClass();
        auto response =
            core::KeyedUnarchiver::unarchivedObjectOfClasses({APIResponse::kClassName}, data.asData())
                .objectAs<APIResponse>();
        if (response)
            if (auto sessionDelegate = openApiSession().sessionDelegate.lock())
                sessionDelegate->sendStoryResponse(response);
    }
    return true;
}

// Expects a record that passed isLoginReply.
bool OpenApi::takeLoginReply(const core::Value& record) {
    // The first reply ends the hand-over; the waiting delegate goes with it.
    openApiSession().loginPending = false;
    // Moved to a local so that the delegate outlives its callback, and so that a login it starts
    // from there can install a new delegate undisturbed.
    std::shared_ptr<HeronLoginDelegate> waiting = std::move(openApiSession().loginDelegate);
    openApiSession().loginDelegate.reset();
    auto facade = openApiSession().facade.lock();
    if (!facade)
        return true;
    // Only the text "YES" counts as a cancel, and it leaves the facade's session as it was.
    if (record.get("user_cancelled").stringValue() == "YES") {
        if (waiting)
            waiting->heronDidNotLogin(true);
        return true;
    }
    // Only what the reply carries is set: a partial reply leaves the rest of
    // the session as it was.
    const std::optional<std::string> openId = scalarText(record.get("openid"));
    const std::optional<std::string> token = scalarText(record.get("access_token"));
    if (openId)
        facade->setOpenId(openId);
    if (token)
        facade->setAccessToken(token);
    const core::Value& expiresIn = record.get("expires_in");
    const core::Date now = core::Clock::now();
    // "7200" sets now plus two hours and 0 the distant future. With no "expires_in", a new token
    // gets 30 days; with no token either, the old date stays.
    if (!expiresIn.isNull()) {
        const long long seconds = integerValue(expiresIn);
        facade->setExpirationDate(seconds == 0 ? kDistantFuture : now.addingTimeInterval(double(seconds)));
    } else if (token) {
        facade->setExpirationDate(
            now.addingTimeInterval(kDefaultExpirySeconds)); // the default of a new token
    }
    facade->setEncryToken(scalarText(record.get("encrytoken")));
    // Told last, so the delegate finds the facade already updated. Success needs both id and
    // token; with only one, that one is stored but the delegate hears a failure, where false means
    // not cancelled.
    if (waiting) {
        if (openId && token)
            waiting->heronDidLogin();
        else
            waiting->heronDidNotLogin(false);
    }
    return true;
}

} // namespace lirvo
