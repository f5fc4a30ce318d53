/*
 * Holds the address of a web page and lists it for the base class as a one-row table.
 */
#pragma once

#include "social/RBBaseMediaObject.h"

namespace lirvo {

// A web page shared to Robin.
class RBWebpageObject final : public RBBaseMediaObject {
public:
    static constexpr const char* kClassName = "RBWebpageObject";
    static std::shared_ptr<RBWebpageObject> object() { return std::make_shared<RBWebpageObject>(); }

    std::optional<std::string> webpageUrl;

    std::string className() const override { return kClassName; }

protected:
    // The entry points at this object's own field and must not outlive it.
    std::vector<UrlField> urlFields() override {
        return {
            {"webpageUrl", &webpageUrl, true, "Webpage多媒体内容的webpageUrl不能为空并且长度不能超过255"}};
    }
};

} // namespace lirvo
