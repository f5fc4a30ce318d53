/*
 * Saves a share payload as a keyed archive and rebuilds it. archive wraps the payload and lets the
 * archiver call encodeWithCoder; unarchive checks the root class, and initWithCoder creates an
 * object from the stored class name and fills it. Writer and reader have to agree on key names,
 * value types and class names, since a mismatch shows up only as an absent field or a null
 * payload. Both entry points register the archivable classes first.
 */
#include "connect/KiteApiObjectCoderImpl.h"

#include "connect/KiteApiAdItem.h"
#include "connect/KiteApiAudioObject.h"
#include "connect/KiteApiImageObject.h"
#include "connect/KiteApiMessage.h"
#include "connect/KiteApiNewsObject.h"
#include "connect/KiteApiResultObject.h"
#include "connect/KiteApiTextObject.h"
#include "connect/KiteApiVideoObject.h"
#include "connect/KiteDataArray.h"
#include "connect/KitePluginMetadata.h"
#include "core/CodingRegistry.h"
#include "core/KeyedArchiver.h"
#include "core/KeyedUnarchiver.h"

#include <mutex>

namespace lirvo {

namespace {

// An absent text is written as an empty value under its key; on reading it fails the isString test
// and comes back as absent.
void putString(core::KeyedArchiver& coder, const std::optional<std::string>& text, const std::string& key) {
    coder.encodeObject(text ? core::Value(*text) : core::Value(), key);
}
void putData(core::KeyedArchiver& coder, const std::optional<core::Bytes>& data, const std::string& key) {
    coder.encodeObject(data ? core::Value(*data) : core::Value(), key);
}
// A value of another type is treated like a missing one, so a single odd field does not stop the
// rest from being decoded.
std::optional<std::string> decodedStringFor(core::KeyedUnarchiver& coder, const std::string& key) {
    core::Value value = coder.decodeValueForKey(key);
    if (!value.isString())
        return std::nullopt;
    return value.asString();
}
std::optional<core::Bytes> dataFor(core::KeyedUnarchiver& coder, const std::string& key) {
    core::Value value = coder.decodeValueForKey(key);
    if (!value.isData())
        return std::nullopt;
    return value.asData();
}

// The name written for a payload: by class tests in the order text, image,
// extend, audio, video, news, link, result, anything else.
const char* objectTypeOf(const KiteApiObject& object) {
    // The class names returned here must be spelled as in makeObject. Kinds not listed fall back
    // to the base name, because makeObject has no branch for them and would return null.
    switch (object.kind()) {
    case KiteApiObject::Kind::Text:
    case KiteApiObject::Kind::Image:
    case KiteApiObject::Kind::Extend:
    case KiteApiObject::Kind::Audio:
    case KiteApiObject::Kind::Video:
    case KiteApiObject::Kind::News:
    case KiteApiObject::Kind::URL:
    case KiteApiObject::Kind::Result:
        return object.className();
    default:
        return "KiteApiObject";
    }
}

// The comparison is exact, and an unknown name gives null, which initWithCoder passes on as a
// wrapper without a payload.
KiteApiObjectPtr makeObject(const std::string& type) {
    if (type == "KiteApiTextObject")
        return std::make_shared<KiteApiTextObject>();
    if (type == "KiteApiImageObject")
        return std::make_shared<KiteApiImageObject>();
    if (type == "KiteApiExtendObject")
        return std::make_shared<KiteApiExtendObject>();
    if (type == "KiteApiAudioObject")
        return std::make_shared<KiteApiAudioObject>();
    if (type == "KiteApiVideoObject")
        return std::make_shared<KiteApiVideoObject>();
    if (type == "KiteApiNewsObject")
        return std::make_shared<KiteApiNewsObject>();
    if (type == "KiteApiURLObject")
        return std::make_shared<KiteApiURLObject>();
    if (type == "KiteApiResultObject")
        return std::make_shared<KiteApiResultObject>();
    if (type == "KiteApiObject")
        return std::make_shared<KiteApiObject>();
    return nullptr;
}

} // namespace

void KiteApiObjectCoderImpl::encodeWithCoder(core::KeyedArchiver& coder) const {
    // Without a payload no key is written at all; reading such an archive finds no objectType and
    // again gives an empty wrapper.
    if (!obj)
        return;
    const KiteApiObject& object = *obj;
    std::string type = objectTypeOf(object);
    coder.encodeObject(core::Value(type), "objectType");
    // The reader fills in the fields only if this number is at least 1.
    coder.encodeInt(1, "ApiVersion");
    putString(coder, object.title, "title");
    putString(coder, object.description, "description");
    if (type == "KiteApiTextObject") {
        putString(coder, static_cast<const KiteApiTextObject&>(object).text, "text");
    } else if (type == "KiteApiImageObject" || type == "KiteApiExtendObject") {
        const auto& extend = static_cast<const KiteApiExtendObject&>(object);
        putData(coder, extend.data, "data");
        putData(coder, extend.previewImageData, "previewImageData");
    } else if (object.isURL()) {
        const auto& link = static_cast<const KiteApiURLObject&>(object);
        // Stored beside the class name and independent of it: a plain KiteApiURLObject with
        // content type 3 comes back as that same class with 3, and so still goes out as "news".
        coder.encodeInt(link.targetContentType, "targetContentType");
        putString(coder, link.url, "url");
        putData(coder, link.previewImageData, "previewImageData");
    } else if (type == "KiteApiResultObject") {
        const auto& result = static_cast<const KiteApiResultObject&>(object);
        putString(coder, result.error, "error");
        putString(coder, result.errorDescription, "errorDescription");
    }
}

// Never returns null; failure shows in the wrapper's obj. No objectType or an unknown one leaves
// obj null, while a version below 1 leaves an object of the right class with its fields unfilled.
std::shared_ptr<core::Coding> KiteApiObjectCoderImpl::initWithCoder(core::KeyedUnarchiver& coder) {
    auto impl = std::make_shared<KiteApiObjectCoderImpl>();
    std::optional<std::string> type = decodedStringFor(coder, "objectType");
    if (!type)
        return impl;
    impl->obj = makeObject(*type);
    if (!impl->obj || coder.decodeIntForKey("ApiVersion") < 1)
        return impl;
    KiteApiObject& object = *impl->obj;
    object.title = decodedStringFor(coder, "title");
    object.description = decodedStringFor(coder, "description");
    // The object was just made from the stored name, so its kind matches its real class and the
    // casts below hold.
    if (object.kind() == KiteApiObject::Kind::Text) {
        static_cast<KiteApiTextObject&>(object).text = decodedStringFor(coder, "text");
    } else if (object.isExtend()) {
        auto& extend = static_cast<KiteApiExtendObject&>(object);
        extend.data = dataFor(coder, "data");
        extend.previewImageData = dataFor(coder, "previewImageData");
    } else if (object.isURL()) {
        auto& link = static_cast<KiteApiURLObject&>(object);
        // Replaces whatever content type the new object started with.
        link.targetContentType = coder.decodeInt32ForKey("targetContentType");
        link.url = decodedStringFor(coder, "url");
        link.previewImageData = dataFor(coder, "previewImageData");
    } else if (object.kind() == KiteApiObject::Kind::Result) {
        auto& result = static_cast<KiteApiResultObject&>(object);
        result.error = decodedStringFor(coder, "error");
        result.errorDescription = decodedStringFor(coder, "errorDescription");
    }
    return impl;
}

std::optional<core::Bytes> KiteApiObjectCoderImpl::archive(const KiteApiObjectPtr& object) {
    registerClasses();
    // The wrapper shares ownership of the payload and does not copy it, so the payload must not
    // change while it is being written.
    return core::KeyedArchiver::archivedDataWithRootObject(
        core::ArchiveObject(std::make_shared<KiteApiObjectCoderImpl>(object)));
}

KiteApiObjectPtr KiteApiObjectCoderImpl::unarchive(const core::Bytes& data) {
    registerClasses();
    // Only this wrapper class is allowed as the root.
    auto root = core::KeyedUnarchiver::unarchivedObjectOfClasses({kClassName}, data);
    auto impl = root.objectAs<KiteApiObjectCoderImpl>();
    // A wrong root and a wrapper without a payload both end as null, so a caller cannot tell them
    // apart.
    return impl ? impl->obj : nullptr;
}

} // namespace lirvo

namespace lirvo {

void KiteApiObjectCoderImpl::registerClasses() {
    static std::once_flag once;
    // Concurrent first callers wait until the registration is done, so none goes on with a partly
    // filled registry. Message, ad item, plugin metadata and data array are registered along with
    // the wrapper, so a new archivable class of the share belongs in this list.
    std::call_once(once, [] {
        core::CodingRegistry::registerClass(kClassName, &KiteApiObjectCoderImpl::initWithCoder);
        core::CodingRegistry::registerClass(KiteApiMessage::kClassName, &KiteApiMessage::initWithCoder);
        core::CodingRegistry::registerClass(KiteApiAdItem::kClassName, &KiteApiAdItem::initWithCoder);
        core::CodingRegistry::registerClass(KitePluginMetadata::kClassName,
                                            &KitePluginMetadata::initWithCoder);
        core::CodingRegistry::registerClass(KiteDataArray::kClassName, &KiteDataArray::initWithCoder);
    });
}

} // namespace lirvo
