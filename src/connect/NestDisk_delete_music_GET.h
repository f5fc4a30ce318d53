/*
 * Registers a separate cgi class whose parent is the photo deletion, so the file_id property is
 * inherited and only the class name differs.
 */
#pragma once

#include "connect/NestDisk_delete_photo_GET.h"

namespace lirvo {

// Deletes a cloud music track.
class NestDisk_delete_music_GET : public NestDisk_delete_photo_GET {
public:
    NestDisk_delete_music_GET()
        : NestDisk_delete_music_GET(requestClass()) {}

    static const HRAPIRequestClass& requestClass() {
        // The list is empty because this class declares no parameter of its own.
        static const HRAPIRequestClass& registered = HRAPIRequestClass::registerBuiltIn(
            "NestDisk_delete_music_GET", NestDisk_delete_photo_GET::requestClass().name(), {});
        return registered;
    }

protected:
    explicit NestDisk_delete_music_GET(const HRAPIRequestClass& requestClass)
        : NestDisk_delete_photo_GET(requestClass) {}
};

} // namespace lirvo
