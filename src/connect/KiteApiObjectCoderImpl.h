#pragma once

#include "connect/KiteApiObject.h"
#include "core/Bytes.h"
#include "core/Coding.h"

#include <optional>

namespace core {
class KeyedUnarchiver;
}

namespace lirvo {

// The archivable wrapper of a share payload: "objectType" names the kind and
// the fields of that kind follow. A pay or common-content payload is written
// as a plain "KiteApiObject" (title and description only); the preview
// address and the extend info are never written.
class KiteApiObjectCoderImpl final : public core::Coding {
public:
    static constexpr const char* kClassName = "KiteApiObjectCoderImpl";

    KiteApiObjectCoderImpl() = default;
    explicit KiteApiObjectCoderImpl(KiteApiObjectPtr object)
        : obj(std::move(object)) {}

    KiteApiObjectPtr obj;

    std::vector<std::string> classChain() const override { return {kClassName}; }
    void encodeWithCoder(core::KeyedArchiver& coder) const override;
    static std::shared_ptr<core::Coding> initWithCoder(core::KeyedUnarchiver& coder);

    // The keyed archive whose root is a coder of the object; none when it
    // cannot be written.
    static std::optional<core::Bytes> archive(const KiteApiObjectPtr& object);
    // The payload of such an archive; null for damaged bytes or another class.
    static KiteApiObjectPtr unarchive(const core::Bytes& data);
    // Registers every archivable class of the Kite share (once).
    static void registerClasses();
};

} // namespace lirvo
