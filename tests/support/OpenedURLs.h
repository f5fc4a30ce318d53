#pragma once

namespace support {

// Runs the main loop until no opened URL waits to be handed to its owner.
// An app that answers a URL by opening another queues that one before its
// own hand-over ends, so a chain of answers is followed to its end. Must be
// called on the main thread; false if something still waits at the limit.
bool spinMainUntilURLsHandedOver(double timeoutSeconds = 5);

} // namespace support
