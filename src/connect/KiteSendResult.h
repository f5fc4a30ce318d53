#pragma once

namespace lirvo {

// What a send to Kite answers.
enum KiteSendResult : int {
    kKiteSendNotHandedOver = -1, // wrong class or type, the URL did not open, no app id
    kKiteSendHandedOver = 0,
    kKiteSendNotInstalled = 1,
    kKiteSendUnsupported = 2,
    kKiteSendIllegalMessageType = 3,
    kKiteSendNoPayload = 4,
    kKiteSendIllegalPayload = 5,
    kKiteSendNotRegistered = 6,
    kKiteSendFetchingPreview = 7,
};

} // namespace lirvo
