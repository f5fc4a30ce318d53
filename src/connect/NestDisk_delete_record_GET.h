/*
 * Registers a deletion cgi whose parent is the existence check, since both need just the record's
 * key; it adds a class name and no parameter.
 */
#pragma once

#include "connect/NestDisk_check_record_GET.h"

namespace lirvo {

// Deletes the cloud record under "key".
class NestDisk_delete_record_GET : public NestDisk_check_record_GET {
public:
    NestDisk_delete_record_GET()
        : NestDisk_delete_record_GET(requestClass()) {}

    static const HRAPIRequestClass& requestClass() {
        // Asking the parent for its name also registers the parent before this class.
        static const HRAPIRequestClass& registered = HRAPIRequestClass::registerBuiltIn(
            "NestDisk_delete_record_GET", NestDisk_check_record_GET::requestClass().name(), {});
        return registered;
    }

protected:
    explicit NestDisk_delete_record_GET(const HRAPIRequestClass& requestClass)
        : NestDisk_check_record_GET(requestClass) {}
};

} // namespace lirvo
