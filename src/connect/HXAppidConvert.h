#pragma once

#include <optional>
#include <string>

namespace lirvo {

// The layer's interface to the process-wide app id record
// (CHXAppidConvert): every object reads and writes the same record.
class HXAppidConvert final {
public:
    // Converts the id into the record; NO (record cleared) when it is in
    // neither form.
    bool InitWithAppId(const std::optional<std::string>& appId);
    // Both nil while the record's connection text is empty.
    std::optional<std::string> GetConnectionAppId() const;
    std::optional<std::string> GetMKiteAppId() const;
};

} // namespace lirvo
