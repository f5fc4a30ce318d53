/*
 * Archives and restores an advertisement item through a keyed coder. Both directions use the same
 * five keys, so a renamed key must change in both methods. An unset field is written as a null
 * value rather than skipped, and reads back as unset because it is neither text nor data.
 */
#include "connect/KiteApiAdItem.h"

#include "core/KeyedArchiver.h"
#include "core/KeyedUnarchiver.h"

namespace lirvo {

namespace {
std::optional<std::string> stringFor(core::KeyedUnarchiver& coder, const std::string& key) {
    core::Value value = coder.decodeValueForKey(key);
    return value.isString() ? std::optional<std::string>(value.asString()) : std::nullopt;
}
} // namespace

void KiteApiAdItem::encodeWithCoder(core::KeyedArchiver& coder) const {
    coder.encodeInt(1, "version");
    coder.encodeObject(title ? core::Value(*title) : core::Value(), "title");
    coder.encodeObject(description ? core::Value(*description) : core::Value(), "desc");
    coder.encodeObject(imageData ? core::Value(*imageData) : core::Value(), "imgdata");
    coder.encodeObject(target ? core::Value(*target) : core::Value(), "target");
}

std::shared_ptr<core::Coding> KiteApiAdItem::initWithCoder(core::KeyedUnarchiver& coder) {
    auto item = std::make_shared<KiteApiAdItem>();
    // Only version 1 is read. With version 2, for example, the caller still gets a non-null item,
    // but with no field set.
    if (coder.decodeIntForKey("version") != 1)
        return item;
    item->title = stringFor(coder, "title");
    item->description = stringFor(coder, "desc");
    core::Value image = coder.decodeValueForKey("imgdata");
    if (image.isData())
        item->imageData = image.asData();
    item->target = stringFor(coder, "target");
    return item;
}

} // namespace lirvo
