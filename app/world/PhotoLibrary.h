#pragma once

#include <string>

namespace lirvo::world {

// The launcher phone's photo library, from app/world/photo_library.json: albums
// with their pictures' sizes and metadata; the pixels are generated (one
// colour per picture), so every run holds the same library.
class PhotoLibrary final {
public:
    PhotoLibrary() = delete;

    // Fills the assets library stand-in; false (and an empty library) when
    // the manifest cannot be read.
    static bool install(std::string* error = nullptr);
};

} // namespace lirvo::world
