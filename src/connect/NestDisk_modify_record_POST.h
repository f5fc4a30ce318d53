/*
 * Registers a modifying cgi whose parent is the creation request, so key and value are inherited
 * and only the class name tells the two apart.
 */
#pragma once

#include "connect/NestDisk_create_record_POST.h"

namespace lirvo {

// Replaces the value of a cloud record.
class NestDisk_modify_record_POST : public NestDisk_create_record_POST {
public:
    NestDisk_modify_record_POST()
        : NestDisk_modify_record_POST(requestClass()) {}

    static const HRAPIRequestClass& requestClass() {
        // The empty list means that this class declares no further parameters.
        static const HRAPIRequestClass& registered = HRAPIRequestClass::registerBuiltIn(
            "NestDisk_modify_record_POST", NestDisk_create_record_POST::requestClass().name(), {});
        return registered;
    }

protected:
    explicit NestDisk_modify_record_POST(const HRAPIRequestClass& requestClass)
        : NestDisk_create_record_POST(requestClass) {}
};

} // namespace lirvo
