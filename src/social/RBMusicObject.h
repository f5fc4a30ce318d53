/*
 * Holds the addresses of a piece of music and lists them for the base class as a table of key,
 * field, flag and failure text.
 */
#pragma once

#include "social/RBBaseMediaObject.h"

namespace lirvo {

// A piece of music shared to Robin.
class RBMusicObject final : public RBBaseMediaObject {
public:
    static constexpr const char* kClassName = "RBMusicObject";
    static std::shared_ptr<RBMusicObject> object() { return std::make_shared<RBMusicObject>(); }

    std::optional<std::string> musicUrl;
    std::optional<std::string> musicLowBandUrl;
    std::optional<std::string> musicStreamUrl;
    std::optional<std::string> musicLowBandStreamUrl;

    std::string className() const override { return kClassName; }

protected:
    // The entries point at this object's own fields, so the list must not be used after the object
    // is gone. Only musicUrl carries true, and only its text speaks of a value that must not be
    // empty.
    std::vector<UrlField> urlFields() override {
        return {
            {"musicUrl", &musicUrl, true, "Music多媒体内容的musicUrl不能为空并且长度不能超过255"},
            {"musicLowBandUrl", &musicLowBandUrl, false, "Music多媒体内容的musicLowBandUrl长度不能超过255"},
            {"musicStreamUrl", &musicStreamUrl, false, "Music多媒体内容的musicStreamUrl长度不能超过255"},
            {"musicLowBandStreamUrl", &musicLowBandStreamUrl, false,
             "Music多媒体内容的musicLowBandStreamUrl长度不能超过255"},
        };
    }
};

} // namespace lirvo
