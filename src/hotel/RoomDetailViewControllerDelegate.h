#pragma once

namespace lirvo {

class RoomDetailViewController;

// What the room overlay asks of the screen that shows it; all optional.
class RoomDetailViewControllerDelegate {
public:
    virtual ~RoomDetailViewControllerDelegate() = default;
    // The overlay's close button (or a swipe down).
    virtual void closeViewController() {}
    // Book the overlay's plan (its `index`).
    virtual void viewController(RoomDetailViewController& /*panel*/) {}
    // Open the hotel's photos.
    virtual void selImageView() {}
};

} // namespace lirvo
