/*
 * Acts as a picker without a real camera: appearing and disappearing update a process-wide record
 * of events and of the picker now on screen, and pick or cancel plays the user's part by calling
 * the delegate. Available sources and events are shared by all pickers behind one mutex. Neither
 * pick nor cancel dismisses the picker; that is left to the delegate or the app.
 */
#include "photos/ImagePickerController.h"

#include <mutex>
#include <set>

namespace photos {

namespace {

struct PickerWorld {
    std::mutex lock;
    std::set<ImagePickerController::SourceType> available; // guarded by lock
    std::vector<std::string> events;                       // guarded by lock
    // Weak, so that this record does not keep a picker alive after its owners let go.
    std::weak_ptr<ImagePickerController> current;          // main thread only
};

PickerWorld& world() {
    static PickerWorld shared;
    return shared;
}

// Takes the lock itself, and the mutex is not recursive, so a caller must not already hold it.
void record(std::string event) {
    std::lock_guard guard(world().lock);
    world().events.push_back(std::move(event));
}

const char* nameOf(ImagePickerController::SourceType source) {
    switch (source) {
    case ImagePickerController::SourceType::PhotoLibrary:
        return "library";
    case ImagePickerController::SourceType::Camera:
        return "camera";
    case ImagePickerController::SourceType::SavedPhotosAlbum:
        return "saved photos";
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer.
    return "?";
}

} // namespace

std::shared_ptr<ImagePickerController> ImagePickerController::create() {
    return std::make_shared<ImagePickerController>();
}

bool ImagePickerController::isSourceTypeAvailable(SourceType source) {
    std::lock_guard guard(world().lock);
    return world().available.count(source) > 0;
}

void ImagePickerController::setSourceTypeAvailable(SourceType source, bool available) {
    std::lock_guard guard(world().lock);
    if (available)
        world().available.insert(source);
    else
        world().available.erase(source);
}

std::vector<std::string> ImagePickerController::events() {
    std::lock_guard guard(world().lock);
    return world().events;
}

void ImagePickerController::resetForTesting() {
    std::lock_guard guard(world().lock);
    world().events.clear();
    world().available.clear();
    world().current.reset();
}

std::shared_ptr<ImagePickerController> ImagePickerController::current() {
    return world().current.lock();
}

void ImagePickerController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // Needs the picker to be owned by a shared pointer, as create arranges.
    world().current = std::static_pointer_cast<ImagePickerController>(shared_from_this());
    record(std::string("presented ") + nameOf(m_sourceType) + (m_allowsEditing ? " (editing)" : ""));
}

void ImagePickerController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    // Clears the record only if it still names this picker; another may have appeared before this
    // one's disappearance is reported, and it must stay current.
    if (world().current.lock().get() == this)
        world().current.reset();
    record(std::string("dismissed ") + nameOf(m_sourceType));
}

void ImagePickerController::pick(ui::ImagePtr original, core::Value metadata) {
    // The description is read here, before the image is moved into the info below.
    record(original ? "picked " + original->description() : std::string("picked no image"));
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    // The delegate may drop the last outside reference while handling the call; this one keeps the
    // picker alive until it returns.
    auto keep = shared_from_this();
    delegate->imagePickerControllerDidFinishPickingMediaWithInfo(
        *this, PickedMediaInfo{std::move(original), metadata});
}

void ImagePickerController::cancel() {
    record("cancelled");
    if (auto delegate = m_delegate.lock()) {
        auto keep = shared_from_this();
        delegate->imagePickerControllerDidCancel(*this);
    }
}

} // namespace photos
