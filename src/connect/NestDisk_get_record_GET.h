/*
 * Registers a reading cgi whose parent is the existence check, because the record's key is all
 * that either needs; no parameter is added.
 */
#pragma once

#include "connect/NestDisk_check_record_GET.h"

namespace lirvo {

// Reads the cloud record under "key".
class NestDisk_get_record_GET : public NestDisk_check_record_GET {
public:
    NestDisk_get_record_GET()
        : NestDisk_get_record_GET(requestClass()) {}

    static const HRAPIRequestClass& requestClass() {
        // Set once, on the first call; later calls return the same registration.
        static const HRAPIRequestClass& registered = HRAPIRequestClass::registerBuiltIn(
            "NestDisk_get_record_GET", NestDisk_check_record_GET::requestClass().name(), {});
        return registered;
    }

protected:
    explicit NestDisk_get_record_GET(const HRAPIRequestClass& requestClass)
        : NestDisk_check_record_GET(requestClass) {}
};

} // namespace lirvo
