#pragma once

#include "core/Value.h"

namespace lirvo {

// A photo uploaded for an order (older interface). Text fields.
struct UploadImageItem {
    core::Value imageId;      // "sheshi_id"
    core::Value imageType;    // "type"
    core::Value imageStatus;  // "status"
    core::Value imageSurl;    // "surl": small picture
    core::Value imageBurl;    // "burl": big picture
    core::Value imageAudit;   // "sh": review state
    core::Value imageYuanyin; // "yuanyin": reason
};

} // namespace lirvo
