#pragma once

#include "core/Bytes.h"
#include "core/Value.h"
#include "device/Pasteboard.h"
#include "social/RobinSDK3rdApp.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {

// The envelope of everything this app and the Robin app hand each other: an
// identity (a new UUID's text), a user-info dictionary, the sending app and
// the interface version. It travels as four items on a transfer pasteboard
// named for its family and identity:
//   "transferObject" - a keyed archive of its dictionary form ("__class" ...)
//   "userInfo"       - a keyed archive of userInfo, when set
//   "app"            - a keyed archive of the app's dictionary, when set
//   "sdkVersion"     - "2.2" as UTF-8 text
// Below system 7 the pasteboard is a named one, "robinsdk_<type>_<MD5>" (the
// upper-case MD5 of the identity); from 7 on the general pasteboard.
//
// Archives read from a pasteboard come from another app: they are read as
// plain values only, and one that does not read counts as missing.
// Main thread only.
class RBDataTransferObject {
public:
    static constexpr const char* kClassName = "RBDataTransferObject";
    static constexpr const char* kSDKVersion = "2.2";
    static constexpr std::size_t kMaxUserInfoBytes = 10485760; // archived, 10 MiB
    static constexpr const char* kTransferObjectItem = "transferObject";
    static constexpr const char* kUserInfoItem = "userInfo";
    static constexpr const char* kAppItem = "app";
    static constexpr const char* kSDKVersionItem = "sdkVersion";

    RBDataTransferObject();
    virtual ~RBDataTransferObject() = default;
    RBDataTransferObject(const RBDataTransferObject&) = delete;
    RBDataTransferObject& operator=(const RBDataTransferObject&) = delete;

    virtual std::string className() const { return kClassName; }
    // "request" or "response" for the two families; none for the envelope.
    virtual std::optional<std::string> transferType() const { return std::nullopt; }
    virtual bool canBeSent() const { return false; }
    virtual bool canBeReceived() const { return false; }
    // None when acceptable, else the text of the first failing rule.
    virtual std::optional<std::string> validate() const { return std::nullopt; }
    std::optional<std::string> validateBeforeSend() const;
    std::optional<std::string> validateAfterReceive() const;

    // The dictionary form: "__class" and each set field.
    core::Value dictionary() const;
    virtual void storeToDictionary(core::Value& dictionary) const;
    virtual void loadFromDictionary(const core::Value& dictionary);

    const std::string& objectID() const { return m_objectID; }
    void setObjectID(std::string objectID) { m_objectID = std::move(objectID); }
    // The held user info; when none is held, the "userInfo" item of the
    // object's own pasteboard (if it exists), which is then kept.
    core::Value userInfo();
    const core::Value& heldUserInfo() const { return m_userInfo; }
    void setUserInfo(core::Value userInfo) { m_userInfo = std::move(userInfo); }

    std::shared_ptr<RobinSDK3rdApp> app;
    std::string sdkVersion{kSDKVersion};
    bool shouldOpenRobinAppInstallPageIfNotInstalled{true};

    // ---- pasteboards ----
    // "robinsdk_<type>_<upper-case MD5 of the identity>".
    static std::string pasteboardNameWithID(const std::string& transferType, const std::string& objectID);
    std::string pasteboardName() const;
    // Below system 7 the named pasteboard (created, persistent, when asked),
    // from 7 on the general one. Reading never creates.
    static bool canAccessPrivatePasteboard();
    static std::shared_ptr<device::Pasteboard> pasteboardWithName(const std::string& name, bool create);
    // Below 7 the named pasteboard goes; from 7 on the general one is emptied.
    static void removePasteboardWithName(const std::string& name);
    static void removeFromPasteboardWithID(const std::string& transferType, const std::string& objectID);
    virtual void removeFromPasteboard();

    // The four items in order; none when an archive cannot be made.
    std::optional<std::vector<device::PasteboardItem>> transferObjectsForPasteboard() const;
    // Writes the items onto the object's pasteboard; NO when there is none to write.
    bool writeToPasteboard() const;

    // "robinsdk://<type>?id=<id>&sdkversion=2.2".
    std::string openRobinAppScheme() const;
    // "rb<key>://<type>?id=<id>&sdkversion=2.2".
    std::string open3rdAppSchemeWithAppKey(const std::string& appKey) const;

    // The keyed archive of a value, and the value of one (plain values only;
    // none when the bytes are no archive of them).
    static std::optional<core::Bytes> archive(const core::Value& value);
    static core::Value unarchive(const core::Bytes& bytes);

protected:
    // The object of a family named by the dictionary's "__class", made by its
    // entry of `classes` and loaded from the dictionary; none for a name that
    // is missing or not among them.
    template <class Object>
    static std::shared_ptr<Object>
    mappedObject(const std::map<std::string, std::function<std::shared_ptr<Object>()>>& classes,
                 const core::Value& dictionary) {
        const core::Value& name = dictionary["__class"];
        if (!name.isString())
            return nullptr;
        auto found = classes.find(name.asString());
        if (found == classes.end())
            return nullptr;
        std::shared_ptr<Object> object = found->second();
        object->loadFromDictionary(dictionary);
        return object;
    }

    // Reads an object of a family: `map` rebuilds it from the dictionary
    // form, `plain` makes a plain object of the family when that fails. None
    // without the pasteboard, without a readable "transferObject", or when
    // the identity read is not the one asked for.
    static std::shared_ptr<RBDataTransferObject>
    readFromPasteboard(const std::string& transferType, const std::string& objectID,
                       const std::string& sdkVersion,
                       const std::function<std::shared_ptr<RBDataTransferObject>(const core::Value&)>& map,
                       const std::function<std::shared_ptr<RBDataTransferObject>()>& plain);

private:
    std::string m_objectID;
    core::Value m_userInfo;
};

} // namespace lirvo
