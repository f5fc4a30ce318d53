#pragma once

#include "core/Error.h"
#include "ui/Geometry.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

// The bundle's list of pictures: "images.json" in the bundle folder, an
// object from file name to size in points and scale:
//   { "nav_back_btn.png": { "width": 30, "height": 30, "scale": 2 }, ... }
// Looking a name up follows the platform's rules: a name without extension
// gets ".png"; on a scale-2 screen "name@2x.png" is tried before "name.png";
// a name that already says "@2x" is taken as it stands; blanks and digits are
// part of the name ("hotel_detail_ dash_455x592.png", "MengZhaoPhoto4.png").
class ImageManifest final {
public:
    struct Entry {
        std::string name; // the manifest name that matched
        Size size;        // points
        double scale{1};
    };

    static ImageManifest& shared();

    // Reads a manifest file, replacing what was loaded; false and an error on
    // a missing or damaged file (the previous entries stay).
    bool load(const std::string& path, core::Error* error = nullptr);
    // The bundle's manifest is read on first use from <bundle>/images.json,
    // the bundle being core::FileSystem::bundleDirectory() unless this names
    // another folder.
    void useBundleDirectory(const std::string& directory);
    void add(std::string name, Size size, double scale);
    void clear();
    // Back to the bundle's manifest, read again on next use (a fresh phone).
    void resetForTesting();

    std::optional<Entry> find(std::string_view name, double screenScale);
    std::size_t count();

private:
    void loadBundleIfNeeded();

    std::map<std::string, Entry, std::less<>> m_entries;
    std::string m_bundleDirectory;
    bool m_loaded{false};
};

} // namespace ui
