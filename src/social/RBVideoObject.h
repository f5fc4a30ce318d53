/*
 * Holds the addresses of a video and lists them for the base class as a table of key, field, flag
 * and failure text.
 */
#pragma once

#include "social/RBBaseMediaObject.h"

namespace lirvo {

// A video shared to Robin.
class RBVideoObject final : public RBBaseMediaObject {
public:
    static constexpr const char* kClassName = "RBVideoObject";
    static std::shared_ptr<RBVideoObject> object() { return std::make_shared<RBVideoObject>(); }

    std::optional<std::string> videoUrl;
    std::optional<std::string> videoLowBandUrl;
    std::optional<std::string> videoStreamUrl;
    std::optional<std::string> videoLowBandStreamUrl;

    std::string className() const override { return kClassName; }

protected:
    // The entries point at this object's own fields, so the list must not be used after the object
    // is gone. Only videoUrl carries true, and only its text speaks of a value that must not be
    // empty.
    std::vector<UrlField> urlFields() override {
        return {
            {"videoUrl", &videoUrl, true, "Video多媒体内容的videoUrl不能为空并且长度不能超过255"},
            {"videoLowBandUrl", &videoLowBandUrl, false, "Video多媒体内容的videoLowBandUrl长度不能超过255"},
            {"videoStreamUrl", &videoStreamUrl, false, "Video多媒体内容的videoStreamUrl长度不能超过255"},
            {"videoLowBandStreamUrl", &videoLowBandStreamUrl, false,
             "Video多媒体内容的videoLowBandStreamUrl长度不能超过255"},
        };
    }
};

} // namespace lirvo
