#pragma once

#include "core/Bytes.h"
#include "core/Error.h"

#include <memory>
#include <optional>
#include <string>

namespace passes {

// One pass, read from the bytes of its file: a zip archive that holds
// "pass.json" with at least "passTypeIdentifier" and "serialNumber". Any
// other bytes give no pass and a readable error.
class Pass final {
public:
    static constexpr const char* kErrorDomain = "PKPassKitErrorDomain";
    static constexpr std::int64_t kInvalidDataCode = 1;

    // initWithData:error:.
    static std::shared_ptr<Pass> initWithData(const core::Bytes& data, core::Error* error = nullptr);

    const std::string& serialNumber() const { return m_serialNumber; }
    const std::string& passTypeIdentifier() const { return m_passTypeIdentifier; }
    const std::string& organizationName() const { return m_organizationName; }
    const std::string& localizedDescription() const { return m_description; }
    // The pass's own "pass.json", as read.
    const std::string& passJSON() const { return m_passJSON; }

private:
    std::string m_serialNumber;
    std::string m_passTypeIdentifier;
    std::string m_organizationName;
    std::string m_description;
    std::string m_passJSON;
};

} // namespace passes
