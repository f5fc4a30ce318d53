#pragma once

#include "core/Bytes.h"
#include "core/Value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace lirvo {

// What a crash record carries about the app's own image, read from a Mach-O
// header in memory: "image_name", "image_base_address", "slide_address",
// "binary_uuid" and "cpu_arch" (the last three only when the header tells
// them). Reads only the bytes it is given; headers of the other byte order
// are read with their fields swapped. Pure: any thread may call.
class USTImageInfo final {
public:
    USTImageInfo() = delete;

    // Whether an image at `path` is the app's own (its bundle or support files).
    static bool qualifies(const std::string& path);
    // nullopt when the magic is not a Mach-O one (logged).
    static std::optional<core::Value> read(const core::Bytes& header, std::uint64_t address,
                                           const std::string& path);
    static std::string cpuArch(std::uint32_t type, std::uint32_t subtype);
};

} // namespace lirvo
