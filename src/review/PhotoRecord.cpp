/*
 * Turns a picture and its metadata into a shared PhotoRecord. Status and title keep their
 * defaults, and text fields without a usable value stay empty.
 */
#include "review/PhotoRecord.h"

namespace lirvo {

namespace {

// A metadata value as text ("%@"); numbers as the platform writes them.
std::string recordText(const core::Value& value) {
    // Null and container values have no plain text form here and become "".
    if (value.isNull() || value.isArray() || value.isDictionary())
        return std::string();
    return value.stringValue();
}

} // namespace

std::shared_ptr<PhotoRecord> PhotoRecord::initDic(ui::ImagePtr image, const core::Value& metadata) {
    auto record = std::make_shared<PhotoRecord>();
    record->image = std::move(image);
    // Metadata that is not a dictionary is never indexed; the null value used instead makes both
    // blocks below be skipped.
    const core::Value gps = metadata.isDictionary() ? metadata["{GPS}"] : core::Value();
    const core::Value tiff = metadata.isDictionary() ? metadata["{TIFF}"] : core::Value();
    if (gps.isDictionary()) {
        record->Latitude = recordText(gps["Latitude"]);
        record->Longitude = recordText(gps["Longitude"]);
    }
    if (tiff.isDictionary()) {
        record->DateTime = recordText(tiff["DateTime"]);
        record->Model = recordText(tiff["Model"]);
    }
    return record;
}

} // namespace lirvo
