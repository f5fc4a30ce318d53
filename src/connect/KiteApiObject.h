#pragma once

#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// A share payload handed to the Kite application: a title and a description.
// The subclasses add the content of each kind; `kind()` answers the exact
// class, and the is... tests follow the class tree.
class KiteApiObject {
public:
    enum class Kind { Object, Text, Extend, Image, URL, Audio, Video, News, Result, Pay, CommonContent };

    virtual ~KiteApiObject() = default;

    std::optional<std::string> title;
    std::optional<std::string> description;

    virtual Kind kind() const { return Kind::Object; }
    virtual const char* className() const { return "KiteApiObject"; }
    bool isExtend() const { return kind() == Kind::Extend || kind() == Kind::Image; }
    bool isURL() const {
        Kind k = kind();
        return k == Kind::URL || k == Kind::Audio || k == Kind::Video || k == Kind::News;
    }
};

using KiteApiObjectPtr = std::shared_ptr<KiteApiObject>;

} // namespace lirvo
