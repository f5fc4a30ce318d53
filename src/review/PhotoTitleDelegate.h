#pragma once

#include <string>

namespace lirvo {

// Told by the photo category screen what the user chose for a photo.
class PhotoTitleDelegate {
public:
    virtual ~PhotoTitleDelegate() = default;

    // The user confirmed the category `label` for the photo at `index`.
    virtual void sure(const std::string& /*label*/, int /*index*/) {}
    // The user deleted the photo at `index`.
    virtual void delegate(int /*index*/) {}
};

} // namespace lirvo
