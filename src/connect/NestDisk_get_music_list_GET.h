/*
 * Registers a music list cgi whose parent is the photo list, so offset and number are inherited
 * and page through the tracks in the same way.
 */
#pragma once

#include "connect/NestDisk_get_photo_list_GET.h"

namespace lirvo {

// The user's cloud music, as the photo list.
class NestDisk_get_music_list_GET : public NestDisk_get_photo_list_GET {
public:
    NestDisk_get_music_list_GET()
        : NestDisk_get_music_list_GET(requestClass()) {}

    static const HRAPIRequestClass& requestClass() {
        // No names are listed here because this class declares no parameter of its own.
        static const HRAPIRequestClass& registered = HRAPIRequestClass::registerBuiltIn(
            "NestDisk_get_music_list_GET", NestDisk_get_photo_list_GET::requestClass().name(), {});
        return registered;
    }

protected:
    explicit NestDisk_get_music_list_GET(const HRAPIRequestClass& requestClass)
        : NestDisk_get_photo_list_GET(requestClass) {}
};

} // namespace lirvo
