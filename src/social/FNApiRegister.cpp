/*
 * Writes this application's entry into a named pasteboard whose property list holds one dictionary
 * per app id. registerApp reads the whole list, builds a new entry from the bundle, puts it in
 * under its own id and writes the list back, so the entries of other applications are kept. From
 * this app's earlier entry only the first launch time is carried over.
 */
#include "social/FNApiRegister.h"

#include "core/Bundle.h"
#include "core/Clock.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/PropertyListSerialization.h"
#include "core/Text.h"
#include "social/AppCommunicate.h"
#include "social/FinchApiUtil.h"

#include <cstdint>

namespace lirvo {

namespace {

std::string defaultIcon() {
    return FinchApiUtil::is2xScreen() ? "Icon@2x.png" : "Icon.png";
}

std::optional<core::Bytes> readBundleFile(const std::string& name) {
    const std::string path = core::Bundle::pathForResource(name, "");
    if (path.empty())
        return std::nullopt;
    return core::FileSystem::readFile(path);
}

// Whole seconds since 1970, as the unsigned 32-bit decimal text the Finch app reads.
std::string nowText() {
    const double seconds = core::Clock::now().timeIntervalSince1970();
    // The fraction is cut off: 1700000000.9 gives "1700000000". Going through the 64-bit integer
    // makes larger times wrap modulo 2^32, where a direct conversion from an out-of-range double
    // would be undefined.
    return std::to_string(static_cast<std::uint32_t>(static_cast<std::int64_t>(seconds)));
}

} // namespace

core::Value FNApiRegister::getRegisterDictionary(const std::shared_ptr<device::Pasteboard>& board) {
    if (!board)
        return {};
    const std::optional<core::Bytes> data = board->dataForPasteboardType(AppCommunicate::kContentType);
    if (!data)
        return {};
    // A record that does not read (damaged, or standing for more than a list
    // may) counts as absent: the registration starts the record again.
    core::Error error;
    core::Value all = core::PropertyListSerialization::propertyListWithData(*data, nullptr, &error);
    if (all.isNull())
        core::Log::line("FNApiRegister: " + getRegisterPasteboardName() + " not read: " + error.message);
    // Data that reads well but is not a dictionary also counts as absent, without a log line.
    return all.isDictionary() ? all : core::Value();
}

// Gives a file name, not the picture. nullopt comes back only when the bundle has no usable info
// dictionary, and the entry then has no icon.
std::optional<std::string> FNApiRegister::getIconString() {
    core::Value info = core::Bundle::infoDictionary();
    if (!info.isDictionary() || info.empty())
        return std::nullopt;
    const core::Value& files = info["CFBundleIconFiles"];
    if (files.isArray()) {
        const bool twoX = FinchApiUtil::is2xScreen();
        for (const core::Value& name : files.items()) {
            if (name.isString() && (name.asString().find("@2x") != std::string::npos) == twoX)
                return name.asString();
        }
        // With no match the last listed name is used: "Icon.png" and "Icon-72.png" on a 2x screen
        // give "Icon-72.png". An empty list, or a last item that is not a string, leads to the
        // default name.
        if (!files.empty() && files.at(files.size() - 1).isString())
            return files.at(files.size() - 1).asString();
        return defaultIcon();
    }
    if (info["CFBundleIconFile"].isString())
        return info["CFBundleIconFile"].asString();
    return defaultIcon();
}

core::Value FNApiRegister::buildAppDictionary(const std::string& appId, const core::Value& oldAppDictionary) {
    core::Value entry = core::Value::dictionary();
    if (std::optional<std::string> icon = getIconString()) {
        std::optional<core::Bytes> bytes = readBundleFile(*icon);
        // A listed icon may be absent from the bundle, so the plain one is tried next; if that
        // fails too, the entry goes out without "appIcon".
        if (!bytes)
            bytes = readBundleFile("Icon.png");
        if (bytes)
            entry.set("appIcon", *bytes);
    }
    const std::string identifier = core::Bundle::identifier();
    if (!identifier.empty())
        entry.set("appIdentifier", identifier);
    core::Value name = core::Bundle::objectForInfoDictionaryKey("CFBundleDisplayName");
    if (!name.isString() || name.asString().empty())
        name = core::Bundle::objectForInfoDictionaryKey("CFBundleName");
    if (name.isString())
        entry.set("appName", name);
    const std::string now = nowText();
    // An earlier first launch time is kept as it stands, and only a missing or non-string one
    // becomes the current time. An app first registered at "1000" and again at "2000" keeps "1000"
    // here while the time below becomes "2000".
    const core::Value& first = oldAppDictionary["firstLaunchTime"];
    entry.set("firstLaunchTime", first.isString() ? first : core::Value(now));
    entry.set("laststLaunchTime", now);
    entry.set("appID", appId);
    return entry;
}

bool FNApiRegister::registerApp(const std::optional<std::string>& appId) {
    return registerApp(appId, std::nullopt);
}

bool FNApiRegister::registerApp(const std::optional<std::string>& appId,
                                const std::optional<std::string>& description) {
    if (!appId)
        return false;
    std::shared_ptr<device::Pasteboard> board =
        device::Pasteboard::pasteboardWithName(getRegisterPasteboardName(), true);
    if (!board)
        return false;
    // Persistence lets the record outlast this process, so another app can read it later.
    board->setPersistent(true);
    core::Value existing = getRegisterDictionary(board);
    core::Value all = existing.isDictionary() ? existing.mutableCopy() : core::Value::dictionary();
    // The old entry is replaced as a whole, so a description given at an earlier registration
    // disappears unless it is passed again.
    core::Value entry = buildAppDictionary(*appId, all[*appId]);
    if (description) {
        // Length is counted in UTF-16 units, so a character outside the basic plane counts as two.
        // An empty or overlong description is left out, not shortened, and the registration still
        // goes ahead.
        const std::size_t length = core::text::utf16Length(*description);
        if (length >= 1 && length <= kMaxDescriptionLength)
            entry.set("appDescriptionSDK", *description);
    }
    all.set(*appId, entry);
    std::optional<core::Bytes> data = FinchApiUtil::dataFromPropertyList(all);
    // Stopping here leaves the record already on the pasteboard as it was.
    if (!data)
        return false;
    board->setData(*data, AppCommunicate::kContentType);
    return true;
}

} // namespace lirvo
