#pragma once

namespace lirvo {

class RoomNumberView;

// What the room-count panel tells the booking form.
class RoomNumberViewDelegate {
public:
    virtual ~RoomNumberViewDelegate() = default;
    // Done: the count chosen (or the one the form passed in).
    virtual void selRoomNumber(int count) = 0;
    // Cancel.
    virtual void cancelRoomNumberView(RoomNumberView& /*panel*/) {}
};

} // namespace lirvo
