#pragma once

#include "ui/TextInputTraits.h"

#include <utility>

namespace lirvo::launcher {

// The return keys a script names (`press-key NAME`), as the keyboard labels them.
inline constexpr std::pair<const char*, ui::ReturnKeyType> kReturnKeys[] = {
    {"return", ui::ReturnKeyType::Default},
    {"search", ui::ReturnKeyType::Search},
    {"done", ui::ReturnKeyType::Done},
    {"go", ui::ReturnKeyType::Go},
};

// The name a script gives a keyboard's return key; nullptr for one it cannot press.
inline const char* returnKeyName(ui::ReturnKeyType type) {
    for (const auto& [name, key] : kReturnKeys)
        if (key == type)
            return name;
    return nullptr;
}

} // namespace lirvo::launcher
