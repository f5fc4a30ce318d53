#pragma once

#include "core/Bytes.h"

#include <string>

namespace lirvo {

// Base64 of RFC 4648: the standard alphabet with "=" padding.
class Base64 final {
public:
    Base64() = delete;

    static std::string encode(const core::Bytes& data);
};

} // namespace lirvo
