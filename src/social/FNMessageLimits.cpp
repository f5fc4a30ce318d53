/*
 * Decides whether a message may be sent or accepted, answering only yes or no. Each check lists
 * its fields with their limits as Limit entries; withinLimits walks the list and withinLimit
 * measures one entry. An outgoing media message also goes through checkMediaObject, which finds
 * the object's class and reports both whether it has content and whether its sizes fit. The flat
 * received form holds the same kinds of fields side by side, so one list covers it. No state is
 * kept, so the calls need no order.
 */
#include "social/FNMessageLimits.h"

#include "core/Text.h"
#include "social/FNAppExtendObject.h"
#include "social/FNEmoticonObject.h"
#include "social/FNFileObject.h"
#include "social/FNImageObject.h"
#include "social/FNMusicObject.h"
#include "social/FNVideoObject.h"
#include "social/FNWebpageObject.h"
#include "ui/Image.h"

#include <initializer_list>
#include <variant>

namespace lirvo {

namespace {

// One field under one limit: a text counted in UTF-16 units or data counted
// in bytes; an absent field passes.
struct Limit {
    // Points at the caller's optional, so large data is not copied for the test. The field must
    // outlive the Limit, which holds here because the lists exist only during the call.
    std::variant<const std::optional<std::string>*, const std::optional<core::Bytes>*> field;
    std::size_t max;
};

bool withinLimit(const Limit& limit) {
    // get_if gives a pointer to the stored pointer, so **text is the optional and ***text is the
    // string itself.
    if (const auto* text = std::get_if<const std::optional<std::string>*>(&limit.field))
        return !**text || core::text::utf16Length(***text) <= limit.max;
    const auto* data = std::get<const std::optional<core::Bytes>*>(limit.field);
    return !*data || (*data)->size() <= limit.max;
}

// Stops at the first breach; an empty list passes.
bool withinLimits(std::initializer_list<Limit> limits) {
    for (const Limit& limit : limits) {
        if (!withinLimit(limit))
            return false;
    }
    return true;
}

using L = FNMessageLimits;

// The fields of a media object under their limits, and whether it has a main
// URL, data or extInfo. None for anything that is not a media object.
struct MediaObjectCheck {
    // Tests presence, not length: a URL set to an empty string still counts as content.
    bool hasContent{false};
    bool withinLimits{false};
};

// A null object fails every cast below and ends as none. The seven classes derive directly from
// FNObject, so at most one cast succeeds and the order of the tests does not matter.
std::optional<MediaObjectCheck> checkMediaObject(const FNObject* object) {
    if (const auto* image = dynamic_cast<const FNImageObject*>(object))
        return MediaObjectCheck{
            image->imageUrl || image->imageData,
            withinLimits({{&image->imageUrl, L::kMaxUrlLength}, {&image->imageData, L::kMaxDataSize}})};
    // Only musicUrl counts as content: an object with just musicLowBandUrl may keep its limits and
    // still be refused.
    if (const auto* music = dynamic_cast<const FNMusicObject*>(object))
        return MediaObjectCheck{music->musicUrl.has_value(),
                                withinLimits({{&music->musicUrl, L::kMaxUrlLength},
                                              {&music->musicLowBandUrl, L::kMaxUrlLength},
                                              {&music->musicDataUrl, L::kMaxUrlLength},
                                              {&music->musicLowBandDataUrl, L::kMaxUrlLength}})};
    if (const auto* video = dynamic_cast<const FNVideoObject*>(object))
        return MediaObjectCheck{video->videoUrl.has_value(),
                                withinLimits({{&video->videoUrl, L::kMaxUrlLength},
                                              {&video->videoLowBandUrl, L::kMaxUrlLength}})};
    if (const auto* page = dynamic_cast<const FNWebpageObject*>(object))
        return MediaObjectCheck{page->webpageUrl.has_value(),
                                withinLimits({{&page->webpageUrl, L::kMaxUrlLength}})};
    if (const auto* file = dynamic_cast<const FNFileObject*>(object))
        return MediaObjectCheck{file->fileData.has_value(),
                                withinLimits({{&file->fileExtension, L::kMaxFileExtensionLength},
                                              {&file->fileData, L::kMaxDataSize}})};
    // Any one of the three fields is enough, but all that are set are measured.
    if (const auto* extend = dynamic_cast<const FNAppExtendObject*>(object))
        return MediaObjectCheck{extend->url || extend->fileData || extend->extInfo,
                                withinLimits({{&extend->url, L::kMaxUrlLength},
                                              {&extend->extInfo, L::kMaxExtInfoLength},
                                              {&extend->fileData, L::kMaxDataSize}})};
    if (const auto* emoticon = dynamic_cast<const FNEmoticonObject*>(object))
        return MediaObjectCheck{emoticon->emoticonData.has_value(),
                                withinLimits({{&emoticon->emoticonData, L::kMaxDataSize}})};
    return std::nullopt;
}

} // namespace

// A text of 10240 units passes and one of 10241 fails; absent and empty texts fail before the
// length is counted.
bool FNMessageLimits::isValidText(const std::optional<std::string>& text) {
    return text && !text->empty() && withinLimits({{&text, kMaxTextLength}});
}

// Unlike isValidText, this lets an absent or empty text pass.
bool FNMessageLimits::isValidIncomingText(const std::optional<std::string>& text) {
    return withinLimits({{&text, kMaxTextLength}});
}

bool FNMessageLimits::isValidMediaMessage(const FNMediaMessage& message) {
    if (!withinLimits({{&message.title, kMaxTitleLength},
                       {&message.description, kMaxDescriptionLength},
                       {&message.thumbData, kMaxThumbDataSize}}))
        return false;
    // Decoding comes after the size test, so at most 32768 bytes are ever decoded here.
    if (message.thumbData && !ui::Image::imageWithData(*message.thumbData))
        return false;
    if (!withinLimits({{&message.mediaTagName, kMaxMediaTagNameLength}}))
        return false;
    // A message without a media object gives none here and is refused.
    std::optional<MediaObjectCheck> object = checkMediaObject(message.mediaObject.get());
    return object && object->hasContent && object->withinLimits;
}

bool FNMessageLimits::isValidInternalMessage(const FNMediaInternalMessage& message) {
    // Only these three count as content; a message with nothing but mediaLowBandUrl or
    // mediaDataUrl is refused.
    if (!(message.mediaUrl || message.fileData || message.extInfo))
        return false;
    return withinLimits({{&message.title, kMaxTitleLength},
                         {&message.description, kMaxDescriptionLength},
                         {&message.thumbData, kMaxThumbDataSize},
                         {&message.mediaTagName, kMaxMediaTagNameLength},
                         {&message.mediaUrl, kMaxUrlLength},
                         {&message.mediaLowBandUrl, kMaxUrlLength},
                         {&message.mediaDataUrl, kMaxUrlLength},
                         {&message.mediaLowBandDataUrl, kMaxUrlLength},
                         {&message.extInfo, kMaxExtInfoLength},
                         {&message.fileExt, kMaxFileExtensionLength},
                         {&message.fileData, kMaxDataSize}});
}

// The scope must be present; state is only measured when it is set.
bool FNMessageLimits::isValidAuthRequest(const FNAuthInternal& request) {
    return request.scope &&
           withinLimits({{&request.scope, kMaxScopeLength}, {&request.state, kMaxStateLength}});
}

} // namespace lirvo
