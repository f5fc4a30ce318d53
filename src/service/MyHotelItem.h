#pragma once

#include "core/Value.h"

namespace lirvo {

// The older interface's answer to adding a favourite hotel. Text fields (a
// number in the reply becomes its text); null when the reply did not carry it.
struct MyHotelItem {
    core::Value addhotel_isok;  // "isok"
    core::Value addhotel_uid;   // "uid"
    core::Value addhotel_hid;   // "hid"
    core::Value addhotel_note;  // "note"
    core::Value addhotel_error; // "error", only when it is a string
};

} // namespace lirvo
