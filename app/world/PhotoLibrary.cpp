/*
 * Turns a JSON manifest of albums into asset groups and hands them to the assets library in one
 * go, after the whole manifest has been walked. Each photo becomes an asset holding its metadata
 * and two closures, which paint a plain one-colour bitmap at thumbnail or full size when called.
 */
#include "world/PhotoLibrary.h"

#include "imaging/Bitmap.h"
#include "photos/AssetsLibrary.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <functional>

namespace lirvo::world {

namespace {

constexpr int kThumbnailSide = 150; // pixels

ui::ImagePtr picture(int width, int height, int index) {
    // Stays within 40 to 239 and repeats only after 200 pictures, as 37 and 200 share no factor:
    // index 0 gives 40, 1 gives 77, 6 gives 62.
    const auto shade = static_cast<std::uint8_t>(40 + (index * 37) % 200);
    auto bitmap = imaging::Bitmap::filled(std::max(1, width), std::max(1, height), shade, 140, 200, 255);
    if (!bitmap)
        return nullptr;
    return ui::Image::imageWithBitmap(std::make_shared<const imaging::Bitmap>(std::move(*bitmap)));
}

core::Value metadataOf(const nlohmann::json& photo) {
    auto dictionary = core::Value::dictionary({});
    // A position needs both coordinates; with only one of them the whole group is left out.
    if (photo.contains("lat") && photo.contains("lng"))
        dictionary.set("{GPS}",
                       core::Value::dictionary({{"Latitude", core::Value(photo["lat"].get<double>())},
                                                {"Longitude", core::Value(photo["lng"].get<double>())}}));
    if (photo.contains("time") && photo.contains("model"))
        dictionary.set("{TIFF}",
                       core::Value::dictionary({{"DateTime", core::Value(photo["time"].get<std::string>())},
                                                {"Model", core::Value(photo["model"].get<std::string>())}}));
    return dictionary;
}

} // namespace

bool PhotoLibrary::install(std::string* error) {
    photos::AssetsLibrary::resetForTesting();
    std::ifstream in(std::string(LIRVO_WORLD_DIR) + "/photo_library.json");
    // With exceptions off, a missing file or malformed JSON gives a discarded value, which the
    // next check turns into the error.
    const auto manifest = nlohmann::json::parse(in, nullptr, false);
    if (manifest.is_discarded() || !manifest.contains("albums") || !manifest["albums"].is_array()) {
        if (error)
            *error = "the photo library manifest cannot be read";
        return false;
    }
    std::vector<photos::AssetsGroupPtr> groups;
    // Runs on across albums, so the colour sequence does not restart with each one.
    int index = 0;
    for (const auto& album : manifest["albums"]) {
        std::vector<photos::AssetPtr> assets;
        for (const auto& photo : album.value("photos", nlohmann::json::array())) {
            const int width = photo.value("width", 1);
            const int height = photo.value("height", 1);
            const int side = std::max(width, height);
            // The photo's pixels, its thumbnail's too, are made when a screen first shows them.
            assets.push_back(photos::Asset::createAllMadeOnRequest(
                [width, height, side, index] {
                    // Scales the longer side to 150 and multiplies before the integer division:
                    // 600 by 400 gives 150 by 100. A very narrow photo can reach 0 here, which
                    // picture() raises to 1.
                    return picture(width * kThumbnailSide / side, height * kThumbnailSide / side, index);
                },
                [width, height, index] { return picture(width, height, index); }, metadataOf(photo)));
            ++index;
        }
        groups.push_back(
            photos::AssetsGroup::create(album.value("name", ""), album.value("type", 2), std::move(assets)));
    }
    photos::AssetsLibrary::setGroupsForTesting(std::move(groups));
    return true;
}

} // namespace lirvo::world
