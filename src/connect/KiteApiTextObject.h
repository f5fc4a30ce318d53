/*
 * Carries one optional string as a share payload, filled by objectWithText() and identified to
 * holders of the base type through kind() and className().
 */
#pragma once

#include "connect/KiteApiObject.h"

namespace lirvo {

// A plain text share.
class KiteApiTextObject final : public KiteApiObject {
public:
    // Absent and empty text stay distinct.
    std::optional<std::string> text;

    static std::shared_ptr<KiteApiTextObject> objectWithText(std::optional<std::string> text) {
        auto object = std::make_shared<KiteApiTextObject>();
        object->text = std::move(text);
        return object;
    }
    Kind kind() const override { return Kind::Text; }
    const char* className() const override { return "KiteApiTextObject"; }
};

} // namespace lirvo
