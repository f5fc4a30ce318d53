#include "review/PhotoRecord.h"

namespace lirvo {

namespace {

// A metadata value as text ("%@"); numbers as the platform writes them.
std::string textOf(const core::Value& value) {
    if (value.isNull() || value.isArray() || value.isDictionary())
        return std::string();
    return value.stringValue();
}

} // namespace

std::shared_ptr<PhotoRecord> PhotoRecord::initDic(ui::ImagePtr image, const core::Value& metadata) {
    auto record = std::make_shared<PhotoRecord>();
    record->image = std::move(image);
    const core::Value gps = metadata.isDictionary() ? metadata["{GPS}"] : core::Value();
    const core::Value tiff = metadata.isDictionary() ? metadata["{TIFF}"] : core::Value();
    if (gps.isDictionary()) {
        record->Latitude = textOf(gps["Latitude"]);
        record->Longitude = textOf(gps["Longitude"]);
    }
    if (tiff.isDictionary()) {
        record->DateTime = textOf(tiff["DateTime"]);
        record->Model = textOf(tiff["Model"]);
    }
    return record;
}

} // namespace lirvo
